// CContactCard: the contact card page: its pictures, layout, rows, drawing, taps, the row actions
// and the menu's commands.
#include "contacts/contactcard.h"

#include <hostce/kernel.h>

#include "contacts/moreinfopage.h"
#include "contacts/ringtonepage.h"
#include "framework/qordraw.h"
#include "framework/qorhelpers.h"
#include "framework/qorpicture.h"
#include "framework/qorscale.h"
#include "framework/qortheme.h"
#include "pimdata/phoneactions.h"
#include "pimdata/poomsession.h"

namespace {

constexpr UINT kRowSkin = 157, kRowSkinHigh = 274;
constexpr UINT kSelectedRowSkin = 156;
// Each pair is the resource at normal and at high resolution; LoadResources and DrawRow choose
// between them with QorIsHiRes.
constexpr UINT kPictureMask = 142, kPictureMaskHigh = 308;
constexpr UINT kPictureFrame = 143, kPictureFrameHigh = 144;
constexpr UINT kBackArrow = 155;
constexpr UINT kDefaultPicture = 158, kDefaultPictureHigh = 159;
// The wait between starting an action and the card's close (ms).
constexpr DWORD kActionWait = 500;

int SmallIconWidth() { return GetSystemMetrics(SM_CXSMICON); }
int IconWidth() { return GetSystemMetrics(SM_CXICON); }

// Yields the session only when it exists and is initialised. Every caller treats null as "do
// nothing".
CPoomSession* ReadySession() {
    CPoomSession* session = CPoomSession::Instance();
    return session && session->IsInitialised() ? session : nullptr;
}


// Pairs a row kind, which RowValue maps to a field of the contact record, with the label drawn on
// the row.
struct RowKind {
    int kind;
    const WCHAR* label;
};
// The rows in the order the card lists them.
constexpr RowKind kRows[] = {{3, u"Mobile"},  {4, u"Home"},    {5, u"Home2"},   {6, u"Home Fax"},  {7, u"SMS"},
                             {8, u"Work"},    {9, u"Work2"},   {10, u"Work Fax"}, {11, u"Pager"},  {12, u"Car"},
                             {13, u"E-mail"}, {14, u"E-mail2"}, {15, u"E-mail3"}, {kCardMoreInfoRow, u"More Info"}};

// Linear search of kRows; a kind not in the table gets an empty label instead of null.
const WCHAR* RowLabel(int kind) {
    for (const RowKind& row : kRows)
        if (row.kind == kind) return row.label;
    return u"";
}

// Static entry point for the list: userData is the card that FillList registered, and rows without
// data are not drawn.
void DrawCardRowCallback(CQorSurface* surface, const RECT* rect, QorListItem* item, BOOL selected, void* userData) {
    if (userData && item && item->data)
        static_cast<CContactCard*>(userData)->DrawRow(surface, rect, item, selected);
}

}  // namespace

CContactCard::CContactCard() {
    m_contact.Clear();
    // The value font's height is three sevenths of the icon width, for example 96/7, or 13 pixels,
    // with 32-pixel icons.
    m_valueFont = QorCreateFont(IconWidth() * 3 / 7, 400, TRUE, u"Tahoma", 0, 0, FALSE);
}

CContactCard::~CContactCard() { QorDeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&m_valueFont)); }

// The back buffer and popup menu are borrowed and stored as given. Each picture is loaded only
// while its surface has no DC, so calling this again keeps what is already loaded.
void CContactCard::LoadResources(HWND w, HINSTANCE inst, CQorSurface* backBuffer, CQorPopupMenu* popupMenu) {
    m_sharedBackBuffer = backBuffer;
    m_popupMenu = popupMenu;
    instance = inst;
    bool hi = QorIsHiRes();
    if (!m_pictureMask.m_centre.dc) m_pictureMask.Load(w, inst, hi ? kPictureMaskHigh : kPictureMask, FALSE);
    if (!m_pictureFrame.m_centre.dc) m_pictureFrame.Load(w, inst, hi ? kPictureFrameHigh : kPictureFrame, FALSE);
    if (!m_backArrow.dc) QorLoadGif(&m_backArrow, RemapThemeResource(kBackArrow), w, inst, TRUE);
    if (!m_defaultPicture.dc) {
        // The default picture is scaled to a square six small icons wide, 96 by 96 with 16-pixel
        // small icons, the same width that LoadContact asks for.
        int side = 6 * SmallIconWidth();
        if (SUCCEEDED(QorLoadGif(&m_defaultPicture, hi ? kDefaultPictureHigh : kDefaultPicture, w, inst, TRUE)))
            QorScaleSurface(&m_defaultPicture, &m_defaultPicture, side, side, FALSE, kQorKeyColor);
    }
}

