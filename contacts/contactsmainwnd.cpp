// The contacts program's main window: its parts, their layout, the routing of every message to the
// active pane or the tab bar, the main menu, and the options.
#include "contacts/contactsmainwnd.h"

#include <hostce/kernel.h>
#include <hostce/shell.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "contacts/aboutpage.h"
#include "contacts/conversationwnd.h"
#include "contacts/optionspopup.h"
#include "contacts/paneindex.h"
#include "framework/qordraw.h"
#include "framework/qorhardwarekeys.h"
#include "framework/qorhelpers.h"
#include "framework/qorpicture.h"
#include "framework/qorregistry.h"
#include "framework/qorstringhelper.h"
#include "framework/qortheme.h"
#include "framework/qorwaitcursor.h"
#include "framework/statewatch.h"
#include "pimdata/contactlistwnd.h"
#include "pimdata/poomsession.h"
#include "pimdata/selectcontactpage.h"

namespace {

// Set by the constructor and cleared by the destructor only while it still points at that window,
// so ContactsMainWindow returns null before construction and after destruction.
CContactsMainWnd* mainWindow = nullptr;

constexpr UINT kGlowPicture = 136;
constexpr UINT kIconStrip = 311, kIconStripHigh = 312;
constexpr UINT kMenuGlyphs = 176, kMenuSelection = 178, kMenuFrame = 175;
constexpr UINT kOptionsText = 191, kHelpText = 193, kAboutText = 194;
// The four messages OnCreate asks StateWatch to watch for this window; OnUserMessage tests for
// these same four numbers and hands them to the History pane.
constexpr UINT kStateWatches[] = {1524, 1527, 1526, 1531};
// The hand-over's buffer: 31 characters and the terminator.
constexpr int kHandOverChars = 32;

bool IsPimNotification(UINT message) {
    // Two runs of three message numbers each; a message that passes is given to both the Contacts
    // and the Favourites pane, never to History.
    return (message >= 0x8100 && message <= 0x8102) || (message >= 0x8105 && message <= 0x8107);
}

// A pane that scrolls stops when it leaves the screen: no coasting or held press goes on under
// another pane.
void StopPaneMotion(CPaneBase* pane) {
    // Only touch lists scroll or hold, so any other pane, or a null one, is left alone.
    auto* list = dynamic_cast<CQorTouchList*>(pane);
    if (!list) return;
    list->StopScroll();
    // The hold timer is killed only when the list has a window to own it.
    if (list->m_timerWindow) KillTimer(list->m_timerWindow, CQorTouchList::kHoldTimer);
}

}  // namespace

CContactsMainWnd* ContactsMainWindow() { return mainWindow; }

void ContactsTalkKeyActivation(HWND window, WPARAM wParam, LPARAM lParam) {
    CQorHardwareKeys* keys = CQorHardwareKeys::Instance();
    if (!keys) return;
    WORD state = LOWORD(wParam);
    if (state == WA_INACTIVE) {
        // The front goes to another program (or to nobody): Talk is the phone's again.
        HWND other = reinterpret_cast<HWND>(lParam);
        // A front window in this same process, such as one of the program's own pages, keeps the
        // key. A null window, one whose process cannot be read, or one in another process gives
        // the key back.
        DWORD mine = 0, theirs = 0;
        GetWindowThreadProcessId(window, &mine);
        if (!other || !GetWindowThreadProcessId(other, &theirs) || theirs != mine) keys->Uninstall();
    } else if (state == WA_ACTIVE || state == WA_CLICKACTIVE) {
        // Click activation counts as well, so a pen tap that brings the program to the front also
        // takes the key back.
        keys->Retake();
    }
}

CContactsMainWnd::CContactsMainWnd(int startMode) : m_skinPainter(kQorContactsSkin) {
    mainWindow = this;
    SetProgramPaneHost(this);
    // Lets the card start a conversation through RunConversationForContact.
    m_card.SetConversationWindow(&RunConversationForContact);
    // Cleared here so that the watches OnCreate sets up begin from an empty state.
    StateWatch::Reset();
    // An out-of-range start mode falls back to Favourites. For example, a mode above kPaneHistory
    // starts on Favourites.
    m_activePane = Pane(startMode >= kPaneFavorites && startMode <= kPaneHistory ? startMode : kPaneFavorites);
}

