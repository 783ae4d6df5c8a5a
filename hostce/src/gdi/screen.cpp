// The screen: window surfaces, window DCs and the composed screen, and the drawing service that
// hands the window manager's reports to the current device's screen.
#include "gdi/screen.h"

#include <hostce/gdi.h>
#include <hostce/kernel.h>

#include <algorithm>
#include <new>

#include "core/boundary.h"
#include "core/rect.h"
#include "device/device.h"
#include "gdi/screenformat.h"

namespace hostce {

namespace {

constexpr COLORREF kBackground = RGB(0, 0, 0);

// Surfaces take the screen's depth; a depth GDI cannot draw falls back to 16 bits, as compatible
// bitmaps do.
ScreenFormat DrawableFormat() {
    ScreenFormat format = CurrentScreenFormat();
    if (format.bpp != 16 && format.bpp != 24 && format.bpp != 32) format.bpp = 16;
    return format;
}

// A window of no width or height still gets a surface, of one pixel, so its DCs work; nothing of it
// shows because only the window's rect is composed.
std::shared_ptr<Surface> NewSurface(const RECT& rect) {
    return Surface::Allocate(std::max<LONG>(rect.right - rect.left, 1), std::max<LONG>(rect.bottom - rect.top, 1),
                             DrawableFormat().bpp);
}

}  // namespace

Screen::Screen(Device&) {}

// The window manager places every top-level window in the z-order when it is created; a window
// shown before its place in the order is known goes on top.
void Screen::Shown(HWND window, const RECT& rect) {
    std::lock_guard lock(mutex_);
    auto& entry = windows_[window];
    if (std::find(order_.begin(), order_.end(), window) == order_.end()) order_.insert(order_.begin(), window);
    Place(window, entry, rect);
    Show(window, entry, true);
    ComposeArea(entry.rect);
}

void Screen::Hidden(HWND window) {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(window);
    if (it == windows_.end() || !it->second.visible) return;
    Show(window, it->second, false);
    ComposeArea(it->second.rect);
}

void Screen::Moved(HWND window, const RECT& rect) {
    std::lock_guard lock(mutex_);
    auto& entry = windows_[window];
    RECT before = entry.rect;
    Place(window, entry, rect);
    if (entry.visible && !SameRect(before, entry.rect)) {
        ComposeArea(before);
        ComposeArea(entry.rect);
    }
}

void Screen::Destroyed(HWND window) {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(window);
    if (it == windows_.end()) return;
    RECT rect = it->second.rect;
    bool visible = it->second.visible;
    windows_.erase(it);
    std::erase(order_, window);
    if (visible) ComposeArea(rect);
}

void Screen::Ordered(const std::vector<TopLevelPlace>& topFirst) {
    std::lock_guard lock(mutex_);
    order_.clear();
    for (const auto& place : topFirst) order_.push_back(place.window);
    // The order also carries each window's place and visibility, taken bottom first so that a window
    // shown here takes what lies beneath it in the new order.
    for (auto it = topFirst.rbegin(); it != topFirst.rend(); ++it) {
        const TopLevelPlace& place = *it;
        auto& entry = windows_[place.window];
        Place(place.window, entry, place.rect);
        if (place.visible != entry.visible) Show(place.window, entry, place.visible);
    }
    ScreenFormat format = DrawableFormat();
    ComposeArea(RECT{0, 0, format.width, format.height});
}

HDC Screen::AcquireDc(HWND topLevel, POINT origin, const RECT& clip) {
    std::lock_guard lock(mutex_);
    std::shared_ptr<Surface> surface;
    if (!topLevel) {
        ScreenFormat format = DrawableFormat();
        ComposeArea(RECT{0, 0, format.width, format.height});
        surface = screen_;
        origin = POINT{0, 0};
    } else {
        auto& entry = windows_[topLevel];
        Fit(topLevel, entry);
        surface = entry.surface;
    }
    return dcs_.HandOut(std::move(surface), topLevel, origin, clip);
}

void Screen::ReleaseDc(HDC dc) {
    std::lock_guard lock(mutex_);
    auto handedOut = dcs_.TakeBack(dc);
    // What a window DC drew reaches the screen now.
    if (!handedOut || !handedOut->topLevel) return;
    auto window = windows_.find(handedOut->topLevel);
    if (window == windows_.end() || !window->second.visible) return;
    ComposeArea(Shifted(handedOut->area, window->second.rect.left, window->second.rect.top));
}

void Screen::Place(HWND window, TopLevel& entry, const RECT& rect) {
    if (SameRect(entry.rect, rect)) return;
    entry.rect = rect;
    if (entry.surface) Fit(window, entry);
}

// Showing a window gives its surface what lies beneath it. A hidden window gives up its picture, so
// a window shown again never shows what it held before it was hidden.
void Screen::Show(HWND window, TopLevel& entry, bool visible) {
    if (visible && !entry.filled) {
        Fit(window, entry);
        if (entry.surface)
            Compose(*entry.surface, POINT{entry.rect.left, entry.rect.top}, entry.rect, LayersBeneath(window),
                    kBackground);
        entry.filled = true;
    }
    if (!visible) entry.filled = false;
    entry.visible = visible;
}

// Gives the window a surface of its size. A new size keeps the pixels it shares with the old one,
// and the rest shows what lies beneath the window while it shows.
void Screen::Fit(HWND window, TopLevel& entry) {
    const RECT& r = entry.rect;
    int width = std::max<LONG>(r.right - r.left, 1), height = std::max<LONG>(r.bottom - r.top, 1);
    if (entry.surface && entry.surface->width == width && entry.surface->height == height) return;
    auto surface = NewSurface(r);
    if (!surface) return;  // the old surface stays, and only its part of the window shows
    if (entry.surface) {
        if (entry.filled) Compose(*surface, POINT{r.left, r.top}, r, LayersBeneath(window), kBackground);
        CopyOverlap(*surface, *entry.surface);
    }
    entry.surface = std::move(surface);
}

// The visible windows below the given one, bottom first; all visible windows for none.
std::vector<Layer> Screen::LayersBeneath(HWND window) const {
    std::vector<Layer> layers;
    auto add = [&](HWND h) {
        auto it = windows_.find(h);
        if (it != windows_.end() && h != window && it->second.visible && it->second.surface)
            layers.push_back(Layer{it->second.surface.get(), it->second.rect});
    };
    auto own = std::find(order_.begin(), order_.end(), window);
    auto top = own == order_.end() ? order_.begin() : own + 1;
    for (auto it = order_.end(); it != top;) add(*--it);
    return layers;
}

// Composes part of the screen again; the screen's surface follows the device's screen format.
void Screen::ComposeArea(const RECT& area) {
    ScreenFormat format = DrawableFormat();
    if (!screen_ || screen_->width != format.width || screen_->height != format.height || screen_->bpp != format.bpp)
        screen_ = Surface::Allocate(format.width, format.height, format.bpp);
    if (!screen_) return;
    Compose(*screen_, POINT{0, 0}, area, LayersBeneath(nullptr), kBackground);
}

namespace {

// Every report goes to the screen of the device the program is on now. No exception leaves: a
// report that cannot be kept for want of memory is dropped, and a DC that cannot be made is null.
class ScreenService final : public WindowSurfaces {
public:
    void TopLevelShown(HWND window, const RECT& rect) override {
        Run([&](Screen& s) { s.Shown(window, rect); });
    }
    void TopLevelHidden(HWND window) override {
        Run([&](Screen& s) { s.Hidden(window); });
    }
    void TopLevelMoved(HWND window, const RECT& rect) override {
        Run([&](Screen& s) { s.Moved(window, rect); });
    }
    void TopLevelDestroyed(HWND window) override {
        Run([&](Screen& s) { s.Destroyed(window); });
    }
    void ZOrderChanged(const std::vector<TopLevelPlace>& topFirst) override {
        Run([&](Screen& s) { s.Ordered(topFirst); });
    }
    HDC AcquireDc(HWND, HWND topLevel, POINT origin, const RECT& clip) override {
        HDC dc = nullptr;
        Run([&](Screen& s) { dc = s.AcquireDc(topLevel, origin, clip); });
        return dc;
    }
    void ReleaseDc(HDC dc) override {
        Run([&](Screen& s) { s.ReleaseDc(dc); });
    }

private:
    template <class Body>
    static void Run(Body&& body) {
        Guarded([&] {
            auto device = Device::Current();
            body(device->Service<Screen>());
        });
    }
};

}  // namespace

WindowSurfaces* InstallScreen() {
    // Never destroyed: programs draw until they exit.
    static auto* service = new ScreenService;
    if (auto* installed = CurrentWindowSurfaces()) return installed;
    SetWindowSurfaces(service);
    return service;
}

}  // namespace hostce