// Frees the selected-row skin so that DrawRow loads it again through the theme mapping, and
// reloads the back arrow the same way. The desktop window stands in when the card has no window
// yet.
void CContactCard::ReloadResources() {
    m_selectedRowSkin.Free();
    HWND owner = window ? window : GetDesktopWindow();
    QorLoadGif(&m_backArrow, RemapThemeResource(kBackArrow), owner, instance, TRUE);
}

// Only records the position; the contact is loaded later, when OnCreate calls LoadContact.
int CContactCard::SetContact(int index) {
    m_contactIndex = index;
    return 1;
}

// Looks the position up from the OID, so it follows the contact after others are added or removed.
// It is -1 without a ready session or an OID.
int CContactCard::CurrentIndex() const {
    CPoomSession* session = ReadySession();
    if (!session || !IsContactOid(m_contact.contactOid)) return -1;
    return session->IndexOfOid(m_contact.contactOid);
}

// ---- Loading and the list ---------------------------------------------------------------------

int CContactCard::LoadContact() {
    CPoomSession* session = ReadySession();
    if (!session) return 0;
    // The position only names the contact as the card opens; a reload follows the contact's OID,
    // since the position moves when contacts are renamed, added or deleted meanwhile.
    IItem* item = IsContactOid(m_contact.contactOid) ? session->ItemFromOid(m_contact.contactOid)
                                                     : session->ItemAt(m_contactIndex);
    // With no item the card stays empty, and OnCreate skips FillList.
    if (!item) return 0;
    int s = SmallIconWidth();
    m_contact.Free();
    // Asks for a picture fitting six by nine small icons, 96 by 144 with 16-pixel icons, which
    // matches the picture area laid out in OnSize.
    int result = session->FillRecord(item, &m_contact, TRUE, 6 * s, 9 * s, 0xFFFFFF);
    item->Release();

    // The card keeps only its composed copy: the record's own picture is freed here, once, and the
    // record's pointer cleared so the record's free does not free it again.
    CQorSurface* own = m_contact.picture;
    m_contact.picture = nullptr;
    // Without a picture of its own, the contact is shown with the default picture loaded in
    // LoadResources.
    const CQorSurface& source = own ? *own : m_defaultPicture;
    m_picture.Destroy();
    m_reflection.Destroy();
    // The picture is copied, given an alpha channel, masked with the mask's grey levels and
    // framed, and only then reflected. The reflection therefore shows the masked, framed picture;
    // reflecting earlier would leave the frame out.
    if (source.dc) {
        int w = source.Width(), h = source.Height();
        if (SUCCEEDED(m_picture.CreateSize(source.dc, w, h, FALSE, TRUE, FALSE, source.Bpp()))) {
            m_picture.Blit(0, 0, w, h, source, 0, 0, 0, 255);
            m_picture.EnsureAlpha(FALSE);
            if (SUCCEEDED(m_pictureMask.EnsureSize(w, h))) m_picture.AlphaFromGrey(m_pictureMask.m_composed);
            if (SUCCEEDED(m_pictureFrame.EnsureSize(w, h))) m_pictureFrame.Draw(m_picture, 0, 0, 3);
            m_reflection.MakeReflection(m_picture);
        }
    }
    // Deleted only after composing, because source may refer to this very surface.
    delete own;
    return result;
}