CContactsMainWnd::~CContactsMainWnd() {
    if (mainWindow == this) mainWindow = nullptr;
    // Gives the pane host up only if it is still this window, so a newer window's registration is
    // not undone.
    if (ProgramPaneHost() == this) SetProgramPaneHost(nullptr);
    QorDeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&m_normalFont));
    QorDeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&m_boldFont));
    // Emptying the menu and closing the watches come after the fonts; none of them depends on the
    // others.
    m_menu.Clear();
    StateWatch::CloseAll();
}

CPaneBase* CContactsMainWnd::Pane(int index) {
    // Returns null outside the Favourites to History range, so callers that index by a message's
    // value must check the result.
    return index >= kPaneFavorites && index <= kPaneHistory ? m_panes[index] : nullptr;
}

void CContactsMainWnd::LendPane(int index, CPaneBase* pane) {
    if (index < kPaneFavorites || index > kPaneHistory || !pane) return;
    // When the replaced place was the one showing, the lent pane becomes the active one, so input
    // keeps going to whatever m_panes holds.
    if (m_activePane == m_panes[index]) m_activePane = pane;
    m_panes[index] = pane;
}

int CContactsMainWnd::ActivePaneIndex() const {
    for (int i = kPaneFavorites; i <= kPaneHistory; ++i)
        if (m_activePane && m_activePane == m_panes[i]) return i;
    // Favourites is also the answer when no pane is active or the active pane is in no place.
    return kPaneFavorites;
}

// ---- Creation and layout ---------------------------------------------------------------------

LRESULT CContactsMainWnd::OnCreate(HWND window, WPARAM, LPARAM) {
    CQorWaitCursor wait;
    // Must be set first: StyleMenu, GlowImage and every Attach call below use window.
    this->window = window;
    // 1. The contacts session, owned by this window: the database's notifications come here.
    // (The session makes itself the process's one; CPoomSession::Shutdown deletes it.)
    new (std::nothrow) CPoomSession(window);
    // 2 and 3.
    if (helper) helper->SetInstance(instance);
    // Options are read before step 5 because the tab bar and the panes receive &m_options. The
    // Contacts pane's load returns early without options and sorts by sortBy. The session from
    // step 1 must also exist by step 7, because the Contacts pane takes CPoomSession::Instance()
    // when it attaches.
    LoadOptions();
    // 4.
    m_skinPainter.Attach(window, instance);
    m_skinPainter.Rebuild();
    int smallIcon = GetSystemMetrics(SM_CXSMICON);
    // Both fonts are as high as a small icon is wide; they differ only in weight, 400 for normal
    // and 700 for bold.
    m_normalFont = QorCreateFont(smallIcon, 400, TRUE, u"Tahoma", 0, 0, FALSE);
    m_boldFont = QorCreateFont(smallIcon, 700, TRUE, u"Tahoma", 0, 0, FALSE);
    // 5.
    m_tabBar.Attach(window, instance, &m_backBuffer, &m_workSurface, &m_skinPainter, &m_options, this);
    // The bar and, below, the Favourites pane share the one m_glow surface, which GlowImage loads
    // only once.
    m_tabBar.m_glow = GlowImage();
    // 6. The contact card's pictures and the list windows' shared pictures.
    m_card.LoadResources(window, instance, &m_backBuffer, &m_menu);
    CContactListWnd::InitSharedImages(window, instance, &m_backBuffer, &m_menu);
    // 7.
    for (CPaneBase* pane : {Pane(kPaneContacts), Pane(kPaneFavorites), Pane(kPaneHistory)})
        pane->Attach(window, instance, &m_backBuffer, &m_workSurface, &m_skinPainter, &m_options, this);
    Pane(kPaneFavorites)->m_glow = GlowImage();
    // 8.
    StyleMenu(true);
    // 9. Talk is the program's while its window is in front (given back on deactivation).
    if (CQorHardwareKeys* keys = CQorHardwareKeys::Instance())
        keys->Install(window, instance, kQorKeyTalk, CQorHardwareKeys::ModeHotKeys);
    // 10.
    StateWatch::CloseAll();
    // Watches are closed before they are set, so running OnCreate again does not watch the same
    // message twice.
    for (UINT message : kStateWatches) StateWatch::Watch(window, message);
    return 1;
}

