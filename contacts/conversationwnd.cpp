// The conversation window: the person it is about, its rows cloned from the History pane, the
// windows a row opens, and the menu.
#include "contacts/conversationwnd.h"

#include "contacts/calldetailswnd.h"
#include "contacts/contactcard.h"
#include "contacts/historyitem.h"
#include "contacts/listwindowactions.h"
#include "contacts/panehost.h"
#include "contacts/smsmessagewnd.h"
#include "framework/qordraw.h"
#include "framework/qorhelpers.h"
#include "framework/qorstringhelper.h"
#include "framework/qortheme.h"
#include "framework/qorwaitcursor.h"
#include "pimdata/poomsession.h"

namespace {

using Strings = CQorStringHelper;

// The selection skin's resource goes to the list unchanged, while the glyph strip's resource is
// first remapped through RemapThemeResource in FillList.
constexpr UINT kSelectionSkin = 162;
constexpr UINT kGlyphStrip = 176;

// Null both when there is no session and when it exists but is not initialised, so callers test a
// single pointer.
CPoomSession* ReadySession() {
    CPoomSession* session = CPoomSession::Instance();
    return session && session->IsInitialised() ? session : nullptr;
}

// The texts the call log puts in place of a missing name or number.
bool IsPlaceholder(const WCHAR* text) {
    // Only exact matches of these two texts count; any other text is taken as a real name or
    // number.
    return Strings::Compare(text, u"Unknown") == 0 || Strings::Compare(text, u"# unavailable") == 0;
}

}  // namespace

// The card pointer is not owned here: it is handed on to the message and call-details windows, to
// CanOpenCard and to the menu actions.
CConversationWnd::CConversationWnd(int allowDetails, CContactCard* card) : m_allowDetails(allowDetails), m_card(card) {}

// Only the window's own copies are freed here: the name, the number and the kept entry's clone.
CConversationWnd::~CConversationWnd() {
    Strings::Free(&m_name);
    Strings::Free(&m_number);
    delete m_selectedEntry;
}

// Both the row index and a clone of its entry are kept. FillList prefers the clone, matched by
// SameEntry, and falls back to the index only when there is no clone. With nothing selected the
// clone becomes null, so the next filling uses the index alone.
void CConversationWnd::KeepSelectedEntry() {
    m_selectedRow = listWindowList.m_selected;
    delete m_selectedEntry;
    CHistoryItem* selected = SelectedItem();
    m_selectedEntry = selected ? selected->Clone() : nullptr;
}

// When an entry was kept and the list has rows, FillList has already selected that entry's row, so
// the list's own selection is reported; otherwise the caller's row stands.
int CConversationWnd::RowAfterRefill(int selected) {
    return m_selectedEntry && listWindowList.GetCount() > 0 ? listWindowList.m_selected : selected;
}

// The name wins unless it is empty or the log's "Unknown"; then the number is shown. With neither,
// the display name is left as it was.
void CConversationWnd::SetHeaderName() {
    if (!Strings::IsEmpty(m_name) && Strings::Compare(m_name, u"Unknown") != 0)
        SetDisplayName(m_name);
    else if (!Strings::IsEmpty(m_number))
        SetDisplayName(m_number);
}

void CConversationWnd::FindContact(const WCHAR* number) {
    // The search runs at most once: a contact already found, an empty number or a placeholder text
    // skips it.
    if (m_contactIndex != -1 || Strings::IsEmpty(number) || IsPlaceholder(number)) return;
    CPoomSession* session = ReadySession();
    int found = session ? session->FindByNumber(number) : -1;
    // Results below 1 count as not found, so index 0 is never taken as a contact.
    if (found < 1) return;
    m_contactIndex = found;
    LoadContactPicture();
}

// The window keeps its own copies: the History pane reloads and cuts its list while this runs.
void CConversationWnd::SetFromItem(const CHistoryItem* item) {
    // The old copies go first, so a null item leaves the window with no name and no number.
    Strings::Free(&m_name);
    Strings::Free(&m_number);
    if (!item) return;
    if (item->Name()) m_name = Strings::Duplicate(item->Name());
    if (item->Number()) m_number = Strings::Duplicate(item->Number());
    SetHeaderName();
    // The contact is looked up by the item's own number; nothing happens when a contact index is
    // already set.
    FindContact(item->Number());
}

void CConversationWnd::SetFromContact(const ContactRecord& contact) {
    CPoomSession* session = ReadySession();
    // The index and the picture are set before the name is read, so a contact without a file-as
    // name still gets them, and it returns with the previous number kept.
    m_contactIndex = session ? session->IndexOfOid(contact.contactOid) : -1;
    LoadContactPicture();
    Strings::Free(&m_name);
    m_name = session ? session->FieldTextByOid(kFieldFileAs, contact.contactOid) : nullptr;
    if (!m_name) {
        MessageBeep(MB_ICONHAND);
        return;
    }
    Strings::Free(&m_number);
    // The number comes from the window's m_contact, in the order home, work, mobile; the first
    // non-empty one is copied and the rest are ignored.
    for (const WCHAR* number : {m_contact.homePhone, m_contact.workPhone, m_contact.mobilePhone})
        if (!Strings::IsEmpty(number)) {
            m_number = Strings::Duplicate(number);
            break;
        }
    SetHeaderName();
}

