// Windows: visibility, position and size, z-order, and the places the screen learns of.
#include <algorithm>

#include <hostce/kernel.h>

#include "win/desktop.h"
#include "win/devicelink.h"
#include "win/windowmanager.h"

namespace hostce {

// Returns at once when the visibility already matches, so WM_SHOWWINDOW goes out only on a change.
// The procedure is called before WS_VISIBLE changes, so it still sees the old state while it
// handles the message.
void DoShow(const std::shared_ptr<Window>& w, bool show) {
    if (show == w->Visible()) return;
    CallProc(w, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if (show) {
        w->style |= WS_VISIBLE;
        Invalidate(*w, nullptr, true);
    } else {
        w->style &= ~DWORD(WS_VISIBLE);
        // A hidden child leaves a hole in its parent. Its Rect, which is in the parent's
        // coordinates, is invalidated there with erase. This only happens while the parent is
        // still live.
        if (w->parent && w->IsChildStyle()) {
            if (auto parent = Wm().Find(w->parent)) {
                RECT area = w->Rect();
                Invalidate(*parent, &area, true);
            }
        }
    }
    // Only top-level windows reach the desktop and the drawing service. Both are told the place
    // and the new visibility, and then the whole z-order is sent again.
    if (!w->IsChildStyle()) {
        CurrentDesktop().Placed(w->handle, w->Rect(), show);
        if (show)
            Surfaces().TopLevelShown(w->handle, w->Rect());
        else
            Surfaces().TopLevelHidden(w->handle);
        ReportZOrder();
    }
}

// The desktop gets the visibility along with the place. The drawing service gets only the new
// rect.
void ReportTopLevelPlace(const Window& w) {
    CurrentDesktop().Placed(w.handle, w.Rect(), w.Visible());
    Surfaces().TopLevelMoved(w.handle, w.Rect());
}

// Walks the desktop's order and keeps only handles that Find resolves, so other programs' windows
// and stale handles are dropped. The desktop's order is kept.
void ReportZOrder() {
    std::vector<TopLevelPlace> places;
    for (HWND h : CurrentDesktop().ZOrder()) {
        if (auto w = Wm().Find(h)) places.push_back(TopLevelPlace{h, w->Rect(), w->Visible()});
    }
    Surfaces().ZOrderChanged(places);
}

}  // namespace hostce

using namespace hostce;

// A window counts as visible only if it and every child-style ancestor, up to the first top-level
// or parentless one, carry WS_VISIBLE. For example, a visible button in a hidden dialog gives
// FALSE. An unknown handle, or a parent Find cannot resolve, also gives FALSE.
BOOL IsWindowVisible(HWND window) {
    auto& wm = Wm();
    auto w = wm.Find(window);
    while (w) {
        if (!w->Visible()) return FALSE;
        if (!w->IsChildStyle() || !w->parent) return TRUE;
        w = wm.Find(w->parent);
    }
    return FALSE;
}

namespace {

// A window of no program of this process: the device shows or hides it when it holds it.
BOOL ShowOtherWindow(HWND window, int command) {
    // A handle of this program that is no longer live is never passed on to the device. Only
    // foreign handles go through the link, which reports the earlier visibility in `was`.
    DeviceLink* link = IsOwnWindowHandle(window) ? nullptr : DeviceLink::Current();
    bool was = false;
    if (!link || !link->ShowOther(window, command, was)) return FALSE;
    return was ? TRUE : FALSE;
}

}  // namespace

// Returns the earlier visibility, except for SW_HIDE, which returns TRUE only when it actually hid
// the window. Every other command shows the window, SW_MINIMIZE included.
BOOL ShowWindow(HWND window, int command) {
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        auto w = Live(window);
        if (!w) return ShowOtherWindow(window, command);
        bool was = w->Visible();
        if (command == SW_HIDE) {
            if (!was) return FALSE;
            DoShow(w, false);
            DropFocusFrom(*w);
            // Focus is dropped first. Activation then moves on only when the hidden window is
            // top-level and is its queue's active window.
            if (!w->IsChildStyle() && w->queue->active == window) ActivateNextAfter(window);
            return TRUE;
        }
        DoShow(w, true);
        // Activation runs even when the window was already visible, but only for enabled top-level
        // windows without WS_EX_NOACTIVATE.
        bool activate = command != SW_SHOWNA && command != SW_SHOWNOACTIVATE && command != SW_MINIMIZE;
        if (activate && !w->IsChildStyle() && !(w->exStyle & WS_EX_NOACTIVATE) && w->Enabled())
            ActivateWindow(window, WA_ACTIVE);
        return was ? TRUE : FALSE;
    });
}