void CContactsMainWnd::StyleMenu(bool withFrame) {
    m_menu.SetTextColors(kWhite, kWhite, ThemeColor());
    m_menu.SetGlyphStrip(RemapThemeResource(kMenuGlyphs));
    m_menu.SetSelectionSkin(RemapThemeResource(kMenuSelection));
    // The frame skin id is not remapped by theme, so ApplyScheme restyles the menu without setting
    // the frame again.
    if (withFrame) m_menu.SetFrameSkin(kMenuFrame);
    m_menu.LoadSkins(window, instance);
}

LRESULT CContactsMainWnd::OnSize(HWND window, WPARAM, LPARAM) {
    RECT client{};
    GetClientRect(window, &client);
    // The same client rectangle as last time changes nothing, which avoids rebuilding surfaces and
    // redoing the layout.
    if (client.left == m_lastClient.left && client.top == m_lastClient.top && client.right == m_lastClient.right &&
        client.bottom == m_lastClient.bottom)
        return 1;
    CQorWaitCursor wait;
    m_lastClient = client;
    int w = client.right - client.left, h = client.bottom - client.top;
    // m_lastClient is already updated here, so a later return to the same empty size is also
    // skipped.
    if (w <= 0 || h <= 0) return 1;
    HDC dc = GetDC(window);
    bool newWork = false;
    for (CQorSurface* surface : {&m_backBuffer, &m_workSurface}) {
        // A surface that already exists at this size keeps its picture; a new one starts out
        // black.
        if (surface->dc && surface->Width() == w && surface->Height() == h) continue;
        if (SUCCEEDED(surface->Create(dc, client, FALSE, TRUE, FALSE, -1))) surface->FillRect(client, 0x000000);
        newWork |= surface == &m_workSurface;
    }
    ReleaseDC(window, dc);
    bool landscape = w > h;
    bool hi = QorIsHiRes();
    // The bar sits along the left edge in landscape and along the bottom in portrait. For example,
    // a 240 by 320 portrait screen without hi-res gives the bar {0, 280, 240, 320} and the panes
    // {0, 0, 240, 280}. A 320 by 240 landscape screen gives the bar {0, 0, 52, 240} and the panes
    // {52, 0, 320, 240}.
    int thickness = landscape ? (hi ? 104 : 52) : (hi ? 80 : 40);
    RECT bar, panes;
    if (landscape) {
        bar = RECT{client.left, client.top, thickness, client.bottom};
        panes = RECT{thickness, client.top, client.right, client.bottom};
    } else {
        bar = RECT{client.left, client.bottom - thickness, client.right, client.bottom};
        panes = RECT{client.left, client.top, client.right, client.bottom - thickness};
    }
    m_tabBar.SetRect(bar.left, bar.top, bar.right, bar.bottom);
    // A new work surface lost the bar's picture.
    if (newWork) m_tabBar.m_clip = m_tabBar.m_rect;
    // Every pane gets the same rectangle, including the hidden ones, so a switch can show one at
    // once.
    for (CPaneBase* pane : {Pane(kPaneContacts), Pane(kPaneFavorites), Pane(kPaneHistory)})
        pane->SetRect(panes.left, panes.top, panes.right, panes.bottom);
    if (m_activePane) m_activePane->ResetClip();
    return 1;
}

