// The phone's one desktop: its top-level windows in z-order (the topmost band above the others),
// the foreground window, the mouse capture, the hot keys and the full-screen states, with the rules
// that keep them in step. Handles are plain numbers; who owns a window is the holder's business
// (the in-process desktop keeps one behind a lock, the device process one with its ownership
// checks on top).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hostce {

class DesktopState {
public:
    struct Window {
        uint64_t handle = 0;
        int owner = 0;  // the holder's tag for the program that owns it
        uint32_t threadId = 0;
        std::u16string className;
        std::u16string title;
        bool topmost = false;
        bool visible = false;
        int32_t rect[4] = {};  // left, top, right, bottom on the screen
    };

    struct HotKey {
        uint64_t window = 0;
        uint32_t id = 0;
        uint32_t modifiers = 0;
        uint32_t virtualKey = 0;
    };

    // A new window goes on top of its band.
    void Add(Window window);
    // The window leaves the order and takes its foreground, capture, hot keys and full-screen
    // state with it; false when it was not there.
    bool Remove(uint64_t handle);

    // Top of its band, bottom of its band, right below another window (clamped to its own band;
    // the top of it when the other is gone), or into the other band at its top. Unknown windows
    // are left alone.
    void Raise(uint64_t handle);
    void Lower(uint64_t handle);
    void PlaceBelow(uint64_t handle, uint64_t above);
    void SetTopmost(uint64_t handle, bool topmost);

    const Window* Find(uint64_t handle) const;
    // The first window in z-order whose class (in any case) and title (exactly) match; a null
    // pointer matches anything. 0 when none does.
    uint64_t Find(const std::u16string* className, const std::u16string* title) const;
    // Topmost first.
    const std::vector<Window>& Windows() const { return windows_; }
    void SetTitle(uint64_t handle, const std::u16string& title);
    void Place(uint64_t handle, const int32_t rect[4], bool visible);
    void Show(uint64_t handle, bool visible);

    uint64_t Foreground() const { return foreground_; }
    // Returns the window that was in front before.
    uint64_t SetForeground(uint64_t handle);
    // The front passes on only while `from` still holds it.
    bool PassForeground(uint64_t from, uint64_t to);
    uint64_t Capture() const { return capture_; }
    void SetCapture(uint64_t handle) { capture_ = handle; }

    // False when another window holds the key, or this window holds another key under the id.
    bool RegisterHotKey(const HotKey& hotKey);
    bool UnregisterHotKey(uint64_t window, uint32_t id);
    void UnregisterHotKeys(uint64_t window);
    const HotKey* FindHotKey(uint32_t virtualKey) const;
    const std::vector<HotKey>& HotKeys() const { return hotKeys_; }

    void SetFullScreen(uint64_t handle, uint32_t state);
    // The SHFS_ flags last set for the window (0 when none).
    uint32_t FullScreenState(uint64_t handle) const;

private:
    Window* FindMutable(uint64_t handle);
    bool Take(uint64_t handle, Window& taken);
    size_t BandStart(bool topmost) const;
    size_t BandEnd(bool topmost) const;

    std::vector<Window> windows_;  // topmost first
    uint64_t foreground_ = 0;
    uint64_t capture_ = 0;
    std::vector<HotKey> hotKeys_;
    std::vector<std::pair<uint64_t, uint32_t>> fullScreen_;
};

}  // namespace hostce
