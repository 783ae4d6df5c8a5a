// The history items: their texts, icons, copies and how a call row and an SMS row are drawn, and
// the History pane's list they are found in.
#include "contacts/historyitem.h"

#include <hostce/crt.h>
#include <hostce/kernel.h>

#include <algorithm>
#include <new>
#include <string_view>

#include "contacts/panehost.h"
#include "framework/qordraw.h"
#include "framework/qorhelpers.h"
#include "framework/qorstringhelper.h"
#include "framework/qortouchlist.h"

namespace {

constexpr COLORREF kSeparatorGrey = 0x454545;
constexpr COLORREF kUnreadYellow = 0x00FFFF;
constexpr UINT kOneLine = kQorEndEllipsis | DT_NOPREFIX | DT_VCENTER;  // 0x8804
constexpr UINT kWrapMeasure = DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX;
constexpr UINT kWrapDraw = DT_WORDBREAK | DT_NOPREFIX;
// A selected message's text is held to this many units, "..." included, before it is fitted to the
// row.
constexpr int kSelectedTextChars = 80;
constexpr int kShortenStep = 8;
constexpr int kShortestShortened = 16;

// The history list shared by this module, set by SetHistoryItems and returned by HistoryItems.
CQorTouchList* historyList = nullptr;

// The width measured in the normal font, and that font: measured again only for another font.
int timeColumnWidth = 0;
// Font the cached width was measured with. A change of font leads to a new measurement.
HFONT timeColumnFont = nullptr;

bool Empty(const WCHAR* s) { return !s || !s[0]; }

// A null source stays null. Clone can then tell a failed copy from a string that was never there.
WCHAR* DuplicateOrNull(const WCHAR* s) { return s ? CQorStringHelper::Duplicate(s) : nullptr; }

// One line of a message: its line breaks read as spaces.
std::u16string OneLine(const WCHAR* text) {
    // A null text gives an empty line. "Hi\r\nthere" becomes "Hi  there", with two spaces.
    std::u16string line = text ? text : u"";
    for (auto& c : line)
        if (c == u'\r' || c == u'\n') c = u' ';
    return line;
}

}  // namespace

// ---- The base ----------------------------------------------------------------------------------

CHistoryItem::CHistoryItem(int kind) : m_rowHeight(GetSystemMetrics(SM_CXSMICON)), m_kind(kind) {}

CHistoryItem::~CHistoryItem() = default;

// Matches the list's deletion callback signature; the two trailing arguments are not used.
void DeleteHistoryItem(void* data, int, void*) { delete static_cast<CHistoryItem*>(data); }

CQorTouchList* HistoryItems() { return historyList; }
void SetHistoryItems(CQorTouchList* list) { historyList = list; }

CHistoryItem* HistoryItemAt(const CQorTouchList& list, int index) {
    QorListItem* item = list.GetItem(index);
    // Only owner-drawn list entries carry a history item; any other entry gives null.
    return item && item->kind == QorListItem::OwnerDrawn ? static_cast<CHistoryItem*>(item->data) : nullptr;
}

// Returns the first item whose kind, exact time and number match, or -1. A null number matches an
// empty one.
int FindHistoryItem(const CQorTouchList& list, int kind, const FILETIME& time, const WCHAR* number) {
    std::u16string_view wanted(number ? number : u"");
    for (int i = 0; i < list.GetCount(); ++i) {
        CHistoryItem* item = HistoryItemAt(list, i);
        if (!item || item->m_kind != kind) continue;
        FILETIME listed = item->Time(nullptr);
        std::u16string_view listedNumber(item->Number() ? item->Number() : u"");
        if (CompareFileTime(&listed, &time) == 0 && listedNumber == wanted) return i;
    }
    return -1;
}

bool CHistoryItem::SameEntry(const CHistoryItem& other) const {
    if (m_kind != other.m_kind) return false;
    // Messages that both have an entry id are compared by entry. A missing record matches only
    // another missing record. Any other pair falls through to time and number.
    if (m_kind == kSms) {
        const SmsRecord* a = static_cast<const CSmsHistoryItem&>(*this).m_message;
        const SmsRecord* b = static_cast<const CSmsHistoryItem&>(other).m_message;
        if (!a || !b) return a == b;
        if (a->entryId && b->entryId) return a->SameEntry(*b);
    } else if (IconIndex() != other.IconIndex()) {
        return false;
    }
    FILETIME mine = Time(nullptr), theirs = other.Time(nullptr);
    return CompareFileTime(&mine, &theirs) == 0 &&
           std::u16string_view(Number() ? Number() : u"") == std::u16string_view(other.Number() ? other.Number() : u"");
}

