// The window base: dispatch from message to slot, creation with its single-instance test,
// modal dialogs from the program's template, ending and destroying.
#include "framework/qorwnd.h"

#include <hostce/resource.h>

#include "framework/qorstringhelper.h"

namespace {

// Used when Create gets a null or empty class name; a copy of it is what the window registers and
// what the single-instance test looks for.
constexpr WCHAR kDefaultClass[] = u"QorClassDefault";

// The point of a pen message: both halves of lParam taken without sign.
POINT PointOf(LPARAM lParam) { return POINT{LONG(LOWORD(lParam)), LONG(HIWORD(lParam))}; }

// Stores the object in the window's user data and links the handle back to it. WindowProc only
// dispatches to an object whose window field matches the handle, so both halves are needed before
// any slot runs.
CQorWnd* Bind(HWND window, CQorWnd* self) {
    SetWindowLongPtrW(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->window = window;
    return self;
}

}  // namespace

// paintsItself 1 makes OnPaint bracket OnDraw with BeginPaint and EndPaint. isWindow 0 means the
// object is treated as a dialog until Create sets it.
CQorWnd::CQorWnd()
    : helper(CQorStringHelper::Instance()),
      window(nullptr),
      instance(nullptr),
      paintsItself(1),
      isWindow(0),
      classAtom(0),
      className(nullptr) {}

// Destroy unbinds the user data, so messages that reach the window after the object is gone go to
// the default procedure.
CQorWnd::~CQorWnd() { Destroy(); }

// Create passes the object through the CREATESTRUCT and DoDialog passes it through the
// WM_INITDIALOG lParam; each is bound on its first message. Messages before the bind, or after
// WM_DESTROY or Destroy cleared the window field, reach DefWindowProcW only.
LRESULT CQorWnd::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        auto* record = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* self = record ? static_cast<CQorWnd*>(record->lpCreateParams) : nullptr;
        if (!self) return DefWindowProcW(window, message, wParam, lParam);
        // The OnCreate result is returned as it is, without the -1 test below, so an override that
        // returns -1 from WM_CREATE makes window creation fail.
        return Bind(window, self)->OnCreate(window, wParam, lParam);
    }
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<CQorWnd*>(lParam);
        if (!self) return DefWindowProcW(window, message, wParam, lParam);
        return Bind(window, self)->OnCreate(window, wParam, lParam);
    }
    auto* self = reinterpret_cast<CQorWnd*>(GetWindowLongPtrW(window, GWL_USERDATA));
    if (!self || self->window != window) return DefWindowProcW(window, message, wParam, lParam);

    LRESULT result;
    // Every message from WM_USER up goes to OnUserMessage with its number, so none of them reaches
    // the switch; 0x03FF lies just below WM_USER and keeps its own slot.
    if (message >= WM_USER) {
        result = self->OnUserMessage(window, message, wParam, lParam);
        return result == -1 ? self->DefaultProc(window, message, wParam, lParam) : result;
    }
    switch (message) {
        case WM_PAINT:
            result = self->OnPaint(window, wParam, lParam);
            break;
        case WM_SETTINGCHANGE:
            result = self->OnSettingChange(window, wParam, lParam);
            break;
        case WM_SIZE:
            result = self->OnSize(window, wParam, lParam);
            break;
        case WM_NOTIFY:
            result = self->OnNotify(window, wParam, lParam);
            break;
        case WM_DRAWITEM:
            result = self->OnDrawItem(window, wParam, lParam);
            break;
        case WM_MEASUREITEM:
            result = self->OnMeasureItem(window, wParam, lParam);
            break;
        case WM_CHAR:
            result = self->OnChar(window, wParam, lParam);
            break;
        case WM_KEYDOWN:
            result = self->OnKeyDown(window, wParam, lParam);
            break;
        case WM_KEYUP:
            result = self->OnKeyUp(window, wParam, lParam);
            break;
        case WM_ERASEBKGND:
            result = self->OnEraseBkgnd(window, wParam, lParam);
            break;
        case WM_LBUTTONUP:
            result = self->OnLButtonUp(window, PointOf(lParam));
            break;
        case WM_LBUTTONDOWN:
            result = self->OnLButtonDown(window, PointOf(lParam));
            break;
        case WM_MOUSEMOVE:
            result = self->OnMouseMove(window, PointOf(lParam));
            break;
        case WM_TIMER:
            result = self->OnTimer(window, wParam, lParam);
            break;
        case WM_DESTROY:
            result = self->OnDestroy(window, wParam, lParam);
            // Cleared again after the slot, so an override of OnDestroy that keeps the handle
            // still leaves later messages, such as WM_NCDESTROY, to the default procedure.
            self->window = nullptr;
            break;
        case WM_COMMAND:
            result = self->OnCommand(window, wParam, lParam);
            break;
        case WM_ACTIVATE:
            result = self->OnActivate(window, wParam, lParam);
            break;
        case WM_HOTKEY:
            result = self->OnHotKey(window, wParam, lParam);
            break;
        case WM_HSCROLL:
            result = self->OnHScroll(window, wParam, lParam);
            break;
        case WM_VSCROLL:
            result = self->OnVScroll(window, wParam, lParam);
            break;
        case WM_KILLFOCUS:
            result = self->OnKillFocus(window, wParam, lParam);
            break;
        case WM_SETFOCUS:
            result = self->OnSetFocus(window, wParam, lParam);
            break;
        case 0x03FF:
            result = self->OnMessage3FF(window, wParam, lParam);
            break;
        case WM_SYSCOLORCHANGE:
            result = self->OnSysColorChange(window, wParam, lParam);
            break;
        case WM_CTLCOLORSTATIC:
            result = self->OnCtlColorStatic(window, wParam, lParam);
            break;
        case WM_CTLCOLORBTN:
            result = self->OnCtlColorBtn(window, wParam, lParam);
            break;
        case WM_COPYDATA:
            result = self->OnCopyData(window, wParam, lParam);
            break;
        case WM_HELP:
            result = self->OnHelp(window, wParam, lParam);
            break;
        case WM_ENTERMENULOOP:
            result = self->OnEnterMenuLoop(window, wParam, lParam);
            break;
        case WM_EXITMENULOOP:
            result = self->OnExitMenuLoop(window, wParam, lParam);
            break;
        case WM_CAPTURECHANGED:
            result = self->OnCaptureChanged(window, wParam, lParam);
            break;
        case WM_CLOSE:
        case WM_QUIT:
            result = self->OnClose(window, wParam, lParam);
            break;
        default:
            // Messages without a slot go to the virtual DefaultProc, which a subclass may replace.
            return self->DefaultProc(window, message, wParam, lParam);
    }
    // For example, the base OnSize returns -1, so WM_SIZE ends in DefaultProc; any other value
    // becomes the message's result.
    return result == -1 ? self->DefaultProc(window, message, wParam, lParam) : result;
}

