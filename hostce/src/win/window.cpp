// Windows: creation and destruction, the window directory, text, relations and window longs.
#include <algorithm>

#include <hostce/crt.h>
#include <hostce/kernel.h>

#include "core/process.h"
#include "win/crossprogram.h"
#include "win/desktop.h"
#include "win/windowmanager.h"

namespace hostce {

// Implements this program's window calls on top of the window manager's table. Creation puts a
// Window in the table and, for top-level windows, registers it with the desktop before WM_CREATE
// is sent. Destruction tears down owned windows, then children, then the window itself, and erases
// it from the table last. Queries look a handle up in the table first; existence, text and thread
// queries then fall back to the desktop's record of other programs' top-level windows. Window
// longs read and write Window fields directly, and the dialog indices work only on windows created
// as dialogs.
std::shared_ptr<Window> Live(HWND window) {
    auto w = Wm().Find(window);
    if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

// True only on the thread whose queue the window was given at creation; DestroyWindow refuses
// every other thread with this.
bool OnOwnThread(const Window& w) { return w.queue->thread == std::this_thread::get_id(); }

// Focus is held per thread queue, so only the window's own queue is checked; if w or any window
// below it in the parent chain has the focus, focus goes to no window.
void DropFocusFrom(const Window& w) {
    auto& queue = *w.queue;
    if (queue.focus && (queue.focus == w.handle || IsDescendant(w.handle, queue.focus))) FocusWindow(nullptr);
}

}  // namespace hostce

using namespace hostce;

namespace {

// Resolves the class by case-insensitive name or by atom and creates a plain, non-dialog window of
// it; an unknown class fails before any window exists.
HWND CreateWindowImpl(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                      int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    auto cls = Wm().FindClass(className);
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    return CreateWindowOfClass(cls, false, exStyle, className, windowName, style, x, y, width, height, parent, menu,
                               instance, param);
}

}  // namespace

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    return Guarded<HWND>(nullptr, [&] {
        return CreateWindowImpl(exStyle, className, windowName, style, x, y, width, height, parent, menu, instance,
                                param);
    });
}

HWND hostce::CreateWindowOfClass(const std::shared_ptr<WindowClass>& cls, bool dialog, DWORD exStyle, LPCWSTR className,
                                 LPCWSTR windowName, DWORD style, int x, int y, int width, int height, HWND parent,
                                 HMENU menu, HINSTANCE instance, LPVOID param) {
    auto& wm = Wm();
    // The desktop handle as parent means no parent, so the window is top-level and WS_CHILD then
    // fails below.
    if (parent == DesktopWindowHandle()) parent = nullptr;
    std::shared_ptr<Window> parentWindow;
    if (parent) {
        parentWindow = wm.Find(parent);
        if (!parentWindow) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
    } else if (style & WS_CHILD) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }

    auto w = std::make_shared<Window>();
    w->handle = NewWindowHandle();
    w->queue = wm.Queue();
    w->cls = cls;
    w->proc = cls->proc;
    w->instance = instance;
    // WS_VISIBLE is left out of the stored style so the window is not shown before WM_CREATE
    // returns; ShowWindow applies it at the end.
    w->style = style & ~DWORD(WS_VISIBLE);
    w->exStyle = exStyle;
    w->isDialog = dialog;
    w->title = windowName ? CutTitle(windowName) : u"";
    bool child = (style & WS_CHILD) != 0;
    if (child) {
        w->parent = parent;
        // For a child, the menu argument carries the control id that GetDlgItem and GWL_ID read.
        w->id = LONG_PTR(reinterpret_cast<uintptr_t>(menu));
    } else if (parent) {
        // Ownership goes to the parent's top-level ancestor, so passing a child control as parent
        // makes its top-level window the owner.
        w->owner = TopLevelOf(parent);
    }
    // A top-level window of default size covers the screen.
    ScreenMetrics screen = CurrentDesktop().Screen();
    // A default x also discards y, so the window starts at the origin.
    if (x == CW_USEDEFAULT) x = y = 0;
    // Only width is tested: a default width replaces the height too, and a child of default size
    // gets 0 by 0.
    if (width == CW_USEDEFAULT) {
        width = child ? 0 : screen.width;
        height = child ? 0 : screen.height;
    }
    // Negative sizes clamp to zero: x 10 with width -5 gives left 10 and right 10.
    w->SetRect(RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)});

    // Inserted before WM_CREATE so the handler can already pass its handle to these calls.
    wm.Insert(w);
    // Appended to the bottom-first list, a new child starts above its siblings. Only top-level
    // windows go to the desktop.
    if (child)
        parentWindow->children.push_back(w->handle);
    else
        CurrentDesktop().AddWindow(w->handle, cls->name, w->title, (exStyle & WS_EX_TOPMOST) != 0);
    if (!child) CurrentDesktop().Placed(w->handle, w->Rect(), false);
    // The screen learns of the new window's place before the window can draw.
    if (!child) ReportZOrder();

    // cx and cy come from the clamped rectangle, so a default-size top-level window reports the
    // screen size, and hwndParent is null when the desktop was passed.
    CREATESTRUCTW cs{param, instance, menu,        parent,     w->Height(), w->Width(),
                     x,     y,        LONG(style), windowName, className,   exStyle};
    LRESULT created = CallProc(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs));
    // A -1 from WM_CREATE destroys the half-made window, which still gets WM_DESTROY, and the call
    // fails.
    if (created == -1) {
        DestroyWindow(w->handle);
        SetLastError(ERROR_CANCELLED);
        return nullptr;
    }
    if (!wm.Find(w->handle)) return nullptr;  // destroyed while it was being created
    w->created = true;
    // A window created visible gets WM_SIZE before it is shown; one created hidden gets none here.
    if (style & WS_VISIBLE) {
        CallProc(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->Width(), w->Height()));
        ShowWindow(w->handle, SW_SHOW);
    }
    return w->handle;
}

