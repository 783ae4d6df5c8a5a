// CQorPopupMenu: the suite's menu, a small topmost "ClassMenu" window titled "Menu" that holds a
// touch list inside a frame drawn over a copy of the screen beneath it. Choosing an item posts its
// WM_COMMAND to the window that opened the menu; a key-up of F1 to F4, deactivation, or the loss of
// the focus or of the capture closes it. A menu that has just closed refuses to open for 500 ms and
// reports itself busy for 1000 ms, so the tap that closed it does not act on the page below.
#pragma once

#include <hostce/win.h>

#include "framework/qornineslice.h"
#include "framework/qorsurface.h"
#include "framework/qortouchlist.h"
#include "framework/qorwnd.h"

class CQorPopupMenu : public CQorWnd, public CQorTouchList {
public:
    enum Anchor { KeepTop = 0, KeepBottom = 1, AsGiven = 2 };
    static constexpr DWORD kRefuseAfterClose = 500;
    static constexpr DWORD kBusyAfterClose = 1000;

    CQorPopupMenu();
    ~CQorPopupMenu() override;

    // Opens the menu over the rectangle (screen coordinates) fitted to the list; the caller fills
    // the list first. 0 when it opened, or when it was open and has now closed; E_FAIL within
    // 500 ms of the last close or while another menu window is open; the list's Init failure; the
    // system's error as an HRESULT when the window cannot be made.
    HRESULT Show(HWND parent, HINSTANCE instance, int listFlags, int x, int y, int width, int height, int anchor);
    // Closes the menu and gives the foreground back to the parent.
    void Close();
    // 1 while the menu window exists or, when asked, within 1000 ms of the last close.
    int IsBusy(BOOL alsoRecentlyClosed);
    HRESULT SetFrameSkin(UINT id);
    // The rectangle Show opens at: unless the anchor is AsGiven, a list shorter than the height
    // shrinks it, keeping the top or the bottom edge.
    RECT FitRect(int x, int y, int width, int height, int anchor);

    // Window slots.
    LRESULT OnDraw(HDC dc, RECT* clientRect) override;
    LRESULT OnSize(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnKeyDown(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnKeyUp(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnEraseBkgnd(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCreate(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnLButtonUp(HWND window, POINT point) override;
    LRESULT OnLButtonDown(HWND window, POINT point) override;
    LRESULT OnMouseMove(HWND window, POINT point) override;
    LRESULT OnTimer(HWND window, WPARAM timerId, LPARAM lParam) override;
    LRESULT OnActivate(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnKillFocus(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCaptureChanged(HWND window, WPARAM wParam, LPARAM lParam) override;

    // List slots.
    HRESULT LoadSkins(HWND window, HINSTANCE instance) override;
    int ActivateItem(int index) override;
    void ResetScrollPhysics() override;

    int32_t m_firstPaintPending = 0;
    CQorSurface m_backBuffer;
    CQorSurface m_composedFrame;
    CQorNineSlice m_frameSkin;
    UINT m_frameSkinId = 0;
    DWORD m_closeTick = 0;

private:
    // Ends an open menu; the parent is activated only when asked and the menu still holds the
    // foreground, so a window that came forward stays in front.
    void End(BOOL activateParent);
    void DrawMenu(HDC dc, const RECT& client, const RECT& clip);
    void LayOutList(int width, int height);

    HWND m_parent = nullptr;
    int32_t m_hasClosed = 0;  // the close tick counts only once the menu has closed
    int32_t m_ending = 0;
    int32_t m_laidOut = 0;  // this opening's first size has been taken
    SIZE m_openSize{};
};