// A move keeps the old size. A resize measures from the possibly new left and top, and clamps
// negative sizes to 0. For example, old {10,20,110,70} moved to (5,5) with SWP_NOSIZE gives
// {5,5,105,55}. The rect is stored before any message, so WM_MOVE and WM_SIZE handlers see the new
// one.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        auto w = Live(window);
        if (!w) return FALSE;
        RECT old = w->Rect();
        RECT r = old;
        if (!(flags & SWP_NOMOVE)) {
            r = RECT{x, y, x + (old.right - old.left), y + (old.bottom - old.top)};
        }
        if (!(flags & SWP_NOSIZE)) {
            r.right = r.left + std::max(cx, 0);
            r.bottom = r.top + std::max(cy, 0);
        }
        w->SetRect(r);
        bool moved = r.left != old.left || r.top != old.top;
        bool sized = (r.right - r.left) != (old.right - old.left) || (r.bottom - r.top) != (old.bottom - old.top);
        bool topLevel = !w->IsChildStyle();

        if (!(flags & SWP_NOZORDER)) {
            if (topLevel) {
                auto& desktop = CurrentDesktop();
                if (insertAfter == HWND_TOPMOST)
                    desktop.SetTopmost(window, true);
                else if (insertAfter == HWND_NOTOPMOST)
                    desktop.SetTopmost(window, false);
                else if (insertAfter == HWND_TOP)
                    desktop.Raise(window);
                else if (insertAfter == HWND_BOTTOM)
                    desktop.Lower(window);
                else
                    desktop.PlaceBelow(window, insertAfter);
            } else if (auto parent = Wm().Find(w->parent)) {
                // A child goes to the front of its parent's list for HWND_BOTTOM and to the end
                // for any other value. The end is the topmost place, since WindowFromPoint scans
                // the list from the back.
                auto& siblings = parent->children;
                std::erase(siblings, window);
                if (insertAfter == HWND_BOTTOM)
                    siblings.insert(siblings.begin(), window);
                else
                    siblings.push_back(window);
            }
        }
        // The screen learns the place and order before any message is sent. The later steps run in
        // a set order: hide, WM_MOVE, WM_SIZE, show, activate.
        if (topLevel && (moved || sized)) ReportTopLevelPlace(*w);
        if (topLevel && !(flags & SWP_NOZORDER)) ReportZOrder();
        // Hiding goes through ShowWindow so that focus and activation move as well. The activation
        // check below then fails on the hidden window.
        if (flags & SWP_HIDEWINDOW) ShowWindow(window, SW_HIDE);
        if (moved) CallProc(w, WM_MOVE, 0, MAKELPARAM(r.left, r.top));
        if (sized) {
            CallProc(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right - r.left, r.bottom - r.top));
            // Only a size change repaints here; a pure move invalidates nothing.
            if (!(flags & SWP_NOREDRAW)) Invalidate(*w, nullptr, true);
        }
        // Showing uses DoShow alone and leaves activation to the step below.
        if (flags & SWP_SHOWWINDOW) DoShow(w, true);
        if (!(flags & SWP_NOACTIVATE) && topLevel && w->Visible() && w->Enabled() && !(w->exStyle & WS_EX_NOACTIVATE))
            ActivateWindow(window, WA_ACTIVE);
        return TRUE;
    });
}

// Never touches the z-order or activation, so insertAfter is ignored. A repaint of FALSE becomes
// SWP_NOREDRAW.
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(window, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// The desktop handle yields the whole screen from the desktop's metrics. Any other window's rect
// starts at ScreenOrigin and spans the window's width and height.
BOOL GetWindowRect(HWND window, LPRECT rect) {
    if (!rect) return FALSE;
    if (window == DesktopWindowHandle()) {
        ScreenMetrics s = CurrentDesktop().Screen();
        *rect = RECT{0, 0, s.width, s.height};
        return TRUE;
    }
    auto w = Live(window);
    if (!w) return FALSE;
    POINT origin = ScreenOrigin(window);
    *rect = RECT{origin.x, origin.y, origin.x + w->Width(), origin.y + w->Height()};
    return TRUE;
}

BOOL GetClientRect(HWND window, LPRECT rect) {
    if (!rect) return FALSE;
    if (window == DesktopWindowHandle()) return GetWindowRect(window, rect);
    auto w = Live(window);
    if (!w) return FALSE;
    *rect = w->Client();
    return TRUE;
}

BOOL ClientToScreen(HWND window, LPPOINT point) {
    // The point is left untouched on failure. For example, with an origin of (10,30), the point
    // (5,5) becomes (15,35).
    if (!point || !Live(window)) return FALSE;
    POINT origin = ScreenOrigin(window);
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

BOOL ScreenToClient(HWND window, LPPOINT point) {
    if (!point || !Live(window)) return FALSE;
    POINT origin = ScreenOrigin(window);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

// Takes the first top-level window in desktop z-order that is this program's, visible and contains
// the point. Right and bottom edges are exclusive. Other programs' windows are skipped, so a point
// over one reaches this program's windows below it. Returns null when none matches.
HWND WindowFromPoint(POINT point) {
    auto& wm = Wm();
    for (HWND top : CurrentDesktop().ZOrder()) {
        auto w = wm.Find(top);
        if (!w || !w->Visible()) continue;
        const RECT r = w->Rect();
        if (point.x < r.left || point.x >= r.right || point.y < r.top || point.y >= r.bottom) continue;
        // The deepest visible child under the point, topmost child first.
        POINT local{point.x - r.left, point.y - r.top};
        // Each pass converts the point into the hit child's coordinates and scans that child's
        // children. For example, a child at {10,10,50,30} and a point of (20,15) give (10,5)
        // inside it. The loop stops when no visible child contains the point.
        for (bool descended = true; descended;) {
            descended = false;
            for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
                auto c = wm.Find(*it);
                if (!c || !c->Visible()) continue;
                const RECT cr = c->Rect();
                if (local.x >= cr.left && local.x < cr.right && local.y >= cr.top && local.y < cr.bottom) {
                    local = POINT{local.x - cr.left, local.y - cr.top};
                    w = c;
                    descended = true;
                    break;
                }
            }
        }
        return w->handle;
    }
    return nullptr;
}