LRESULT CContactsMainWnd::OnDraw(HDC dc, RECT* clientRect) {
    if (!clientRect) return 1;
    // A modal page of the program (the card, a page over it, a question) runs over the window and
    // draws through this same back buffer, from which its own pages slide back: nothing is composed
    // there meanwhile, and the window paints whole once it is active again.
    if (window && !IsWindowEnabled(window)) {
        // OnActivate reads this flag and repaints the whole window.
        m_paintOwed = true;
        return 1;
    }
    const RECT& r = *clientRect;
    // The back buffer follows the painted rectangle's size and starts out black when it is
    // rebuilt.
    if (!m_backBuffer.dc || m_backBuffer.Width() != r.right - r.left || m_backBuffer.Height() != r.bottom - r.top) {
        if (SUCCEEDED(m_backBuffer.Create(dc, r, FALSE, TRUE, FALSE, -1))) m_backBuffer.FillRect(r, 0x000000);
    }
    // The dragged highlight is drawn straight to the screen meanwhile.
    if (m_tabBar.m_dragging) return 1;
    RECT clip{};
    GetClipBox(dc, &clip);
    // The pane is composed first and the bar and its highlight over it. The whole back buffer then
    // goes to the screen, whatever the clip box holds.
    if (m_activePane) m_activePane->Paint(m_backBuffer.dc, m_activePane->m_rect, clip);
    m_tabBar.Paint(m_backBuffer.dc, r.left, r.top, r.right, r.bottom, clip);
    m_tabBar.PaintHighlight(m_backBuffer, r, clip, 1);
    BitBlt(dc, 0, 0, m_backBuffer.Width(), m_backBuffer.Height(), m_backBuffer.dc, 0, 0, SRCCOPY);
    return 1;
}

// ---- Input -----------------------------------------------------------------------------------

LRESULT CContactsMainWnd::OnLButtonDown(HWND, POINT point) {
    // While the menu is busy, pen input reaches neither the pane nor the bar.
    if (m_menu.IsBusy(TRUE) || !m_activePane) return 1;
    // The pane sees the pen first. If it takes the press, the bar loses its focus; if not, the
    // press goes to the bar.
    if (m_activePane->PenDown(point.x, point.y))
        m_tabBar.DropFocus();
    else
        m_tabBar.PenDown(point.x, point.y);
    return 1;
}

LRESULT CContactsMainWnd::OnLButtonUp(HWND, POINT point) {
    // A press begun on the bar ends there, wherever the pen comes up.
    if (m_tabBar.m_penDown) {
        m_tabBar.PenUp(point.x, point.y);
        return 1;
    }
    if (m_menu.IsBusy(TRUE) || !m_activePane) return 1;
    if (!m_activePane->PenUp(point.x, point.y)) m_tabBar.PenUp(point.x, point.y);
    return 1;
}

LRESULT CContactsMainWnd::OnMouseMove(HWND, POINT point) {
    if (m_menu.IsBusy(TRUE) || !m_activePane) return 1;
    if (!m_activePane->PenMove(point.x, point.y)) m_tabBar.OnMouseMove(point);
    return 1;
}

LRESULT CContactsMainWnd::OnKeyDown(HWND window, WPARAM wParam, LPARAM lParam) {
    // Unlike pen input, keys are not held back while the menu is busy.
    if (!m_activePane) return 1;
    if (m_activePane->KeyDown(window, wParam, lParam))
        m_tabBar.DropFocus();
    else
        m_tabBar.KeyDown(window, wParam, lParam);
    return 1;
}

LRESULT CContactsMainWnd::OnKeyUp(HWND window, WPARAM wParam, LPARAM lParam) {
    UINT key = LOWORD(wParam);
    // F1 or F2 opens the main menu on release, before the pane sees the key. With no active pane,
    // the bar still takes focus but ShowMainMenu shows nothing.
    if (key == VK_F1 || key == VK_F2) {
        m_tabBar.SetFocus(1);
        ShowMainMenu();
        return 1;
    }
    if (!m_activePane) return 1;
    if (m_activePane->KeyUp(window, wParam, lParam))
        m_tabBar.DropFocus();
    else
        m_tabBar.KeyUp(window, wParam, lParam);
    return 1;
}

LRESULT CContactsMainWnd::OnChar(HWND, WPARAM wParam, LPARAM lParam) {
    // With no pane to take it, the character is answered with 0.
    return m_activePane ? m_activePane->Char(wParam, lParam) : 0;
}

