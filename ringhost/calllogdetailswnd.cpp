// The details page of the call just finished: its values, its rows and its header lines.
#include "ringhost/calllogdetailswnd.h"

#include <new>

#include "framework/qordraw.h"
#include "framework/qorstringhelper.h"
#include "pimdata/calldetailsrows.h"
#include "pimdata/calltexts.h"
#include "pimdata/poomsession.h"

namespace {

using Strings = CQorStringHelper;

// Icon widths come from the system metrics, so row heights and insets scale with the display.
int IconWidth() { return GetSystemMetrics(SM_CXICON); }
int SmallIconWidth() { return GetSystemMetrics(SM_CXSMICON); }

// Null stays null rather than becoming an empty copy; the freeing and emptiness checks handle
// both.
WCHAR* CopyOrNull(const WCHAR* text) { return text ? Strings::Duplicate(text) : nullptr; }

}  // namespace

CCallLogDetailsWnd::CCallLogDetailsWnd() = default;

// Frees the three strings that SetCall copied.
CCallLogDetailsWnd::~CCallLogDetailsWnd() {
    Strings::Free(&m_number);
    Strings::Free(&m_numberType);
    Strings::Free(&m_location);
}

// Frees any earlier call's strings first, so calling it again replaces the call without keeping
// old text.
void CCallLogDetailsWnd::SetCall(const WCHAR* name, const WCHAR* number, const WCHAR* numberType, const WCHAR* location,
                                 int missed, int connected, int ended, int incoming, LONG seconds,
                                 const SYSTEMTIME& start, LONG contactOid) {
    Strings::Free(&m_number);
    Strings::Free(&m_numberType);
    Strings::Free(&m_location);
    // Clears the old name first, so a call given no name does not show the previous caller's name.
    SetDisplayName(nullptr);
    if (name) SetDisplayName(name);
    m_number = CopyOrNull(number);
    m_numberType = CopyOrNull(numberType);
    m_location = CopyOrNull(location);
    m_missed = missed;
    m_connected = connected;
    m_ended = ended;
    m_incoming = incoming;
    m_seconds = seconds;
    // The start is handed over in local time; it is kept as UTC and shown in local time again.
    FILETIME local{};
    // Zeroed first, so if the conversion fails the start is zero rather than the previous call's.
    m_start = FILETIME{};
    if (SystemTimeToFileTime(&start, &local)) LocalFileTimeToFileTime(&local, &m_start);
    CPoomSession* session = CPoomSession::Instance();
    // The index is -1 when there is no session or it is not initialised; otherwise it is what
    // IndexOfOid returns for the oid.
    m_contactIndex = session && session->IsInitialised() ? session->IndexOfOid(contactOid) : -1;
    LoadContactPicture();
}

LRESULT CCallLogDetailsWnd::OnCreate(HWND w, WPARAM wParam, LPARAM lParam) {
    // The post-call screen it opens over stays above every other window, so this page must too.
    SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return CContactListWnd::OnCreate(w, wParam, lParam);
}

LRESULT CCallLogDetailsWnd::OnKeyDown(HWND, WPARAM wParam, LPARAM lParam) {
    // The list gets the virtual key and the repeat count, which WM_KEYDOWN carries in the low word
    // of lParam.
    return listWindowList.OnKeyDown(UINT(wParam), int(LOWORD(lParam)));
}

LRESULT CCallLogDetailsWnd::OnTimer(HWND, WPARAM timerId, LPARAM) { return listWindowList.OnTimer(timerId); }

// The page has no menu, so showing it and handling its commands do nothing.
void CCallLogDetailsWnd::ShowMenu() {}
void CCallLogDetailsWnd::OnMenuCommand(int, QorListItem*) {}

// Each row item's data is a heap int holding its row type, which DrawRow reads back. A row whose
// int cannot be allocated is skipped.
void CCallLogDetailsWnd::FillList() {
    CQorTouchList& list = listWindowList;
    list.Init(window, window, instance, 0, FALSE);
    list.SetDrawCallback(DrawRowCallback, this);
    list.SetDeleteCallback(DeleteItemData);
    list.Clear();
    // Rows are added in enum order, from type through location. The number-type row is left out
    // when there is no number type, which leaves four rows.
    for (int row = CallLogRowType; row <= CallLogRowLocation; row++) {
        if (row == CallLogRowNumberType && Strings::IsEmpty(m_numberType)) continue;
        int* data = static_cast<int*>(::operator new(sizeof(int), std::nothrow));
        if (!data) continue;
        *data = row;
        // If the list rejects the item, the int is still ours, so it is freed here and no
        // separator is added.
        if (FAILED(list.AddCustomItem(data, 5000, 0, 0))) {
            ::operator delete(data);
            continue;
        }
        list.AddSeparator();
    }
    // Both heights are 5/7 of the icon width; for example, a 32-pixel icon gives 22-pixel rows.
    list.SetItemHeights(IconWidth() * 5 / 7, IconWidth() * 5 / 7);
    list.Select(0, TRUE);
}

