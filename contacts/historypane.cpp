// The History pane: the call log and the SMS folders merged newest first, the refresh on the
// phone's state messages, drawing, the menu and its commands, and deleting entries.
#include "contacts/historypane.h"

#include <hostce/kernel.h>
#include <hostce/phone.h>
#include <hostce/shell.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "contacts/calldetailswnd.h"
#include "contacts/contactcard.h"
#include "contacts/conversationwnd.h"
#include "contacts/paneindex.h"
#include "contacts/panehost.h"
#include "contacts/smsmessagewnd.h"
#include "framework/qordraw.h"
#include "framework/qorhelpers.h"
#include "framework/qorpopupmenu.h"
#include "framework/qorptrarray.h"
#include "framework/qorstringhelper.h"
#include "framework/qorwaitcursor.h"
#include "framework/questionbox.h"
#include "framework/statewatch.h"
#include "pimdata/calllogdb.h"
#include "pimdata/phoneactions.h"
#include "pimdata/poomsession.h"
#include "pimdata/smsstore.h"

namespace {

// The selection skin the list gets in Attach through SetSelectionSkin.
constexpr UINT kListSelection = 162;
// The string resource, loaded from the pane's instance, that AddMenuItems shows for the
// conversation command.
constexpr UINT kConversationText = 190;
// The user messages UserMessage handles: the time tick checks every source, the missed-calls and
// phone-status messages check only the call log, and the unread-SMS message checks only the SMS
// folders.
constexpr UINT kTimeMessage = 1524, kMissedCallsMessage = 1526, kUnreadSmsMessage = 1527, kPhoneStatusMessage = 1531;
// A phone status with this bit set causes no reload.
constexpr DWORD kStatusIgnored = 0x20000000;
// How many records each folder is asked for when LoadNewSms lists what is newer than the newest
// listed time; the full load asks for Limit() instead.
constexpr int kIncrementalSmsCount = 500;
// ApplyListStyle gives the list arrows and a scrollbar only when it holds more than this many
// rows.
constexpr int kStyleThreshold = 20;
// Milliseconds, passed to Sleep in ShowDeleteMenu.
constexpr DWORD kMenuReopenPause = 500;

// The windows an item opens until others are set: each runs over the pane with details allowed
// and the pane's card, and ends with 0 for an item it cannot show.
INT_PTR RunCallDetailsWindow(CHistoryPane* pane, const CHistoryItem* item) {
    // dynamic_cast yields null for an SMS item, so this window shows only calls and returns 0 for
    // anything else.
    auto* call = dynamic_cast<const CCallHistoryItem*>(item);
    if (!pane || !call) return 0;
    CCallDetailsWnd details(1, pane->m_card);
    details.SetCall(call);
    details.SetDisplayName(call->Name());
    details.SetSkin(pane->m_backBuffer, pane->m_skinPainter, TRUE, TRUE);
    return details.DoModal(pane->m_window, pane->CPaneBase::m_instance, TRUE);
}

INT_PTR RunSmsMessageWindow(CHistoryPane* pane, const CHistoryItem* item) {
    auto* sms = dynamic_cast<const CSmsHistoryItem*>(item);
    // A message item without its record has nothing to show, so the window is not opened.
    if (!pane || !sms || !sms->m_message) return 0;
    CSmsMessageWnd message(1, pane->m_card);
    message.SetMessage(*sms->m_message);
    message.SetDisplayName(sms->m_message->address);
    message.SetSkin(pane->m_backBuffer, pane->m_skinPainter, TRUE, TRUE);
    return message.DoModal(pane->m_window, pane->CPaneBase::m_instance, TRUE);
}

INT_PTR RunConversationWindow(CHistoryPane* pane, const CHistoryItem* item) {
    if (!pane || !item) return 0;
    CConversationWnd conversation(1, pane->m_card);
    conversation.SetFromItem(item);
    conversation.SetSkin(pane->m_backBuffer, pane->m_skinPainter, TRUE, TRUE);
    return conversation.DoModal(pane->m_window, pane->CPaneBase::m_instance, TRUE);
}

// The windows OpenItem runs. SetItemWindows replaces them, and a null argument there restores the
// matching default.
CHistoryPane::ItemWindow smsWindow = RunSmsMessageWindow, callWindow = RunCallDetailsWindow,
                         conversationWindow = RunConversationWindow;

bool IsZero(const FILETIME& t) { return t.dwLowDateTime == 0 && t.dwHighDateTime == 0; }
// Later is strict: equal times are not later. This lets LoadNewSms drop a record whose time equals
// the newest one already listed.
bool Later(const FILETIME& a, const FILETIME& b) { return CompareFileTime(&a, &b) > 0; }
bool Same(const FILETIME& a, const FILETIME& b) { return CompareFileTime(&a, &b) == 0; }

// The current UTC time. A load that lists nothing stores it as its newest time, so later checks
// look only for entries after this moment.
FILETIME Now() {
    SYSTEMTIME now{};
    GetSystemTime(&now);
    FILETIME t{};
    SystemTimeToFileTime(&now, &t);
    return t;
}

// Zero (no bound) stays zero.
FILETIME ToLocal(const FILETIME& utc) {
    FILETIME local{};
    if (IsZero(utc)) return local;
    FileTimeToLocalFileTime(&utc, &local);
    return local;
}

// Releases the entry's four strings with LocalFree and nulls them, so freeing the same entry twice
// does nothing more.
void FreeEntry(CALLLOGENTRY& entry) {
    for (LPWSTR* s : {&entry.pszNumber, &entry.pszName, &entry.pszNameType, &entry.pszNote}) {
        if (*s) LocalFree(*s);
        *s = nullptr;
    }
}

// Reads the call log from the newest entry, handing each to the visitor until it says stop.
template <class Visit>
bool ReadCallLog(Visit visit) {
    HANDLE log = nullptr;
    if (FAILED(PhoneOpenCallLog(&log))) return false;
    for (;;) {
        CALLLOGENTRY entry{};
        entry.cbSize = sizeof(entry);
        // Any result other than S_OK, including reaching the end of the log, ends the walk.
        if (PhoneGetCallLogEntry(log, &entry) != S_OK) break;
        bool more = visit(entry);
        // The strings are freed right after the visit, so a visitor must copy any it keeps, as
        // CCallHistoryItem does.
        FreeEntry(entry);
        if (!more) break;
    }
    PhoneCloseCallLog(log);
    // True even when the log held no entry: false means only that the log could not be opened.
    return true;
}

// The list's draw callback. Attach registers it with the pane as its context, and it forwards each
// row to DrawItem.
void DrawHistoryItemCallback(CQorSurface* surface, const RECT* rect, QorListItem* item, BOOL selected, void* pane) {
    if (pane) static_cast<CHistoryPane*>(pane)->DrawItem(surface, rect, item, selected);
}

}  // namespace