void CContactCard::FillList() {
    m_list.SetTextColors(0xFFFFFF, 0xFFFFFF, ThemeColor());
    // Wrap-around lets the selection move from the last row to the first and back.
    m_list.Init(window, window, instance, CQorTouchList::WrapAround, FALSE);
    m_list.SetDrawCallback(DrawCardRowCallback, this);
    m_list.SetDeleteCallback(DeleteItemData);
    m_list.Clear();
    // Rows follow kRows. A row with no value is skipped, but More Info always appears; SMS reads
    // the mobile number, so it appears exactly when Mobile does.
    for (const RowKind& row : kRows) {
        if (row.kind != kCardMoreInfoRow && !RowValue(row.kind)) continue;
        // More Info opens its page; every other row runs its action through RunAction.
        int command = row.kind == kCardMoreInfoRow ? kCardMoreInfoCommand : kCardActionCommand;
        m_list.AddCustomItem(new int32_t(row.kind), command, 0, 0);
    }
    // Rows are one and a half icons tall, 48 pixels with 32-pixel icons.
    int height = IconWidth() * 3 / 2;
    m_list.SetItemHeights(height, height);
    m_list.Select(0, TRUE);
}

// Kinds 3 and 7 both give the mobile number, so the SMS row texts that number. More Info and
// unknown kinds give null, which FillList uses to skip rows and DrawRow uses to leave out the
// value line.
const WCHAR* CContactCard::RowValue(int kind) const {
    switch (kind) {
        case 3:
        case 7:
            return m_contact.mobilePhone;
        case 4:
            return m_contact.homePhone;
        case 5:
            return m_contact.home2Phone;
        case 6:
            return m_contact.homeFax;
        case 8:
            return m_contact.workPhone;
        case 9:
            return m_contact.work2Phone;
        case 10:
            return m_contact.workFax;
        case 11:
            return m_contact.pager;
        case 12:
            return m_contact.carPhone;
        case 13:
            return m_contact.email1;
        case 14:
            return m_contact.email2;
        case 15:
            return m_contact.email3;
        default:
            return nullptr;
    }
}

// ---- Layout and drawing -----------------------------------------------------------------------

LRESULT CContactCard::OnSize(HWND w, WPARAM wParam, LPARAM lParam) {
    CQorPage::OnSize(w, wParam, lParam);
    // Layout is computed only for a full-screen size; any other size keeps the previous
    // rectangles.
    if (LOWORD(lParam) != GetSystemMetrics(SM_CXSCREEN) || HIWORD(lParam) != GetSystemMetrics(SM_CYSCREEN)) return 1;
    // The gap d is a sixteenth of the small-icon width, 1 pixel with 16-pixel icons.
    int s = SmallIconWidth(), d = s / 16;
    const RECT& content = m_contentRect;
    m_pictureRect = RECT{content.left + d, content.top + d, content.left + d + 6 * s, content.top + d + 9 * s};
    const RECT& bar = m_softKeyRect;
    int half = (bar.right - bar.left) / 2;
    // The soft-key bar is split into a Back half and a Menu half; OnLButtonUp tests taps against
    // these two rectangles.
    m_backKeyRect = RECT{bar.left, bar.top, half, bar.bottom};
    m_menuKeyRect = RECT{half, bar.top, bar.right, bar.bottom};
    // The list takes the area to the right of the picture, less the gap at the top and bottom.
    m_list.SetRect(m_pictureRect.right + d, content.top + d, content.right - m_pictureRect.right,
                   content.bottom - content.top - 2 * d);
    return 1;
}

void CContactCard::DrawRow(CQorSurface* surface, const RECT* rect, QorListItem* item, BOOL selected) {
    int kind = *static_cast<int32_t*>(item->data);
    int w = rect->right - rect->left, h = rect->bottom - rect->top;
    // Each skin is loaded on the first draw that needs it. The selected skin goes through the
    // theme mapping, so ReloadResources only has to free it.
    CQorNineSlice& skin = selected ? m_selectedRowSkin : m_rowSkin;
    if (!skin.m_centre.dc) {
        UINT id = selected ? RemapThemeResource(kSelectedRowSkin) : (QorIsHiRes() ? kRowSkinHigh : kRowSkin);
        skin.Load(window ? window : GetDesktopWindow(), instance, id, FALSE);
    }
    // An empty row rectangle or a failed resize draws no skin; the text is still drawn.
    if (w > 0 && h > 0 && SUCCEEDED(skin.EnsureSize(w, h))) skin.Draw(*surface, rect->left, rect->top, 1);
    int inset = SmallIconWidth() / 2;
    // The label fills the upper half of the row and the value the lower half, both inset by half a
    // small icon on each side.
    RECT label{rect->left + inset, rect->top, rect->right - inset, rect->top + h / 2};
    QorDrawTextShadow(surface->dc, RowLabel(kind), label, DT_VCENTER | kQorEndEllipsis, m_titleFont, 0xFFFFFF, 0,
                      TRANSPARENT);
    const WCHAR* value = RowValue(kind);
    if (value) {
        RECT lower{label.left, label.bottom, label.right, rect->bottom};
        // The value is grey on a normal row and black on the selected row's skin.
        QorDrawText(surface->dc, value, lower, kQorEndEllipsis, m_valueFont, selected ? 0x000000 : 0xA7A7A7,
                    TRANSPARENT);
    }
}