HRESULT CHistoryItem::DrawIcon(CQorSurface* surface, CQorSurface* iconStrip, const RECT& row) const {
    if (!surface || !surface->dc) return E_INVALIDARG;
    if (iconStrip && iconStrip->dc) {
        // The strip holds five equal icons side by side. A 160-pixel strip gives 32-pixel cells,
        // and icon index 2 is read from x 64.
        int cell = iconStrip->Width() / 5;
        surface->Blit(row.left, row.top, cell, iconStrip->Height(), *iconStrip, IconIndex() * cell, 0, 1, 255);
    }
    // The separator is drawn even without a strip, 4 pixels in from each side. It is 2 pixels
    // thick on high-resolution screens.
    QorDrawLine(surface->dc, row.left + 4, row.bottom - 1, row.right - 4, row.bottom - 1, kSeparatorGrey,
                QorIsHiRes() ? 2 : 1);
    return S_OK;
}

RECT CHistoryItem::FirstLine(const CQorSurface* iconStrip, const RECT& row) const {
    int small = GetSystemMetrics(SM_CXSMICON);
    int cell = iconStrip && iconStrip->dc ? iconStrip->Width() / 5 : 0;
    // With 16-pixel small icons and a 32-pixel cell on a row starting at 0, the line runs from 36
    // to the row's right edge less 4. It is one row base tall.
    return RECT{row.left + cell + small / 4, row.top, row.right - small / 4, row.top + m_rowHeight};
}

RECT CHistoryItem::NameArea(const CQorSurface* iconStrip, const RECT& row) const {
    RECT line = FirstLine(iconStrip, row);
    // Leaves the time column free on the right. DrawTime right-aligns the time into the full first
    // line.
    line.right -= TimeColumnWidth(nullptr);
    return line;
}

int CHistoryItem::TimeColumnWidth(HDC dc) {
    HFONT font = GetNormalFont();
    if (timeColumnWidth > 0 && font == timeColumnFont) return timeColumnWidth;
    // Without the program's font there is nothing to keep: measure in the surface's own.
    HDC measure = dc ? dc : CreateCompatibleDC(nullptr);
    if (!measure) return 0;
    HGDIOBJ old = font ? SelectObject(measure, font) : nullptr;
    SIZE size{};
    const WCHAR sample[] = u"00:00p 00//00";
    GetTextExtentPoint32W(measure, sample, int(wcslen(sample)), &size);
    if (old) SelectObject(measure, old);
    if (!dc) DeleteDC(measure);
    // The width is cached only when the program's font was used. A measurement in the surface's
    // own font is returned but not kept.
    if (font) {
        timeColumnWidth = size.cx;
        timeColumnFont = font;
    }
    return size.cx;
}

void CHistoryItem::FormatTime(const FILETIME& utc, WCHAR* buffer, size_t capacity) {
    if (!buffer || capacity == 0) return;
    FILETIME local{};
    SYSTEMTIME t{};
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &t)) {
        buffer[0] = 0;
        return;
    }
    // 12-hour clock: 13:05 on 7 March gives "1:05p 03/07", and 00:30 gives hour 12 with "a". A
    // failed conversion leaves an empty string.
    int hour = t.wHour % 12 == 0 ? 12 : t.wHour % 12;
    swprintf(buffer, capacity, u"%d:%02d%s %02d/%02d", hour, t.wMinute, t.wHour >= 12 ? u"p" : u"a", t.wMonth,
             t.wDay);
}

void CHistoryItem::DrawTime(CQorSurface* surface, const CQorSurface* iconStrip, const RECT& row,
                            COLORREF textColor) const {
    WCHAR text[32];
    FormatTime(Time(nullptr), text, 32);
    QorDrawText(surface->dc, text, FirstLine(iconStrip, row), DT_RIGHT | DT_VCENTER, GetNormalFont(), textColor,
                TRANSPARENT);
}

// ---- Calls -------------------------------------------------------------------------------------

CCallHistoryItem::CCallHistoryItem() : CHistoryItem(kCall) {}

