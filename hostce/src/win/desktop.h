// What is one per phone rather than one per program: the top-level windows in z-order, the
// foreground window, the mouse capture, the window directory, hot keys, the keyboard hooks, the
// full-screen state and the screen. The window manager speaks only to this interface; a program
// that runs alone has the in-process desktop.
#pragma once

#include <hostce/win.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hostce {

struct ThreadQueue;
class WindowSurfaces;

// The screen as windows see it: its size and depth (the device's screen format) and the icon sizes
// of its profile.
struct ScreenMetrics {
    int width = 480;
    int height = 640;
    int icon = 64;
    int smallIcon = 32;
    int bitsPerPixel = 16;
};

struct HotKey {
    HWND window = nullptr;
    int id = 0;
    UINT modifiers = 0;
    UINT virtualKey = 0;
};

// A top-level window as the desktop knows it, whichever program owns it.
struct DesktopWindow {
    HWND window = nullptr;
    DWORD processId = 0;
    DWORD threadId = 0;
    std::u16string className;
    std::u16string title;
    bool topmost = false;
};

struct KeyboardHook {
    HHOOK handle = nullptr;
    HOOKPROC proc = nullptr;
    std::shared_ptr<ThreadQueue> thread;  // the thread that set it, which runs it
};

class Desktop {
public:
    virtual ~Desktop() = default;

    // Where the windows' surfaces go when this desktop has a screen of its own (the device
    // process's); null for the program's own screen. Each device's desktop brings its own, so a
    // program that moves to another device never draws through the screen of one that is gone.
    virtual WindowSurfaces* OwnSurfaces() { return nullptr; }

    // Top-level windows. A new window goes on top of its band (topmost windows above the others).
    virtual void AddWindow(HWND window, const std::u16string& className, const std::u16string& title, bool topmost) = 0;
    virtual void RemoveWindow(HWND window) = 0;
    virtual void SetTitle(HWND window, const std::u16string& title) = 0;
    // The window's place on the screen and whether it shows, for the device's list of windows.
    virtual void Placed(HWND window, const RECT& rect, bool visible) {}
    virtual void Raise(HWND window) = 0;
    virtual void Lower(HWND window) = 0;
    virtual void PlaceBelow(HWND window, HWND above) = 0;
    virtual void SetTopmost(HWND window, bool topmost) = 0;
    virtual bool IsTopmost(HWND window) const = 0;
    // Topmost first.
    virtual std::vector<HWND> ZOrder() const = 0;
    // The first window in z-order whose class and title match; a null pointer matches anything.
    virtual HWND Find(const std::u16string* className, const std::u16string* title) const = 0;
    // A top-level window of any program on the desktop.
    virtual std::optional<DesktopWindow> Describe(HWND window) const = 0;

    virtual HWND Foreground() const = 0;
    // Returns the window that was in front before.
    virtual HWND SetForeground(HWND window) = 0;
    // A window leaving the front hands it to another window of its program only while it still
    // holds it: false, with nothing changed, when another program's window took it meanwhile. From
    // null: a front left to nobody, taken only while nobody holds it.
    virtual bool PassForeground(HWND from, HWND to) = 0;
    virtual HWND Capture() const = 0;
    virtual void SetCapture(HWND window) = 0;
    // The device took the capture away: only this program's own copy of it changes.
    virtual void SetCaptureMirror(HWND window) {}

    // False when another window holds the key, or this window holds another key under the id.
    virtual bool RegisterHotKey(const HotKey& hotKey) = 0;
    virtual bool UnregisterHotKey(HWND window, int id) = 0;
    virtual void UnregisterHotKeys(HWND window) = 0;
    virtual std::optional<HotKey> FindHotKey(UINT virtualKey) const = 0;

    // Keyboard hooks, the newest first. With the device process every program's hooks see every
    // key on the phone, each run on the thread that set it.
    virtual HHOOK AddKeyboardHook(HOOKPROC proc, std::shared_ptr<ThreadQueue> thread) = 0;
    virtual bool RemoveKeyboardHook(HHOOK hook) = 0;
    virtual std::vector<KeyboardHook> KeyboardHooks() const = 0;

    virtual void SetFullScreen(HWND window, DWORD state) = 0;
    // The SHFS_ flags last set for the window (0 when none).
    virtual DWORD FullScreenState(HWND window) const = 0;

    virtual ScreenMetrics Screen() const = 0;
    // Sets the device's screen format and the icon sizes (0 for those of the screen's profile).
    virtual void SetScreen(const ScreenMetrics& screen) = 0;
};

// The desktop of the current device: the device process's when one runs on the device as the
// program first asks, else the program's own.
Desktop& CurrentDesktop();

}  // namespace hostce