void CContactCard::DrawTitle(CQorSurface& back, const RECT&, const RECT&) {
    WCHAR name[kContactNameChars] = {};
    // The shown name is written into a buffer of kContactNameChars; the buffer starts zeroed, so
    // the title is empty if nothing is written.
    CPoomSession::ShownName(name, &m_contact, 1);
    RECT r = m_titleRect;
    r.left += SmallIconWidth() / 4;
    QorDrawText(back.dc, name, r, DT_NOPREFIX | DT_VCENTER, m_titleFont, 0x333333, TRANSPARENT);
}

void CContactCard::DrawSoftKeys(CQorSurface& back, const RECT&, const RECT& clip) {
    // The Back label and arrow are redrawn only when the clip touches their half; the Menu label
    // is drawn on every call.
    if (QorRectsIntersect(clip, m_backKeyRect)) {
        QorDrawTextShadow(back.dc, u"Back", m_backKeyRect, DT_CENTER | DT_VCENTER, m_titleFont, 0xFFFFFF, 0,
                          TRANSPARENT);
        if (m_backArrow.dc) {
            const RECT& bar = m_softKeyRect;
            // Places the arrow's right edge at an eighth of the bar's width and centres it
            // vertically; a 480-pixel bar and a 20-pixel arrow give x = 40.
            int x = (bar.right - bar.left) / 8 - m_backArrow.Width();
            int y = bar.top + (bar.bottom - bar.top - m_backArrow.Height()) / 2;
            back.AlphaBlend(x, y, m_backArrow.Width(), m_backArrow.Height(), m_backArrow, 0, 0, 255);
        }
    }
    QorDrawTextShadow(back.dc, u"Menu", m_menuKeyRect, DT_CENTER | DT_VCENTER, m_titleFont, 0xFFFFFF, 0,
                      TRANSPARENT);
}

void CContactCard::DrawPicture(CQorSurface& back, const RECT& clip) {
    if (!QorRectsIntersect(clip, m_pictureRect) || !m_picture.dc) return;
    // Centres the composed picture in its area, with the reflection drawn straight below it.
    int x = m_pictureRect.left + (m_pictureRect.right - m_pictureRect.left - m_picture.Width()) / 2;
    int y = m_pictureRect.top + (m_pictureRect.bottom - m_pictureRect.top - m_picture.Height()) / 2;
    back.Blit(x, y, m_picture.Width(), m_picture.Height(), m_picture, 0, 0, 1, 255);
    if (m_reflection.dc)
        back.Blit(x, y + m_picture.Height(), m_reflection.Width(), m_reflection.Height(), m_reflection, 0, 0, 1, 255);
}

int CContactCard::DrawContent(CQorSurface& back, const RECT& client, const RECT& clip) {
    // The picture is drawn before the list, so the list paints over it where they overlap.
    DrawPicture(back, clip);
    m_list.Draw(back, client, clip);
    return 1;
}

// ---- Input ------------------------------------------------------------------------------------

int CContactCard::MenuBusy() { return m_popupMenu && m_popupMenu->IsBusy(TRUE) ? 1 : 0; }

LRESULT CContactCard::OnKeyDown(HWND, WPARAM wParam, LPARAM lParam) {
    // Keys go straight to the list; the low word of lParam is the key's repeat count.
    return m_list.OnKeyDown(UINT(wParam), int(LOWORD(lParam)));
}

