// The Contacts pane: loading, sorting and grouping the contacts, the store's notifications, the
// layout with the A to Z bar, the rows, the letter bubble and jumps, and the commands.
#include "contacts/contactspane.h"

#include <hostce/crt.h>
#include <hostce/resource.h>
#include <hostce/shell.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/boundsrect.h"
#include "contacts/contactcard.h"
#include "contacts/panehost.h"
#include "contacts/paneindex.h"
#include "framework/qordraw.h"
#include "framework/qorhelpers.h"
#include "framework/qorpicture.h"
#include "framework/qorscale.h"
#include "framework/qorstringhelper.h"
#include "framework/qortheme.h"
#include "framework/questionbox.h"
#include "pimdata/poomsession.h"

namespace {

// The names of a row's record, cut to the 255 characters a row, a sort key or a header can show:
// only a damaged or hostile store has longer ones, and a list of many such contacts then costs
// no more than a row's worth each. Numbers and addresses stay whole, so that a row never acts on
// a cut one.
void KeepARowsWorth(ContactRecord* record) {
    for (WCHAR* ContactRecord::*field :
         {&ContactRecord::firstName, &ContactRecord::middleName, &ContactRecord::lastName, &ContactRecord::company}) {
        WCHAR*& text = record->*field;
        if (!text || wcsnlen(text, kContactNameChars) < size_t(kContactNameChars)) continue;
        text[kContactNameChars - 1] = 0;
        WCHAR* cut = CQorStringHelper::Duplicate(text);
        CQorStringHelper::Free(&text);
        text = cut;
    }
}

constexpr UINT kListSelection = 162, kThemedSelection = 178;
constexpr UINT kBubblePicture = 170;
constexpr UINT kBubbleFont = 173, kBubbleFontHigh = 174;
constexpr UINT kEditText = 110, kNewText = 111, kDeleteText = 112;
constexpr int kContactCommand = 5000;
constexpr COLORREF kSliderGrey = 0xB4B4B4;
constexpr WCHAR kOtherHeader[] = u"...";

// The order the comparator sorts by (the list's sort takes no context).
int sortOrder = 1;

// A sort key folded as the case-insensitive comparison folds each unit, and its first four units
// packed high to low, so most comparisons end at one compare of the packed units.
struct FoldedKey {
    uint64_t lead = 0;
    const WCHAR* text = nullptr;  // the whole folded key
};

// The sort keys of a list's contacts, made once for a sort: the sort compares each contact about
// log n times, and making its keys is most of a comparison's cost. Levels 1 and 2 have the same
// key in every order. While the table lives, each contact's item holds its entry's number + 1 in
// its user value (which contact items do not use otherwise).
class SortKeyTable {
public:
    explicit SortKeyTable(CQorTouchList& list);
    ~SortKeyTable();
    // The key of a contact's item at a level; false when the item has none in the table.
    bool Find(const QorListItem* item, int level, FoldedKey& key) const;

private:
    struct Entry {
        QorListItem* item;
        uint64_t lead[2];     // the packed first units of the level-0 key and of levels 1 and 2
        uint32_t offset[2];   // where those keys begin in text_
    };