// The base OnDraw returns -1, so a class that does not override it still gets BeginPaint and
// EndPaint here, and WM_PAINT then goes on to the default procedure as well. OnDraw gets the whole
// client rectangle, not the update region.
LRESULT CQorWnd::OnPaint(HWND window, WPARAM, LPARAM) {
    if (!paintsItself) return -1;
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client{};
    GetClientRect(window, &client);
    LRESULT result = OnDraw(dc, &client);
    EndPaint(window, &paint);
    return result;
}

LRESULT CQorWnd::OnDraw(HDC, RECT*) { return -1; }
LRESULT CQorWnd::OnSettingChange(HWND, WPARAM, LPARAM) { return -1; }
LRESULT CQorWnd::OnSize(HWND, WPARAM, LPARAM) { return -1; }
LRESULT CQorWnd::OnNotify(HWND, WPARAM, LPARAM) { return -1; }
LRESULT CQorWnd::OnDrawItem(HWND, WPARAM, LPARAM) { return -1; }
LRESULT CQorWnd::OnMeasureItem(HWND, WPARAM, LPARAM) { return -1; }
LRESULT CQorWnd::OnChar(HWND, WPARAM, LPARAM) { return -1; }
LRESULT CQorWnd::OnKeyDown(HWND, WPARAM, LPARAM) { return -1; }
LRESULT CQorWnd::OnKeyUp(HWND, WPARAM, LPARAM) { return -1; }
LRESULT CQorWnd::OnEraseBkgnd(HWND, WPARAM, LPARAM) { return -1; }
LRESULT CQorWnd::OnUserMessage(HWND, UINT, WPARAM, LPARAM) { return -1; }
// Returns 1, so creation goes ahead, and for a dialog the value is what WM_INITDIALOG returns.
LRESULT CQorWnd::OnCreate(HWND, WPARAM, LPARAM) { return Handled(); }
LRESULT CQorWnd::OnLButtonUp(HWND, POINT) { return -1; }
LRESULT CQorWnd::OnLButtonDown(HWND, POINT) { return -1; }
LRESULT CQorWnd::OnMouseMove(HWND, POINT) { return -1; }
LRESULT CQorWnd::OnTimer(HWND, WPARAM, LPARAM) { return -1; }