void CHistoryPane::SetItemWindows(ItemWindow sms, ItemWindow call, ItemWindow conversation) {
    smsWindow = sms ? sms : RunSmsMessageWindow;
    callWindow = call ? call : RunCallDetailsWindow;
    conversationWindow = conversation ? conversation : RunConversationWindow;
}

// m_rowBase, the small-icon width, sets the row heights in ApplyListStyle. Each new pane registers
// itself as the one History list.
CHistoryPane::CHistoryPane() : m_rowBase(GetSystemMetrics(SM_CXSMICON)) { SetHistoryItems(this); }

CHistoryPane::~CHistoryPane() {
    // The global is cleared only while it still names this pane, so a pane registered after this
    // one keeps its registration.
    if (HistoryItems() == this) SetHistoryItems(nullptr);
    ForgetMenuEntry();
    Clear();
    Destroy();
    CSmsStore::DestroyInstance();
}

// ---- Attach and layout -------------------------------------------------------------------------

int CHistoryPane::Attach(HWND owner, HINSTANCE instance, CQorSurface* backBuffer, CQorSurface* secondSurface,
                         CQorSkinPainter* skinPainter, ContactOptions* options, CPaneHost* host) {
    CPaneBase::Attach(owner, instance, backBuffer, secondSurface, skinPainter, options, host);
    // A card already set is kept; otherwise the host's card is used.
    if (!m_card && host) m_card = &host->Card();
    if (host) m_menu = &host->Menu();
    Init(owner, owner, instance, 0, FALSE);
    // Rows are drawn by DrawItem and their items deleted by DeleteHistoryItem, the callback the
    // items' header provides.
    SetDrawCallback(&DrawHistoryItemCallback, this);
    SetDeleteCallback(&DeleteHistoryItem);
    SetSelectionSkin(kListSelection);
    ApplyPaneListTheme(this, owner, instance);
    // The first load reads all three sources: calls, received messages and sent messages.
    Reload(TRUE, TRUE, TRUE);
    return 1;
}

int CHistoryPane::SetRect(int left, int top, int right, int bottom) {
    // An unchanged rectangle returns early, so the list is not laid out again.
    if (m_paneRect.left == left && m_paneRect.top == top && m_paneRect.right == right && m_paneRect.bottom == bottom)
        return 1;
    CPaneBase::SetRect(left, top, right, bottom);
    m_paneRect = m_rect;
    int w = right - left, h = bottom - top;
    // The list sits inside the pane, inset on the left and right and at the top, with the height
    // shortened by the top inset only so its bottom meets the pane's. For example, a 240×320
    // low-resolution pane at 0,0 gives a list at 6,3, 228 wide and 317 high.
    if (QorIsHiRes())
        CQorTouchList::SetRect(left + 12, top + 6, w - 24, h - 6);
    else
        CQorTouchList::SetRect(left + 6, top + 3, w - 12, h - 3);
    return 1;
}

// ---- Drawing -----------------------------------------------------------------------------------

int CHistoryPane::Paint(HDC dc, RECT paneRect, RECT clipBox) {
    // Nothing is drawn when the pane lies outside the clip box or a surface is missing. The call
    // still returns 1.
    if (!QorRectsIntersect(paneRect, clipBox) || !m_backBuffer || !m_secondSurface) return 1;
    // The off-screen surface is created lazily, at the size of the window's client area, on the
    // first paint that needs it.
    if (!m_secondSurface->dc) {
        RECT client{};
        GetClientRect(m_window, &client);
        m_secondSurface->Create(m_backBuffer->dc, client, FALSE, TRUE, FALSE, -1);
    }
    RECT area;
    IntersectRect(&area, &paneRect, &clipBox);
    // The background and band are drawn in screen coordinates covering the whole back buffer,
    // clipped to the area being repainted.
    RECT screen{0, 0, m_backBuffer->Width(), m_backBuffer->Height()};
    if (m_skinPainter) m_skinPainter->DrawBackground(*m_secondSurface, area, screen, 0);
    // An empty list shows "no entries" centred in the list rectangle instead of rows.
    if (GetCount() == 0)
        QorDrawText(m_secondSurface->dc, u"no entries", m_listRect, DT_CENTER, GetNormalFont(), m_textColor,
                    TRANSPARENT);
    else
        Draw(*m_secondSurface, paneRect, area);
    if (m_skinPainter) m_skinPainter->DrawBand(*m_secondSurface, area, screen);
    // Only the repainted area is copied from the off-screen surface to the window.
    BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, m_secondSurface->dc, area.left,
           area.top, SRCCOPY);
    m_clip = RECT{};
    return 1;
}

void CHistoryPane::DrawItem(CQorSurface* surface, const RECT* rect, QorListItem* item, BOOL selected) {
    // Only owner-drawn rows that carry data hold a history item; any other row is left for the
    // list to draw.
    if (!surface || !rect || !item || item->kind != QorListItem::OwnerDrawn || !item->data) return;
    RECT row = *rect;
    // The row is trimmed on the right by a sixteenth of the small-icon width, for example 1 pixel
    // when that width is 16.
    row.right -= GetSystemMetrics(SM_CXSMICON) / 16;
    COLORREF colour = selected ? m_selectedTextColor : m_textColor;
    static_cast<CHistoryItem*>(item->data)->Draw(surface, MainIconStrip(), row, selected, colour, TRUE);
}