BOOL DestroyWindow(HWND window) {
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        auto& wm = Wm();
        auto w = Live(window);
        if (!w) return FALSE;
        if (!OnOwnThread(*w)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        // Set before the teardown so nested calls, from the owned-window loop, from WM_DESTROY
        // handlers or from a failed WM_CREATE, return TRUE at once instead of running it twice.
        if (w->destroying) return TRUE;
        w->destroying = true;
        auto& queue = *w->queue;
        bool topLevel = !w->IsChildStyle();

        if (w->Visible()) {
            w->style &= ~DWORD(WS_VISIBLE);
            if (topLevel) {
                Surfaces().TopLevelHidden(window);
            }
        }
        // Activation and the focus leave before anything is destroyed, as when the window is hidden.
        if (queue.active == window) ActivateNextAfter(window);
        DropFocusFrom(*w);

        // Owned and child windows go first.
        for (const auto& other : wm.All()) {
            if (other->owner == window && !other->destroying) DestroyWindow(other->handle);
        }
        // Copied because each child's DestroyWindow erases it from this list; walking backwards
        // destroys the topmost child first.
        std::vector<HWND> children = w->children;
        for (auto it = children.rbegin(); it != children.rend(); ++it) DestroyWindow(*it);

        // Sent only after all owned and child windows are gone, so children get WM_DESTROY before
        // their parent.
        CallProc(w, WM_DESTROY, 0, 0);

        DropFocusFrom(*w);  // in case WM_DESTROY gave it back
        if (queue.active == window) queue.active = nullptr;
        CurrentDesktop().UnregisterHotKeys(window);
        if (CurrentDesktop().Capture() == window) CurrentDesktop().SetCapture(nullptr);
        RemoveWindowTimers(queue, window);
        RemoveWindowMessages(queue, window);
        if (w->parent) {
            // FindAny, because the parent may itself be partway through destruction.
            if (auto parent = wm.FindAny(w->parent)) std::erase(parent->children, window);
        }
        for (const auto& other : wm.All()) {
            // Windows that recorded this one as their last active popup forget it, so
            // GetLastActivePopup falls back to the window itself.
            if (other->lastActivePopup == window) other->lastActivePopup = nullptr;
        }
        if (topLevel) {
            CurrentDesktop().RemoveWindow(window);
            Surfaces().TopLevelDestroyed(window);
            ReportZOrder();
        }
        wm.Erase(window);
        return TRUE;
    });
}

namespace {

// Another program's top-level window, as the device's desktop knows it.
std::optional<DesktopWindow> Foreign(HWND window) {
    // Own handles are even, so odd values and this program's handles are turned away before the
    // desktop is asked.
    if (!window || IsOwnWindowHandle(window) || (reinterpret_cast<uintptr_t>(window) & 1)) return std::nullopt;
    return CurrentDesktop().Describe(window);
}

}  // namespace