LRESULT CContactCard::OnCreate(HWND w, WPARAM, LPARAM) {
    // The window must be stored before FillList, which sets the list up on it.
    window = w;
    m_contact.Free();
    if (LoadContact()) FillList();
    return 1;
}

LRESULT CContactCard::OnLButtonDown(HWND, POINT point) {
    // Presses are ignored while the popup menu is busy, so a tap does not reach the rows under the
    // menu.
    if (!MenuBusy()) m_list.OnLButtonDown(point);
    return 1;
}

LRESULT CContactCard::OnMouseMove(HWND, POINT point) {
    m_list.OnMouseMove(point);
    return 1;
}

LRESULT CContactCard::OnTimer(HWND, WPARAM timerId, LPARAM) { return m_list.OnTimer(timerId); }

LRESULT CContactCard::OnLButtonUp(HWND, POINT point) {
    if (MenuBusy()) return 1;
    // The list gets the tap first. Only a tap it did not use is tested against Back, Menu and the
    // picture, in that order.
    if (m_list.OnLButtonUp(point)) return 1;
    if (PtInRect(&m_backKeyRect, point))
        Close(1);
    else if (PtInRect(&m_menuKeyRect, point))
        ShowMenu();
    else if (PtInRect(&m_pictureRect, point))
        EditContact();
    return 1;
}

void CContactCard::OnLeftSoftKey() { Close(1); }
void CContactCard::OnRightSoftKey() { ShowMenu(); }

LRESULT CContactCard::OnCommand(HWND, WPARAM wParam, LPARAM) {
    switch (LOWORD(wParam)) {
        case 1:
            // Command 1 is handed to the list as an Enter key on its selected row.
            m_list.OnKeyDown(VK_RETURN, 0);
            return 1;
        case kCardActionCommand:
            RunAction();
            return 1;
        case kCardMoreInfoCommand:
            ShowMoreInfo();
            return 1;
        case kCardPictureCommand:
            PickPicture();
            return 1;
        case kCardCameraCommand:
            TakePicture();
            return 1;
        case kCardRingtoneCommand:
            ShowRingtonePage();
            return 1;
        case kCardConversationCommand:
            ShowConversation();
            return 1;
        case kCardHelpCommand:
            ShowHelp();
            return 1;
        case kCardEditCommand:
            EditContact();
            return 1;
        default:
            // Unknown commands return -1 rather than 1.
            return -1;
    }
}

// ---- Actions ----------------------------------------------------------------------------------

void CContactCard::ActionDone() {
    // Blocks the thread for 500 ms before closing with 2, the result that tells the caller an
    // action was started.
    Sleep(kActionWait);
    Close(2);
}

void CContactCard::RunAction() {
    // Acts on the selected row. A row with no data or no value does nothing.
    QorListItem* item = m_list.GetItem(m_list.m_selected);
    if (!item || !item->data) return;
    int kind = *static_cast<int32_t*>(item->data);
    const WCHAR* value = RowValue(kind);
    if (!value) return;
    PhoneActionNotice notice = NoticeOver(*this);
    // Kind 7 starts a text message, kinds 13 to 15 a mail, and every other kind a call, which also
    // gets the notice shown over this card.
    PhoneActionResult result = kind == 7                  ? StartSms(value, nullptr)
                               : kind >= 13 && kind <= 15 ? StartMail(value)
                                                          : PlaceCall(value, &notice);
    // A refused number or address keeps the card open; a call or a start the phone did not take
    // is not reported.
    if (result != PhoneActionRefused) ActionDone();
}

void CContactCard::ShowMenu() {
    if (!m_popupMenu) return;
    CQorPopupMenu& menu = *m_popupMenu;
    menu.Clear();
    menu.AddResourceTextItem(110, instance, kCardEditCommand, 0, 0);
    menu.AddResourceTextItem(3, instance, kCardPictureCommand, 0, 0);
    menu.AddResourceTextItem(5, instance, kCardRingtoneCommand, 0, 0);
    menu.AddResourceTextItem(4, instance, kCardCameraCommand, 0, 0);
    // Greyed when the card runs from a conversation or another window of the history.
    menu.AddResourceTextItem(190, instance, kCardConversationCommand, m_allowConversation ? 0 : QorListItem::Disabled, 0);
    menu.AddSeparator();
    menu.AddResourceTextItem(193, instance, kCardHelpCommand, 0, 0);
    menu.Select(0, TRUE);
    // The menu spans the middle half of the screen's width and ends just above the soft-key bar; a
    // 480-pixel screen gives 120 to 360.
    int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    int bar = m_softKeyRect.bottom - m_softKeyRect.top;
    menu.Show(window, instance, CQorTouchList::WrapAround | CQorTouchList::ShowSelection, w / 4, 0, w * 3 / 4, h - bar,
              CQorPopupMenu::KeepBottom);
}