// The highlight starts right of the icon cell, a fifth of the strip's width. With a 16-pixel small
// icon and an 80-pixel strip, it runs from left+18 and top+1 down to bottom−2, and it reaches 1
// pixel further right when a scrollbar is shown.
void CHistoryPane::DrawSelection(CQorSurface& surface, const RECT& rect) {
    int small = GetSystemMetrics(SM_CXSMICON);
    CQorSurface* strip = MainIconStrip();
    int cell = strip && strip->dc ? strip->Width() / 5 : 0;
    RECT r{rect.left + cell + small / 8, rect.top + small / 16, rect.right, rect.bottom - small / 8};
    if (m_flags & Scrollbar) r.right += small / 16;
    CQorTouchList::DrawSelection(surface, r);
}

// ---- Input -------------------------------------------------------------------------------------

int CHistoryPane::PenDown(int x, int y) {
    // A press outside the pane clears any pending press zone and is left unhandled.
    if (!PtInRect(&m_rect, POINT{x, y})) {
        m_zone = ZoneNone;
        return 0;
    }
    m_lastPen = POINT{x, y};
    return OnLButtonDown(POINT{x, y});
}

int CHistoryPane::PenUp(int x, int y) {
    // A press that began in the list is finished even when the pen is lifted outside the pane. In
    // that case the lift counts as handled whatever the list returns.
    bool pressed = m_zone != ZoneNone;
    if (!PtInRect(&m_rect, POINT{x, y}) && !pressed) return 0;
    int result = OnLButtonUp(POINT{x, y});
    return result || pressed;
}

int CHistoryPane::PenMove(int x, int y) { return OnMouseMove(POINT{x, y}); }

LRESULT CHistoryPane::Timer(UINT_PTR timerId, LPARAM) {
    // Only the list's scroll and hold timers are forwarded to it.
    if (timerId == kScrollTimer || timerId == kHoldTimer) OnTimer(timerId);
    return -1;
}

// Characters do nothing here: the list moves by keys.
LRESULT CHistoryPane::Char(WPARAM, LPARAM) { return -1; }

int CHistoryPane::KeyDown(HWND, WPARAM wParam, LPARAM lParam) { return PaneKeyDown(this, wParam, lParam); }
int CHistoryPane::HasFocus() { return PaneHasFocus(); }
void CHistoryPane::DropFocus() {}

void CHistoryPane::Shown() {
    // Showing the pane clears the missed-call count unless call history is switched off (option
    // 4).
    if (m_options && m_options->callHistory != 4) ResetMissedCallCount();
}

// ---- The sources -------------------------------------------------------------------------------

int CHistoryPane::Limit() const {
    // historyRange 2 lists 100 entries and 3 lists 200. Any other value, including 1 (the last
    // month, bounded by CutOff), allows 500.
    int range = m_options ? m_options->historyRange : 0;
    return range == 2 ? 100 : range == 3 ? 200 : 500;
}

// A bound exists only for range 1: the local time one month back, keeping the time of day, with
// the day clamped to that month's length. For example, March 31 gives February 28 (29 in a leap
// year), and January 15 gives December 15 of the year before. Every other range returns zero,
// meaning no bound.
FILETIME CHistoryPane::CutOff() const {
    if (!m_options || m_options->historyRange != 1) return FILETIME{};
    SYSTEMTIME t{};
    GetLocalTime(&t);
    if (t.wMonth == 1) {
        t.wMonth = 12;
        --t.wYear;
    } else {
        --t.wMonth;
    }
    static const WORD kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The Gregorian rule: every fourth year is a leap year, except century years not divisible by
    // 400.
    bool leap = (t.wYear % 4 == 0 && t.wYear % 100 != 0) || t.wYear % 400 == 0;
    WORD days = t.wMonth == 2 && leap ? 29 : kDays[t.wMonth - 1];
    if (t.wDay > days) t.wDay = days;
    t.wDayOfWeek = 0;
    FILETIME cut{};
    SystemTimeToFileTime(&t, &cut);
    return cut;
}

ULONG CHistoryPane::CallLogCount() {
    HANDLE log = nullptr;
    if (FAILED(PhoneOpenCallLog(&log))) return 0;
    DWORD last = 0;
    // The last entry's index plus one. UserMessage treats a count lower than the stored one as a
    // deletion and reads calls anew.
    ULONG count = SUCCEEDED(PhoneSeekCallLog(log, CALLLOGSEEK_END, 0, &last)) ? last + 1 : 0;
    PhoneCloseCallLog(log);
    return count;
}

bool CHistoryPane::CallsLogged() {
    CEOID last = 0;
    // Without the log's database the newest start time is all there is to go by.
    if (FAILED(CCallLogDb::LastRecord(&last))) return Later(LatestCallTime(), m_newestCall);
    // New calls are told by the log's last record differing from the one LoadCalls or LoadNewCalls
    // stored.
    return last != m_lastCallRecord;
}

FILETIME CHistoryPane::LatestCallTime() {
    FILETIME newest = m_newestCall;
    // The walk stops after the first entry, the newest in the log. An empty or unreadable log
    // leaves m_newestCall, which is never later than itself.
    ReadCallLog([&](const CALLLOGENTRY& entry) {
        newest = entry.ftStartTime;
        return false;
    });
    return newest;
}

ULONG CHistoryPane::ReceivedSmsCount() {
    ULONG count = 0;
    if (CSmsStore* store = CSmsStore::Instance()) store->CountReceived(&count);
    return count;
}

ULONG CHistoryPane::SentSmsCount() {
    ULONG count = 0;
    if (CSmsStore* store = CSmsStore::Instance()) store->CountSent(&count);
    return count;
}

namespace {

// The time of a message newer than the stored time in one of the folders, or the stored time.
FILETIME NewestIn(std::initializer_list<SmsFolderKind> kinds, const FILETIME& stored) {
    CSmsStore* store = CSmsStore::Instance();
    if (!store) return stored;
    FILETIME newest = stored;
    for (SmsFolderKind kind : kinds) {
        CQorPtrArray records(0, 8);
        store->List(&records, 1, ToLocal(stored), kind);
        if (records.GetCount() > 0) {
            auto* record = static_cast<SmsRecord*>(records.GetAt(0));
            if (record && Later(record->time, newest)) newest = record->time;
        }
        // The listed records belong to this array alone and are freed here.
        records.DeleteAll<SmsRecord>();
        if (Later(newest, stored)) break;
    }
    return newest;
}

}  // namespace