    std::vector<Entry> entries_;
    std::u16string text_;  // every key, folded, each ended by 0
};

// The table of the sort under way, if any.
const SortKeyTable* sortKeys = nullptr;

uint64_t LeadOf(const WCHAR* folded) {
    uint64_t lead = 0;
    bool ended = false;
    for (int i = 0; i < 4; ++i) {
        ended = ended || !folded[i];
        lead = lead << 16 | (ended ? 0 : uint64_t(folded[i]));
    }
    return lead;
}

// Folds a key in place.
void Fold(WCHAR* key) {
    for (; *key; ++key) *key = WCHAR(towlower(*key));
}

// The order of two folded keys: the sign of the first units that differ.
int CompareFolded(const FoldedKey& a, const FoldedKey& b) {
    if (a.lead != b.lead) return a.lead < b.lead ? -1 : 1;
    if (!(a.lead & 0xFFFF)) return 0;  // both end within the packed units
    for (size_t i = 4;; ++i) {
        if (a.text[i] != b.text[i]) return int(a.text[i]) - int(b.text[i]);
        if (!a.text[i]) return 0;
    }
}

bool Empty(const WCHAR* s) { return !s || !s[0]; }

// A bounded copy into a key buffer.
void CopyKey(WCHAR* buffer, const WCHAR* text) {
    int n = 0;
    if (text)
        for (; n < kSortKeyChars - 1 && text[n]; ++n) buffer[n] = text[n];
    buffer[n] = 0;
}

WCHAR UpperAscii(WCHAR c) { return c >= u'a' && c <= u'z' ? WCHAR(c - u'a' + u'A') : c; }

// The two name forms of a record; empty parts are skipped. A record without a name is listed and
// sorted by its company, else its first number or e-mail address.
void NameOf(WCHAR* buffer, const ContactRecord* record, int order) { CPoomSession::ShownName(buffer, record, order); }

bool Unnamed(const ContactRecord* record) {
    return Empty(record->firstName) && Empty(record->middleName) && Empty(record->lastName);
}

// The group of a record without a name under a name order: the letter its shown name begins with,
// in upper case.
void UnnamedHeader(WCHAR* text, const ContactRecord* record) {
    WCHAR name[kContactNameChars];
    NameOf(name, record, 0);
    if (Unnamed(record) && iswalpha(name[0])) text[0] = towupper(name[0]), text[1] = 0;
}

bool IsHeader(const QorListItem* item) { return item && item->kind == QorListItem::Header; }

// A header's text as the headers' case-insensitive comparison sees it: each unit folded on its own.
std::u16string FoldedText(const WCHAR* text) {
    std::u16string folded;
    for (; *text; ++text) folded += WCHAR(towlower(*text));
    return folded;
}

// The "..." group sorts after every letter group of every script, and a contact without a key for
// the order after it: the two keys are the last two units UTF-16 has, which no name uses.
constexpr WCHAR kOtherHeaderKey[] = u"\uFFFE";
constexpr WCHAR kEmptyKey[] = u"\uFFFF";

const WCHAR* HeaderKey(const QorListItem* item) {
    return item->text && std::u16string_view(item->text) == kOtherHeader ? kOtherHeaderKey
                                                                         : (item->text ? item->text : u"");
}

// A contact's level-0 key is empty: its row counts for no letter.
bool HasLeadKey(const ContactRecord* record, WCHAR* first) {
    WCHAR key[kSortKeyChars];
    key[0] = 0;
    CContactsPane::SortKey(key, record, 0);
    if (key[0] == kEmptyKey[0] && key[1] == 0) return false;
    if (first) *first = key[0];
    return key[0] != 0;
}

void DeleteRecord(void* data, int, void*) { delete static_cast<ContactRecord*>(data); }

void DrawRowCallback(CQorSurface* surface, const RECT* rect, QorListItem* item, BOOL selected, void* pane) {
    static_cast<CContactsPane*>(pane)->DrawRow(surface, rect, item, selected);
}

SortKeyTable::SortKeyTable(CQorTouchList& list) {
    entries_.reserve(size_t(list.GetCount()));
    text_.reserve(size_t(list.GetCount()) * 32);
    WCHAR key[kSortKeyChars];
    for (int i = 0; i < list.GetCount(); ++i) {
        QorListItem* item = list.GetItem(i);
        if (!item || IsHeader(item) || !item->data || item->userValue) continue;
        const auto* record = static_cast<const ContactRecord*>(item->data);
        Entry entry{item, {0, 0}, {0, 0}};
        for (int level : {0, 1}) {
            key[0] = 0;
            CContactsPane::SortKey(key, record, level);
            Fold(key);
            entry.lead[level] = LeadOf(key);
            if (level == 1 && std::u16string_view(text_.data() + entry.offset[0]) == key) {
                entry.offset[1] = entry.offset[0];
                continue;
            }
            entry.offset[level] = uint32_t(text_.size());
            text_.append(key).push_back(0);
        }
        entries_.push_back(entry);
        item->userValue = LONG_PTR(entries_.size());
    }
}

SortKeyTable::~SortKeyTable() {
    for (const Entry& entry : entries_) entry.item->userValue = 0;
}

bool SortKeyTable::Find(const QorListItem* item, int level, FoldedKey& key) const {
    size_t n = size_t(item->userValue);
    if (!n || n > entries_.size() || entries_[n - 1].item != item) return false;
    const Entry& entry = entries_[n - 1];
    int at = level == 0 ? 0 : 1;
    key.lead = entry.lead[at];
    key.text = text_.data() + entry.offset[at];
    return true;
}

}  // namespace

// ---- Construction and loading ------------------------------------------------------------------

CContactsPane::CContactsPane() = default;

CContactsPane::~CContactsPane() {
    QorDeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&m_nameFont));
    m_bubbleFont.Clear();
    Clear();
}

void CContactsPane::SetSortOrder(int order) { sortOrder = order; }