// Hides the card before its parent and shows the parent before the card, so the card is never
// visible over a hidden parent.
void CContactCard::HideWithParent(BOOL hide) {
    HWND parent = GetParent(window);
    if (hide) {
        ShowWindow(window, SW_HIDE);
        if (parent) ShowWindow(parent, SW_HIDE);
    } else {
        if (parent) ShowWindow(parent, SW_SHOW);
        ShowWindow(window, SW_SHOW);
    }
}

void CContactCard::EditContact() {
    CPoomSession* session = ReadySession();
    // Reads the contact again by its OID; with no ready session or no OID nothing happens.
    IItem* item = session && IsContactOid(m_contact.contactOid) ? session->ItemFromOid(m_contact.contactOid) : nullptr;
    if (!item) return;
    HideWithParent(TRUE);
    // Both windows stay hidden while the item's own display runs, and the item is released before
    // they are shown again.
    item->Display(window);
    item->Release();
    HideWithParent(FALSE);
}

void CContactCard::PickPicture() {
    CPoomSession* session = ReadySession();
    if (!session || !IsContactOid(m_contact.contactOid)) return;
    HideWithParent(TRUE);
    int stored = session->PickPicture(m_contact.contactOid);
    HideWithParent(FALSE);
    // Reloads and repaints only when a picture was stored; LoadContact follows the OID, so it
    // picks up the new picture.
    if (stored && LoadContact()) InvalidateRect(window, nullptr, FALSE);
}

void CContactCard::TakePicture() {
    CPoomSession* session = ReadySession();
    if (!session || !IsContactOid(m_contact.contactOid)) return;
    if (session->TakePicture(window, m_contact.contactOid) && LoadContact()) InvalidateRect(window, nullptr, FALSE);
}

void CContactCard::ShowRingtonePage() {
    if (!IsContactOid(m_contact.contactOid)) return;
    // An index below 1 turns away both -1 and 0 before the page is opened.
    int index = CurrentIndex();
    if (index < 1) return;
    CRingtonePage page;
    page.m_contactIndex = index;
    // The page shares the card's back buffer and skin painter, so it is drawn with the same skin.
    page.SetSkin(m_sharedBackBuffer, m_skinPainter, TRUE, TRUE);
    page.DoModal(window, instance, FALSE);
}

void CContactCard::ShowMoreInfo() {
    if (!IsContactOid(m_contact.contactOid)) return;
    int index = CurrentIndex();
    if (index < 1) return;
    CMoreInfoPage page;
    page.m_contactIndex = index;
    page.SetSkin(m_sharedBackBuffer, m_skinPainter, TRUE, TRUE);
    page.DoModal(window, instance, TRUE);
}

// The contact's calls and messages; a call or a reply started there closes the card as well.
void CContactCard::ShowConversation() {
    // Does nothing when conversations are not allowed or no window function was set.
    if (!m_allowConversation || !m_conversationWindow) return;
    if (m_conversationWindow(*this, m_contact) == 2) Close(2);
}

void CContactCard::ShowHelp() {
    HideWithParent(TRUE);
    // Both windows stay hidden while the help program runs with the contacts help topic.
    StartPhoneProgram(u"peghelp", u"contactshelp.htm");
    HideWithParent(FALSE);
}

void CContactCard::Close(INT_PTR result) {
    m_contact.Free();
    m_reflection.Destroy();
    m_picture.Destroy();
    m_list.Clear();
    // Resets the flag to 1, so the next opening allows conversations unless the opener clears it
    // again.
    m_allowConversation = 1;
    EndModal(result);
}