// Returns 1, so WM_DESTROY counts as handled and DefaultProc is not called for it.
LRESULT CQorWnd::OnDestroy(HWND, WPARAM, LPARAM) {
    window = nullptr;
    return 1;
}

LRESULT CQorWnd::OnCommand(HWND, WPARAM, LPARAM) { return -1; }
LRESULT CQorWnd::OnActivate(HWND, WPARAM, LPARAM) { return -1; }

LRESULT CQorWnd::DefaultProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CQorWnd::OnHotKey(HWND, WPARAM, LPARAM) { return -1; }
LRESULT CQorWnd::OnReserved() { return -1; }
LRESULT CQorWnd::OnHScroll(HWND, WPARAM, LPARAM) { return -1; }
LRESULT CQorWnd::OnVScroll(HWND, WPARAM, LPARAM) { return -1; }
LRESULT CQorWnd::OnKillFocus(HWND, WPARAM, LPARAM) { return -1; }
LRESULT CQorWnd::OnSetFocus(HWND, WPARAM, LPARAM) { return -1; }
LRESULT CQorWnd::OnMessage3FF(HWND, WPARAM, LPARAM) { return -1; }
LRESULT CQorWnd::OnSysColorChange(HWND, WPARAM, LPARAM) { return -1; }
LRESULT CQorWnd::OnCtlColorStatic(HWND, WPARAM, LPARAM) { return -1; }
LRESULT CQorWnd::OnCtlColorBtn(HWND, WPARAM, LPARAM) { return -1; }
LRESULT CQorWnd::OnCopyData(HWND, WPARAM, LPARAM) { return -1; }
LRESULT CQorWnd::OnHelp(HWND, WPARAM, LPARAM) { return -1; }
LRESULT CQorWnd::OnEnterMenuLoop(HWND, WPARAM, LPARAM) { return -1; }
LRESULT CQorWnd::OnExitMenuLoop(HWND, WPARAM, LPARAM) { return -1; }
LRESULT CQorWnd::OnCaptureChanged(HWND, WPARAM, LPARAM) { return -1; }

// Returns 1, so DefWindowProcW does not destroy the window on WM_CLOSE. A window only ends the
// message loop and is torn down later by Destroy; a dialog ends with result 0.
LRESULT CQorWnd::OnClose(HWND window, WPARAM, LPARAM) {
    if (isWindow)
        PostQuitMessage(0);
    else
        EndDialog(window, 0);
    return 1;
}