int CContactsPane::Attach(HWND owner, HINSTANCE instance, CQorSurface* backBuffer, CQorSurface* secondSurface,
                          CQorSkinPainter* skinPainter, ContactOptions* options, CPaneHost* host) {
    CPaneBase::Attach(owner, instance, backBuffer, secondSurface, skinPainter, options, host);
    if (host) m_menu = &host->Menu();
    m_session = CPoomSession::Instance();
    if (m_session && !m_session->IsInitialised()) m_session = nullptr;
    m_rowHeight = GetSystemMetrics(SM_CXICON) / 2;
    m_pictureSize = GetSystemMetrics(SM_CXICON) * 40 / 32;
    if (!m_nameFont) m_nameFont = QorCreateFont(GetSystemMetrics(SM_CXSMICON), 700, TRUE, u"Tahoma", 0, 0, FALSE);
    SetTextColors(kWhite, kWhite, ThemeColor());
    SetGlyphStrip(RemapThemeResource(kPaneListGlyphs));
    // The list's own selection skin; a build without it uses the menus' themed one.
    SetSelectionSkin(FindResourceW(instance, MAKEINTRESOURCEW(kListSelection), u"GIF")
                         ? kListSelection
                         : RemapThemeResource(kThemedSelection));
    Init(owner, owner, instance, 0, FALSE);
    SetDrawCallback(&DrawRowCallback, this);
    SetDeleteCallback(&DeleteRecord);
    LoadSkins(owner, instance);
    LoadAll();
    return 1;
}

void CContactsPane::Reload() {
    Clear();
    LoadAll();
}

void CContactsPane::SortKey(WCHAR* buffer, const ContactRecord* record, int level) {
    if (!buffer || !record) return;
    WCHAR name[kContactNameChars];
    switch (sortOrder) {
        case 0:
            NameOf(name, record, 0);
            CopyKey(buffer, name);
            break;
        case 1:
            NameOf(name, record, 1);
            CopyKey(buffer, name);
            break;
        case 2:
        case 3:
            if (level == 0) {
                CopyKey(buffer, sortOrder == 2 ? record->email1 : record->company);
                if (sortOrder == 3)
                    for (WCHAR* c = buffer; *c; ++c) *c = UpperAscii(*c);
            } else {
                NameOf(name, record, 1);
                CopyKey(buffer, name);
            }
            break;
        default:
            buffer[0] = 0;
            break;
    }
    if (!buffer[0]) CopyKey(buffer, kEmptyKey);
}

int CContactsPane::CompareItems(const void* slotA, const void* slotB) {
    auto* a = *static_cast<QorListItem* const*>(slotA);
    auto* b = *static_cast<QorListItem* const*>(slotB);
    if (!a || !b) return a ? -1 : (b ? 1 : 0);
    WCHAR keyA[kSortKeyChars], keyB[kSortKeyChars];
    auto keyOf = [](const QorListItem* item, int level, WCHAR* buffer) {
        FoldedKey key;
        if (!IsHeader(item) && sortKeys && sortKeys->Find(item, level, key)) return key;
        if (IsHeader(item))
            CopyKey(buffer, HeaderKey(item));
        else
            SortKey(buffer, static_cast<const ContactRecord*>(item->data), level);
        Fold(buffer);
        key.lead = LeadOf(buffer);
        key.text = buffer;
        return key;
    };
    for (int level = 0; level < 3; ++level) {
        int result = CompareFolded(keyOf(a, level, keyA), keyOf(b, level, keyB));
        if (result) return result;
        // A group's header comes before its contacts even where a contact's key is the header's
        // text ("Acme" before its people, and before the "Acme 2000" group).
        if (level == 0 && IsHeader(a) != IsHeader(b)) return IsHeader(a) ? -1 : 1;
    }
    return 0;
}

void CContactsPane::AddGroupHeader(const ContactRecord* record) {
    if (!record) return;
    WCHAR text[kSortKeyChars];
    text[0] = 0;
    switch (sortOrder) {
        case 0:
            if (!Empty(record->firstName))
                text[0] = record->firstName[0], text[1] = 0;
            else
                UnnamedHeader(text, record);
            break;
        case 1:
            if (!Empty(record->lastName))
                text[0] = record->lastName[0], text[1] = 0;
            else
                UnnamedHeader(text, record);
            break;
        case 2:
            if (!Empty(record->email1)) text[0] = UpperAscii(record->email1[0]), text[1] = 0;
            break;
        case 3:
            CopyKey(text, record->company);
            break;
        default:
            break;
    }
    if (!text[0]) return;
    if (!m_headerTexts.insert(FoldedText(text)).second) return;
    if (FAILED(AddHeader(text))) m_headerTexts.erase(FoldedText(text));
}

void CContactsPane::IndexHeaders() {
    m_headerTexts.clear();
    for (int i = 0; i < GetCount(); ++i) {
        QorListItem* item = GetItem(i);
        if (IsHeader(item) && item->text) m_headerTexts.insert(FoldedText(item->text));
    }
}

