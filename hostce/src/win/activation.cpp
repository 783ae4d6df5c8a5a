// Activation, the foreground window, the keyboard focus and the mouse capture.
#include <hostce/kernel.h>

#include "win/desktop.h"
#include "win/devicelink.h"
#include "win/windowmanager.h"

namespace hostce {

HWND RunningPopupOf(HWND window) {
    auto& wm = Wm();
    auto w = wm.Find(TopLevelOf(window));
    if (!w) return window;
    // Each step goes to a window activated after the one before; the bound only guards a chain
    // that a program tangled.
    for (int step = 0; step < 64 && !w->Enabled(); ++step) {
        auto popup = wm.Find(w->lastActivePopup);
        if (!popup || popup->destroying || !popup->Visible() || popup->queue != w->queue) break;
        w = popup;
    }
    return w->handle;
}

namespace {

// frontTaken: the window holds the foreground already (passed to it by the window that left).
void Activate(HWND window, int how, bool frontTaken) {
    auto& wm = Wm();
    // A window a modal window runs over takes neither keys nor the pen: the running one comes
    // forward in its place.
    auto w = wm.Find(RunningPopupOf(window));
    if (!w || w->destroying) return;
    auto& queue = *w->queue;
    auto& desktop = CurrentDesktop();
    HWND old = queue.active;
    // A window that is not activated by the pen (the home screen) keeps its place in the order.
    if (!(w->exStyle & WS_EX_NOACTIVATE)) desktop.Raise(w->handle);
    HWND previous = frontTaken ? old : desktop.SetForeground(w->handle);
    ReportZOrder();
    // Another program's window was in front: this program had no active window to tell.
    if (!old && previous != w->handle) old = previous;
    // Setting the window that is already in front sends nothing: pages call this from their own
    // WM_ACTIVATE.
    if (old == w->handle) return;
    queue.active = w->handle;
    if (w->owner) {
        if (auto owner = wm.Find(w->owner)) owner->lastActivePopup = w->handle;
    }
    if (auto loser = wm.Find(old))
        CallProc(loser, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(w->handle));
    if (queue.active == w->handle) CallProc(w, WM_ACTIVATE, MAKEWPARAM(how, 0), reinterpret_cast<LPARAM>(old));
}

}  // namespace

void ActivateWindow(HWND window, int how) { Activate(window, how, false); }

void TakeFrontLeftToNobody(HWND window) {
    HWND target = RunningPopupOf(window);
    if (CurrentDesktop().PassForeground(nullptr, target)) Activate(target, WA_ACTIVE, true);
}

void Deactivated(HWND window, HWND winner) {
    auto w = Wm().Find(window);
    if (!w || w->queue->active != window) return;
    w->queue->active = nullptr;
    CallProc(w, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(winner));
}

void CaptureTaken(HWND window, HWND taker) {
    auto w = Wm().Find(window);
    if (!w) return;
    CurrentDesktop().SetCaptureMirror(nullptr);
    CallProc(w, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(taker));
}

void ActivateNextAfter(HWND leaving) {
    auto& wm = Wm();
    auto w = wm.Find(leaving);
    if (!w) return;
    auto usable = [&](const std::shared_ptr<Window>& c) {
        return c && c->handle != leaving && !c->destroying && c->Visible() && c->Enabled() && !c->IsChildStyle() &&
               c->queue == w->queue;
    };
    HWND next = nullptr;
    if (auto owner = wm.Find(w->owner); usable(owner)) next = owner->handle;
    if (!next) {
        for (HWND h : CurrentDesktop().ZOrder()) {
            auto c = wm.Find(h);
            if (usable(c) && c->owner != leaving) {
                next = h;
                break;
            }
        }
    }
    // The next window takes the front only from the leaving one: a window of another program that
    // the user tapped meanwhile (its program asks for the front on its own) keeps it.
    if (next && CurrentDesktop().PassForeground(leaving, next)) {
        Activate(next, WA_ACTIVE, true);
        return;
    }
    auto& queue = *w->queue;
    if (queue.active != leaving) return;
    queue.active = nullptr;
    if (CurrentDesktop().Foreground() == leaving) CurrentDesktop().SetForeground(nullptr);
    CallProc(w, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
    if (queue.focus) FocusWindow(nullptr);
}

void FocusWindow(HWND window) {
    auto& wm = Wm();
    auto queue = wm.Queue();
    HWND old = queue->focus;
    if (old == window) return;
    queue->focus = window;
    if (auto previous = wm.Find(old)) CallProc(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    if (auto next = wm.Find(window); next && queue->focus == window)
        CallProc(next, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
}

void LoseCapture(HWND window) {
    if (CurrentDesktop().Capture() == window) ReleaseCapture();
}

}  // namespace hostce

using namespace hostce;

BOOL SetForegroundWindow(HWND window) {
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        uint64_t value = reinterpret_cast<uint64_t>(window);
        bool popup = (value & 1) != 0;
        window = reinterpret_cast<HWND>(value & ~uint64_t(1));
        // Another program's window: its own program brings it to the front.
        if (!Wm().Find(window) && !IsOwnWindowHandle(window)) {
            if (DeviceLink* link = DeviceLink::Current(); link && link->Activate(window, popup)) return TRUE;
        }
        if (!Wm().Find(window)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (popup) window = GetLastActivePopup(window);
        ActivateWindow(window, WA_ACTIVE);
        return TRUE;
    });
}

HWND GetForegroundWindow() { return CurrentDesktop().Foreground(); }

HWND SetActiveWindow(HWND window) {
    return Guarded<HWND>(nullptr, [&]() -> HWND {
        auto queue = Wm().Queue();
        HWND old = queue->active;
        auto w = Wm().Find(window);
        if (!w || w->queue != queue) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        ActivateWindow(window, WA_ACTIVE);
        return old;
    });
}

HWND GetActiveWindow() { return Wm().Queue()->active; }

HWND SetFocus(HWND window) {
    return Guarded<HWND>(nullptr, [&]() -> HWND {
        auto& wm = Wm();
        auto queue = wm.Queue();
        HWND old = queue->focus;
        if (!window) {
            FocusWindow(nullptr);
            return old;
        }
        auto w = wm.Find(window);
        if (!w || w->queue != queue) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        HWND top = TopLevelOf(window);
        if (queue->active != top) ActivateWindow(top, WA_ACTIVE);
        FocusWindow(window);
        return old;
    });
}

HWND GetFocus() { return Wm().Queue()->focus; }

HWND SetCapture(HWND window) {
    auto& desktop = CurrentDesktop();
    HWND old = desktop.Capture();
    if (old == window || !Wm().Find(window)) return old;
    desktop.SetCapture(window);
    if (auto previous = Wm().Find(old)) CallProc(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
    return old;
}

BOOL ReleaseCapture() {
    auto& desktop = CurrentDesktop();
    HWND old = desktop.Capture();
    if (!old) return TRUE;
    desktop.SetCapture(nullptr);
    if (auto previous = Wm().Find(old)) CallProc(previous, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() { return CurrentDesktop().Capture(); }
