// The SMS message window: its copy of the message, the one text row, the header lines and the menu.
#include "contacts/smsmessagewnd.h"

#include <hostce/time.h>

#include <algorithm>
#include <new>

#include "contacts/contactcard.h"
#include "contacts/historyitem.h"
#include "contacts/listwindowactions.h"
#include "framework/qordraw.h"
#include "framework/qorstringhelper.h"
#include "pimdata/poomsession.h"
#include "pimdata/smsstore.h"

namespace {

using Strings = CQorStringHelper;

constexpr int kRowCommand = 5001;  // the window does not act on it
// Used both to measure the row in RowHeight and to draw it in DrawRow, so the measured height
// matches the drawn text.
constexpr UINT kWrapped = DT_WORDBREAK | DT_NOPREFIX;

// The width the list's rows get once the window is laid out at full screen.
int FullScreenRowWidth() {
    RECT title{}, softKeys{}, content{};
    CQorPage::PageRects(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), title, softKeys, content);
    // Each side loses the small-icon width divided by 16, in whole pixels: with 16-pixel small
    // icons a 240-pixel content area gives 240 - 2 = 238.
    return content.right - content.left - 2 * (GetSystemMetrics(SM_CXSMICON) / 16);
}

}  // namespace

CSmsMessageWnd::CSmsMessageWnd(int allowDetails, CContactCard* card) : m_allowDetails(allowDetails), m_card(card) {
    // Initialised here so that the destructor's Free also runs on a window that never got a
    // message.
    m_message.Init();
}

CSmsMessageWnd::~CSmsMessageWnd() { m_message.Free(); }

void CSmsMessageWnd::SetMessage(const SmsRecord& record) {
    m_message.CopyFrom(record);
    // Only an unread message reaches the store, and only when a store instance exists; the store
    // is handed this window's copy, not the caller's record.
    if (m_message.read) return;
    if (CSmsStore* store = CSmsStore::Instance()) store->MarkRead(&m_message);
}

int CSmsMessageWnd::RowHeight() const {
    // Three quarters of the icon width, e.g. 24 for 32-pixel icons; an empty text gets just this
    // height.
    int base = GetSystemMetrics(SM_CXICON) * 3 / 4;
    if (Strings::IsEmpty(m_message.text)) return base;
    HDC dc = GetDC(window);
    SIZE line{};
    GetTextExtentPoint32W(dc, m_message.text, Strings::Length(m_message.text), &line);
    // Counts the whole screen widths the one-line text spans, plus two, in base rows: a 500-pixel
    // line on a 240-pixel screen with base 24 gives 24 * (2 + 2) = 96.
    int estimate = base * (line.cx / GetSystemMetrics(SM_CXSCREEN) + 2);
    // The row is drawn word-wrapped in the title font: it is at least as tall as that text.
    RECT wrapped{0, 0, FullScreenRowWidth(), 0};
    HGDIOBJ previous = SelectObject(dc, m_titleFont);
    // DT_CALCRECT keeps the width and only moves the bottom, measuring the wrapped height without
    // drawing anything.
    DrawTextW(dc, m_message.text, -1, &wrapped, kWrapped | DT_CALCRECT);
    SelectObject(dc, previous);
    ReleaseDC(window, dc);
    return std::max(estimate, int(wrapped.bottom - wrapped.top));
}

void CSmsMessageWnd::FillList() {
    // The list is this window's even when it stays empty, so no row of the opener shows here.
    CQorTouchList& list = listWindowList;
    list.Init(window, window, instance, 0, FALSE);
    list.SetDrawCallback(DrawSmsRowCallback, this);
    list.SetDeleteCallback(DeleteItemData);
    list.SetSelectionSkin(0);
    list.SetGlyphStrip(0);
    list.Clear();
    // Without text or an address no row is added, and the contact lookup below is skipped too.
    if (Strings::IsEmpty(m_message.text) || Strings::IsEmpty(m_message.address)) return;
    // -1 means no contact yet; a lookup that finds nothing leaves it -1, so each FillList tries
    // again, and only a result above 0 is taken.
    if (m_contactIndex == -1) {
        CPoomSession* session = CPoomSession::Instance();
        int found = session && session->IsInitialised() ? session->FindByNumber(m_message.address) : -1;
        if (found > 0) {
            m_contactIndex = found;
            LoadContactPicture();
        }
    }
    // Once added, the int is held by the list, whose delete callback is DeleteItemData; when the
    // add fails it is freed here instead.
    int* data = static_cast<int*>(::operator new(sizeof(int), std::nothrow));
    if (!data) return;
    *data = 0;
    if (FAILED(list.AddCustomItem(data, kRowCommand, 0, 0))) {
        ::operator delete(data);
        return;
    }
    int height = RowHeight();
    list.SetItemHeights(height, height);
    list.Select(0, TRUE);
}

