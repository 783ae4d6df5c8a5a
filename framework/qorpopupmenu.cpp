// The popup menu: opening over a fitted rectangle, painting the list over the frozen screen and its
// frame, the input it hands to its list, and every way it closes.
#include "framework/qorpopupmenu.h"

#include <hostce/kernel.h>
#include <hostce/time.h>

#include "framework/qordraw.h"
#include "framework/qorpage.h"

namespace {

constexpr WCHAR kMenuClass[] = u"ClassMenu";
constexpr WCHAR kMenuTitle[] = u"Menu";
constexpr DWORD kMenuStyle = WS_POPUP | WS_VISIBLE | WS_TABSTOP;  // 0x90010000

int IconWidth() { return GetSystemMetrics(SM_CXICON); }

}  // namespace

CQorPopupMenu::CQorPopupMenu() = default;

CQorPopupMenu::~CQorPopupMenu() { CQorWnd::Destroy(); }

RECT CQorPopupMenu::FitRect(int x, int y, int width, int height, int anchor) {
    RECT r{x, y, x + width, y + height};
    if (anchor == AsGiven) return r;
    int needed = TotalHeight() + 2 * (IconWidth() / 4);
    if (needed < height) {
        if (anchor == KeepBottom) r.top += height - needed;
        r.bottom = r.top + needed;
    }
    return r;
}

HRESULT CQorPopupMenu::Show(HWND parent, HINSTANCE instance, int listFlags, int x, int y, int width, int height,
                            int anchor) {
    // A second Show closes the open menu.
    if (window && IsWindow(window)) {
        Close();
        return S_OK;
    }
    if (m_hasClosed && DWORD(GetTickCount() - m_closeTick) < kRefuseAfterClose) return E_FAIL;
    // One menu is open on the phone at a time. Another one, maybe another program's, is refused
    // here rather than by the window's creation, which would bring it forward.
    if (FindWindowW(kMenuClass, kMenuTitle)) return E_FAIL;

    CQorWnd::Destroy();
    m_composedFrame.Destroy();
    ResetScrollPhysics();
    RECT r = FitRect(x, y, width, height, anchor);
    m_parent = parent;
    m_laidOut = 0;
    m_openSize = SIZE{r.right - r.left, r.bottom - r.top};
    SetLastError(0);
    // Topmost from its creation: a menu made below a topmost opener would first show, and then
    // copy as the screen beneath it, the windows under that opener.
    if (!Create(kMenuTitle, parent, instance, kMenuClass, r.left, r.top, r.right - r.left, r.bottom - r.top,
                WS_EX_TOPMOST, kMenuStyle))
        return QorLastErrorResult();
    if (!window || !IsWindow(window)) {
        window = nullptr;
        return E_FAIL;
    }
    HRESULT hr = Init(parent, window, instance, listFlags, TRUE);
    if (FAILED(hr)) {
        CQorWnd::Destroy();
        return hr;
    }
    LayOutList(m_openSize.cx, m_openSize.cy);

    InvalidateRect(parent, nullptr, FALSE);
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetCapture(window);
    SetFocus(window);
    return S_OK;
}

void CQorPopupMenu::Close() { End(TRUE); }

void CQorPopupMenu::End(BOOL activateParent) {
    HWND own = window;
    if (m_ending || !own || !IsWindow(own)) return;
    m_ending = 1;
    // The parent takes the foreground back only from the menu itself: a window that came forward
    // (an incoming call, say) stays in front.
    if (activateParent && m_parent && IsWindow(m_parent) && GetForegroundWindow() == own) SetForegroundWindow(m_parent);
    CQorWnd::Destroy();
    SetDrawCallback(nullptr, nullptr);
    m_closeTick = GetTickCount();
    m_hasClosed = 1;
    if (m_parent) InvalidateRect(m_parent, nullptr, FALSE);
    m_ending = 0;
}

int CQorPopupMenu::IsBusy(BOOL alsoRecentlyClosed) {
    if (window && IsWindow(window)) return 1;
    if (alsoRecentlyClosed && m_hasClosed && DWORD(GetTickCount() - m_closeTick) < kBusyAfterClose) return 1;
    return 0;
}

HRESULT CQorPopupMenu::SetFrameSkin(UINT id) {
    m_frameSkinId = id;
    m_composedFrame.Destroy();
    m_frameSkin.Free();
    return S_OK;
}

void CQorPopupMenu::LayOutList(int width, int height) {
    int icon = IconWidth();
    SetRect(icon / 4, icon / 4, width - icon / 2, height - icon / 2);
}

// ---- Painting ----

LRESULT CQorPopupMenu::OnDraw(HDC dc, RECT* clientRect) {
    if (!clientRect) return 0;
    const RECT& r = *clientRect;
    int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return 1;
    if (!m_backBuffer.dc || m_backBuffer.Width() != w || m_backBuffer.Height() != h) {
        if (FAILED(m_backBuffer.Create(dc, r, FALSE, TRUE, FALSE, -1))) return 0;
    }
    RECT clip{};
    GetClipBox(dc, &clip);
    DrawMenu(dc, r, clip);
    CQorTouchList::Draw(m_backBuffer, r, clip);
    if (m_firstPaintPending) {
        m_firstPaintPending = 0;
        EnsureVisible(TRUE);
    }
    BitBlt(dc, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top, m_backBuffer.dc, clip.left,
           clip.top, SRCCOPY);
    return 1;
}

