// Windows: creation and destruction, geometry and visibility, text and window longs, painting
// and device contexts.
#include <algorithm>

#include <hostce/crt.h>
#include <hostce/kernel.h>

#include "core/process.h"
#include "core/rect.h"
#include "core/windowsurfaces.h"
#include "gdi/screen.h"
#include "win/desktop.h"
#include "win/windowmanager.h"

namespace hostce {

namespace {

constexpr uint64_t kStubDcBit = uint64_t(1) << 62;

RECT ClientOf(const Window& w) { return RECT{0, 0, w.Width(), w.Height()}; }

// The drawing service the windows report to: the GDI's screen, installed on first use unless another
// service has been installed.
WindowSurfaces* Surfaces() {
    if (auto* surfaces = CurrentWindowSurfaces()) return surfaces;
    return InstallScreen();
}

// A window draws only where it shows through its parents: the clip (client coordinates) is cut by
// the window's client area and by each parent's.
RECT ClipThroughParents(const Window& w, const RECT& clip) {
    RECT cut = Intersect(clip, ClientOf(w));
    POINT at{0, 0};  // the window's client origin in the current parent's client coordinates
    for (auto c = Wm().FindAny(w.handle); c && c->IsChildStyle() && c->parent;) {
        at.x += c->rect.left;
        at.y += c->rect.top;
        auto parent = Wm().FindAny(c->parent);
        if (!parent) break;
        cut = Intersect(cut, RECT{-at.x, -at.y, parent->Width() - at.x, parent->Height() - at.y});
        c = parent;
    }
    return cut;
}

bool OnOwnThread(const Window& w) { return w.queue->thread == std::this_thread::get_id(); }

std::shared_ptr<Window> Live(HWND window) {
    auto w = Wm().Find(window);
    if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

void Invalidate(Window& w, const RECT* rect, bool erase) {
    RECT area = rect ? Intersect(*rect, ClientOf(w)) : ClientOf(w);
    if (IsEmpty(area)) return;
    w.update = w.hasUpdate ? Union(w.update, area) : area;
    w.hasUpdate = true;
    w.erase = w.erase || erase;
    if (w.queue->thread != std::this_thread::get_id()) w.queue->Wake();
}

HDC AcquireDc(const Window* w, const RECT& clip) {
    if (auto* surfaces = Surfaces()) {
        if (!w) return surfaces->AcquireDc(nullptr, nullptr, POINT{0, 0}, clip);
        HWND top = TopLevelOf(w->handle);
        POINT origin = ScreenOrigin(w->handle);
        POINT topOrigin = ScreenOrigin(top);
        return surfaces->AcquireDc(w->handle, top, POINT{origin.x - topOrigin.x, origin.y - topOrigin.y},
                                   ClipThroughParents(*w, clip));
    }
    uint64_t window = w ? reinterpret_cast<uint64_t>(w->handle) : reinterpret_cast<uint64_t>(DesktopWindowHandle());
    return reinterpret_cast<HDC>(kStubDcBit | window);
}

bool ReleaseDc(HDC dc) {
    if (!dc) return false;
    if (auto* surfaces = Surfaces()) {
        surfaces->ReleaseDc(dc);
        return true;
    }
    return (reinterpret_cast<uint64_t>(dc) & kStubDcBit) != 0;
}

void DoShow(const std::shared_ptr<Window>& w, bool show) {
    if (show == w->Visible()) return;
    CallProc(w, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if (show) {
        w->style |= WS_VISIBLE;
        Invalidate(*w, nullptr, true);
    } else {
        w->style &= ~DWORD(WS_VISIBLE);
        if (w->parent && w->IsChildStyle()) {
            if (auto parent = Wm().Find(w->parent)) Invalidate(*parent, &w->rect, true);
        }
    }
    if (!w->IsChildStyle()) {
        if (auto* surfaces = Surfaces()) {
            if (show)
                surfaces->TopLevelShown(w->handle, w->rect);
            else
                surfaces->TopLevelHidden(w->handle);
        }
        ReportZOrder();
    }
}

// Moves focus off a window that goes away, is hidden or is disabled.
void DropFocusFrom(const Window& w) {
    auto& queue = *w.queue;
    if (queue.focus && (queue.focus == w.handle || IsDescendant(w.handle, queue.focus))) FocusWindow(nullptr);
}

}  // namespace

void ReportTopLevelPlace(const Window& w) {
    if (auto* surfaces = Surfaces()) surfaces->TopLevelMoved(w.handle, w.rect);
}

void ReportZOrder() {
    auto* surfaces = Surfaces();
    if (!surfaces) return;
    std::vector<TopLevelPlace> places;
    for (HWND h : CurrentDesktop().ZOrder()) {
        if (auto w = Wm().Find(h)) places.push_back(TopLevelPlace{h, w->rect, w->Visible()});
    }
    surfaces->ZOrderChanged(places);
}

}  // namespace hostce

using namespace hostce;

namespace {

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
    w->style = style & ~DWORD(WS_VISIBLE);
    w->exStyle = exStyle;
    w->isDialog = dialog;
    w->title = windowName ? windowName : u"";
    bool child = (style & WS_CHILD) != 0;
    if (child) {
        w->parent = parent;
        w->id = LONG_PTR(reinterpret_cast<uintptr_t>(menu));
    } else if (parent) {
        w->owner = TopLevelOf(parent);
    }
    // A top-level window of default size covers the screen.
    ScreenMetrics screen = CurrentDesktop().Screen();
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) {
        width = child ? 0 : screen.width;
        height = child ? 0 : screen.height;
    }
    w->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};

