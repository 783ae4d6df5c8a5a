// The in-process desktop: everything one per phone, kept in the program that runs alone.
#include "win/desktop.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "core/desktopstate.h"
#include "core/process.h"
#include "device/device.h"
#include "gdi/screenformat.h"
#include "win/devicelink.h"
#include "win/sharedscreen.h"
#include "win/windowmanager.h"

namespace hostce {

namespace {

// The screen's profile follows its size: 240 x 320 has icons of 32 and 16, larger screens 64
// and 32.
ScreenMetrics MetricsOf(const ScreenFormat& format, int icon, int smallIcon) {
    ScreenMetrics screen;
    screen.width = format.width;
    screen.height = format.height;
    screen.bitsPerPixel = format.bpp;
    // The shorter side decides, so a lying-down 320 x 240 screen is small too: 240 x 320 gives
    // icons of 32 and 16, and 480 x 640 gives 64 and 32.
    bool small = std::min(format.width, format.height) <= 240;
    // A size given through SetScreen, when above zero, wins over the profile.
    screen.icon = icon > 0 ? icon : (small ? 32 : 64);
    screen.smallIcon = smallIcon > 0 ? smallIcon : (small ? 16 : 32);
    return screen;
}

// Keeps the whole desktop in one DesktopState behind one mutex, with handles stored as 64-bit
// numbers. It serves alone when the program has no device link, and as the program's own copy
// inside RemoteDesktop.
class InProcessDesktop final : public Desktop {
public:
    InProcessDesktop() = default;

    void AddWindow(HWND window, const std::u16string& className, const std::u16string& title, bool topmost) override {
        // The record is built before the lock is taken, so the lock is held only for the
        // insertion.
        DesktopState::Window w;
        w.handle = Value(window);
        w.className = className;
        w.title = title;
        w.topmost = topmost;
        std::lock_guard lock(mutex_);
        state_.Add(std::move(w));
    }

    void RemoveWindow(HWND window) override {
        std::lock_guard lock(mutex_);
        state_.Remove(Value(window));
    }

    void SetTitle(HWND window, const std::u16string& title) override {
        std::lock_guard lock(mutex_);
        state_.SetTitle(Value(window), title);
    }

    void Raise(HWND window) override {
        std::lock_guard lock(mutex_);
        state_.Raise(Value(window));
    }

    void Lower(HWND window) override {
        std::lock_guard lock(mutex_);
        state_.Lower(Value(window));
    }

    void PlaceBelow(HWND window, HWND above) override {
        std::lock_guard lock(mutex_);
        state_.PlaceBelow(Value(window), Value(above));
    }

    void SetTopmost(HWND window, bool topmost) override {
        std::lock_guard lock(mutex_);
        state_.SetTopmost(Value(window), topmost);
    }

    bool IsTopmost(HWND window) const override {
        std::lock_guard lock(mutex_);
        const DesktopState::Window* w = state_.Find(Value(window));
        return w && w->topmost;
    }

    std::vector<HWND> ZOrder() const override {
        std::lock_guard lock(mutex_);
        std::vector<HWND> order;
        // The handles are copied out under the lock, so callers walk the order without holding it;
        // windows added later are not in the copy.
        for (const auto& w : state_.Windows()) order.push_back(Handle(w.handle));
        return order;
    }

    HWND Find(const std::u16string* className, const std::u16string* title) const override {
        std::lock_guard lock(mutex_);
        return Handle(state_.Find(className, title));
    }

    std::optional<DesktopWindow> Describe(HWND window) const override {
        std::lock_guard lock(mutex_);
        const DesktopState::Window* w = state_.Find(Value(window));
        if (!w) return std::nullopt;
        // The process id is this program's own, and the thread id is 0 because this desktop
        // records no threads.
        return DesktopWindow{window, DWORD(ProcessId()), 0, w->className, w->title, w->topmost};
    }