BOOL IsWindow(HWND window) {
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        if (window == DesktopWindowHandle()) return TRUE;
        if (Wm().Find(window)) return TRUE;
        return Foreign(window) ? TRUE : FALSE;
    });
}

BOOL IsWindowEnabled(HWND window) {
    auto w = Wm().Find(window);
    return w && w->Enabled() ? TRUE : FALSE;
}

BOOL EnableWindow(HWND window, BOOL enable) {
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        auto w = Live(window);
        if (!w) return FALSE;
        bool wasDisabled = !w->Enabled();
        // Returns the previous disabled state and sends nothing when the state would not change:
        // enabling an enabled window returns FALSE with no WM_ENABLE.
        if (bool(enable) == !wasDisabled) return wasDisabled;
        if (enable) {
            w->style &= ~DWORD(WS_DISABLED);
        } else {
            w->style |= WS_DISABLED;
            // A disabled window gives up the focus, also when a descendant holds it, and the mouse
            // capture.
            DropFocusFrom(*w);
            if (CurrentDesktop().Capture() == window) LoseCapture(window);
        }
        CallProc(w, WM_ENABLE, enable ? TRUE : FALSE, 0);
        return wasDisabled;
    });
}

BOOL IsChild(HWND parent, HWND window) { return IsDescendant(parent, window) ? TRUE : FALSE; }

HWND GetParent(HWND window) {
    auto w = Live(window);
    if (!w) return nullptr;
    if (w->IsChildStyle()) return w->parent;
    // An owned window without WS_POPUP reports null here even though it has an owner.
    return (w->style & WS_POPUP) ? w->owner : nullptr;
}

HWND GetDesktopWindow() { return DesktopWindowHandle(); }

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
    return Guarded<HWND>(nullptr, [&]() -> HWND {
        std::u16string cls, title;
        if (className) {
            // An atom is turned into its class name because the desktop searches by name; an atom
            // no class holds finds no window.
            if (IS_INTRESOURCE(className)) {
                auto c = Wm().FindClass(className);
                if (!c) return nullptr;
                cls = c->name;
            } else {
                cls = className;
            }
        }
        if (windowName) title = windowName;
        // A null class or title reaches the desktop as a null pointer, leaving that field
        // unmatched.
        return CurrentDesktop().Find(className ? &cls : nullptr, windowName ? &title : nullptr);
    });
}

DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId) {
    return Guarded<DWORD>(0, [&]() -> DWORD {
        if (auto w = Wm().Find(window)) {
            if (processId) *processId = DWORD(ProcessId());
            return w->queue->threadId;
        }
        auto other = Foreign(window);
        if (!other) return 0;
        if (processId) *processId = other->processId;
        return other->threadId;
    });
}