LRESULT CContactsMainWnd::OnTimer(HWND, WPARAM timerId, LPARAM lParam) {
    // The picture loader's timer belongs to the Contacts pane whichever pane shows.
    if (timerId == kPhotoTimer) return Pane(kPaneContacts)->Timer(timerId, lParam);
    return m_activePane ? m_activePane->Timer(timerId, lParam) : 0;
}

LRESULT CContactsMainWnd::OnActivate(HWND window, WPARAM wParam, LPARAM lParam) {
    ContactsTalkKeyActivation(window, wParam, lParam);
    if (LOWORD(wParam) == WA_ACTIVE) {
        // Only plain activation makes the window full screen and resizes it to the screen, not
        // click activation. The owed repaint below is done for either kind.
        SHFullScreen(window, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON);
        MoveWindow(window, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), TRUE);
    }
    if (LOWORD(wParam) != WA_INACTIVE && m_paintOwed) {
        m_paintOwed = false;
        InvalidateRect(window, nullptr, FALSE);
    }
    // The pane hears of activation last, after the Talk key and the repaint are settled.
    return m_activePane ? m_activePane->Activate(window, wParam, lParam) : 0;
}

LRESULT CContactsMainWnd::OnHotKey(HWND window, WPARAM wParam, LPARAM lParam) {
    // HIWORD of lParam carries the hot key's virtual key; only F3 is handled here.
    if (HIWORD(lParam) != VK_F3) return -1;
    // Held while the window is in front: the press is the program's, and the key is renewed.
    if (CQorHardwareKeys* keys = CQorHardwareKeys::Instance()) keys->OnHotKey(window, wParam, lParam);
    return 1;
}

// Both messages are answered with 1 and nothing else is done.
LRESULT CContactsMainWnd::OnMessage3FF(HWND, WPARAM, LPARAM) { return 1; }
LRESULT CContactsMainWnd::OnClose(HWND, WPARAM, LPARAM) { return 1; }

// ---- The hand-over ---------------------------------------------------------------------------

LRESULT CContactsMainWnd::OnCopyData(HWND window, WPARAM, LPARAM lParam) {
    // The later start has shown the window; where the system lets no program show another's
    // window, the window shows itself.
    if (!IsWindowVisible(window)) ShowWindow(window, SW_SHOW);
    // Zero-filled, so whatever is copied in stays terminated at index 31 at the latest.
    WCHAR text[kHandOverChars] = {};
    // Any program may send this: a record without data reads as an empty text, and only whole
    // characters are taken.
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (data && data->lpData && data->cbData) {
        // An odd trailing byte is dropped and the length is capped. For example, cbData 7 copies 3
        // characters, and cbData 100 copies 31.
        size_t count = std::min<size_t>(data->cbData / sizeof(WCHAR), kHandOverChars - 1);
        std::memcpy(text, data->lpData, count * sizeof(WCHAR));
    }
    std::u16string_view option(text);
    // Empty or unknown text opens Favourites.
    WPARAM mode = kPaneFavorites;
    if (option == u"-c") {
        mode = kPaneContacts;
    } else if (option == u"-f") {
        mode = kPaneFavorites;
    } else if (option == u"-h") {
        mode = kPaneHistory;
    } else if (option == u"-q") {
        // Quitting needs no pane switch, so the function returns before posting one.
        PostQuitMessage(0);
        return -1;
    }
    // Posted rather than done at once, so the switch runs after the sender's call has returned.
    PostMessageW(window, kPaneSwitchMessage, mode, 0);
    return -1;
}

// ---- Private messages and notifications --------------------------------------------------------

void CContactsMainWnd::Hide() {
    if (window) ShowWindow(window, SW_HIDE);
    // While hidden, the Talk key is the phone's again.
    if (CQorHardwareKeys* keys = CQorHardwareKeys::Instance()) keys->Uninstall();
}

void CContactsMainWnd::SwitchPane(int index) {
    // kPaneExit hides the window and keeps the active pane. An index with no pane also keeps the
    // current one.
    if (index == kPaneExit) {
        Hide();
    } else if (CPaneBase* next = Pane(index)) {
        // Only the pane that is leaving the screen is stopped; choosing the same pane again leaves
        // its motion alone.
        if (next != m_activePane) StopPaneMotion(m_activePane);
        m_activePane = next;
    }
    m_tabBar.FollowActivePane();
    if (m_activePane) {
        // The whole of the newly shown pane is marked for redraw before it is told it is shown.
        m_activePane->m_clip = m_activePane->m_rect;
        m_activePane->Shown();
    }
}

