// The device's composed screen over the programs' shared window surfaces.
#include "deviceproc/screencomposer.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

#include "core/rect.h"
#include "gdi/composition.h"
#include "gdi/sharedsurface.h"

namespace hostce {

namespace {

constexpr COLORREF kBackground = RGB(0, 0, 0);
// Places a program states are kept this far from the screen, so no sum of them overflows.
constexpr LONG kFar = 1 << 24;

RECT Near(const RECT& r) {
    auto near = [](LONG v) { return std::clamp<LONG>(v, -kFar, kFar); };
    return RECT{near(r.left), near(r.top), near(r.right), near(r.bottom)};
}

bool SamePlace(const ScreenWindow& a, const ScreenWindow& b) {
    return a.visible == b.visible && SameRect(a.rect, b.rect);
}

// The union of the rectangles as bands of the screen, each band's spans apart from one another, so
// a pixel that several rectangles share is composed once.
std::vector<RECT> UnionParts(const std::vector<RECT>& rects) {
    std::vector<LONG> edges;
    for (const RECT& r : rects) {
        if (IsEmpty(r)) continue;
        edges.push_back(r.top);
        edges.push_back(r.bottom);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::vector<RECT> parts;
    std::vector<std::pair<LONG, LONG>> spans;
    for (size_t k = 0; k + 1 < edges.size(); ++k) {
        LONG top = edges[k], bottom = edges[k + 1];
        spans.clear();
        for (const RECT& r : rects)
            if (!IsEmpty(r) && r.top <= top && r.bottom >= bottom) spans.emplace_back(r.left, r.right);
        std::sort(spans.begin(), spans.end());
        for (size_t i = 0; i < spans.size();) {
            LONG left = spans[i].first, right = spans[i].second;
            for (++i; i < spans.size() && spans[i].first <= right; ++i) right = std::max(right, spans[i].second);
            parts.push_back(RECT{left, top, right, bottom});
        }
    }
    return parts;
}

}  // namespace

ScreenComposer::ScreenComposer(int width, int height) { screen_ = NewSharedSurface(width, height, 16, screenFd_); }

ScreenComposer::~ScreenComposer() {
    if (screenFd_ >= 0) close(screenFd_);
}

void ScreenComposer::Follow(const DesktopState& desktop) {
    std::vector<ScreenWindow> places;
    for (const auto& w : desktop.Windows())
        places.push_back(ScreenWindow{w.handle, RECT{w.rect[0], w.rect[1], w.rect[2], w.rect[3]}, w.visible});
    Follow(places);
}

void ScreenComposer::Follow(const std::vector<ScreenWindow>& topFirst) {
    std::vector<RECT> damage;
    // The visible windows' order before and after: a window whose place among them changed
    // recomposes its rect, as what overlaps it may now lie above or below it.
    auto visibleOrder = [](const std::vector<uint64_t>& order, const std::map<uint64_t, Entry>& entries) {
        std::vector<uint64_t> shown;
        for (uint64_t h : order)
            if (auto it = entries.find(h); it != entries.end() && it->second.place.visible) shown.push_back(h);
        return shown;
    };
    std::vector<uint64_t> before = visibleOrder(order_, entries_);
    std::map<uint64_t, ScreenWindow> now;
    for (const auto& w : topFirst) now[w.hwnd] = ScreenWindow{w.hwnd, Near(w.rect), w.visible};
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (!now.count(it->first)) {
            if (it->second.place.visible) damage.push_back(it->second.place.rect);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    order_.clear();
    for (const auto& stated : topFirst) {
        const ScreenWindow& w = now[stated.hwnd];
        order_.push_back(w.hwnd);
        auto& entry = entries_[w.hwnd];
        if (entry.place.hwnd && SamePlace(entry.place, w)) continue;
        if (entry.place.visible) damage.push_back(entry.place.rect);
        if (w.visible) damage.push_back(w.rect);
        // A window that hides gives up its picture: shown again, it starts with what lies beneath.
        if (!w.visible) entry.filled = false;
        entry.place = w;
    }
    std::vector<uint64_t> after = visibleOrder(order_, entries_);
    for (size_t i = 0; i < after.size(); ++i) {
        auto at = std::find(before.begin(), before.end(), after[i]);
        if (at != before.end() && size_t(at - before.begin()) != i) damage.push_back(entries_[after[i]].place.rect);
    }
    // Bottom first, so a window shown here takes what the windows shown beneath it now show.
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) FillFromBeneath(entries_[*it]);
    std::vector<RECT> parts = UnionParts(damage);
    if (parts.empty() || !screen_) return;
    std::vector<Layer> layers = VisibleLayers();
    for (const RECT& area : parts) hostce::Compose(*screen_, POINT{0, 0}, area, layers, kBackground);
    ++generation_;
}

bool ScreenComposer::Attach(uint64_t hwnd, int fd, int width, int height, int stride, bool fresh) {
    auto it = entries_.find(hwnd);
    if (it == entries_.end()) return false;
    auto surface = MapSharedSurface(fd, width, height, 16, stride, true);
    if (!surface) return false;
    Take(it->second, std::move(surface), fresh);
    return true;
}

bool ScreenComposer::Adopt(uint64_t hwnd, std::shared_ptr<Surface> surface) {
    auto it = entries_.find(hwnd);
    if (it == entries_.end() || !surface || surface->bpp != 16) return false;
    Take(it->second, std::move(surface), true);
    return true;
}

void ScreenComposer::Take(Entry& entry, std::shared_ptr<Surface> surface, bool fresh) {
    std::shared_ptr<Surface> old = std::exchange(entry.surface, std::move(surface));
    // A window that grew starts its new part with what lies beneath it, as a first show does; the
    // program copied the part the old size shared, and paints over both once it has the reply.
    if (!fresh && old && entry.filled) FillGrownPart(entry, old->width, old->height);
    // A surface that comes with its picture keeps it while the window shows; a hidden window's
    // takes what lies beneath it when the window shows.
    if (!fresh && entry.place.visible) entry.filled = true;
    FillFromBeneath(entry);
    if (entry.place.visible) Compose(entry.place.rect);
}

void ScreenComposer::Damaged(uint64_t hwnd, const RECT& onSurface) {
    auto it = entries_.find(hwnd);
    if (it == entries_.end() || !it->second.place.visible || !it->second.surface) return;
    const RECT& r = it->second.place.rect;
    const Surface& surface = *it->second.surface;
    RECT drawn = Intersect(onSurface, RECT{0, 0, surface.width, surface.height});
    if (!IsEmpty(drawn)) Compose(Intersect(Shifted(drawn, r.left, r.top), r));
}

// The shown windows below the window, bottom first.
std::vector<Layer> ScreenComposer::LayersBeneath(uint64_t hwnd) {
    std::vector<Layer> beneath;
    auto own = std::find(order_.begin(), order_.end(), hwnd);
    for (auto it = order_.end(); own != order_.end() && it != own + 1;) {
        const Entry& below = entries_[*--it];
        if (below.place.visible && below.surface && below.filled)
            beneath.push_back(Layer{below.surface.get(), below.place.rect});
    }
    return beneath;
}

// A window that shows, once its surface is here, takes what lies beneath it.
void ScreenComposer::FillFromBeneath(Entry& entry) {
    if (entry.filled || !entry.place.visible || !entry.surface) return;
    const RECT& r = entry.place.rect;
    hostce::Compose(*entry.surface, POINT{r.left, r.top}, r, LayersBeneath(entry.place.hwnd), kBackground);
    entry.filled = true;
}

// The part of a new, larger surface beyond the old one's width and height: the strip to the right
// and the one below, on the screen at the window's place.
void ScreenComposer::FillGrownPart(Entry& entry, int oldWidth, int oldHeight) {
    const Surface& s = *entry.surface;
    LONG left = entry.place.rect.left, top = entry.place.rect.top;
    RECT right{left + std::min(oldWidth, s.width), top, left + s.width, top + s.height};
    RECT below{left, top + std::min(oldHeight, s.height), left + std::min(oldWidth, s.width), top + s.height};
    std::vector<Layer> beneath = LayersBeneath(entry.place.hwnd);
    for (const RECT& part : {right, below})
        if (!IsEmpty(part)) hostce::Compose(*entry.surface, POINT{left, top}, part, beneath, kBackground);
}

// Every shown window with its surface, bottom first.
std::vector<Layer> ScreenComposer::VisibleLayers() {
    std::vector<Layer> layers;
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
        const Entry& e = entries_[*it];
        if (e.place.visible && e.surface) layers.push_back(Layer{e.surface.get(), e.place.rect});
    }
    return layers;
}

bool ScreenComposer::Resize(int width, int height) {
    int fd = -1;
    auto screen = NewSharedSurface(width, height, 16, fd);
    if (!screen) return false;
    if (screenFd_ >= 0) close(screenFd_);
    screen_ = std::move(screen);
    screenFd_ = fd;
    Compose(RECT{0, 0, width, height});
    return true;
}

void ScreenComposer::Compose(const RECT& area) {
    if (!screen_ || IsEmpty(area)) return;
    hostce::Compose(*screen_, POINT{0, 0}, area, VisibleLayers(), kBackground);
    ++generation_;
}

}  // namespace hostce