void CSmsMessageWnd::DrawSmsRowCallback(CQorSurface* surface, const RECT* rect, QorListItem*, BOOL, void* userData) {
    if (userData) static_cast<CSmsMessageWnd*>(userData)->DrawRow(surface, rect);
}

void CSmsMessageWnd::DrawRow(CQorSurface* surface, const RECT* rect) {
    if (!surface || !rect || Strings::IsEmpty(m_message.text)) return;
    QorDrawText(surface->dc, m_message.text, *rect, kWrapped, m_titleFont, 0xFFFFFF, TRANSPARENT);
}

void CSmsMessageWnd::DrawTitle(CQorSurface& back, const RECT&, const RECT&) {
    DrawListWindowTitle(*this, back, u"SMS Message");
}

void CSmsMessageWnd::TimeText(WCHAR* text) const {
    FILETIME local{};
    SYSTEMTIME t{};
    // The prefix goes in first, so a failed time conversion still leaves "Received: " or "Sent: "
    // in the buffer.
    Strings::Copy(text, 64, m_message.incoming ? u"Received: " : u"Sent: ");
    if (!FileTimeToLocalFileTime(&m_message.time, &local) || !FileTimeToSystemTime(&local, &t)) return;
    WCHAR time[32];
    // The hour is unpadded and the rest have two digits: hour 9 and minute 5 give "9:05", and the
    // year keeps only its last two digits.
    Strings::Format(time, 32, u"%d:%02d - %02d/%02d/%02d", int(t.wHour), int(t.wMinute), int(t.wMonth), int(t.wDay),
                    int(t.wYear % 100));
    Strings::Append(text, 64, time);
}

void CSmsMessageWnd::DrawHeader(CQorSurface& surface, int left, int top, int right, int bottom) {
    // The header splits in two halves, the mobile number above and the time below; the time is
    // drawn even when there is no number.
    int middle = top + (bottom - top) / 2;
    if (!Strings::IsEmpty(m_contact.mobilePhone))
        QorDrawTextShadow(surface.dc, m_contact.mobilePhone, RECT{left, top, right, middle}, DT_VCENTER | DT_SINGLELINE,
                          m_titleFont, 0xFFFFFF, 0, TRANSPARENT);
    WCHAR time[64];
    TimeText(time);
    QorDrawTextShadow(surface.dc, time, RECT{left, middle, right, bottom}, DT_VCENTER | DT_SINGLELINE, m_nameFont,
                      0xFFFFFF, 0, TRANSPARENT);
}

// Null when the contact has no mobile number and the message has no address, which makes
// OnMenuCommand do nothing.
const WCHAR* CSmsMessageWnd::TargetNumber() const {
    if (!Strings::IsEmpty(m_contact.mobilePhone)) return m_contact.mobilePhone;
    return Strings::IsEmpty(m_message.address) ? nullptr : m_message.address;
}

void CSmsMessageWnd::ShowMenu() {
    if (!listWindowMenu) return;
    CQorPopupMenu& menu = *listWindowMenu;
    menu.Clear();
    menu.AddTextItem(u"SMS Reply", kListWindowMenuCommand, 0, kListWindowSmsReplyAction);
    menu.AddTextItem(u"Call", kListWindowMenuCommand, 0, kListWindowCallAction);
    menu.AddSeparator();
    // The details entry stays listed but disabled when CanOpenCard refuses this window's flags,
    // card and contact.
    menu.AddTextItem(u"Contact details", kListWindowMenuCommand,
                     CanOpenCard(m_allowDetails, m_card, m_contact.contactOid) ? 0 : QorListItem::Disabled,
                     kListWindowDetailsAction);
    ShowListWindowMenu(*this);
}

void CSmsMessageWnd::OnMenuCommand(int, QorListItem* item) {
    const WCHAR* target = TargetNumber();
    // No menu item or no number to use ends here, so even Contact details needs a number.
    if (!item || !target) return;
    RunListWindowAction(*this, item->userValue, target, m_allowDetails, m_card, m_contact.contactOid);
}