FILETIME CHistoryPane::NewestInboxTime() { return NewestIn({kSmsFolderReceived}, m_newestReceived); }
FILETIME CHistoryPane::NewestSentTime() { return NewestIn({kSmsFolderOutgoing, kSmsFolderSent}, m_newestSent); }

// The counts a later SyncReadState compares against, taken after a full load of received messages;
// the counters of listed messages start again from zero.
void CHistoryPane::TakeReadBaseline() {
    m_unreadSeen = m_receivedSeen = m_unreadListed = m_receivedListed = 0;
    if (CSmsStore* store = CSmsStore::Instance()) {
        store->CountUnread(&m_unreadSeen);
        store->CountReceived(&m_receivedSeen);
    }
}

// For example, if 3 unread and 10 received were seen, and LoadNewSms then listed 2 received
// messages, 1 of them unread, the store should now count 4 and 12. If it counts 3 and 12, a listed
// message was read elsewhere, so the listed unread records are sent for their flags to be read
// again.
void CHistoryPane::SyncReadState() {
    CSmsStore* store = CSmsStore::Instance();
    if (!store) return;
    // The loads list each new message with its read flag. When the folder's counts moved by just
    // what they listed, no listed message was read or deleted since, and nothing is looked up; else
    // the listed unread messages are, each by its entry identifier.
    ULONG unreadNow = 0, receivedNow = 0;
    store->CountUnread(&unreadNow);
    store->CountReceived(&receivedNow);
    bool inStep = unreadNow == m_unreadSeen + m_unreadListed && receivedNow == m_receivedSeen + m_receivedListed;
    m_unreadSeen = unreadNow;
    m_receivedSeen = receivedNow;
    m_unreadListed = m_receivedListed = 0;
    if (inStep) return;
    CQorPtrArray unread(0, 8);
    for (int i = 0; i < GetCount(); ++i) {
        auto* sms = dynamic_cast<CSmsHistoryItem*>(ItemAt(i));
        if (sms && sms->m_message && sms->m_message->incoming && !sms->m_message->read) unread.Add(sms->m_message);
    }
    if (unread.GetCount() > 0) {
        ++m_reads.readFlags;
        store->RefreshReadFlags(&unread);
    }
    // RemoveAll only empties the array: the records stay owned by their items.
    unread.RemoveAll();
}

// ---- Merging -----------------------------------------------------------------------------------

CHistoryItem* CHistoryPane::ItemAt(int index) const { return HistoryItemAt(*this, index); }

// The row at m_selected may hold no history item, which also yields null.
CHistoryItem* CHistoryPane::SelectedItem() const { return GetCount() > 0 ? ItemAt(m_selected) : nullptr; }

int CHistoryPane::IndexOf(const CHistoryItem* entry) const {
    if (!entry) return -1;
    for (int i = 0; i < GetCount(); ++i)
        if (CHistoryItem* item = ItemAt(i); item && item->SameEntry(*entry)) return i;
    return -1;
}

CHistoryItem* CHistoryPane::CopyOfSelected() const {
    CHistoryItem* selected = SelectedItem();
    // A separate copy that survives any rebuild of the list; the caller owns it and must delete
    // it.
    return selected ? selected->Clone() : nullptr;
}

// The new row, appended last, moves in front of the first row whose time is not later, keeping the
// list newest first with the newcomer ahead of its equals. For example, with times 9, 7, 5, a new
// 7 moves to index 1. A row older than every other stays last.
void CHistoryPane::SortLast() {
    int last = GetCount() - 1;
    CHistoryItem* added = ItemAt(last);
    if (!added) return;
    FILETIME time = added->Time(nullptr);
    for (int i = 0; i < last; ++i) {
        CHistoryItem* listed = ItemAt(i);
        if (listed && !Later(listed->Time(nullptr), time)) {
            m_items.Move(last, i);
            return;
        }
    }
}

BOOL CHistoryPane::Contains(const CHistoryItem* item) {
    if (!item) return FALSE;
    FILETIME time = item->Time(nullptr);
    // The list is newest first, so the walk stops at the first older row. A row of the same time
    // and kind counts as already listed.
    for (int i = 0; i < GetCount(); ++i) {
        CHistoryItem* listed = ItemAt(i);
        if (!listed) continue;
        FILETIME at = listed->Time(nullptr);
        int order = CompareFileTime(&at, &time);
        if (order < 0) break;
        if (order == 0 && listed->m_kind == item->m_kind) return TRUE;
    }
    return FALSE;
}

// The pane takes the item: on a duplicate, or when the list refuses it, the item is deleted and
// false returned. The row carries the command of its kind, which Command routes to OpenItem.
bool CHistoryPane::AddItem(CHistoryItem* item, bool incremental) {
    if (!item) return false;
    if (incremental && Contains(item)) {
        delete item;
        return false;
    }
    UINT command = item->m_kind == CHistoryItem::kSms ? kHistorySmsItemCommand : kHistoryCallItemCommand;
    if (FAILED(AddCustomItem(item, int(command), 0, 0))) {
        delete item;
        return false;
    }
    SortLast();
    return true;
}

void CHistoryPane::DropItem(int index) {
    // m_items is changed only after the list has removed the row.
    if (FAILED(DeleteItem(index))) return;
    m_items.RemoveAt(index);
}

void CHistoryPane::RemoveCalls() {
    // Walking from the end keeps the indices of the rows not yet visited valid. A row without a
    // history item is dropped as well.
    for (int i = GetCount() - 1; i >= 0; --i) {
        CHistoryItem* item = ItemAt(i);
        if (!item || item->m_kind == CHistoryItem::kCall) DropItem(i);
    }
}

void CHistoryPane::RemoveSms(BOOL received, BOOL sent) {
    for (int i = GetCount() - 1; i >= 0; --i) {
        auto* sms = dynamic_cast<CSmsHistoryItem*>(ItemAt(i));
        if (!sms) continue;
        // A message whose record is missing counts as sent.
        bool incoming = sms->m_message && sms->m_message->incoming;
        if ((incoming && received) || (!incoming && sent)) DropItem(i);
    }
}

void CHistoryPane::CutToLimit() {
    int limit = Limit();
    while (GetCount() > limit) DropItem(GetCount() - 1);
}