    wm.Insert(w);
    if (child)
        parentWindow->children.push_back(w->handle);
    else
        CurrentDesktop().AddWindow(w->handle, cls->name, w->title, (exStyle & WS_EX_TOPMOST) != 0);
    // The screen learns of the new window's place before the window can draw.
    if (!child) ReportZOrder();

    CREATESTRUCTW cs{param, instance, menu,        parent,     w->Height(), w->Width(),
                     x,     y,        LONG(style), windowName, className,   exStyle};
    LRESULT created = CallProc(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs));
    if (created == -1) {
        DestroyWindow(w->handle);
        SetLastError(ERROR_CANCELLED);
        return nullptr;
    }
    if (!wm.Find(w->handle)) return nullptr;  // destroyed while it was being created
    w->created = true;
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
        if (w->destroying) return TRUE;
        w->destroying = true;
        auto& queue = *w->queue;
        bool topLevel = !w->IsChildStyle();

        if (w->Visible()) {
            w->style &= ~DWORD(WS_VISIBLE);
            if (topLevel) {
                if (auto* surfaces = Surfaces()) surfaces->TopLevelHidden(window);
            }
        }
        // Activation and the focus leave before anything is destroyed, as when the window is hidden.
        if (queue.active == window) ActivateNextAfter(window);
        DropFocusFrom(*w);

        // Owned and child windows go first.
        for (const auto& other : wm.All()) {
            if (other->owner == window && !other->destroying) DestroyWindow(other->handle);
        }
        std::vector<HWND> children = w->children;
        for (auto it = children.rbegin(); it != children.rend(); ++it) DestroyWindow(*it);

        CallProc(w, WM_DESTROY, 0, 0);

        DropFocusFrom(*w);  // in case WM_DESTROY gave it back
        if (queue.active == window) queue.active = nullptr;
        CurrentDesktop().UnregisterHotKeys(window);
        if (CurrentDesktop().Capture() == window) CurrentDesktop().SetCapture(nullptr);
        RemoveWindowTimers(queue, window);
        RemoveWindowMessages(queue, window);
        if (w->parent) {
            if (auto parent = wm.FindAny(w->parent)) std::erase(parent->children, window);
        }
        for (const auto& other : wm.All()) {
            if (other->lastActivePopup == window) other->lastActivePopup = nullptr;
        }
        if (topLevel) {
            CurrentDesktop().RemoveWindow(window);
            if (auto* surfaces = Surfaces()) surfaces->TopLevelDestroyed(window);
            ReportZOrder();
        }
        wm.Erase(window);
        return TRUE;
    });
}

BOOL IsWindow(HWND window) {
    if (window == DesktopWindowHandle()) return TRUE;
    return Wm().Find(window) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window) {
    auto& wm = Wm();
    auto w = wm.Find(window);
    while (w) {
        if (!w->Visible()) return FALSE;
        if (!w->IsChildStyle() || !w->parent) return TRUE;
        w = wm.Find(w->parent);
    }
    return FALSE;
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
        if (bool(enable) == !wasDisabled) return wasDisabled;
        if (enable) {
            w->style &= ~DWORD(WS_DISABLED);
        } else {
            w->style |= WS_DISABLED;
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
    return (w->style & WS_POPUP) ? w->owner : nullptr;
}

HWND GetDesktopWindow() { return DesktopWindowHandle(); }

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
    return Guarded<HWND>(nullptr, [&]() -> HWND {
        std::u16string cls, title;
        if (className) {
            if (IS_INTRESOURCE(className)) {
                auto c = Wm().FindClass(className);
                if (!c) return nullptr;
                cls = c->name;
            } else {
                cls = className;
            }
        }
        if (windowName) title = windowName;
        return CurrentDesktop().Find(className ? &cls : nullptr, windowName ? &title : nullptr);
    });
}

DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId) {
    auto w = Wm().Find(window);
    if (!w) return 0;
    if (processId) *processId = DWORD(ProcessId());
    return w->queue->threadId;
}

BOOL SetWindowTextW(HWND window, LPCWSTR text) {
    if (!Live(window)) return FALSE;
    return SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowTextW(HWND window, LPWSTR text, int maxCount) {
    auto w = Live(window);
    if (!w || !text || maxCount <= 0) return 0;
    int n = std::min<int>(int(w->title.size()), maxCount - 1);
    std::copy_n(w->title.begin(), n, text);
    text[n] = 0;
    return n;
}

int GetWindowTextLengthW(HWND window) {
    auto w = Live(window);
    return w ? int(w->title.size()) : 0;
}

HWND GetDlgItem(HWND dialog, int id) {
    auto& wm = Wm();
    auto w = Live(dialog);
    if (!w) return nullptr;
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
        if (w->IsChildStyle() && w->parent) {
            if (auto parent = wm.Find(w->parent)) siblings.assign(parent->children.rbegin(), parent->children.rend());
        } else {
            siblings = CurrentDesktop().ZOrder();
        }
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
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
    auto w = Live(window);
    if (!w) return 0;
    LONG_PTR old = GetWindowLongPtrW(window, index);
    switch (index) {
        case GWL_USERDATA:
            w->userData = value;
            return old;
        case GWL_STYLE:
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

LONG GetWindowLongW(HWND window, int index) { return LONG(GetWindowLongPtrW(window, index)); }
LONG SetWindowLongW(HWND window, int index, LONG value) { return LONG(SetWindowLongPtrW(window, index, value)); }

BOOL ShowWindow(HWND window, int command) {
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        auto w = Live(window);
        if (!w) return FALSE;
        bool was = w->Visible();
        if (command == SW_HIDE) {
            if (!was) return FALSE;
            DoShow(w, false);
            DropFocusFrom(*w);
            if (!w->IsChildStyle() && w->queue->active == window) ActivateNextAfter(window);
            return TRUE;
        }
        DoShow(w, true);
        bool activate = command != SW_SHOWNA && command != SW_SHOWNOACTIVATE && command != SW_MINIMIZE;
        if (activate && !w->IsChildStyle() && !(w->exStyle & WS_EX_NOACTIVATE) && w->Enabled())
            ActivateWindow(window, WA_ACTIVE);
        return was ? TRUE : FALSE;
    });
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        auto w = Live(window);
        if (!w) return FALSE;
        RECT old = w->rect;
        RECT r = old;
        if (!(flags & SWP_NOMOVE)) {
            r = RECT{x, y, x + (old.right - old.left), y + (old.bottom - old.top)};
        }
        if (!(flags & SWP_NOSIZE)) {
            r.right = r.left + std::max(cx, 0);
            r.bottom = r.top + std::max(cy, 0);
        }
        w->rect = r;
        bool moved = r.left != old.left || r.top != old.top;
        bool sized = (r.right - r.left) != (old.right - old.left) || (r.bottom - r.top) != (old.bottom - old.top);
        bool topLevel = !w->IsChildStyle();

        if (!(flags & SWP_NOZORDER)) {
            if (topLevel) {
                auto& desktop = CurrentDesktop();
                if (insertAfter == HWND_TOPMOST)
                    desktop.SetTopmost(window, true);
                else if (insertAfter == HWND_NOTOPMOST)
                    desktop.SetTopmost(window, false);
                else if (insertAfter == HWND_TOP)
                    desktop.Raise(window);
                else if (insertAfter == HWND_BOTTOM)
                    desktop.Lower(window);
                else
                    desktop.PlaceBelow(window, insertAfter);
            } else if (auto parent = Wm().Find(w->parent)) {
                auto& siblings = parent->children;
                std::erase(siblings, window);
                if (insertAfter == HWND_BOTTOM)
                    siblings.insert(siblings.begin(), window);
                else
                    siblings.push_back(window);
            }
        }
        if (topLevel && (moved || sized)) ReportTopLevelPlace(*w);
        if (topLevel && !(flags & SWP_NOZORDER)) ReportZOrder();
        if (flags & SWP_HIDEWINDOW) ShowWindow(window, SW_HIDE);
        if (moved) CallProc(w, WM_MOVE, 0, MAKELPARAM(r.left, r.top));
        if (sized) {
            CallProc(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right - r.left, r.bottom - r.top));
            if (!(flags & SWP_NOREDRAW)) Invalidate(*w, nullptr, true);
        }
        if (flags & SWP_SHOWWINDOW) DoShow(w, true);
        if (!(flags & SWP_NOACTIVATE) && topLevel && w->Visible() && w->Enabled() && !(w->exStyle & WS_EX_NOACTIVATE))
            ActivateWindow(window, WA_ACTIVE);
        return TRUE;
    });
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(window, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL GetWindowRect(HWND window, LPRECT rect) {
    if (!rect) return FALSE;
    if (window == DesktopWindowHandle()) {
        ScreenMetrics s = CurrentDesktop().Screen();
        *rect = RECT{0, 0, s.width, s.height};
        return TRUE;
    }
    auto w = Live(window);
    if (!w) return FALSE;
    POINT origin = ScreenOrigin(window);
    *rect = RECT{origin.x, origin.y, origin.x + w->Width(), origin.y + w->Height()};
    return TRUE;
}

BOOL GetClientRect(HWND window, LPRECT rect) {
    if (!rect) return FALSE;
    if (window == DesktopWindowHandle()) return GetWindowRect(window, rect);
    auto w = Live(window);
    if (!w) return FALSE;
    *rect = ClientOf(*w);
    return TRUE;
}

BOOL ClientToScreen(HWND window, LPPOINT point) {
    if (!point || !Live(window)) return FALSE;
    POINT origin = ScreenOrigin(window);
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

BOOL ScreenToClient(HWND window, LPPOINT point) {
    if (!point || !Live(window)) return FALSE;
    POINT origin = ScreenOrigin(window);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

HWND WindowFromPoint(POINT point) {
    auto& wm = Wm();
    for (HWND top : CurrentDesktop().ZOrder()) {
        auto w = wm.Find(top);
        if (!w || !w->Visible()) continue;
        const RECT& r = w->rect;
        if (point.x < r.left || point.x >= r.right || point.y < r.top || point.y >= r.bottom) continue;
        // The deepest visible child under the point, topmost child first.
        POINT local{point.x - r.left, point.y - r.top};
        for (bool descended = true; descended;) {
            descended = false;
            for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
                auto c = wm.Find(*it);
                if (!c || !c->Visible()) continue;
                const RECT& cr = c->rect;
                if (local.x >= cr.left && local.x < cr.right && local.y >= cr.top && local.y < cr.bottom) {
                    local = POINT{local.x - cr.left, local.y - cr.top};
                    w = c;
                    descended = true;
                    break;
                }
            }
        }
        return w->handle;
    }
    return nullptr;
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        if (!window) {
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
    if (!rect || (rect->left <= w->update.left && rect->top <= w->update.top && rect->right >= w->update.right &&
                  rect->bottom >= w->update.bottom)) {
        w->hasUpdate = false;
        w->erase = false;
        w->update = RECT{};
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL) {
    auto w = Live(window);
    if (!w) return FALSE;
    if (rect) *rect = w->hasUpdate ? w->update : RECT{};
    return w->hasUpdate ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND window) {
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        auto w = Live(window);
        if (!w) return FALSE;
        if (w->hasUpdate && IsWindowVisible(window)) CallProc(w, WM_PAINT, 0, 0);
        return TRUE;
    });
}

HDC BeginPaint(HWND window, LPPAINTSTRUCT paint) {
    return Guarded<HDC>(nullptr, [&]() -> HDC {
        auto w = Live(window);
        if (!w || !paint) return nullptr;
        *paint = PAINTSTRUCT{};
        paint->rcPaint = w->hasUpdate ? w->update : RECT{};
        bool erase = w->erase;
        w->hasUpdate = false;
        w->erase = false;
        w->update = RECT{};
        paint->hdc = AcquireDc(w.get(), paint->rcPaint);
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
        if (!window || window == DesktopWindowHandle()) {
            ScreenMetrics s = CurrentDesktop().Screen();
            return AcquireDc(nullptr, RECT{0, 0, s.width, s.height});
        }
        auto w = Live(window);
        if (!w) return nullptr;
        return AcquireDc(w.get(), ClientOf(*w));
    });
}

int ReleaseDC(HWND, HDC dc) { return ReleaseDc(dc) ? 1 : 0; }
