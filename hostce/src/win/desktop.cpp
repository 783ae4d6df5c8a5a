// The in-process desktop: everything one per phone, kept in the program that runs alone.
#include "win/desktop.h"

#include <algorithm>
#include <mutex>

#include "device/device.h"
#include "gdi/screenformat.h"

namespace hostce {

namespace {

struct TopLevel {
    HWND window;
    std::u16string className;
    std::u16string title;
    bool topmost;
};

bool SameText(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'a' && x <= u'z') x = char16_t(x - 32);
        if (y >= u'a' && y <= u'z') y = char16_t(y - 32);
        if (x != y) return false;
    }
    return true;
}

// The screen's profile follows its size: 240 x 320 has icons of 32 and 16, larger screens 64
// and 32.
ScreenMetrics MetricsOf(const ScreenFormat& format, int icon, int smallIcon) {
    ScreenMetrics screen;
    screen.width = format.width;
    screen.height = format.height;
    screen.bitsPerPixel = format.bpp;
    bool small = std::min(format.width, format.height) <= 240;
    screen.icon = icon > 0 ? icon : (small ? 32 : 64);
    screen.smallIcon = smallIcon > 0 ? smallIcon : (small ? 16 : 32);
    return screen;
}

class InProcessDesktop final : public Desktop {
public:
    explicit InProcessDesktop(Device&) {}

    void AddWindow(HWND window, const std::u16string& className, const std::u16string& title, bool topmost) override {
        std::lock_guard lock(mutex_);
        windows_.insert(windows_.begin() + BandStart(topmost), TopLevel{window, className, title, topmost});
    }

    void RemoveWindow(HWND window) override {
        std::lock_guard lock(mutex_);
        auto it = FindLocked(window);
        if (it != windows_.end()) windows_.erase(it);
        if (foreground_ == window) foreground_ = nullptr;
        if (capture_ == window) capture_ = nullptr;
        std::erase_if(hotKeys_, [&](const HotKey& k) { return k.window == window; });
        std::erase_if(fullScreen_, [&](const auto& f) { return f.first == window; });
    }

    void SetTitle(HWND window, const std::u16string& title) override {
        std::lock_guard lock(mutex_);
        auto it = FindLocked(window);
        if (it != windows_.end()) it->title = title;
    }

    void Raise(HWND window) override {
        std::lock_guard lock(mutex_);
        auto it = FindLocked(window);
        if (it == windows_.end()) return;
        TopLevel entry = *it;
        windows_.erase(it);
        windows_.insert(windows_.begin() + BandStart(entry.topmost), entry);
    }

    void Lower(HWND window) override {
        std::lock_guard lock(mutex_);
        auto it = FindLocked(window);
        if (it == windows_.end()) return;
        TopLevel entry = *it;
        windows_.erase(it);
        windows_.insert(windows_.begin() + BandEnd(entry.topmost), entry);
    }

    void PlaceBelow(HWND window, HWND above) override {
        std::lock_guard lock(mutex_);
        auto it = FindLocked(window);
        if (it == windows_.end() || window == above) return;
        TopLevel entry = *it;
        windows_.erase(it);
        auto at = FindLocked(above);
        size_t index = at == windows_.end() ? BandStart(entry.topmost) : size_t(at - windows_.begin()) + 1;
        index = std::clamp(index, BandStart(entry.topmost), BandEnd(entry.topmost));
        windows_.insert(windows_.begin() + index, entry);
    }

    void SetTopmost(HWND window, bool topmost) override {
        std::lock_guard lock(mutex_);
        auto it = FindLocked(window);
        if (it == windows_.end()) return;
        TopLevel entry = *it;
        windows_.erase(it);
        entry.topmost = topmost;
        windows_.insert(windows_.begin() + BandStart(topmost), entry);
    }

    bool IsTopmost(HWND window) const override {
        std::lock_guard lock(mutex_);
        for (const auto& w : windows_)
            if (w.window == window) return w.topmost;
        return false;
    }

    std::vector<HWND> ZOrder() const override {
        std::lock_guard lock(mutex_);
        std::vector<HWND> order;
        for (const auto& w : windows_) order.push_back(w.window);
        return order;
    }

    HWND Find(const std::u16string* className, const std::u16string* title) const override {
        std::lock_guard lock(mutex_);
        for (const auto& w : windows_) {
            if (className && !SameText(*className, w.className)) continue;
            if (title && *title != w.title) continue;
            return w.window;
        }
        return nullptr;
    }

