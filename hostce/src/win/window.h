// A window of this program and its class. The owner's thread changes a window; other threads may
// invalidate it and read its place and style (IsWindowVisible, GetWindowRect), so the update region,
// the style and the rectangle are guarded.
#pragma once

#include <hostce/win.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace hostce {

struct ThreadQueue;

struct WindowClass {
    std::u16string name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    HBRUSH background = nullptr;
    HCURSOR cursor = nullptr;
};

// The part of a window that needs painting, kept as its bounds, and whether its background is to
// be erased first. Any thread adds to it; the owner takes it when it paints.
class UpdateRegion {
public:
    void Add(const RECT& area, bool erase);
    bool Pending() const { return pending_.load(); }
    // The bounds, or an empty rectangle when nothing is pending.
    RECT Bounds() const;
    // Empties the region when rect (null for all) covers its bounds.
    void Validate(const RECT* rect);
    // Empties the region and returns what it held.
    RECT Take(bool& erase);

private:
    mutable std::mutex mutex_;
    std::atomic<bool> pending_{false};
    RECT bounds_{};
    bool erase_ = false;
};

struct Window {
    HWND handle = nullptr;
    std::shared_ptr<ThreadQueue> queue;
    std::shared_ptr<WindowClass> cls;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    std::atomic<DWORD> style{0};
    DWORD exStyle = 0;
    HWND parent = nullptr;
    HWND owner = nullptr;
    std::vector<HWND> children;  // bottom first
    std::u16string title;
    LONG_PTR userData = 0;
    LONG_PTR id = 0;
    bool created = false;
    std::atomic<bool> destroying{false};
    UpdateRegion update;
    HWND lastActivePopup = nullptr;

    // A dialog's state: its procedure (bound after creation), DWL_MSGRESULT, DWL_USER and its end.
    bool isDialog = false;
    DLGPROC dlgProc = nullptr;
    LONG_PTR msgResult = 0;
    LONG_PTR dlgUser = 0;
    bool ended = false;
    INT_PTR result = 0;

    // In the parent's client coordinates; on the screen for a top-level window.
    RECT Rect() const {
        std::lock_guard lock(rectMutex_);
        return rect_;
    }
    void SetRect(const RECT& rect) {
        std::lock_guard lock(rectMutex_);
        rect_ = rect;
    }
    // The client area in client coordinates.
    RECT Client() const {
        RECT r = Rect();
        return RECT{0, 0, r.right - r.left, r.bottom - r.top};
    }
    int Width() const { return Client().right; }
    int Height() const { return Client().bottom; }

    bool IsChildStyle() const { return (style & WS_CHILD) != 0; }
    bool Visible() const { return (style & WS_VISIBLE) != 0; }
    bool Enabled() const { return (style & WS_DISABLED) == 0; }

private:
    mutable std::mutex rectMutex_;
    RECT rect_{};
};

}  // namespace hostce