// Any row value outside the enum gets an empty label.
const WCHAR* CCallLogDetailsWnd::RowLabel(int row) const {
    switch (row) {
        case CallLogRowType:
            return u"Type:";
        case CallLogRowNumberType:
            return u"Veduv:";
        case CallLogRowDuration:
            return u"Duration:";
        case CallLogRowStatus:
            return u"Call status:";
        case CallLogRowLocation:
            return u"Location:";
        default:
            return u"";
    }
}

// Writes at most 64 characters into value. Duration is formatted straight into the buffer and
// returns early; the other rows pick a text that is copied at the end.
void CCallLogDetailsWnd::RowValue(int row, WCHAR* value) const {
    const WCHAR* text = u"";
    switch (row) {
        case CallLogRowType:
            text = CallTypeText(m_missed, m_incoming);
            break;
        case CallLogRowNumberType:
            text = CallNumberTypeName(m_numberType);
            break;
        case CallLogRowDuration:
            FormatCallDuration(m_seconds, value, 64);
            return;
        case CallLogRowStatus:
            text = CallStatusText(m_missed, m_connected, m_ended);
            break;
        case CallLogRowLocation:
            // A null or empty location shows as "Unknown".
            text = Strings::IsEmpty(m_location) ? u"Unknown" : m_location;
            break;
        default:
            break;
    }
    Strings::Copy(value, 64, text);
}

void CCallLogDetailsWnd::StartText(WCHAR* text) const { FormatCallStart(m_start, text, 64); }

// Static trampoline for the list: userData is the window passed to SetDrawCallback. Items with no
// data are not drawn.
void CCallLogDetailsWnd::DrawRowCallback(CQorSurface* surface, const RECT* rect, QorListItem* item, BOOL selected,
                                         void* userData) {
    if (userData && item && item->data)
        static_cast<CCallLogDetailsWnd*>(userData)->DrawRow(surface, rect, item, selected);
}

void CCallLogDetailsWnd::DrawRow(CQorSurface* surface, const RECT* rect, QorListItem* item, BOOL) {
    if (!surface || !rect) return;
    // The int that FillList stored for this row.
    int row = *static_cast<int*>(item->data);
    WCHAR value[64] = {};
    RowValue(row, value);
    DrawCallDetailsRow(surface->dc, *rect, RowLabel(row), value, m_titleFont);
}

void CCallLogDetailsWnd::DrawHeader(CQorSurface& surface, int left, int top, int right, int bottom) {
    WCHAR start[64];
    StartText(start);
    // The header's first line is the number; the second is the formatted start.
    DrawCallDetailsHeader(surface.dc, RECT{left, top, right, bottom}, m_number, start, m_titleFont);
}

void CCallLogDetailsWnd::DrawTitle(CQorSurface& back, const RECT&, const RECT&) {
    RECT r = m_titleRect;
    // The title is inset by a quarter of a small icon, for example 4 pixels when the small icon is
    // 16.
    r.left += SmallIconWidth() / 4;
    QorDrawText(back.dc, u"More Info", r, DT_LEFT | DT_VCENTER | DT_SINGLELINE, m_titleFont, 0x333333, TRANSPARENT);
}

void CCallLogDetailsWnd::DrawSoftKeys(CQorSurface& back, const RECT& client, const RECT&) {
    const RECT& bar = m_softKeyRect;
    // The only soft key, "Back", spans from the bar's left edge to half the client width; the
    // right half stays empty.
    RECT left{bar.left, bar.top, (client.right - client.left) / 2, bar.bottom};
    QorDrawTextShadow(back.dc, u"Back", left, DT_CENTER | DT_VCENTER | DT_SINGLELINE, m_titleFont, 0xFFFFFF, 0,
                      TRANSPARENT);
}