void CHistoryPane::ApplyListStyle(CHistoryItem* selected) {
    // The two row heights are two and three times the row base plus 8, less 4 at low resolution.
    // For example, with a base of 16 at low resolution, they are 36 and 52.
    int hi = QorIsHiRes() ? 0 : 4;
    int offset = m_offset;
    SetItemHeights(2 * m_rowBase + 8 - hi, 3 * m_rowBase + 8 - hi);
    // The offset, read before the list is set up again, is restored below when the chosen entry is
    // still listed.
    Init(m_window, m_window, CPaneBase::m_instance, GetCount() > kStyleThreshold ? Arrows | Scrollbar : 0, TRUE);
    if (m_selected >= GetCount()) m_selected = 0;
    // The entry the user chose stays chosen, and the view stays where it was as far as it shows
    // the entry; an entry that went leaves the first row chosen at the top.
    int kept = IndexOf(selected);
    // ApplyListStyle owns the copy passed in and deletes it once the entry is found.
    delete selected;
    if (kept >= 0) {
        Select(kept, TRUE);
        ScrollTo(offset, TRUE);
        EnsureVisible(FALSE);
    } else {
        Select(0, TRUE);
        ScrollTo(0, TRUE);
    }
}

namespace {

// Whether a call passes the call filter: 1 incoming, 2 outgoing, 3 missed, 0 all.
bool PassesCallFilter(int filter, IOM iom) {
    switch (filter) {
        case 1:
            return iom == IOM_INCOMING;
        case 2:
            return iom == IOM_OUTGOING;
        case 3:
            return iom == IOM_MISSED;
        default:
            return true;
    }
}

// Whether a call starts later than the cut-off (local time); every call when there is none.
bool AfterCutOff(const CALLLOGENTRY& entry, const FILETIME& cutOff) {
    if (IsZero(cutOff)) return true;
    return Later(ToLocal(entry.ftStartTime), cutOff);
}

}  // namespace

void CHistoryPane::LoadCalls() {
    // m_reads counts each kind of read; LoadCalls counts one full read of the call log.
    ++m_reads.fullCalls;
    int filter = m_options ? m_options->callHistory : 0, limit = Limit(), listed = 0;
    FILETIME cutOff = CutOff();
    // Taken first: a call logged while the log is read is new to the next load, which passes it
    // over if this one listed it.
    if (FAILED(CCallLogDb::LastRecord(&m_lastCallRecord))) m_lastCallRecord = 0;
    ReadCallLog([&](const CALLLOGENTRY& entry) {
        // Filtered calls are skipped but the walk goes on. The first call at or before the cut-off
        // ends it, since every later entry is older.
        if (!PassesCallFilter(filter, entry.iom)) return true;
        if (!AfterCutOff(entry, cutOff)) return false;
        auto* item = new (std::nothrow) CCallHistoryItem(entry);
        // An item missing a string could not be allocated in full, so it is discarded.
        if (item && !item->IsComplete()) {
            delete item;
            item = nullptr;
        }
        if (item) {
            AddItem(item, false);
            if (IsZero(m_newestCall) || Later(entry.ftStartTime, m_newestCall)) m_newestCall = entry.ftStartTime;
            ++listed;
        }
        // The walk ends once the limit is reached, for example after the 100th call listed with
        // range 2.
        return listed < limit;
    });
    // An empty load stores the current time, so the start-time check in CallsLogged sees only
    // calls after it.
    if (listed == 0) m_newestCall = Now();
}

void CHistoryPane::LoadNewCalls() {
    ++m_reads.newCalls;
    // What is new is what the log recorded after the last record read, whenever those calls began: a
    // call answered before a waiting call rang is logged after it, with the earlier start.
    CEOID last = m_lastCallRecord;
    std::vector<FILETIME> starts;
    // StartsAfter moves the last-record key forward and collects the start times of the records
    // after it. S_FALSE means the stored record no longer exists.
    HRESULT hr = CCallLogDb::StartsAfter(&last, &starts);
    if (hr == S_FALSE) {
        // The last record read is gone: what came after it cannot be told, so calls are read anew.
        RemoveCalls();
        m_newestCall = FILETIME{};
        LoadCalls();
        m_callCount = CallLogCount();
        return;
    }
    if (FAILED(hr)) return;
    m_lastCallRecord = last;
    if (starts.empty()) return;
    // For example, new starts 10:05 and 10:00 give 10:00 as the oldest. The walk below lists
    // 10:05, passes an older 10:03 that is not among them, lists 10:00, then stops with nothing
    // left to find.
    FILETIME oldest = starts[0];
    for (const FILETIME& start : starts) {
        if (Later(oldest, start)) oldest = start;
        if (Later(start, m_newestCall)) m_newestCall = start;
    }
    // The log reads newest first: the new calls are among the entries down to the oldest new start.
    int filter = m_options ? m_options->callHistory : 0;
    FILETIME cutOff = CutOff();
    ReadCallLog([&](const CALLLOGENTRY& entry) {
        if (Later(oldest, entry.ftStartTime)) return false;
        auto found = std::find_if(starts.begin(), starts.end(),
                                  [&](const FILETIME& start) { return Same(start, entry.ftStartTime); });
        if (found == starts.end()) return true;
        // Each matched start is removed, so two calls with the same start each match one entry. A
        // call outside the filter is still matched and removed, but is not listed.
        starts.erase(found);
        if (PassesCallFilter(filter, entry.iom)) {
            // The cut-off ends the whole walk, as in LoadCalls.
            if (!AfterCutOff(entry, cutOff)) return false;
            auto* item = new (std::nothrow) CCallHistoryItem(entry);
            // Incremental adding skips a call already listed with the same time and kind.
            if (item && item->IsComplete())
                AddItem(item, true);
            else
                delete item;
        }
        return !starts.empty();
    });
}