    HWND Foreground() const override {
        std::lock_guard lock(mutex_);
        return Handle(state_.Foreground());
    }
    HWND SetForeground(HWND window) override {
        std::lock_guard lock(mutex_);
        return Handle(state_.SetForeground(Value(window)));
    }
    bool PassForeground(HWND from, HWND to) override {
        std::lock_guard lock(mutex_);
        return state_.PassForeground(Value(from), Value(to));
    }
    HWND Capture() const override {
        std::lock_guard lock(mutex_);
        return Handle(state_.Capture());
    }
    void SetCapture(HWND window) override {
        std::lock_guard lock(mutex_);
        state_.SetCapture(Value(window));
    }

    bool RegisterHotKey(const HotKey& hotKey) override {
        DesktopState::HotKey k{Value(hotKey.window), uint32_t(hotKey.id), hotKey.modifiers, hotKey.virtualKey};
        std::lock_guard lock(mutex_);
        return state_.RegisterHotKey(k);
    }

    bool UnregisterHotKey(HWND window, int id) override {
        std::lock_guard lock(mutex_);
        return state_.UnregisterHotKey(Value(window), uint32_t(id));
    }

    void UnregisterHotKeys(HWND window) override {
        std::lock_guard lock(mutex_);
        state_.UnregisterHotKeys(Value(window));
    }

    std::optional<HotKey> FindHotKey(UINT virtualKey) const override {
        std::lock_guard lock(mutex_);
        const DesktopState::HotKey* k = state_.FindHotKey(virtualKey);
        if (!k) return std::nullopt;
        return Of(*k);
    }

    HHOOK AddKeyboardHook(HOOKPROC proc, std::shared_ptr<ThreadQueue> thread) override {
        std::lock_guard lock(mutex_);
        // Handles come from a counter shifted left by four: the first hook gets 0x10, the second
        // 0x20, so a handle is never null.
        HHOOK handle = reinterpret_cast<HHOOK>(uintptr_t(++hookSerial_) << 4);
        // The newest hook goes to the front, so KeyboardHooks lists the latest hook first.
        hooks_.insert(hooks_.begin(), KeyboardHook{handle, proc, std::move(thread)});
        return handle;
    }

    bool RemoveKeyboardHook(HHOOK hook) override {
        std::lock_guard lock(mutex_);
        // erase_if returns how many hooks it removed, so an unknown handle gives false.
        return std::erase_if(hooks_, [&](const KeyboardHook& h) { return h.handle == hook; }) > 0;
    }

    std::vector<KeyboardHook> KeyboardHooks() const override {
        std::lock_guard lock(mutex_);
        return hooks_;
    }

    // Not part of Desktop: RemoteDesktop reads its copy's hot keys through this to replay them.
    std::vector<HotKey> HotKeys() const {
        std::lock_guard lock(mutex_);
        std::vector<HotKey> keys;
        for (const auto& k : state_.HotKeys()) keys.push_back(Of(k));
        return keys;
    }

    void SetFullScreen(HWND window, DWORD state) override {
        std::lock_guard lock(mutex_);
        state_.SetFullScreen(Value(window), state);
    }

    DWORD FullScreenState(HWND window) const override {
        std::lock_guard lock(mutex_);
        return state_.FullScreenState(Value(window));
    }

    // The size and depth are the device's screen format, which the drawing service reads too.
    ScreenMetrics Screen() const override {
        // The format is read before the lock is taken, since the lock guards only the icon sizes.
        ScreenFormat format = CurrentScreenFormat();
        std::lock_guard lock(mutex_);
        return MetricsOf(format, icon_, smallIcon_);
    }
    void SetScreen(const ScreenMetrics& screen) override {
        // The size and depth go to the shared screen format; only the icon sizes stay in this
        // object, where 0 keeps the profile's.
        SetScreenFormat(ScreenFormat{screen.width, screen.height, screen.bitsPerPixel});
        std::lock_guard lock(mutex_);
        icon_ = screen.icon;
        smallIcon_ = screen.smallIcon;
    }

private:
    static uint64_t Value(HWND window) { return reinterpret_cast<uint64_t>(window); }
    static HWND Handle(uint64_t value) { return reinterpret_cast<HWND>(value); }
    static HotKey Of(const DesktopState::HotKey& k) {
        return HotKey{Handle(k.window), int(k.id), k.modifiers, k.virtualKey};
    }