void CConversationWnd::FillList() {
    CQorWaitCursor wait;
    CQorTouchList& list = listWindowList;
    list.SetTextColors(0xFFFFFF, 0xFFFFFF, ThemeColor());
    // A first Init with no scroll parts; after the rows are added, the second Init below picks
    // arrows and a scrollbar by the row count.
    list.Init(window, window, instance, 0, FALSE);
    list.SetSelectionSkin(kSelectionSkin);
    list.SetDrawCallback(DrawConversationRowCallback, this);
    list.SetDeleteCallback(DeleteHistoryItem);
    list.SetGlyphStrip(RemapThemeResource(kGlyphStrip));
    list.Clear();
    list.LoadSkins(window, instance);
    // Each row keeps a clone: the pane's own items may go while this window runs.
    if (CQorTouchList* history = HistoryItems()) {
        for (int i = 0; i < history->GetCount(); ++i) {
            QorListItem* row = history->GetItem(i);
            // Only owner-drawn rows that carry data are treated as history items; separators and
            // other rows are skipped.
            if (!row || row->kind != QorListItem::OwnerDrawn || !row->data) continue;
            auto* item = static_cast<const CHistoryItem*>(row->data);
            // A row belongs to this person when its name or its number equals the display name,
            // which SetHeaderName set to the name or, failing that, the number.
            if (Strings::Compare(m_displayName, item->Name()) != 0 && Strings::Compare(m_displayName, item->Number()) != 0)
                continue;
            CHistoryItem* clone = item->Clone();
            if (!clone) continue;
            int command = clone->m_kind == CHistoryItem::kSms ? kConversationSmsRowCommand : kConversationCallRowCommand;
            // A failed add leaves the clone with no owner, so it is deleted here.
            if (FAILED(list.AddCustomItem(clone, command, 0, 0))) delete clone;
        }
    }
    // Row heights follow the small-icon size: with a 16-pixel icon on a low-resolution screen,
    // 2*16+8-4 = 36 and 3*16+8-4 = 52; high resolution drops the 4.
    int small = GetSystemMetrics(SM_CXSMICON), low = QorIsHiRes() ? 0 : 4;
    list.SetItemHeights(2 * small + 8 - low, 3 * small + 8 - low);
    int count = list.GetCount();
    // From kConversationScrollRows rows on, both arrows and a scrollbar are turned on.
    list.Init(window, window, instance, count >= kConversationScrollRows ? CQorTouchList::Arrows | CQorTouchList::Scrollbar : 0,
              TRUE);
    // The kept row index is used only while it still lies within the list; otherwise the first
    // row.
    int row = m_selectedRow >= 0 && m_selectedRow < count ? m_selectedRow : 0;
    // A kept entry overrides the index: its row is searched by SameEntry, and when the entry has
    // gone the first row is used.
    if (m_selectedEntry) {
        row = 0;
        for (int i = 0; i < count; ++i) {
            QorListItem* listed = list.GetItem(i);
            if (listed && listed->data && static_cast<CHistoryItem*>(listed->data)->SameEntry(*m_selectedEntry)) {
                row = i;
                break;
            }
        }
    }
    // An empty list selects nothing.
    if (count > 0) list.Select(row, TRUE);
}

void CConversationWnd::DrawConversationRowCallback(CQorSurface* surface, const RECT* rect, QorListItem* item,
                                                   BOOL selected, void* userData) {
    // userData is the window passed with SetDrawCallback; with a null one nothing is drawn.
    if (userData) static_cast<CConversationWnd*>(userData)->DrawRow(surface, rect, item, selected);
}

void CConversationWnd::DrawRow(CQorSurface* surface, const RECT* rect, QorListItem* item, BOOL selected) {
    if (!surface || !rect || !item || !item->data) return;
    // Rows are drawn by their own history items, in white, with the main icon strip.
    static_cast<CHistoryItem*>(item->data)->Draw(surface, MainIconStrip(), *rect, selected, 0xFFFFFF, FALSE);
}

CHistoryItem* CConversationWnd::SelectedItem() const {
    // The selection index is read only when the list has rows; a row that is not owner-drawn
    // yields null.
    QorListItem* row = listWindowList.GetCount() > 0 ? listWindowList.GetItem(listWindowList.m_selected) : nullptr;
    return row && row->kind == QorListItem::OwnerDrawn ? static_cast<CHistoryItem*>(row->data) : nullptr;
}