HRESULT CContactsPane::AppendRecord(IItem* item) {
    auto* record = new (std::nothrow) ContactRecord;
    if (!record) return E_OUTOFMEMORY;
    if (!m_session->FillRecord(item, record, FALSE, 0, 0, 0)) {
        delete record;
        return E_FAIL;
    }
    KeepARowsWorth(record);
    if (FAILED(AddCustomItem(record, kContactCommand, 0, 0))) {
        delete record;
        return E_OUTOFMEMORY;
    }
    AddGroupHeader(record);
    return S_OK;
}

void CContactsPane::Sort() {
    SetSortOrder(m_options ? m_options->sortBy : 1);
    SortKeyTable keys(*this);
    sortKeys = &keys;
    SortItems(&CompareItems);
    sortKeys = nullptr;
}

void CContactsPane::SetHeights() { SetItemHeights(m_rowHeight, m_pictureSize + GetSystemMetrics(SM_CXSMICON) / 4); }

void CContactsPane::LoadAll() {
    if (!m_session || !m_options) return;
    SetSortOrder(m_options->sortBy);
    IndexHeaders();
    int count = m_session->Count();
    if (count <= 0) return;
    for (int position = 1; position <= count; ++position) {
        IItem* item = m_session->ItemAt(position);
        if (!item) continue;
        HRESULT hr = AppendRecord(item);
        item->Release();
        if (FAILED(hr)) break;
    }
    AddHeader(kOtherHeader);
    Sort();
    // A "..." header with nothing after it goes.
    if (GetCount() > 0 && IsHeader(GetItem(GetCount() - 1))) {
        RemoveItem(GetCount() - 1);
        IndexHeaders();
    }
    SetHeights();
    Select(0, TRUE);
    ScrollTo(0, TRUE);
}

ContactRecord* CContactsPane::RecordAt(int index) const {
    QorListItem* item = GetItem(index);
    return item && item->kind == QorListItem::OwnerDrawn ? static_cast<ContactRecord*>(item->data) : nullptr;
}

int CContactsPane::IndexOfOid(LONG oid) const {
    for (int i = GetCount() - 1; i >= 0; --i) {
        ContactRecord* record = RecordAt(i);
        if (record && record->contactOid == oid) return i;
    }
    return -1;
}

// ---- The store's notifications -----------------------------------------------------------------

LRESULT CContactsPane::PimNotify(UINT message, WPARAM oid, LPARAM) {
    switch (message) {
        case PIM_ITEM_CREATED_LOCAL:
        case PIM_ITEM_CREATED_REMOTE:
            InsertContact(LONG(oid));
            break;
        case PIM_ITEM_DELETED_LOCAL:
        case PIM_ITEM_DELETED_REMOTE:
            m_loader.Forget(LONG(oid));
            RemoveContact(LONG(oid));
            break;
        case PIM_ITEM_CHANGED_LOCAL:
        case PIM_ITEM_CHANGED_REMOTE:
            // Its picture may have changed too: read again when next drawn.
            m_loader.Forget(LONG(oid));
            UpdateContact(LONG(oid));
            break;
        default:
            break;
    }
    if (m_window) InvalidateRect(m_window, nullptr, FALSE);
    return 1;
}

HRESULT CContactsPane::InsertContact(LONG oid) {
    if (!m_session) return E_POINTER;
    IItem* item = m_session->ItemFromOid(oid);
    if (!item) return E_POINTER;
    HRESULT hr = AppendRecord(item);
    item->Release();
    if (FAILED(hr)) return hr;
    Sort();
    SetHeights();
    int index = IndexOfOid(oid);
    Select(index < 0 ? 0 : index, TRUE);
    EnsureVisible(FALSE);
    return S_OK;
}

HRESULT CContactsPane::RemoveContact(LONG oid) {
    int index = IndexOfOid(oid);
    if (index < 0) return E_POINTER;
    return RemoveItem(index);
}