namespace {

// Lists one direction's records into the pane's list; whether any was listed.
template <class Add>
bool ListSms(std::initializer_list<SmsFolderKind> kinds, int count, const FILETIME& bound, FILETIME& newest, Add add) {
    CSmsStore* store = CSmsStore::Instance();
    if (!store) return false;
    CQorPtrArray records(0, 8);
    // Every folder's records are gathered into one array before any is handed over.
    for (SmsFolderKind kind : kinds) store->List(&records, count, bound, kind);
    bool listed = false;
    for (int i = 0; i < records.GetCount(); ++i) {
        auto* record = static_cast<SmsRecord*>(records.GetAt(i));
        if (!record) continue;
        // The slot is cleared before the hand-over, so the DeleteAll below never frees a record
        // now owned elsewhere. Each add callback here either keeps the record in an item or
        // deletes it.
        records.SetAt(i, nullptr);
        FILETIME time = record->time;
        if (!add(record)) continue;
        listed = true;
        // Only records that were added move the newest time.
        if (IsZero(newest) || Later(time, newest)) newest = time;
    }
    records.DeleteAll<SmsRecord>();
    return listed;
}

}  // namespace

void CHistoryPane::LoadAllSms(BOOL received, BOOL sent) {
    int sms = m_options ? m_options->smsHistory : 0, limit = Limit();
    FILETIME bound = CutOff();
    auto add = [&](SmsRecord* record) {
        auto* item = new (std::nothrow) CSmsHistoryItem(record);
        if (!item) {
            delete record;
            return false;
        }
        AddItem(item, false);
        return true;
    };
    // smsHistory 0 lists both directions, 1 only received messages and 2 only sent ones; 3
    // switches SMS off. Each folder may list up to the limit, and CutToLimit trims the merged list
    // afterwards.
    if (received && (sms == 0 || sms == 1)) {
        ++m_reads.fullReceived;
        // A direction with nothing listed stores the current time as its newest.
        if (!ListSms({kSmsFolderReceived}, limit, bound, m_newestReceived, add)) m_newestReceived = Now();
    }
    if (sent && (sms == 0 || sms == 2)) {
        ++m_reads.fullSent;
        if (!ListSms({kSmsFolderOutgoing, kSmsFolderSent}, limit, bound, m_newestSent, add)) m_newestSent = Now();
    }
}

void CHistoryPane::LoadNewSms(BOOL received, BOOL sent) {
    auto loadNew = [&](std::initializer_list<SmsFolderKind> kinds, FILETIME& newest) {
        FILETIME since = newest;
        ListSms(kinds, kIncrementalSmsCount, ToLocal(since), newest, [&](SmsRecord* record) {
            // The store's bound may return a record at exactly the newest time already listed.
            // Only strictly later ones are new.
            if (!Later(record->time, since)) {
                delete record;
                return false;
            }
            bool incoming = record->incoming, unread = !record->read;
            auto* item = new (std::nothrow) CSmsHistoryItem(record);
            if (!item) {
                delete record;
                return false;
            }
            // Only incoming messages actually added feed the counts SyncReadState expects the
            // folder to have moved by.
            if (AddItem(item, true) && incoming) {
                ++m_receivedListed;
                if (unread) ++m_unreadListed;
            }
            return true;
        });
    };
    if (received) {
        ++m_reads.newReceived;
        loadNew({kSmsFolderReceived}, m_newestReceived);
    }
    if (sent) {
        ++m_reads.newSent;
        loadNew({kSmsFolderOutgoing, kSmsFolderSent}, m_newestSent);
    }
}

void CHistoryPane::Reload(BOOL calls, BOOL received, BOOL sent) {
    if (!m_options) return;
    bool callsOn = m_options->callHistory != 4, smsOn = m_options->smsHistory != 3;
    CHistoryItem* selected = CopyOfSelected();
    // A reload of every source empties the list at once. A partial one removes just the rows of
    // the sources being read again.
    if (calls && received && sent) {
        Clear();
    } else {
        if (calls) RemoveCalls();
        if (received || sent) RemoveSms(received, sent);
    }
    // The newest times of the sources read again are reset, so the loads below set them afresh.
    if (calls) m_newestCall = FILETIME{};
    if (received) m_newestReceived = FILETIME{};
    if (sent) m_newestSent = FILETIME{};
    if (calls && callsOn) LoadCalls();
    if ((received || sent) && smsOn) LoadAllSms(received, sent);
    // The counts are taken even when a source is switched off; UserMessage compares them to notice
    // deletions.
    if (calls) m_callCount = CallLogCount();
    if (received) m_receivedCount = ReceivedSmsCount();
    if (sent) m_sentCount = SentSmsCount();
    if (received) TakeReadBaseline();
    CutToLimit();
    ApplyListStyle(selected);
    // A reload while the pane is shown clears the missed-call count, as showing it does.
    if (m_host && m_host->ActivePane() == this && callsOn) ResetMissedCallCount();
}

// Only what is newer than the stored times or records is read. Rows already listed stay, and the
// counts of entries are not retaken.
void CHistoryPane::RefreshNew(BOOL calls, BOOL received, BOOL sent) {
    if (!m_options) return;
    int sms = m_options->smsHistory;
    CHistoryItem* selected = CopyOfSelected();
    if (calls && m_options->callHistory != 4) LoadNewCalls();
    LoadNewSms(received && (sms == 0 || sms == 1), sent && (sms == 0 || sms == 2));
    CutToLimit();
    ApplyListStyle(selected);
}

void CHistoryPane::ReloadAll() { Reload(TRUE, TRUE, TRUE); }

// ---- The refresh -------------------------------------------------------------------------------