CCallHistoryItem::CCallHistoryItem(const CALLLOGENTRY& entry) : CHistoryItem(kCall) {
    // An entry that is not outgoing counts as incoming.
    m_incoming = entry.fOutgoing ? 0 : 1;
    m_missed = entry.iom == IOM_MISSED ? 1 : 0;
    m_roaming = entry.fRoam ? 1 : 0;
    m_connected = entry.fConnected ? 1 : 0;
    m_ended = entry.fEnded ? 1 : 0;
    m_start = entry.ftStartTime;
    m_end = entry.ftEndTime;
    m_hasNumber = Empty(entry.pszNumber) ? 0 : 1;
    // Addable only when the entry has a number but no name.
    m_addable = Empty(entry.pszName) && m_hasNumber ? 1 : 0;
    // Placeholder texts stand in for a missing name or number. m_hasNumber still records whether a
    // real number was there.
    m_name = CQorStringHelper::Duplicate(Empty(entry.pszName) ? u"Unknown" : entry.pszName);
    m_number = CQorStringHelper::Duplicate(m_hasNumber ? entry.pszNumber : u"# unavailable");
    m_nameType = Empty(entry.pszNameType) ? nullptr : CQorStringHelper::Duplicate(entry.pszNameType);
}

CCallHistoryItem::~CCallHistoryItem() {
    CQorStringHelper::Free(&m_name);
    CQorStringHelper::Free(&m_number);
    CQorStringHelper::Free(&m_nameType);
}

int CCallHistoryItem::IconIndex() const {
    // A missed call shows the missed icon whatever its direction.
    return m_missed ? kIconMissedCall : m_incoming ? kIconIncomingCall : kIconOutgoingCall;
}

FILETIME CCallHistoryItem::Time(FILETIME* out) const {
    if (out) *out = m_start;
    return m_start;
}

CHistoryItem* CCallHistoryItem::Clone() const {
    // Field-by-field copy; the kind comes from the default constructor.
    auto* copy = new (std::nothrow) CCallHistoryItem;
    if (!copy) return nullptr;
    copy->m_rowHeight = m_rowHeight;
    copy->m_incoming = m_incoming;
    copy->m_missed = m_missed;
    copy->m_roaming = m_roaming;
    copy->m_connected = m_connected;
    copy->m_ended = m_ended;
    copy->m_addable = m_addable;
    copy->m_hasNumber = m_hasNumber;
    copy->m_start = m_start;
    copy->m_end = m_end;
    copy->m_name = DuplicateOrNull(m_name);
    copy->m_number = DuplicateOrNull(m_number);
    copy->m_nameType = DuplicateOrNull(m_nameType);
    // A string that existed but failed to duplicate discards the whole copy, so a clone is never
    // half-filled.
    if ((m_name && !copy->m_name) || (m_number && !copy->m_number) || (m_nameType && !copy->m_nameType)) {
        delete copy;
        return nullptr;
    }
    return copy;
}

HRESULT CCallHistoryItem::Draw(CQorSurface* surface, CQorSurface* iconStrip, const RECT& row, BOOL, COLORREF textColor,
                               BOOL) {
    HRESULT hr = DrawIcon(surface, iconStrip, row);
    if (FAILED(hr)) return hr;
    QorDrawText(surface->dc, m_name ? m_name : u"", NameArea(iconStrip, row), kOneLine, GetBoldFont(), textColor,
                TRANSPARENT);
    DrawTime(surface, iconStrip, row, textColor);
    // Second line: the number, with the name type after a space. It is indented a further quarter
    // icon and lies one row base lower.
    RECT second = FirstLine(iconStrip, row);
    second.left += GetSystemMetrics(SM_CXSMICON) / 4;
    second.top += m_rowHeight;
    second.bottom += m_rowHeight;
    std::u16string text = m_number ? m_number : u"";
    if (!Empty(m_nameType)) text.append(u" ").append(m_nameType);
    QorDrawText(surface->dc, text.c_str(), second, DT_VCENTER, GetNormalFont(), textColor, TRANSPARENT);
    return S_OK;
}

// ---- Messages ----------------------------------------------------------------------------------

CSmsHistoryItem::CSmsHistoryItem(SmsRecord* record) : CHistoryItem(kSms), m_message(record) {}

CSmsHistoryItem::~CSmsHistoryItem() {
    // The item owns its record: the record's contents are freed, then the record itself.
    if (m_message) m_message->Free();
    delete m_message;
}

int CSmsHistoryItem::IconIndex() const {
    return m_message && m_message->incoming ? kIconReceivedSms : kIconSentSms;
}

FILETIME CSmsHistoryItem::Time(FILETIME* out) const {
    // No record gives a zeroed time.
    FILETIME time = m_message ? m_message->time : FILETIME{};
    if (out) *out = time;
    return time;
}

