// The desktop's order, front, capture, hot keys and full-screen states.
#include "core/desktopstate.h"

#include <algorithm>
#include <utility>

#include "core/hotkeytable.h"
#include "core/utf.h"

namespace hostce {

// BandStart gives the first slot of the window's band, so a new window lands above every window of
// its band: with [T1, T2, N1], a plain window goes in at 2 and a topmost one at 0.
void DesktopState::Add(Window window) {
    size_t at = BandStart(window.topmost);
    windows_.insert(windows_.begin() + at, std::move(window));
}

bool DesktopState::Remove(uint64_t handle) {
    Window gone;
    bool known = Take(handle, gone);
    // The clean-up runs even when the handle was not in the order, so any foreground, capture, hot
    // keys or full-screen entry left under it are still dropped.
    if (foreground_ == handle) foreground_ = 0;
    if (capture_ == handle) capture_ = 0;
    // A hot key is freed when its window goes, however it goes.
    UnregisterHotKeys(handle);
    std::erase_if(fullScreen_, [&](const auto& f) { return f.first == handle; });
    return known;
}

void DesktopState::Raise(uint64_t handle) {
    Window w;
    if (!Take(handle, w)) return;
    // The slot is worked out after Take has shortened the vector, so it indexes the list the
    // window goes back into.
    size_t at = BandStart(w.topmost);
    windows_.insert(windows_.begin() + at, std::move(w));
}

void DesktopState::Lower(uint64_t handle) {
    Window w;
    if (!Take(handle, w)) return;
    // BandEnd is one past the band's last window: for a topmost window it is the first plain slot,
    // and for a plain one it is the size.
    size_t at = BandEnd(w.topmost);
    windows_.insert(windows_.begin() + at, std::move(w));
}

void DesktopState::PlaceBelow(uint64_t handle, uint64_t above) {
    Window w;
    // The self check comes before Take, so placing a window below itself leaves it where it was.
    if (handle == above || !Take(handle, w)) return;
    auto it = std::find_if(windows_.begin(), windows_.end(), [&](const Window& o) { return o.handle == above; });
    size_t at = it == windows_.end() ? BandStart(w.topmost) : size_t(it - windows_.begin()) + 1;
    // Clamping keeps the window in its own band. With [T1, T2, N1, N2], placing T2 below N2 takes
    // T2 out and finds N2 at 2, which gives 3. The clamp to the range 0 to 1 then yields [T1, T2,
    // N1, N2].
    at = std::clamp(at, BandStart(w.topmost), BandEnd(w.topmost));
    windows_.insert(windows_.begin() + at, std::move(w));
}

void DesktopState::SetTopmost(uint64_t handle, bool topmost) {
    Window w;
    if (!Take(handle, w)) return;
    // The flag changes before the band is looked up, so the window goes to the top of its new
    // band; with an unchanged flag this works as Raise.
    w.topmost = topmost;
    size_t at = BandStart(topmost);
    windows_.insert(windows_.begin() + at, std::move(w));
}

const DesktopState::Window* DesktopState::Find(uint64_t handle) const {
    // The pointer points into the vector and holds only until the next insert or erase in the
    // order.
    for (const auto& w : windows_)
        if (w.handle == handle) return &w;
    return nullptr;
}

uint64_t DesktopState::Find(const std::u16string* className, const std::u16string* title) const {
    // With both filters null, the front window matches, or 0 comes back when there are no windows.
    for (const auto& w : windows_) {
        if (className && !SameTextNoCase(*className, w.className)) continue;
        if (title && *title != w.title) continue;
        return w.handle;
    }
    return 0;
}

void DesktopState::SetTitle(uint64_t handle, const std::u16string& title) {
    if (Window* w = FindMutable(handle)) w->title = title;
}

void DesktopState::Place(uint64_t handle, const int32_t rect[4], bool visible) {
    if (Window* w = FindMutable(handle)) {
        std::copy(rect, rect + 4, w->rect);
        w->visible = visible;
    }
}

void DesktopState::Show(uint64_t handle, bool visible) {
    if (Window* w = FindMutable(handle)) w->visible = visible;
}

uint64_t DesktopState::SetForeground(uint64_t handle) { return std::exchange(foreground_, handle); }

bool DesktopState::PassForeground(uint64_t from, uint64_t to) {
    if (foreground_ != from) return false;
    foreground_ = to;
    return true;
}

bool DesktopState::RegisterHotKey(const HotKey& hotKey) {
    return RegisterInHotKeyTable(hotKeys_, hotKey, &HotKey::window);
}

bool DesktopState::UnregisterHotKey(uint64_t window, uint32_t id) {
    return std::erase_if(hotKeys_, [&](const HotKey& k) { return k.window == window && k.id == id; }) > 0;
}

void DesktopState::UnregisterHotKeys(uint64_t window) {
    std::erase_if(hotKeys_, [&](const HotKey& k) { return k.window == window; });
}

const DesktopState::HotKey* DesktopState::FindHotKey(uint32_t virtualKey) const {
    // Only the virtual key is compared; the table's rule keeps each key registered once, so at
    // most one entry matches.
    for (const auto& k : hotKeys_)
        if (k.virtualKey == virtualKey) return &k;
    return nullptr;
}

void DesktopState::SetFullScreen(uint64_t handle, uint32_t state) {
    // There is at most one entry per handle, and a later call overwrites its state.
    for (auto& f : fullScreen_) {
        if (f.first == handle) {
            f.second = state;
            return;
        }
    }
    fullScreen_.emplace_back(handle, state);
}

uint32_t DesktopState::FullScreenState(uint64_t handle) const {
    for (const auto& f : fullScreen_)
        if (f.first == handle) return f.second;
    return 0;
}

DesktopState::Window* DesktopState::FindMutable(uint64_t handle) {
    for (auto& w : windows_)
        if (w.handle == handle) return &w;
    return nullptr;
}

bool DesktopState::Take(uint64_t handle, Window& taken) {
    auto it = std::find_if(windows_.begin(), windows_.end(), [&](const Window& w) { return w.handle == handle; });
    // On false, the out parameter is left untouched.
    if (it == windows_.end()) return false;
    taken = std::move(*it);
    windows_.erase(it);
    return true;
}

size_t DesktopState::BandStart(bool topmost) const {
    if (topmost) return 0;
    size_t i = 0;
    while (i < windows_.size() && windows_[i].topmost) ++i;
    return i;
}

size_t DesktopState::BandEnd(bool topmost) const { return topmost ? BandStart(false) : windows_.size(); }

}  // namespace hostce