LRESULT CConversationWnd::OnCommand(HWND w, WPARAM wParam, LPARAM lParam) {
    // Both row commands record the tapped entry before the window opens, so FillList can select it
    // again afterwards.
    switch (LOWORD(wParam)) {
        case kConversationSmsRowCommand:
            KeepSelectedEntry();
            OpenSms();
            return 1;
        case kConversationCallRowCommand:
            KeepSelectedEntry();
            OpenCallDetails();
            return 1;
        default:
            return CContactListWnd::OnCommand(w, wParam, lParam);
    }
}

// The row's clone goes when the message window takes the shared list: everything needed after the
// run is copied first, and the rows are cloned again from the pane when it returns.
void CConversationWnd::OpenSms() {
    // A call row or an empty selection fails the cast, and nothing opens.
    auto* sms = dynamic_cast<CSmsHistoryItem*>(SelectedItem());
    if (!sms || !sms->m_message) return;
    // Afterwards the key's time and address are used to find the pane's own item again.
    SmsRecord key;
    key.CopyFrom(*sms->m_message);
    CSmsMessageWnd message(1, m_card);
    message.SetMessage(key);
    // The message window's header shows the conversation's number, not the row's name.
    message.SetDisplayName(m_number);
    message.SetSkin(m_backBuffer, m_skinPainter, TRUE, TRUE);
    message.DoModal(window, instance, TRUE);
    // The pane's own item is found again by its key: it reads as read, as the store now has it.
    CQorTouchList* history = HistoryItems();
    // A negative index means the entry is no longer in the pane, and nothing is marked.
    int listed = history ? FindHistoryItem(*history, CHistoryItem::kSms, key.time, key.address) : -1;
    if (auto* item = listed >= 0 ? dynamic_cast<CSmsHistoryItem*>(HistoryItemAt(*history, listed)) : nullptr)
        if (item->m_message) item->m_message->read = 1;
    // m_selectedRow is passed as the fallback row; the kept entry, when there is one, is matched
    // first.
    RefillList(m_selectedRow);
}

void CConversationWnd::OpenCallDetails() {
    // Unlike OpenSms, the call details get the selected clone itself, and nothing is copied or
    // marked around the run.
    auto* call = dynamic_cast<CCallHistoryItem*>(SelectedItem());
    if (!call) return;
    CCallDetailsWnd details(1, m_card);
    details.SetCall(call);
    details.SetDisplayName(call->Name());
    details.SetSkin(m_backBuffer, m_skinPainter, TRUE, TRUE);
    RunNested(details, TRUE);
}

void CConversationWnd::DrawTitle(CQorSurface& back, const RECT&, const RECT&) {
    DrawListWindowTitle(*this, back, u"Conversation History");
}

void CConversationWnd::DrawHeader(CQorSurface& surface, int left, int top, int right, int bottom) {
    // Only a contact with a company gets a header; the text wraps within the box, in the title
    // font, with a shadow.
    if (Strings::IsEmpty(m_contact.company)) return;
    QorDrawTextShadow(surface.dc, m_contact.company, RECT{left, top, right, bottom}, DT_WORDBREAK | DT_NOPREFIX,
                      m_titleFont, 0xFFFFFF, 0, TRANSPARENT);
}

void CConversationWnd::ShowMenu() {
    if (!listWindowMenu) return;
    CQorPopupMenu& menu = *listWindowMenu;
    // The menu is cleared before the selection is checked, so with no selected row it stays empty
    // and is never shown.
    menu.Clear();
    CHistoryItem* selected = SelectedItem();
    if (!selected) return;
    KeepSelectedEntry();
    // SMS Reply is disabled on a call row, Call is always enabled, and Contact details follows
    // CanOpenCard.
    menu.AddTextItem(u"SMS Reply", kListWindowMenuCommand,
                     selected->m_kind == CHistoryItem::kCall ? QorListItem::Disabled : 0, kListWindowSmsReplyAction);
    menu.AddTextItem(u"Call", kListWindowMenuCommand, 0, kListWindowCallAction);
    menu.AddSeparator();
    menu.AddTextItem(u"Contact details", kListWindowMenuCommand,
                     CanOpenCard(m_allowDetails, m_card, m_contact.contactOid) ? 0 : QorListItem::Disabled,
                     kListWindowDetailsAction);
    ShowListWindowMenu(*this);
}

void CConversationWnd::OnMenuCommand(int, QorListItem* item) {
    // Every action needs a number; without one the chosen item is ignored.
    if (!item || Strings::IsEmpty(m_number)) return;
    RunListWindowAction(*this, item->userValue, m_number, m_allowDetails, m_card, m_contact.contactOid);
}

INT_PTR RunConversationForContact(CQorPage& card, const ContactRecord& contact) {
    CConversationWnd conversation(0, nullptr);
    // Name, number and contact are set before the skin and the modal run.
    conversation.SetFromContact(contact);
    // The shared list-window back buffer is used when one exists; otherwise the card's own.
    conversation.SetSkin(listWindowBackBuffer ? listWindowBackBuffer : card.m_backBuffer, card.m_skinPainter, TRUE,
                         TRUE);
    return conversation.DoModal(card.window, card.instance, TRUE);
}