HRESULT CContactsPane::UpdateContact(LONG oid) {
    int index = IndexOfOid(oid);
    ContactRecord* listed = RecordAt(index);
    if (!listed || !m_session) return E_POINTER;
    IItem* item = m_session->ItemFromOid(oid);
    if (!item) return E_POINTER;
    ContactRecord fresh;
    int filled = m_session->FillRecord(item, &fresh, FALSE, 0, 0, 0);
    item->Release();
    if (!filled) return E_POINTER;
    KeepARowsWorth(&fresh);
    // The seven fields the rows and the order use; the others stay as they were read.
    WCHAR* ContactRecord::*const fields[] = {
        &ContactRecord::firstName, &ContactRecord::lastName,    &ContactRecord::company,  &ContactRecord::email1,
        &ContactRecord::homePhone, &ContactRecord::mobilePhone, &ContactRecord::workPhone};
    WCHAR* ContactRecord::*const heading[] = {&ContactRecord::firstName, &ContactRecord::lastName,
                                              &ContactRecord::email1, &ContactRecord::company};
    int order = m_options ? m_options->sortBy : 1;
    bool headingChanged = false;
    // A contact without a name is headed by what is shown for it under a name order.
    WCHAR shownBefore[kContactNameChars], shownAfter[kContactNameChars];
    NameOf(shownBefore, listed, order == 0 ? 0 : 1);
    bool unnamedBefore = Unnamed(listed);
    for (auto field : fields) {
        const WCHAR* now = fresh.*field ? fresh.*field : u"";
        const WCHAR* was = listed->*field ? listed->*field : u"";
        if (std::u16string_view(now) == was) continue;
        if (order >= 0 && order <= 3 && field == heading[order]) headingChanged = true;
        std::swap(listed->*field, fresh.*field);
    }
    NameOf(shownAfter, listed, order == 0 ? 0 : 1);
    if ((order == 0 || order == 1) && (unnamedBefore || Unnamed(listed)) &&
        std::u16string_view(shownBefore) != shownAfter)
        headingChanged = true;
    if (headingChanged) {
        int selected = m_selected;
        AddGroupHeader(listed);
        Sort();
        SetHeights();
        int next = MoveSelection(selected, FALSE);
        if (next >= 0) Select(next, TRUE);
    }
    Refresh();
    return S_OK;
}

// ---- Layout and drawing ------------------------------------------------------------------------

int CContactsPane::SetRect(int left, int top, int right, int bottom) {
    if (m_rect.left == left && m_rect.top == top && m_rect.right == right && m_rect.bottom == bottom) return 1;
    CPaneBase::SetRect(left, top, right, bottom);
    bool hi = QorIsHiRes();
    int W = hi ? 32 : 16, B = CQorSkinPainter::BandHeight(), M = hi ? 12 : 6;
    m_sliderRect = RECT{right - W - B, top, right, bottom};
    m_listArea = RECT{left, top, right - W, bottom};
    CQorTouchList::SetRect(m_listArea.left + M, top + M / 2, (m_listArea.right - m_listArea.left) - 2 * M,
                           (bottom - top) - M / 2);
    PaintSlider();
    LoadBubble();
    return 1;
}

void CContactsPane::LoadBubble() {
    if (!m_bubble.dc) {
        CQorSurface loaded;
        if (SUCCEEDED(QorLoadGif(&loaded, kBubblePicture, m_window, CPaneBase::m_instance, TRUE))) {
            if (QorIsHiRes())
                QorScaleSurface(&loaded, &m_bubble, loaded.Width() * 2, loaded.Height() * 2, FALSE, 0);
            else
                m_bubble.TakeOver(loaded);
        }
    }
    if (!m_bubbleFont.IsLoaded()) {
        m_bubbleFont.Load(QorIsHiRes() ? kBubbleFontHigh : kBubbleFont, m_window, CPaneBase::m_instance, -1);
    }
}

void CContactsPane::PaintSlider() {
    int w = m_sliderRect.right - m_sliderRect.left, h = m_sliderRect.bottom - m_sliderRect.top;
    m_letterStep = h / 26;
    m_letterRect = RECT{};
    if (w <= 0 || h <= 0 || !m_backBuffer) return;
    int g = m_letterStep, B = CQorSkinPainter::BandHeight();
    int T = m_rect.top + (m_rect.bottom - m_rect.top) / 2 - 13 * g;
    // Without room for one pixel a letter there is no bar to read, and none to jump by.
    if (g > 0)
        m_letterRect = RECT{m_sliderRect.left, T, m_sliderRect.right, m_sliderRect.bottom - (T - m_sliderRect.top)};
    if (m_slider.dc && m_slider.Width() == w && m_slider.Height() == h) return;
    if (FAILED(m_slider.CreateSize(m_backBuffer->dc, w, h, FALSE, TRUE, FALSE, -1))) return;
    QorDrawFrame(m_slider.dc, RECT{B, 0, w, h}, kSliderGrey, kSliderGrey);
    if (g > 0) {
        HFONT font = QorCreateFont(g + 2, 400, TRUE, u"Tahoma", 0, 0, FALSE);
        for (int i = 0; i < 26; ++i) {
            WCHAR letter[2] = {WCHAR(u'A' + i), 0};
            int y = T - m_sliderRect.top + i * g;
            QorDrawText(m_slider.dc, letter, RECT{B, y, w, y + g}, DT_CENTER, font, 0x000000, TRANSPARENT);
        }
        QorDeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&font));
    }
    if (m_skinPainter) {
        RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        RECT band{0, 0, B, h};
        CQorSurface strip;
        if (SUCCEEDED(strip.CreateSize(m_backBuffer->dc, screen.right, screen.bottom, FALSE, TRUE, FALSE, -1))) {
            RECT from{m_sliderRect.right - B, m_sliderRect.top, m_sliderRect.right, m_sliderRect.bottom};
            m_skinPainter->DrawBackground(strip, from, screen, 0);
            m_slider.Blit(band.left, band.top, B, h, strip, from.left, from.top, 0, 255);
        }
    }
}