BOOL SetWindowTextW(HWND window, LPCWSTR text) {
    if (!Live(window)) return FALSE;
    // Going through WM_SETTEXT lets the window procedure handle the text; its result decides the
    // return value.
    return SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowTextW(HWND window, LPWSTR text, int maxCount) {
    return Guarded<int>(0, [&]() -> int {
        // No buffer or no room for the terminator writes nothing and sets no error.
        if (!text || maxCount <= 0) return 0;
        std::u16string title;
        if (auto w = Wm().Find(window)) {
            title = w->title;
        } else if (auto other = Foreign(window)) {
            title = other->title;
        } else {
            return Fail(ERROR_INVALID_WINDOW_HANDLE, 0);
        }
        // Leaves room for the terminator: title "Settings" with maxCount 5 copies "Sett" and
        // returns 4.
        int n = std::min<int>(int(title.size()), maxCount - 1);
        std::copy_n(title.begin(), n, text);
        text[n] = 0;
        return n;
    });
}

int GetWindowTextLengthW(HWND window) {
    auto w = Live(window);
    // Only this program's windows; other handles give 0.
    return w ? int(w->title.size()) : 0;
}

HWND GetDlgItem(HWND dialog, int id) {
    auto& wm = Wm();
    auto w = Live(dialog);
    if (!w) return nullptr;
    // Direct children only, searched from the bottom of the z-order up; the first with the id
    // wins.
    for (HWND c : w->children) {
        auto child = wm.Find(c);
        if (child && child->id == id) return c;
    }
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

int GetDlgCtrlID(HWND window) {
    auto w = Live(window);
    return w ? int(w->id) : 0;
}

HWND GetWindow(HWND window, UINT relation) {
    return Guarded<HWND>(nullptr, [&]() -> HWND {
        auto& wm = Wm();
        auto w = Live(window);
        if (!w) return nullptr;
        if (relation == GW_OWNER) return w->owner;
        if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.back();
        // Siblings, topmost first.
        std::vector<HWND> siblings;
        // children is bottom first, so reversing gives topmost first; top-level siblings come from
        // the desktop's z-order.
        if (w->IsChildStyle() && w->parent) {
            if (auto parent = wm.Find(w->parent)) siblings.assign(parent->children.rbegin(), parent->children.rend());
        } else {
            siblings = CurrentDesktop().ZOrder();
        }
        // With siblings A, B, C and window B, NEXT gives C and PREV gives A; if the window is
        // absent, FIRST and LAST still answer while NEXT and PREV give null.
        auto it = std::find(siblings.begin(), siblings.end(), window);
        if (siblings.empty()) return nullptr;
        switch (relation) {
            case GW_HWNDFIRST:
                return siblings.front();
            case GW_HWNDLAST:
                return siblings.back();
            case GW_HWNDNEXT:
                return it != siblings.end() && it + 1 != siblings.end() ? *(it + 1) : nullptr;
            case GW_HWNDPREV:
                return it != siblings.end() && it != siblings.begin() ? *(it - 1) : nullptr;
            default:
                return nullptr;
        }
    });
}

HWND GetLastActivePopup(HWND window) {
    auto& wm = Wm();
    auto w = Live(window);
    if (!w) return nullptr;
    // The recorded popup counts only while it exists, is visible and is enabled.
    if (w->lastActivePopup) {
        auto popup = wm.Find(w->lastActivePopup);
        if (popup && popup->Visible() && popup->Enabled()) return popup->handle;
    }
    return window;
}

LONG_PTR GetWindowLongPtrW(HWND window, int index) {
    auto w = Live(window);
    if (!w) return 0;
    switch (index) {
        case GWL_USERDATA:
            return w->userData;
        case GWL_STYLE:
            // Through LONG, a style with the high bit set, such as WS_POPUP, comes back negative
            // when LONG_PTR is wider.
            return LONG_PTR(LONG(w->style));
        case GWL_EXSTYLE:
            return LONG_PTR(LONG(w->exStyle));
        case GWL_ID:
            return w->id;
        case GWL_WNDPROC:
            return reinterpret_cast<LONG_PTR>(w->proc);
        case GWL_HINSTANCE:
            return reinterpret_cast<LONG_PTR>(w->instance);
    }
    // On windows not created as dialogs the DWL indices end at ERROR_INVALID_INDEX.
    if (w->isDialog) {
        switch (index) {
            case DWL_MSGRESULT:
                return w->msgResult;
            case DWL_DLGPROC:
                return reinterpret_cast<LONG_PTR>(w->dlgProc);
            case DWL_USER:
                return w->dlgUser;
        }
    }
    // A valid field holding zero also returns 0 but sets no error, so callers tell the two apart
    // with GetLastError.
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
    auto w = Live(window);
    if (!w) return 0;
    // Read first; for an unknown index this read already sets ERROR_INVALID_INDEX.
    LONG_PTR old = GetWindowLongPtrW(window, index);
    switch (index) {
        case GWL_USERDATA:
            w->userData = value;
            return old;
        case GWL_STYLE:
            // WS_VISIBLE keeps its current state whatever value holds, so a visible window stays
            // visible; only showing and hiding change it.
            w->style = (DWORD(value) & ~DWORD(WS_VISIBLE)) | (w->style & WS_VISIBLE);
            return old;
        case GWL_EXSTYLE:
            w->exStyle = DWORD(value);
            return old;
        case GWL_ID:
            w->id = value;
            return old;
        case GWL_WNDPROC:
            w->proc = reinterpret_cast<WNDPROC>(value);
            return old;
    }
    if (w->isDialog) {
        switch (index) {
            case DWL_MSGRESULT:
                w->msgResult = value;
                return old;
            case DWL_DLGPROC:
                w->dlgProc = reinterpret_cast<DLGPROC>(value);
                return old;
            case DWL_USER:
                w->dlgUser = value;
                return old;
        }
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

// Narrows the LONG_PTR result to LONG.
LONG GetWindowLongW(HWND window, int index) { return LONG(GetWindowLongPtrW(window, index)); }

LONG SetWindowLongW(HWND window, int index, LONG value) { return LONG(SetWindowLongPtrW(window, index, value)); }