LRESULT CContactsMainWnd::OnUserMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kPaneSwitchMessage) {
        SwitchPane(int(wParam));
    } else if (IsPimNotification(message)) {
        Pane(kPaneContacts)->PimNotify(message, wParam, lParam);
        Pane(kPaneFavorites)->PimNotify(message, wParam, lParam);
    } else if (message == 1524 || message == 1526 || message == 1527 || message == 1531) {
        // The Select Contact list goes stale after ten minutes, unless a page shows it now.
        if (message == 1524 && sharedContactList.GetCount() > 0 && sharedContactPagesOpen == 0 &&
            GetTickCount() - sharedContactFillTick > kSelectContactListAge) {
            sharedContactList.Destroy();
            sharedContactCount = 0;
        }
        Pane(kPaneHistory)->UserMessage(window, message, wParam, lParam);
    } else if (m_activePane) {
        m_activePane->UserMessage(window, message, wParam, lParam);
    }
    // The whole window is invalidated after every private message, pane switches included.
    InvalidateRect(window, nullptr, FALSE);
    return 1;
}

LRESULT CContactsMainWnd::OnCommand(HWND, WPARAM wParam, LPARAM lParam) {
    // The whole wParam is matched, so the three commands of this window match only when the high
    // word is zero. Any other command goes to the pane unchanged.
    switch (wParam) {
        case kOptionsCommand:
            OnOptions();
            return -1;
        case kHelpCommand:
            ShowHelp();
            return -1;
        case kAboutCommand:
            ShowAbout();
            return -1;
        default:
            return m_activePane ? m_activePane->Command(wParam, lParam) : -1;
    }
}

// ---- Panes, menu, pages ------------------------------------------------------------------------

void CContactsMainWnd::ForwardToPane(int value) {
    // A zero value does nothing.
    if (value && m_activePane) m_activePane->DropFocus();
}

void CContactsMainWnd::ExtendPaneClip(const RECT& rect) {
    if (m_activePane) m_activePane->ExtendClip(rect);
}

CQorSurface* CContactsMainWnd::GlowImage() {
    // Reloaded in place, so the pointers that the bar and the Favourites pane hold to m_glow stay
    // valid.
    if (!m_glow.dc) QorLoadGif(&m_glow, RemapThemeResource(kGlowPicture), window, instance, TRUE);
    return &m_glow;
}

CQorSurface* CContactsMainWnd::IconStrip() {
    // Its id is not theme-remapped, so ApplyScheme never reloads it.
    if (!m_iconStrip.dc) QorLoadGif(&m_iconStrip, QorIsHiRes() ? kIconStripHigh : kIconStrip, window, instance, TRUE);
    return &m_iconStrip;
}

void CContactsMainWnd::ShowMainMenu() {
    if (m_menu.IsBusy(TRUE) || !m_activePane) return;
    // The menu is rebuilt on each opening: the pane's items, a separator, and then Options, Help
    // and About.
    m_menu.Clear();
    m_activePane->AddMenuItems();
    m_menu.AddSeparator();
    m_menu.AddResourceTextItem(kOptionsText, instance, kOptionsCommand, 0, 0);
    m_menu.AddResourceTextItem(kHelpText, instance, kHelpCommand, 0, 0);
    m_menu.AddResourceTextItem(kAboutText, instance, kAboutCommand, 0, 0);
    m_menu.Select(0, TRUE);
    const RECT& pane = m_activePane->m_rect;
    int W = pane.right - pane.left;
    // Placed from the active pane's width. For example, with W = 240 the two width-derived
    // arguments are 40 and 160, and the bottom argument is 10 pixels above the pane's bottom.
    m_menu.Show(window, instance, 12, W / 6, 10, 2 * W / 3, pane.bottom - 10, CQorPopupMenu::KeepBottom);
}