int CContactsPane::Paint(HDC dc, RECT paneRect, RECT clipBox) {
    if (!QorRectsIntersect(paneRect, clipBox) || !m_backBuffer || !m_secondSurface) return 1;
    if (!m_secondSurface->dc) {
        RECT client{};
        GetClientRect(m_window, &client);
        m_secondSurface->Create(m_backBuffer->dc, client, FALSE, TRUE, FALSE, -1);
    }
    RECT area;
    IntersectRect(&area, &paneRect, &clipBox);
    RECT screen{0, 0, m_backBuffer->Width(), m_backBuffer->Height()};
    if (m_skinPainter) m_skinPainter->DrawBackground(*m_secondSurface, area, screen, 0);
    if (m_slider.dc && QorRectsIntersect(m_sliderRect, area)) {
        RECT s;
        IntersectRect(&s, &m_sliderRect, &area);
        m_secondSurface->Blit(s.left, s.top, s.right - s.left, s.bottom - s.top, m_slider, s.left - m_sliderRect.left,
                              s.top - m_sliderRect.top, 0, 255);
    }
    if (GetCount() == 0)
        QorDrawText(m_secondSurface->dc, u"no entries", m_listRect, DT_CENTER | DT_VCENTER, GetNormalFont(),
                    m_textColor, TRANSPARENT);
    else
        Draw(*m_secondSurface, paneRect, area);
    BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, m_secondSurface->dc, area.left,
           area.top, SRCCOPY);
    // The fade runs once this paint is on the screen, outside the list's drawing.
    if (m_fadePending) PostMessageW(m_window, kPhotoFadeMessage, 0, 0);
    // A bubble this paint did not cover is still on the screen: the next one takes it away.
    if (area.left <= m_lastBubble.left && area.top <= m_lastBubble.top && area.right >= m_lastBubble.right &&
        area.bottom >= m_lastBubble.bottom)
        m_lastBubble = RECT{};
    m_clip = RECT{};
    return 1;
}

void CContactsPane::DrawRow(CQorSurface* surface, const RECT* rect, QorListItem* item, BOOL selected) {
    auto* record = item ? static_cast<ContactRecord*>(item->data) : nullptr;
    if (!surface || !rect || !record) return;
    int small = GetSystemMetrics(SM_CXSMICON), a = small / 8;
    RECT row = *rect;
    row.left -= a;
    row.right -= a;
    int order = m_options ? m_options->sortBy : 1;
    WCHAR name[kContactNameChars];
    if (order == 2 && !Empty(record->email1))
        CopyKey(name, record->email1);
    else
        NameOf(name, record, order == 0 ? 0 : 1);
    if (!selected) {
        RECT text{row.left + 4 * a, row.top, row.right, row.bottom};
        QorDrawText(surface->dc, name, text, DT_NOPREFIX, GetNormalFont(), kWhite, TRANSPARENT);
        return;
    }
    int P = m_pictureSize;
    int boxLeft = row.right - 3 * a - P;
    // The loader reads the picture on its worker; a result announced while another pane showed is
    // taken here, without a fade.
    m_loader.Start(record->contactOid, P, P, m_window, CPaneBase::m_instance);
    m_loader.TakeResult();
    m_pictureBox = RECT{m_itemRect.left + boxLeft, m_itemRect.top + row.top + a, m_itemRect.left + boxLeft + P,
                        m_itemRect.top + row.top + a + P};
    if (!m_fadePending) m_loader.Draw(surface, boxLeft, row.top + a);
    RECT nameRect{row.left + 4 * a, row.top + 2 * a, boxLeft - a, row.top + 2 * a + small + a};
    QorDrawText(surface->dc, name, nameRect, DT_NOPREFIX, m_nameFont, kWhite, TRANSPARENT);
    const WCHAR* second = nullptr;
    for (const WCHAR* s : {record->homePhone, record->mobilePhone, record->workPhone, record->email1})
        if (!Empty(s)) {
            second = s;
            break;
        }
    if (second) {
        int y = row.top + small + 2 * a;
        RECT line{row.left + 4 * a, y, boxLeft - a, y + small + a};
        QorDrawText(surface->dc, second, line, DT_NOPREFIX | kQorEndEllipsis, GetNormalFont(), kWhite, TRANSPARENT);
    }
}

void CContactsPane::DrawSelection(CQorSurface& surface, const RECT& rect) {
    int a = GetSystemMetrics(SM_CXICON) / 8;
    CQorTouchList::DrawSelection(surface, RECT{rect.left - a, rect.top, rect.right - a, rect.bottom});
}