    mutable std::mutex mutex_;
    DesktopState state_;
    std::vector<KeyboardHook> hooks_;
    uint64_t hookSerial_ = 0;
    int icon_ = 0;  // 0: the profile's
    int smallIcon_ = 0;
};

// The device process's desktop: the window directory, z-order, foreground, capture and full-screen
// state, the hot keys and the keyboard hooks are the device's, asked over the link; the screen's
// metrics stay in the program for now. The program keeps its own copy of what it told the device:
// while the device process is away the copy answers, and when it is back the copy is replayed.
class RemoteDesktop final : public Desktop {
public:
    // The link calls Replay each time the device process comes back; the shared screen is built on
    // the same link.
    explicit RemoteDesktop(DeviceLink& link) : link_(link), screen_(link) {
        link_.SetReplay([this] { Replay(); });
    }
    // The windows' surfaces go into shared memory, and the device composes the screen.
    WindowSurfaces* OwnSurfaces() override { return &screen_; }

    void AddWindow(HWND window, const std::u16string& className, const std::u16string& title, bool topmost) override {
        // The link is handed this program's window manager before each window is added.
        link_.KnowWindowManager(Wm());
        // Each change goes into the local copy first, so it holds even when the request cannot
        // reach the device and can be replayed later.
        local_.AddWindow(window, className, title, topmost);
        Ask(Added(window, className, title, topmost));
    }
    void RemoveWindow(HWND window) override {
        local_.RemoveWindow(window);
        Ask(wire::RemoveWindow{Value(window)});
    }
    void SetTitle(HWND window, const std::u16string& title) override {
        local_.SetTitle(window, title);
        Ask(wire::SetTitle{Value(window), title});
    }
    // Only the device is told; the local copy keeps no places, and Replay reads them from the
    // window manager.
    void Placed(HWND window, const RECT& rect, bool visible) override { Ask(PlacedAt(window, rect, visible)); }
    void Raise(HWND window) override {
        local_.Raise(window);
        Ask(wire::Raise{Value(window)});
    }
    void Lower(HWND window) override {
        local_.Lower(window);
        Ask(wire::Lower{Value(window)});
    }
    void PlaceBelow(HWND window, HWND above) override {
        local_.PlaceBelow(window, above);
        Ask(wire::PlaceBelow{Value(window), Value(above)});
    }
    void SetTopmost(HWND window, bool topmost) override {
        local_.SetTopmost(window, topmost);
        Ask(wire::SetTopmost{Value(window), topmost});
    }
    bool IsTopmost(HWND window) const override {
        // Each question goes to the device while the link is up, and to the local copy otherwise.
        if (!link_.Up()) return local_.IsTopmost(window);
        return Ask(wire::IsTopmost{Value(window)}).set;
    }
    std::vector<HWND> ZOrder() const override {
        if (!link_.Up()) return local_.ZOrder();
        std::vector<HWND> order;
        for (uint64_t hwnd : Ask(wire::ZOrder{}).topFirst) order.push_back(Handle(hwnd));
        return order;
    }
    HWND Find(const std::u16string* className, const std::u16string* title) const override {
        if (!link_.Up()) return local_.Find(className, title);
        return Handle(
            Ask(wire::Find{className != nullptr, className ? *className : u"", title != nullptr, title ? *title : u""})
                .hwnd);
    }
    std::optional<DesktopWindow> Describe(HWND window) const override {
        if (!link_.Up()) return local_.Describe(window);
        auto d = Ask(wire::Describe{Value(window)}).window;
        if (!d) return std::nullopt;
        return DesktopWindow{window, d->pid, d->threadId, d->className, d->title, d->topmost};
    }

