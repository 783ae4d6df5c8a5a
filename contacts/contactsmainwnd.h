// CContactsMainWnd: the contacts program's one full-screen window. It owns the three panes, the tab
// bar, the popup menu, the card, the two full-screen surfaces and the options, and is the panes'
// host; turns every message into a call on the active pane or the tab bar; hands the state watches
// and the contacts database's notifications to the panes that want them; and shows the main menu,
// Help and About.
#pragma once

#include <hostce/win.h>

#include "contacts/contactcard.h"
#include "contacts/contactoptions.h"
#include "contacts/contactspane.h"
#include "contacts/favoritespane.h"
#include "contacts/historypane.h"
#include "contacts/panehost.h"
#include "contacts/tabbar.h"
#include "framework/qorpopupmenu.h"
#include "framework/qorskinpainter.h"
#include "framework/qorsurface.h"
#include "framework/qorwnd.h"

inline constexpr WCHAR kContactsClass[] = u"ClassContacts";
inline constexpr WCHAR kContactsTitle[] = u"Vesk Contacts";

// The main menu's own commands.
inline constexpr UINT kOptionsCommand = 32778;
inline constexpr UINT kHelpCommand = 32779;
inline constexpr UINT kAboutCommand = 32782;
// The Select Contact list is dropped once it is this old (ms).
inline constexpr DWORD kSelectContactListAge = 600000;

class CContactsMainWnd : public CQorWnd, public CPaneHost {
public:
    explicit CContactsMainWnd(int startMode);
    ~CContactsMainWnd() override;

    // What the panes and the tab bar ask of their host.
    CQorPopupMenu& Menu() override { return m_menu; }
    CContactCard& Card() override { return m_card; }
    bool TabBarHasFocus() override { return m_tabBar.HasFocus() != 0; }
    CPaneBase* ActivePane() const override { return m_activePane; }
    int ActivePaneIndex() const override;
    void ShowMainMenu() override;
    void ForwardToPane(int value) override;
    void ExtendPaneClip(const RECT& rect) override;
    ContactOptions& Options() override { return m_options; }
    HFONT NormalFont() const override { return m_normalFont; }
    HFONT BoldFont() const override { return m_boldFont; }
    CQorSurface* IconStrip() override;

    // The pane at the index (Favourites, Contacts, History), or null.
    CPaneBase* Pane(int index);
    // Puts another pane (a test's) in the index's place, the shown one if that place's was shown;
    // the window's own pane stays its member.
    void LendPane(int index, CPaneBase* pane);
    void OnOptions();
    void ShowAbout();
    void SaveOptions();
    // Hides the window; the Talk key goes back to the phone while it is hidden.
    void Hide();
    // Restyles everything that shows the colour scheme, after the scheme changed.
    void ApplyScheme();

    // The window's parts, as its panes and pages draw with them.
    CTabBar& TabBar() { return m_tabBar; }
    CQorSurface& BackBuffer() { return m_backBuffer; }
    CQorSurface& WorkSurface() { return m_workSurface; }
    CQorSkinPainter& SkinPainter() { return m_skinPainter; }
    CContactsPane& ContactsPane() { return m_contactsPane; }
    CFavoritesPane& FavoritesPane() { return m_favoritesPane; }
    CHistoryPane& HistoryPane() { return m_historyPane; }

private:
    LRESULT OnDraw(HDC dc, RECT* clientRect) override;
    LRESULT OnSize(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnChar(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnKeyDown(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnKeyUp(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnUserMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCreate(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnLButtonUp(HWND window, POINT point) override;
    LRESULT OnLButtonDown(HWND window, POINT point) override;
    LRESULT OnMouseMove(HWND window, POINT point) override;
    LRESULT OnTimer(HWND window, WPARAM timerId, LPARAM lParam) override;
    LRESULT OnCommand(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnActivate(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnHotKey(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnMessage3FF(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCopyData(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnClose(HWND window, WPARAM wParam, LPARAM lParam) override;

    void StyleMenu(bool withFrame);
    void SwitchPane(int index);
    CQorSurface* GlowImage();
    void ShowHelp();
    void LoadOptions();

    CQorSurface m_backBuffer;
    CQorSurface m_workSurface;
    CQorSurface m_glow;
    CQorSurface m_iconStrip;
    CTabBar m_tabBar;
    CPaneBase* m_activePane = nullptr;
    CQorSkinPainter m_skinPainter;
    CContactsPane m_contactsPane;
    CFavoritesPane m_favoritesPane;
    CHistoryPane m_historyPane;
    // The one contact card, run modally by the panes and the list windows.
    CContactCard m_card;
    ContactOptions m_options;
    HFONT m_normalFont = nullptr;
    HFONT m_boldFont = nullptr;
    CQorPopupMenu m_menu;
    RECT m_lastClient{};
    // A paint came while a modal page of the program ran over the window.
    bool m_paintOwed = false;
    // The panes by index, Favourites, Contacts, History: the three members, or panes lent.
    CPaneBase* m_panes[3] = {&m_favoritesPane, &m_contactsPane, &m_historyPane};
};

// The process's main window; null before it is built and after it is gone.
CContactsMainWnd* ContactsMainWindow();

// The Talk key is the program's only while one of its windows is in front: given back when the
// front passes to another program's window (or to none), taken again on activation. Every page
// reports its activation here as the main window does.
void ContactsTalkKeyActivation(HWND window, WPARAM wParam, LPARAM lParam);