// ---- Touch, the A to Z bar and the bubble ------------------------------------------------------

WCHAR CContactsPane::LetterAt(int y) const {
    if (m_letterStep <= 0) return 0;
    int index = std::clamp((y - m_letterRect.top) / m_letterStep, 0, 25);
    return WCHAR(u'A' + index);
}

int CContactsPane::PenDown(int x, int y) {
    if (!PtInRect(&m_rect, POINT{x, y})) {
        m_zone = ZoneNone;
        return 0;
    }
    // A press elsewhere ends a tracking whose release was never seen.
    m_tracking = m_letterStep > 0 && PtInRect(&m_sliderRect, POINT{x, y}) ? 1 : 0;
    if (m_tracking) ShowLetterBubble(x, y);
    int taken = OnLButtonDown(POINT{x, y});
    return taken || m_tracking;
}

int CContactsPane::PenMove(int x, int y) {
    if (m_tracking) {
        ShowLetterBubble(x, y);
        return 1;
    }
    return OnMouseMove(POINT{x, y});
}

int CContactsPane::PenUp(int x, int y) {
    if (m_tracking) {
        // Every release ends the tracking and takes the bubble away; only one on the pane jumps.
        m_tracking = 0;
        m_zone = ZoneNone;
        if (m_window) InvalidateRect(m_window, nullptr, FALSE);
        if (PtInRect(&m_rect, POINT{x, y})) JumpToLetter(WCHAR(u'A' + (y - m_letterRect.top) / m_letterStep));
        return -1;
    }
    bool pressed = m_zone != ZoneNone;
    if (!PtInRect(&m_rect, POINT{x, y}) && !pressed) return 0;
    int result = OnLButtonUp(POINT{x, y});
    return result || pressed;
}

void CContactsPane::ShowLetterBubble(int x, int y) {
    (void)x;
    if (m_letterStep <= 0 || !m_bubble.dc || !m_backBuffer || !m_secondSurface || !m_secondSurface->dc) return;
    y = std::clamp(y, int(m_letterRect.top), int(m_letterRect.bottom) - 1);
    int bw = m_bubble.Width(), bh = m_bubble.Height();
    BoundsRect touched;
    bool hadBubble = m_lastBubble.right > m_lastBubble.left;
    if (hadBubble) {
        RECT& old = m_lastBubble;
        m_backBuffer->Blit(old.left, old.top, old.right - old.left, old.bottom - old.top, *m_secondSurface, old.left,
                           old.top, 0, 255);
        touched.FromRect(old);
    }
    WCHAR letter[2] = {LetterAt(y), 0};
    int top = std::clamp(y - bh / 2, int(m_sliderRect.top), int(m_sliderRect.bottom) - bh);
    RECT box{m_sliderRect.left - bw, top, m_sliderRect.left, top + bh};
    m_backBuffer->Blit(box.left, box.top, bw, bh, m_bubble, 0, 0, 1, 255);
    if (m_bubbleFont.IsLoaded()) {
        int fh = m_bubbleFont.Surface().Height();
        RECT text{box.left, box.top + (bh - fh) / 2 + fh / 12, box.left + bw * 3 / 4, box.bottom};
        m_bubbleFont.DrawText(m_backBuffer, letter, text, 1, 255);
    }
    if (hadBubble)
        touched.Extend(box.left, box.top, box.right, box.bottom);
    else
        touched.FromRect(box);
    m_lastBubble = box;
    RECT r = touched.ToRect(nullptr);
    if (HDC screen = GetDC(m_window)) {
        BitBlt(screen, r.left, r.top, r.right - r.left, r.bottom - r.top, m_backBuffer->dc, r.left, r.top, SRCCOPY);
        ReleaseDC(m_window, screen);
    }
}

LRESULT CContactsPane::Char(WPARAM wParam, LPARAM) {
    WCHAR c = WCHAR(wParam);
    if (iswalpha(c)) {
        JumpToLetter(towupper(c));
        if (m_window) InvalidateRect(m_window, nullptr, FALSE);
    }
    return -1;
}

void CContactsPane::JumpToLetter(WCHAR letter) {
    int count = GetCount();
    if (count == 0) return;
    int target = 0;
    for (int i = 0; i < count; ++i) {
        WCHAR first = 0;
        ContactRecord* record = RecordAt(i);
        if (!record || !HasLeadKey(record, &first)) continue;
        WCHAR c = UpperAscii(first);
        if (c == letter) {
            target = i;
            break;
        }
        if (c > letter) break;
        target = i;
    }
    // The same letter again steps through its rows: only while the selected row and the next one
    // both begin with it.
    auto beginsWith = [&](int index) {
        WCHAR first = 0;
        ContactRecord* record = RecordAt(index);
        return record && HasLeadKey(record, &first) && UpperAscii(first) == letter;
    };
    int selected = m_selected;
    if (selected >= 0 && selected + 1 < count && beginsWith(selected) && beginsWith(selected + 1))
        target = selected + 1;
    if (target != selected) {
        Select(target, TRUE);
        EnsureVisible(FALSE);
    }
}