void CQorPopupMenu::DrawMenu(HDC dc, const RECT& client, const RECT& clip) {
    int w = client.right - client.left, h = client.bottom - client.top;
    if (!m_composedFrame.dc || m_composedFrame.Width() != w || m_composedFrame.Height() != h) {
        if (FAILED(m_composedFrame.CreateSize(dc, w, h, FALSE, TRUE, FALSE, -1))) return;
        // The screen under the menu is taken once per opening: what changes below it later does
        // not show through.
        RECT onScreen{};
        GetWindowRect(window, &onScreen);
        if (HDC screen = GetDC(nullptr)) {
            BitBlt(m_composedFrame.dc, 0, 0, w, h, screen, onScreen.left, onScreen.top, SRCCOPY);
            ReleaseDC(nullptr, screen);
        }
        if (m_frameSkinId && !m_frameSkin.m_centre.dc) m_frameSkin.Load(window, instance, m_frameSkinId, FALSE);
        if (m_frameSkin.m_centre.dc && SUCCEEDED(m_frameSkin.EnsureSize(w, h)))
            m_frameSkin.Draw(m_composedFrame, 0, 0, 1);
    }
    BitBlt(m_backBuffer.dc, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top, m_composedFrame.dc,
           clip.left, clip.top, SRCCOPY);
}

// ---- Size, input and closing ----

LRESULT CQorPopupMenu::OnSize(HWND, WPARAM, LPARAM lParam) {
    int w = LOWORD(lParam), h = HIWORD(lParam);
    if (w <= 0 || h <= 0) return 0;
    if (m_laidOut) {
        if (w == m_openSize.cx && h == m_openSize.cy) return 0;
        Close();  // an open menu is not resized
        return 1;
    }
    // This opening's first size, compared with nothing of an earlier opening: the surfaces made
    // for that one do not fit and go.
    m_laidOut = 1;
    m_openSize = SIZE{w, h};
    m_backBuffer.Destroy();
    m_composedFrame.Destroy();
    LayOutList(w, h);
    return 1;
}

LRESULT CQorPopupMenu::OnKeyDown(HWND, WPARAM wParam, LPARAM lParam) {
    CQorTouchList::OnKeyDown(UINT(wParam), int(lParam & 0xFFFF));
    return 1;
}

LRESULT CQorPopupMenu::OnKeyUp(HWND, WPARAM wParam, LPARAM) {
    if (wParam >= VK_F1 && wParam <= VK_F4) Close();
    return 1;
}

LRESULT CQorPopupMenu::OnEraseBkgnd(HWND, WPARAM, LPARAM) { return Handled(); }

LRESULT CQorPopupMenu::OnCreate(HWND, WPARAM, LPARAM) {
    m_firstPaintPending = 1;
    return 1;
}

// With the capture the menu gets touches outside it too; the list stops on a touch outside its
// rectangle and ignores the rest.
LRESULT CQorPopupMenu::OnLButtonUp(HWND, POINT point) {
    CQorTouchList::OnLButtonUp(point);
    return 1;
}

LRESULT CQorPopupMenu::OnLButtonDown(HWND, POINT point) {
    CQorTouchList::OnLButtonDown(point);
    return 1;
}

LRESULT CQorPopupMenu::OnMouseMove(HWND, POINT point) {
    if (point.y < 0 || point.y > GetSystemMetrics(SM_CYSCREEN)) return -1;
    CQorTouchList::OnMouseMove(point);
    return 1;
}

LRESULT CQorPopupMenu::OnTimer(HWND, WPARAM timerId, LPARAM) {
    CQorTouchList::OnTimer(timerId);
    return 0;
}

LRESULT CQorPopupMenu::OnActivate(HWND window, WPARAM wParam, LPARAM lParam) {
    // The menu is one of the program's windows in front, as its pages are.
    if (QorActivationHook hook = CQorPage::ActivationHook()) hook(window, wParam, lParam);
    if (LOWORD(wParam) == WA_INACTIVE)
        End(FALSE);  // another window came forward
    else
        SetFocus(window);
    return 1;
}

LRESULT CQorPopupMenu::OnKillFocus(HWND, WPARAM, LPARAM) {
    End(TRUE);
    return 1;
}

LRESULT CQorPopupMenu::OnCaptureChanged(HWND, WPARAM, LPARAM) {
    End(FALSE);
    return 0;
}

// ---- List slots ----

HRESULT CQorPopupMenu::LoadSkins(HWND window, HINSTANCE instance) {
    if (m_frameSkinId && !m_frameSkin.m_centre.dc) {
        HRESULT hr = m_frameSkin.Load(window, instance, m_frameSkinId, FALSE);
        if (FAILED(hr)) return hr;
    }
    return CQorTouchList::LoadSkins(window, instance);
}

int CQorPopupMenu::ActivateItem(int index) {
    if (!CQorTouchList::ActivateItem(index)) return 0;
    Close();
    return 1;
}

void CQorPopupMenu::ResetScrollPhysics() {
    CQorTouchList::ResetScrollPhysics();
    m_firstPaintPending = 1;
}