LRESULT CHistoryPane::UserMessage(HWND window, UINT message, WPARAM wParam, LPARAM) {
    if (!m_options) return -1;
    bool callsOn = m_options->callHistory != 4;
    bool receivedOn = m_options->smsHistory == 0 || m_options->smsHistory == 1;
    bool sentOn = m_options->smsHistory == 0 || m_options->smsHistory == 2;
    bool calls = false, received = false, sent = false;
    switch (message) {
        case kTimeMessage:
            // The time tick does nothing while the window is hidden, yet still counts as handled.
            if (!window || !IsWindowVisible(window)) return 1;
            // A count below the stored one means entries were deleted, which only reading that
            // source anew can show.
            if (callsOn && CallLogCount() < m_callCount) {
                CQorWaitCursor wait;
                Reload(TRUE, FALSE, FALSE);
            }
            if (receivedOn && ReceivedSmsCount() < m_receivedCount) {
                CQorWaitCursor wait;
                Reload(FALSE, TRUE, FALSE);
            }
            if (sentOn && SentSmsCount() < m_sentCount) {
                CQorWaitCursor wait;
                Reload(FALSE, FALSE, TRUE);
            }
            // After any reload, newer messages or calls found in the stores go to the incremental
            // refresh below.
            received = receivedOn && Later(NewestInboxTime(), m_newestReceived);
            sent = sentOn && Later(NewestSentTime(), m_newestSent);
            calls = callsOn && CallsLogged();
            break;
        case kMissedCallsMessage:
            calls = callsOn && CallsLogged();
            break;
        case kPhoneStatusMessage:
            // A status with the ignored bit set is handled without looking at the log.
            if (DWORD(wParam) & kStatusIgnored) return 1;
            calls = callsOn && CallsLogged();
            break;
        case kUnreadSmsMessage:
            // A burst of changes (messages coming in, a folder marked read) posts one message per
            // change, each with the count it made: one whose count is no longer the phone's leaves
            // the reading to the message of the later change, which finds all of them.
            if (DWORD(wParam) != GetUnreadSmsCount()) return 1;
            received = receivedOn && Later(NewestInboxTime(), m_newestReceived);
            sent = sentOn && Later(NewestSentTime(), m_newestSent);
            break;
        default:
            // Any other message is left unhandled with -1.
            return -1;
    }
    if (calls || received || sent) {
        CQorWaitCursor wait;
        RefreshNew(calls, received, sent);
        if (window) InvalidateRect(window, &m_listRect, FALSE);
    }
    // After the new messages are listed, with their read flags: what is left to learn is what was
    // read elsewhere.
    if (message == kUnreadSmsMessage) {
        SyncReadState();
        if (window) InvalidateRect(window, &m_listRect, FALSE);
    }
    return 1;
}

// ---- Menu and commands -------------------------------------------------------------------------

void CHistoryPane::ForgetMenuEntry() {
    // Drops the copy of the entry the menu was made for; m_menuMade false makes the commands act
    // on the current selection.
    delete m_menuEntry;
    m_menuEntry = nullptr;
    m_menuMade = false;
}

void CHistoryPane::AddMenuItems() {
    if (!m_menu) return;
    CHistoryItem* item = SelectedItem();
    // The list may change while the menu is open: its commands act on this entry.
    ForgetMenuEntry();
    m_menuEntry = CopyOfSelected();
    m_menuMade = true;
    auto* call = dynamic_cast<CCallHistoryItem*>(item);
    // Row-bound commands are disabled when nothing is selected.
    int needsItem = item ? 0 : QorListItem::Disabled;
    // SMS Reply is offered only for a message, Add to Contacts only for a call marked addable.
    if (item && item->m_kind == CHistoryItem::kSms) m_menu->AddTextItem(u"SMS Reply", kHistorySmsReplyCommand, 0, 0);
    if (call && call->m_addable) m_menu->AddTextItem(u"Add to Contacts", kHistoryAddToContactsCommand, 0, 0);
    // A call listed without a number has nothing to call back.
    if (!call || call->m_hasNumber) m_menu->AddTextItem(u"Call", kHistoryCallCommand, needsItem, 0);
    m_menu->AddTextItem(u"Compose SMS", kHistoryComposeSmsCommand, 0, 0);
    m_menu->AddResourceTextItem(kConversationText, CPaneBase::m_instance, kHistoryConversationCommand, needsItem, 0);
    m_menu->AddTextItem(u"Mark All as Read", kHistoryMarkAllReadCommand, 0, 0);
    m_menu->AddTextItem(u"Delete", kHistoryDeleteMenuCommand, 0, 0);
}

void CHistoryPane::ShowDeleteMenu() {
    if (!m_menu) return;
    m_menu->Clear();
    m_menu->AddHeader(u"Delete");
    // Delete entry is enabled while the menu's entry is still listed, or, with no menu copy, while
    // a row is selected.
    bool entry = m_menuMade ? IndexOf(m_menuEntry) >= 0 : SelectedItem() != nullptr;
    m_menu->AddTextItem(u"Delete entry", kHistoryDeleteEntryCommand, entry ? 0 : QorListItem::Disabled, 0);
    m_menu->AddTextItem(u"Delete all calls", kHistoryDeleteAllCallsCommand, 0, 0);
    m_menu->AddTextItem(u"Delete all SMS", kHistoryDeleteAllSmsCommand, 0, 0);
    m_menu->AddTextItem(u"Delete all", kHistoryDeleteAllCommand, 0, 0);
    m_menu->Select(0, TRUE);
    // The menu that just closed refuses to open again so soon.
    Sleep(kMenuReopenPause);
    // The menu is placed from a sixth of the pane's width and given two thirds of it, for example
    // 40 and 160 for a 240-pixel pane.
    int w = m_rect.right - m_rect.left;
    m_menu->Show(m_window, CPaneBase::m_instance, WrapAround | ShowSelection, w / 6, 10, w * 2 / 3, m_rect.bottom - 10,
                 CQorPopupMenu::KeepBottom);
}

int CHistoryPane::Find(int kind, const FILETIME& time, const WCHAR* number) const {
    return FindHistoryItem(*this, kind, time, number);
}

void CHistoryPane::OpenItem(UINT command) {
    CHistoryItem* selected = SelectedItem();
    // The SMS and call row commands pick their own windows; every other command opens the
    // conversation window.
    ItemWindow run = command == kHistorySmsItemCommand    ? smsWindow
                     : command == kHistoryCallItemCommand ? callWindow
                                                          : conversationWindow;
    if (!selected || !run) return;
    // The window runs its own loop while the refresh may rebuild or cut the list: it gets a copy,
    // and the listed item is found again by its key when it returns.
    CHistoryItem* copy = selected->Clone();
    if (!copy) return;
    run(this, copy);
    // After the message window closes, the listed message, found again by kind, time and address,
    // is shown as read.
    if (command == kHistorySmsItemCommand) {
        int index = Find(copy->m_kind, copy->Time(nullptr), copy->Number());
        auto* sms = dynamic_cast<CSmsHistoryItem*>(ItemAt(index));
        if (sms && sms->m_message) sms->m_message->read = 1;
    }
    delete copy;
    // The whole window is repainted, since the list may have changed while the window ran.
    if (m_window) InvalidateRect(m_window, nullptr, FALSE);
}