    HWND Foreground() const override {
        if (!link_.Up()) return local_.Foreground();
        return Handle(Ask(wire::Foreground{}).hwnd);
    }
    HWND SetForeground(HWND window) override {
        // The local copy always follows; with the link up the device's previous foreground is
        // returned, not the copy's.
        HWND previous = local_.SetForeground(window);
        if (!link_.Up()) return previous;
        return Handle(Ask(wire::SetForeground{Value(window)}).hwnd);
    }
    bool PassForeground(HWND from, HWND to) override {
        if (!link_.Up()) return local_.PassForeground(from, to);
        // The device decides, and the copy takes the new foreground only when the device agreed,
        // so a refused pass leaves the copy as it was.
        if (!Ask(wire::PassForeground{Value(from), Value(to)}).set) return false;
        local_.SetForeground(to);
        return true;
    }
    HWND Capture() const override {
        if (!link_.Up()) return local_.Capture();
        return Handle(Ask(wire::Capture{}).hwnd);
    }
    void SetCapture(HWND window) override {
        local_.SetCapture(window);
        Ask(wire::SetCapture{Value(window)});
    }
    // Changes only the copy, for the device taking the capture away on its own; nothing is sent
    // back to it.
    void SetCaptureMirror(HWND window) override { local_.SetCapture(window); }

    bool RegisterHotKey(const HotKey& hotKey) override {
        if (!link_.Up()) return local_.RegisterHotKey(hotKey);
        // The device decides whether the key is free, and the copy records only keys it accepted,
        // so Replay never sends a key the device refused.
        if (!Ask(Registered(hotKey)).set) return false;
        local_.RegisterHotKey(hotKey);
        return true;
    }
    bool UnregisterHotKey(HWND window, int id) override {
        // The copy drops the key either way; with the link up the device's answer is the result.
        bool held = local_.UnregisterHotKey(window, id);
        if (!link_.Up()) return held;
        return Ask(wire::UnregisterHotKey{Value(window), uint32_t(id)}).set;
    }
    void UnregisterHotKeys(HWND window) override {
        local_.UnregisterHotKeys(window);
        Ask(wire::UnregisterHotKeys{Value(window)});
    }
    std::optional<HotKey> FindHotKey(UINT virtualKey) const override {
        if (!link_.Up()) return local_.FindHotKey(virtualKey);
        auto k = Ask(wire::FindHotKey{virtualKey}).key;
        if (!k) return std::nullopt;
        return HotKey{Handle(k->window), int(k->id), k->modifiers, k->virtualKey};
    }
    // The device runs every key on the phone through every program's hooks; it asks this program
    // for its own.
    HHOOK AddKeyboardHook(HOOKPROC proc, std::shared_ptr<ThreadQueue> thread) override {
        // The procedures stay in this program and the device learns only the handle; Tell sends
        // without waiting for an answer.
        HHOOK hook = local_.AddKeyboardHook(proc, std::move(thread));
        Tell(wire::AddHook{HookValue(hook)});
        return hook;
    }
    bool RemoveKeyboardHook(HHOOK hook) override {
        if (!local_.RemoveKeyboardHook(hook)) return false;
        Tell(wire::RemoveHook{HookValue(hook)});
        return true;
    }
    // Answered from the copy alone, because the procedures live only in this program.
    std::vector<KeyboardHook> KeyboardHooks() const override { return local_.KeyboardHooks(); }

    void SetFullScreen(HWND window, DWORD state) override {
        local_.SetFullScreen(window, state);
        Ask(wire::SetFullScreen{Value(window), state});
    }
    DWORD FullScreenState(HWND window) const override {
        if (!link_.Up()) return local_.FullScreenState(window);
        return Ask(wire::FullScreenState{Value(window)}).value;
    }

    // Screen metrics are never asked of the device.
    ScreenMetrics Screen() const override { return local_.Screen(); }
    void SetScreen(const ScreenMetrics& screen) override { local_.SetScreen(screen); }

private:
    static uint64_t Value(HWND window) { return reinterpret_cast<uint64_t>(window); }
    static HWND Handle(uint64_t value) { return reinterpret_cast<HWND>(value); }
    static uint64_t HookValue(HHOOK hook) { return reinterpret_cast<uint64_t>(hook); }