void CContactsMainWnd::OnOptions() {
    COptionsPopup page;
    // The page edits a copy, so a cancelled page leaves m_options unchanged.
    page.m_options = m_options;
    page.SetSkin(&m_backBuffer, &m_skinPainter, TRUE, TRUE);
    // Any result but 1 throws away the changes.
    if (page.DoModal(window, instance, FALSE) != 1) return;
    CQorWaitCursor wait;
    int oldScheme = QorThemeIndex();
    ContactOptions old = m_options;
    m_options = page.m_options;
    QorSetThemeIndex(page.m_scheme);
    // The scheme is reapplied only when the theme index really changed.
    if (QorThemeIndex() != oldScheme) ApplyScheme();
    // Only the choices a pane lists by make it read its store again.
    if (old.smsHistory != m_options.smsHistory || old.callHistory != m_options.callHistory ||
        old.historyRange != m_options.historyRange) {
        if (auto* history = dynamic_cast<CHistoryPane*>(Pane(kPaneHistory))) history->ReloadAll();
    }
    if (old.sortBy != m_options.sortBy) {
        // Reload clears the list and loads it again, and the load takes sortBy afresh.
        if (auto* contacts = dynamic_cast<CContactsPane*>(Pane(kPaneContacts))) contacts->Reload();
    }
    // Saved after any accepted page, even when nothing in it changed.
    SaveOptions();
    InvalidateRect(window, nullptr, FALSE);
}

void CContactsMainWnd::ApplyScheme() {
    StyleMenu(false);
    CContactListWnd::ReloadHeaderImage(window, instance);
    m_card.ReloadResources();
    // Destroyed and then loaded again into the same member, so the pointers the bar and Favourites
    // hold are still good.
    m_glow.Destroy();
    GlowImage();
    m_tabBar.LoadThemeImages(window, instance);
    m_favoritesPane.ReloadThemeImage();
    // Favourites is left out here because it reloads its own theme image above.
    for (int index : {kPaneContacts, kPaneHistory}) {
        if (auto* list = dynamic_cast<CQorTouchList*>(Pane(index))) ApplyPaneListTheme(list, window, instance);
    }
    // The bar and the shown pane are redrawn whole in the new colours.
    m_tabBar.m_clip = m_tabBar.m_rect;
    if (m_activePane) m_activePane->m_clip = m_activePane->m_rect;
    // The kept Select Contact list is filled again, in the new scheme, when a page next shows it.
    sharedContactList.Destroy();
    sharedContactCount = 0;
}

void CContactsMainWnd::ShowHelp() {
    // The window is hidden before Help starts; if the launch fails, the window stays hidden all
    // the same.
    Hide();
    PROCESS_INFORMATION info{};
    if (CreateProcessW(u"peghelp", const_cast<LPWSTR>(u"contactshelp.htm"), nullptr, nullptr, FALSE, 0, nullptr,
                       nullptr, nullptr, &info)) {
        // The handles are closed at once; the program does not wait for Help.
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
}

void CContactsMainWnd::ShowAbout() {
    CAboutPage page;
    page.SetSkin(&m_backBuffer, &m_skinPainter, TRUE, TRUE);
    page.DoModal(window, instance, FALSE);
}

void CContactsMainWnd::LoadOptions() {
    // Starts from ContactOptions' defaults, which are kept unless a valid record is read.
    ContactOptions read;
    BYTE buffer[64];
    DWORD size = sizeof(buffer);
    // Anything but exactly one record gives the defaults.
    if (SUCCEEDED(QorRegReadValue(kQorContactsKey, u"ContactOptions", buffer, &size)) && size == sizeof(read))
        std::memcpy(&read, buffer, sizeof(read));
    m_options = read;
    // The theme index is read apart from the record; SaveOptions writes it as ColorScheme.
    QorReadThemeIndex();
}

void CContactsMainWnd::SaveOptions() {
    // Written as exactly sizeof(m_options) bytes, the size LoadOptions requires before it accepts
    // a record.
    QorRegWriteBinary(kQorContactsKey, u"ContactOptions", &m_options, sizeof(m_options));
    QorRegWriteDword(kQorContactsKey, u"ColorScheme", DWORD(QorThemeIndex()));
}