LRESULT CHistoryPane::Command(WPARAM wParam, LPARAM) {
    UINT command = LOWORD(wParam);
    // A command of the menu acts on the entry the menu was made for, chosen again if it is still
    // listed; one that went meanwhile gets the error beep. The Delete menu carries the entry on.
    bool forEntry = command == kHistoryCallCommand || command == kHistorySmsReplyCommand ||
                    command == kHistoryAddToContactsCommand || command == kHistoryConversationCommand ||
                    command == kHistoryDeleteEntryCommand;
    if (forEntry && m_menuMade) {
        int at = IndexOf(m_menuEntry);
        // A menu made with nothing selected carries no copy. Its command then returns quietly,
        // without the beep.
        bool had = m_menuEntry != nullptr;
        ForgetMenuEntry();
        if (at < 0) {
            if (had) MessageBeep(MB_ICONHAND);
            return 1;
        }
        Select(at, TRUE);
        EnsureVisible(FALSE);
    } else if (command != kHistoryDeleteMenuCommand && command >= kHistoryCallCommand) {
        ForgetMenuEntry();
    }
    CHistoryItem* item = SelectedItem();
    switch (command) {
        case kHistorySmsItemCommand:
        case kHistoryCallItemCommand:
        case kHistoryConversationCommand:
            OpenItem(command);
            break;
        case kHistoryCallCommand: {
            if (!item) break;
            // PlaceCall gets the pane's window, instance and skin for any notice it shows.
            PhoneActionNotice notice{m_window, CPaneBase::m_instance, m_backBuffer, m_skinPainter};
            PlaceCall(item->Number(), &notice);
            break;
        }
        case kHistorySmsReplyCommand:
            if (!item || item->m_kind != CHistoryItem::kSms) break;
            // Any sender is answered: a number, an alphabetic sender, a mail gateway's address.
            if (CQorStringHelper::IsEmpty(item->Number()))
                MessageBeep(MB_ICONHAND);
            else
                StartSms(item->Number(), nullptr);
            break;
        case kHistoryComposeSmsCommand:
            StartSms(u"", nullptr);
            break;
        case kHistoryAddToContactsCommand: {
            auto* call = dynamic_cast<CCallHistoryItem*>(item);
            CPoomSession* session = CPoomSession::Instance();
            if (!call || !call->m_addable || !session) break;
            // The pane's window is hidden while the contact is created and shown again afterwards.
            ShowWindow(m_window, SW_HIDE);
            session->NewContact(m_window, call->Number());
            ShowWindow(m_window, SW_SHOW);
            break;
        }
        case kHistoryMarkAllReadCommand:
            if (!m_options) break;
            if (m_options->callHistory != 4) ResetMissedCallCount();
            if (m_options->smsHistory != 3)
                if (CSmsStore* store = CSmsStore::Instance()) store->MarkNewestRead(int(GetUnreadSmsCount()));
            break;
        case kHistoryDeleteMenuCommand:
            ShowDeleteMenu();
            break;
        case kHistoryDeleteEntryCommand:
            // The window is repainted whether or not the delete succeeded.
            if (item && !DeleteSelected()) MessageBeep(MB_ICONHAND);
            if (m_window) InvalidateRect(m_window, nullptr, FALSE);
            break;
        case kHistoryDeleteAllSmsCommand:
            if (Ask(u"Are you sure you want to permanently delete your SMS history?") && !DeleteAllSms())
                MessageBeep(MB_ICONHAND);
            break;
        case kHistoryDeleteAllCallsCommand:
            if (Ask(u"Are you sure you want to permanently delete your call history?") && !DeleteAllCalls())
                MessageBeep(MB_ICONHAND);
            break;
        case kHistoryDeleteAllCommand:
            // Both deletions run even when the first fails. A single beep reports either failure.
            if (Ask(u"Are you sure you want to permanently delete your history?")) {
                bool sms = DeleteAllSms();
                bool calls = DeleteAllCalls();
                if (!sms || !calls) MessageBeep(MB_ICONHAND);
            }
            break;
        default:
            return -1;
    }
    return 1;
}

bool CHistoryPane::Ask(const WCHAR* question) {
    CQuestionBox box;
    box.SetSkin(m_backBuffer, m_skinPainter, TRUE, TRUE);
    // Only the Yes answer counts as consent.
    return box.Ask(question, m_window, CPaneBase::m_instance, 1) == CQuestionBox::kYes;
}

// ---- Deleting ----------------------------------------------------------------------------------

bool CHistoryPane::DeleteSelected() {
    CHistoryItem* item = SelectedItem();
    if (!item) return false;
    HRESULT hr = E_FAIL;
    if (auto* sms = dynamic_cast<CSmsHistoryItem*>(item)) {
        CSmsStore* store = CSmsStore::Instance();
        if (sms->m_message && store) hr = store->DeleteMessage(sms->m_message);
    } else {
        FILETIME start = item->Time(nullptr);
        // A call log entry is deleted by its start time.
        hr = CCallLogDb::DeleteEntry(&start);
    }
    // The entry leaves the list when the store deleted it or no longer holds it.
    if (FAILED(hr)) return false;
    // The row is removed through the list, which deletes its item.
    RemoveItem(m_selected);
    return true;
}

bool CHistoryPane::DeleteAllSms() {
    CSmsStore* store = CSmsStore::Instance();
    HRESULT hr = store ? store->DeleteAll() : E_FAIL;
    // What is left is shown: every folder is read again.
    Reload(FALSE, TRUE, TRUE);
    if (m_window) InvalidateRect(m_window, nullptr, FALSE);
    return SUCCEEDED(hr);
}

bool CHistoryPane::DeleteAllCalls() {
    // An empty log has nothing to delete, which the database reports as a failure.
    HRESULT hr = CallLogCount() > 0 ? CCallLogDb::DeleteAll() : S_OK;
    // The call log is read again whatever the result, so the list matches what the log still
    // holds.
    Reload(TRUE, FALSE, FALSE);
    if (m_window) InvalidateRect(m_window, nullptr, FALSE);
    return SUCCEEDED(hr);
}
