// Windows: the update region, painting and device contexts.
#include <hostce/kernel.h>

#include "core/rect.h"
#include "win/desktop.h"
#include "win/windowmanager.h"

namespace hostce {

// The bounds grow to the union of every area added since the last Take or full Validate, and a
// request to erase stays set until then.
void UpdateRegion::Add(const RECT& area, bool erase) {
    std::lock_guard lock(mutex_);
    // The first Add replaces the bounds instead of uniting them with the cleared RECT{}.
    bounds_ = pending_ ? Union(bounds_, area) : area;
    erase_ = erase_ || erase;
    pending_ = true;
}

RECT UpdateRegion::Bounds() const {
    std::lock_guard lock(mutex_);
    return pending_ ? bounds_ : RECT{};
}

void UpdateRegion::Validate(const RECT* rect) {
    std::lock_guard lock(mutex_);
    // The region is kept as its bounds: a rectangle that covers them validates it all.
    if (rect && !Covers(*rect, bounds_)) return;
    bounds_ = RECT{};
    erase_ = false;
    pending_ = false;
}

// Reading and clearing happen under one lock, so an Add from another thread lands either wholly
// before or wholly after.
RECT UpdateRegion::Take(bool& erase) {
    std::lock_guard lock(mutex_);
    RECT taken = pending_ ? bounds_ : RECT{};
    erase = erase_;
    bounds_ = RECT{};
    erase_ = false;
    pending_ = false;
    return taken;
}

void Invalidate(Window& w, const RECT* rect, bool erase) {
    RECT client = w.Client();
    // A null rectangle means the whole client; anything outside the client is cut away, and an
    // empty result adds nothing.
    RECT area = rect ? Intersect(*rect, client) : client;
    if (IsEmpty(area)) return;
    w.update.Add(area, erase);
    // Only an invalidation from another thread wakes the queue.
    if (w.queue->thread != std::this_thread::get_id()) w.queue->Wake();
}

namespace {

// A window draws only where it shows through its parents: the clip (client coordinates) is cut by
// the window's client area and by each parent's.
RECT ClipThroughParents(const Window& w, const RECT& clip) {
    RECT cut = Intersect(clip, w.Client());
    // For example, a child placed at (10, 20) in a 100x50 parent is cut by {-10, -20, 90, 30},
    // which is the parent's client in the child's coordinates.
    POINT at{0, 0};  // the window's client origin in the current parent's client coordinates
    // The walk goes up only through child-style windows, so it stops below the first top-level
    // window.
    for (auto c = Wm().FindAny(w.handle); c && c->IsChildStyle() && c->parent;) {
        RECT placed = c->Rect();
        at.x += placed.left;
        at.y += placed.top;
        auto parent = Wm().FindAny(c->parent);
        if (!parent) break;
        cut = Intersect(cut, RECT{-at.x, -at.y, parent->Width() - at.x, parent->Height() - at.y});
        c = parent;
    }
    return cut;
}

HDC AcquireDc(const Window* w, const RECT& clip) {
    if (!w) return Surfaces().AcquireDc(nullptr, nullptr, POINT{0, 0}, clip);
    HWND top = TopLevelOf(w->handle);
    POINT origin = ScreenOrigin(w->handle);
    POINT topOrigin = ScreenOrigin(top);
    // The DC's origin is the window's client origin relative to its top-level window.
    return Surfaces().AcquireDc(w->handle, top, POINT{origin.x - topOrigin.x, origin.y - topOrigin.y},
                                ClipThroughParents(*w, clip));
}

bool ReleaseDc(HDC dc) {
    if (!dc) return false;
    Surfaces().ReleaseDc(dc);
    return true;
}

}  // namespace

}  // namespace hostce

using namespace hostce;

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        if (!window) {
            // A null window invalidates every window the manager holds, each in full.
            for (const auto& w : Wm().All()) Invalidate(*w, nullptr, erase);
            return TRUE;
        }
        auto w = Live(window);
        if (!w) return FALSE;
        Invalidate(*w, rect, erase);
        return TRUE;
    });
}

BOOL ValidateRect(HWND window, const RECT* rect) {
    auto w = Live(window);
    if (!w) return FALSE;
    // The update region is kept as its bounds: a rectangle that covers them validates it all.
    w->update.Validate(rect);
    return TRUE;
}

BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL) {
    auto w = Live(window);
    if (!w) return FALSE;
    if (rect) *rect = w->update.Bounds();
    // The flag is ignored, and the result tells whether anything is pending.
    return w->update.Pending() ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND window) {
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        auto w = Live(window);
        if (!w) return FALSE;
        // WM_PAINT is sent directly, and only when something is pending and the window is visible.
        if (w->update.Pending() && IsWindowVisible(window)) CallProc(w, WM_PAINT, 0, 0);
        return TRUE;
    });
}

HDC BeginPaint(HWND window, LPPAINTSTRUCT paint) {
    return Guarded<HDC>(nullptr, [&]() -> HDC {
        auto w = Live(window);
        if (!w || !paint) return nullptr;
        *paint = PAINTSTRUCT{};
        bool erase = false;
        // Taking the region leaves the window validated; rcPaint is empty when nothing was
        // pending.
        paint->rcPaint = w->update.Take(erase);
        paint->hdc = AcquireDc(w.get(), paint->rcPaint);
        // fErase stays TRUE when WM_ERASEBKGND returns zero, meaning the background still needs
        // erasing.
        if (erase) paint->fErase = CallProc(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0) ? FALSE : TRUE;
        return paint->hdc;
    });
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
    if (paint) ReleaseDc(paint->hdc);
    return TRUE;
}

HDC GetDC(HWND window) {
    return Guarded<HDC>(nullptr, [&]() -> HDC {
        // A null window or the desktop window gets a DC over the whole screen.
        if (!window || window == DesktopWindowHandle()) {
            ScreenMetrics s = CurrentDesktop().Screen();
            return AcquireDc(nullptr, RECT{0, 0, s.width, s.height});
        }
        auto w = Live(window);
        if (!w) return nullptr;
        return AcquireDc(w.get(), w->Client());
    });
}

int ReleaseDC(HWND, HDC dc) { return ReleaseDc(dc) ? 1 : 0; }