CHistoryItem* CSmsHistoryItem::Clone() const {
    SmsRecord* record = nullptr;
    // A null record clones to an item with a null record. Otherwise the record is deep-copied, and
    // the copy is discarded if its address, text or entry id was lost.
    if (m_message) {
        record = new (std::nothrow) SmsRecord;
        if (!record) return nullptr;
        record->Init();
        record->CopyFrom(*m_message);
        if ((!Empty(m_message->address) && !record->address) || (!Empty(m_message->text) && !record->text) ||
            (m_message->entryId && !record->entryId)) {
            delete record;
            return nullptr;
        }
    }
    auto* copy = new (std::nothrow) CSmsHistoryItem(record);
    if (!copy) {
        delete record;
        return nullptr;
    }
    copy->m_rowHeight = m_rowHeight;
    return copy;
}

namespace {

// Cuts the text to at most size units, one fewer where the cut would leave half a surrogate pair.
void CutAt(std::u16string& text, size_t size) {
    if (size >= text.size()) return;
    // A cut that would end on a high surrogate drops it too: cutting 10 units to 5, with unit 4 a
    // high surrogate, keeps 4.
    if (size > 0 && text[size - 1] >= 0xD800 && text[size - 1] <= 0xDBFF) --size;
    text.resize(size);
}

}  // namespace

// The text is first held to 77 units plus "...", then cut 8 units at a time until its wrapped
// height fits the area. For example, 200 units gives 80 shown, then 72, and so on. Anything under
// 16 units is returned unmeasured, so the loop always ends. The caller selects the font into dc
// first.
std::u16string CSmsHistoryItem::FitSelectedText(HDC dc, const WCHAR* text, const RECT& area) {
    std::u16string kept = text ? text : u"";
    bool cut = false;
    if (int(kept.size()) > kSelectedTextChars) {
        CutAt(kept, kSelectedTextChars - 3);
        cut = true;
    }
    int height = area.bottom - area.top;
    for (;;) {
        std::u16string shown = cut ? kept + u"..." : kept;
        if (int(shown.size()) < kShortestShortened) return shown;
        // Starts with zero height: DT_CALCRECT moves the bottom down to the wrapped text's height
        // at the area's width.
        RECT measured{area.left, area.top, area.right, area.top};
        DrawTextW(dc, shown.c_str(), -1, &measured, kWrapMeasure);
        if (measured.bottom - measured.top <= height) return shown;
        // Each step takes 8 characters off the text before the "...".
        CutAt(kept, kept.size() > size_t(kShortenStep) ? kept.size() - kShortenStep : 0);
        cut = true;
    }
}

HRESULT CSmsHistoryItem::Draw(CQorSurface* surface, CQorSurface* iconStrip, const RECT& row, BOOL selected,
                              COLORREF textColor, BOOL) {
    HRESULT hr = DrawIcon(surface, iconStrip, row);
    if (FAILED(hr)) return hr;
    if (!m_message) return E_INVALIDARG;
    // An unread message's sender is drawn in yellow.
    COLORREF nameColor = m_message->read ? textColor : kUnreadYellow;
    QorDrawText(surface->dc, m_message->address ? m_message->address : u"", NameArea(iconStrip, row), kOneLine,
                GetBoldFont(), nameColor, TRANSPARENT);
    DrawTime(surface, iconStrip, row, textColor);
    RECT second = FirstLine(iconStrip, row);
    second.top += m_rowHeight;
    second.bottom += m_rowHeight;
    HFONT font = GetNormalFont();
    if (!selected) {
        // Reserves four quarter-icons on the right. With 18-pixel icons that is 4 × 4 = 16,
        // because the division truncates.
        second.right -= 4 * (GetSystemMetrics(SM_CXSMICON) / 4);
        QorDrawText(surface->dc, OneLine(m_message->text).c_str(), second, kOneLine, font, textColor, TRANSPARENT);
        return S_OK;
    }
    second.bottom += m_rowHeight;
    // The font's line is a pixel or two taller than the row base: the text may reach down to the
    // separator, so two whole lines fit.
    second.bottom = std::max(second.bottom, row.bottom - 2);
    // The font is selected only for FitSelectedText's measurement and restored at once;
    // QorDrawText is given the font itself.
    HGDIOBJ old = font ? SelectObject(surface->dc, font) : nullptr;
    std::u16string shown = FitSelectedText(surface->dc, m_message->text, second);
    if (old) SelectObject(surface->dc, old);
    QorDrawText(surface->dc, shown.c_str(), second, kWrapDraw, font, textColor, TRANSPARENT);
    return S_OK;
}