// Destroy first drops any earlier window, registered class and name. isWindow is set before
// anything can fail, so OnClose, EndModal and Destroy take the window paths.
int CQorWnd::Create(LPCWSTR title, HWND parent, HINSTANCE instance, LPCWSTR className, int x, int y, int width,
                    int height, DWORD exStyle, DWORD style) {
    Destroy();
    this->instance = instance;
    isWindow = 1;
    this->className = CQorStringHelper::Duplicate(className && *className ? className : kDefaultClass);
    // Without the copy there is no class name to register or search for, so creation ends with 0.
    if (!this->className) return 0;
    // A second window of the same class and title is refused: the first one comes forward.
    if (title && *title && FindWindowW(this->className, title)) {
        BringToFront(title);
        return 0;
    }
    // The class is registered under the copied name, and Destroy unregisters it. Registration
    // fails while a class of that name is still registered.
    classAtom = RegisterWndClass();
    if (!classAtom) return 0;
    // The object goes in as the creation parameter that WindowProc binds at WM_CREATE, before
    // CreateWindowExW returns.
    HWND created = CreateWindowExW(exStyle, MAKEINTATOM(classAtom), title, style, x, y, width, height, parent, nullptr,
                                   instance, this);
    window = created;
    return window ? 1 : 0;
}

// A window still held means this object is already showing, so it is brought forward instead of
// opening a second one.
INT_PTR CQorWnd::DoDialog(HWND parent, HINSTANCE instance, int templateId) {
    if (window) {
        BringToFront(nullptr);
        return 1;
    }
    // Frees a class and name left by an earlier Create; isWindow 0 then makes closing call
    // EndDialog.
    Destroy();
    isWindow = 0;
    this->instance = instance;
    HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(templateId), RT_DIALOG);
    const void* dialogTemplate = found ? LockResource(LoadResource(instance, found)) : nullptr;
    if (!dialogTemplate) return -1;
    // Blocks until EndDialog, whose result becomes the return value. For example, EndModal(IDOK)
    // makes DoDialog return IDOK.
    return DialogBoxIndirectParamW(instance, static_cast<LPCDLGTEMPLATEW>(dialogTemplate), parent, WindowProc,
                                   reinterpret_cast<LPARAM>(this));
}

// Queued messages for this window are dispatched first, so input already posted to it is handled
// before it closes. For a window, PostQuitMessage passes result on as the quit code of the message
// loop.
void CQorWnd::EndModal(INT_PTR result) {
    HWND own = window;
    if (!own || !IsWindow(own)) return;
    MSG msg;
    while (PeekMessageW(&msg, own, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (isWindow)
        PostQuitMessage(int(result));
    else
        EndDialog(own, result);
}

int CQorWnd::Destroy() {
    if (window && IsWindow(window)) {
        // The field is cleared before the window goes, so WindowProc finds no matching object
        // during destruction. The messages DestroyWindow sends go to the default procedure, and
        // OnDestroy does not run on this path.
        HWND own = window;
        window = nullptr;
        // A dialog's window outlives EndDialog, and the object may be gone before it: a message
        // that comes later must find no object and go to the default procedure.
        if (GetWindowLongPtrW(own, GWL_USERDATA) == reinterpret_cast<LONG_PTR>(this))
            SetWindowLongPtrW(own, GWL_USERDATA, 0);
        if (isWindow)
            DestroyWindow(own);
        else
            EndDialog(own, 1);
    }
    // Runs after the window is gone, because a class cannot be unregistered while windows of it
    // exist. classAtom is nonzero only after Create registered the class.
    if (classAtom && className && *className) {
        UnregisterClassW(className, instance);
        classAtom = 0;
    }
    // Releases the name copied by Create; Destroy returns 1 on every path.
    CQorStringHelper::Free(&className);
    return 1;
}

// The object's own window comes first. From Create, Destroy has already cleared it, so the window
// found by class and title is used.
int CQorWnd::BringToFront(LPCWSTR title) {
    HWND found = title && *title ? FindWindowW(className, title) : nullptr;
    HWND chosen = window ? window : found;
    if (!chosen) return 0;
    // The odd form also brings the window's last active pop-up forward.
    SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(chosen) | 1));
    return 1;
}

ATOM CQorWnd::RegisterWndClass() {
    // No cursor, icon or background brush is set, so the default WM_ERASEBKGND handling erases
    // nothing and the window's own painting must cover its background.
    WNDCLASSW wc{};
    wc.style = 0x0203;  // horizontal and vertical redraw, no close item
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = className;
    // 0 on failure, which makes Create return 0.
    return RegisterClassW(&wc);
}