int CContactsPane::KeyDown(HWND, WPARAM wParam, LPARAM lParam) { return PaneKeyDown(this, wParam, lParam); }
int CContactsPane::HasFocus() { return PaneHasFocus(); }

int CContactsPane::ActivateItem(int index) {
    ContactRecord* record = RecordAt(index);
    // A contact gone from the store opens nothing.
    int position = record && m_session ? m_session->IndexOfOid(record->contactOid) : -1;
    if (position < 1 || !m_host) return 0;
    CContactCard& card = m_host->Card();
    card.SetContact(position);
    card.SetSkin(m_backBuffer, m_skinPainter, TRUE, TRUE);
    card.DoModal(m_window, CPaneBase::m_instance, TRUE);
    return 1;
}

// ---- Timers, messages and commands -------------------------------------------------------------

LRESULT CContactsPane::Timer(UINT_PTR timerId, LPARAM) {
    if (timerId == kScrollTimer || timerId == kHoldTimer) {
        OnTimer(timerId);
        return 1;
    }
    if (timerId == kPhotoTimer) {
        KillTimer(m_window, kPhotoTimer);
        StartPicture();
        return -1;
    }
    return -1;
}

void CContactsPane::StartPicture() {
    ContactRecord* record = RecordAt(m_selected);
    if (record && m_showSelection)
        m_loader.Start(record->contactOid, m_pictureSize, m_pictureSize, m_window, CPaneBase::m_instance);
}

LRESULT CContactsPane::UserMessage(HWND window, UINT message, WPARAM, LPARAM) {
    if (message == kPhotoReadyMessage) {
        if (m_loader.TakeResult()) m_fadePending = 1;
        InvalidateRect(window, nullptr, FALSE);
        return 1;
    }
    if (message == kPhotoFadeMessage) {
        if (!m_fadePending) return 1;
        // Cleared first: whatever the fade meets, it runs once, on the picture the loader holds.
        m_fadePending = 0;
        if (HDC screen = GetDC(window)) {
            m_loader.FadeIn(window, screen, m_pictureBox.left, m_pictureBox.top, 500);
            ReleaseDC(window, screen);
        }
        InvalidateRect(window, nullptr, FALSE);
        return 1;
    }
    return -1;
}

void CContactsPane::AddMenuItems() {
    if (!m_menu) return;
    m_menu->AddResourceTextItem(kNewText, CPaneBase::m_instance, kNewContactCommand, 0, 0);
    m_menu->AddResourceTextItem(kEditText, CPaneBase::m_instance, kEditContactCommand, 0, 0);
    m_menu->AddResourceTextItem(kDeleteText, CPaneBase::m_instance, kDeleteContactCommand, 0, 0);
}

LRESULT CContactsPane::Command(WPARAM wParam, LPARAM) {
    ContactRecord* record = RecordAt(m_selected);
    switch (LOWORD(wParam)) {
        case kNewContactCommand:
            SHFullScreen(m_window, SHFS_SHOWTASKBAR | SHFS_SHOWSIPBUTTON);
            if (m_session) m_session->NewContact(m_window, nullptr);
            break;
        case kEditContactCommand:
            if (!record || !m_session) break;
            SHFullScreen(m_window, SHFS_SHOWTASKBAR | SHFS_SHOWSIPBUTTON);
            m_session->ShowContact(record->contactOid);
            break;
        case kDeleteContactCommand: {
            if (!record || !m_session) break;
            // Built to the names' length, however long they are: read whole, as the row keeps
            // only a row's worth of them.
            std::u16string question = u"Are you sure you want to permanently delete contact: ";
            WCHAR* first = m_session->FieldTextByOid(kFieldFirstName, record->contactOid);
            WCHAR* last = m_session->FieldTextByOid(kFieldLastName, record->contactOid);
            if (first) question += first;
            if (!Empty(last)) {
                question += u" ";
                question += last;
            }
            CQorStringHelper::Free(&first);
            CQorStringHelper::Free(&last);
            LONG oid = record->contactOid;
            CQuestionBox box;
            box.SetSkin(m_backBuffer, m_skinPainter, TRUE, TRUE);
            if (box.Ask(question.c_str(), m_window, CPaneBase::m_instance, 1) == CQuestionBox::kYes)
                m_session->DeleteContact(oid);
            break;
        }
        default:
            break;
    }
    return 1;
}