    wire::AddWindow Added(HWND window, const std::u16string& className, const std::u16string& title,
                          bool topmost) const {
        // The thread id is that of the window's queue, or 0 when the window manager does not find
        // the window.
        auto w = Wm().FindAny(window);
        return wire::AddWindow{Value(window), w ? w->queue->threadId : 0, className, title, topmost};
    }
    static wire::Placed PlacedAt(HWND window, const RECT& r, bool visible) {
        return wire::Placed{Value(window), wire::Rect{r.left, r.top, r.right, r.bottom}, visible};
    }
    static wire::RegisterHotKey Registered(const HotKey& k) {
        return wire::RegisterHotKey{wire::HotKey{Value(k.window), uint32_t(k.id), k.modifiers, k.virtualKey}};
    }
    // The answer to a request; a link that has gone answers zeros.
    template <class F>
    typename F::Answer Ask(const F& request) const {
        // The answer starts value-initialised, so a link that has gone leaves zeros: a null
        // window, false, an empty order, no hot key.
        typename F::Answer answer{};
        link_.Ask(request, answer);
        return answer;
    }
    // A request whose answer nobody waits for, under the sequence (0 for none).
    template <class F>
    void Tell(const F& request, bool sequenced = true) const {
        // Requests sent with sequenced false carry 0 instead of taking the link's next sequence
        // number.
        link_.Notify(wire::Write(request, sequenced ? link_.NextSeq() : 0));
    }

    // A device process that came back learns this program's windows again, bottom first, with
    // their titles and places, the foreground, the hot keys and the full-screen states; the program's own
    // copy answered while it was away.
    void Replay() {
        // ZOrder lists the top window first, so walking it from the end sends the bottom window
        // first.
        std::vector<HWND> order = local_.ZOrder();
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            auto d = local_.Describe(*it);
            if (!d) continue;
            Tell(Added(*it, d->className, d->title, d->topmost));
            // A window the window manager no longer finds is announced without a place.
            if (auto w = Wm().Find(*it)) Tell(PlacedAt(*it, w->Rect(), w->Visible()), false);
            // Only windows with a full-screen state other than 0 send one.
            if (DWORD state = local_.FullScreenState(*it)) Tell(wire::SetFullScreen{Value(*it), state}, false);
        }
        for (const HotKey& k : local_.HotKeys()) Tell(Registered(k));
        std::vector<KeyboardHook> hooks = local_.KeyboardHooks();
        // Hooks are kept newest first, so walking from the end adds them again oldest first.
        for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) Tell(wire::AddHook{HookValue(it->handle)});
        // The foreground is sent after every window has been announced again.
        if (HWND front = local_.Foreground()) Tell(wire::SetForeground{Value(front)});
        // The shared screen then replays its own part over the link.
        screen_.Replay();
    }

    DeviceLink& link_;
    InProcessDesktop local_;
    SharedScreen screen_;
};

// Which desktop this program has on a device: chosen once, when the program first asks.
struct DesktopChoice {
    explicit DesktopChoice(Device&) {}
    std::once_flag once;
    std::unique_ptr<Desktop> desktop;
};

}  // namespace

Desktop& CurrentDesktop() {
    auto device = Device::Current();
    auto& choice = device->Service<DesktopChoice>();
    // The link is another service of the device, so it is asked for outside the choice's making.
    std::call_once(choice.once, [&] {
        // Connected is checked only once, so a program that starts without a connected link keeps
        // the in-process desktop for its whole life, even if a link connects later.
        auto& link = device->Service<DeviceLink>();
        if (link.Connected())
            choice.desktop = std::make_unique<RemoteDesktop>(link);
        else
            choice.desktop = std::make_unique<InProcessDesktop>();
    });
    // The reference stays good as long as the device keeps its DesktopChoice service.
    return *choice.desktop;
}

}  // namespace hostce