    HWND Foreground() const override {
        std::lock_guard lock(mutex_);
        return foreground_;
    }
    void SetForeground(HWND window) override {
        std::lock_guard lock(mutex_);
        foreground_ = window;
    }
    HWND Capture() const override {
        std::lock_guard lock(mutex_);
        return capture_;
    }
    void SetCapture(HWND window) override {
        std::lock_guard lock(mutex_);
        capture_ = window;
    }

    bool RegisterHotKey(const HotKey& hotKey) override {
        std::lock_guard lock(mutex_);
        for (auto& k : hotKeys_) {
            if (k.window == hotKey.window && k.id == hotKey.id) {
                // The same id again replaces the registration, unless the key belongs to another.
                for (const auto& other : hotKeys_)
                    if (&other != &k && other.virtualKey == hotKey.virtualKey) return false;
                k = hotKey;
                return true;
            }
        }
        for (const auto& k : hotKeys_)
            if (k.virtualKey == hotKey.virtualKey) return false;
        hotKeys_.push_back(hotKey);
        return true;
    }

    bool UnregisterHotKey(HWND window, int id) override {
        std::lock_guard lock(mutex_);
        return std::erase_if(hotKeys_, [&](const HotKey& k) { return k.window == window && k.id == id; }) > 0;
    }

    void UnregisterHotKeys(HWND window) override {
        std::lock_guard lock(mutex_);
        std::erase_if(hotKeys_, [&](const HotKey& k) { return k.window == window; });
    }

    std::optional<HotKey> FindHotKey(UINT virtualKey) const override {
        std::lock_guard lock(mutex_);
        for (const auto& k : hotKeys_)
            if (k.virtualKey == virtualKey) return k;
        return std::nullopt;
    }

    HHOOK AddKeyboardHook(HOOKPROC proc) override {
        std::lock_guard lock(mutex_);
        HHOOK handle = reinterpret_cast<HHOOK>(uintptr_t(++hookSerial_) << 4);
        hooks_.insert(hooks_.begin(), KeyboardHook{handle, proc});
        return handle;
    }

    bool RemoveKeyboardHook(HHOOK hook) override {
        std::lock_guard lock(mutex_);
        return std::erase_if(hooks_, [&](const KeyboardHook& h) { return h.handle == hook; }) > 0;
    }

    std::vector<KeyboardHook> KeyboardHooks() const override {
        std::lock_guard lock(mutex_);
        return hooks_;
    }

    void SetFullScreen(HWND window, DWORD state) override {
        std::lock_guard lock(mutex_);
        for (auto& f : fullScreen_) {
            if (f.first == window) {
                f.second = state;
                return;
            }
        }
        fullScreen_.emplace_back(window, state);
    }

    DWORD FullScreenState(HWND window) const override {
        std::lock_guard lock(mutex_);
        for (const auto& f : fullScreen_)
            if (f.first == window) return f.second;
        return 0;
    }

    // The size and depth are the device's screen format, which the drawing service reads too.
    ScreenMetrics Screen() const override {
        ScreenFormat format = CurrentScreenFormat();
        std::lock_guard lock(mutex_);
        return MetricsOf(format, icon_, smallIcon_);
    }
    void SetScreen(const ScreenMetrics& screen) override {
        SetScreenFormat(ScreenFormat{screen.width, screen.height, screen.bitsPerPixel});
        std::lock_guard lock(mutex_);
        icon_ = screen.icon;
        smallIcon_ = screen.smallIcon;
    }

private:
    std::vector<TopLevel>::iterator FindLocked(HWND window) {
        return std::find_if(windows_.begin(), windows_.end(), [&](const TopLevel& t) { return t.window == window; });
    }
    size_t BandStart(bool topmost) const {
        if (topmost) return 0;
        size_t i = 0;
        while (i < windows_.size() && windows_[i].topmost) ++i;
        return i;
    }
    size_t BandEnd(bool topmost) const { return topmost ? BandStart(false) : windows_.size(); }

    mutable std::mutex mutex_;
    std::vector<TopLevel> windows_;  // topmost first
    HWND foreground_ = nullptr;
    HWND capture_ = nullptr;
    std::vector<HotKey> hotKeys_;
    std::vector<KeyboardHook> hooks_;
    uint64_t hookSerial_ = 0;
    std::vector<std::pair<HWND, DWORD>> fullScreen_;
    int icon_ = 0;  // 0: the profile's
    int smallIcon_ = 0;
};

}  // namespace

Desktop& CurrentDesktop() { return Device::Current()->Service<InProcessDesktop>(); }

}  // namespace hostce
