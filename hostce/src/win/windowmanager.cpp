// The window manager's tables, thread queues and window handles, and the class calls.
#include "win/windowmanager.h"

#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>

#include <hostce/crt.h>
#include <hostce/kernel.h>

#include "core/process.h"
#include "device/device.h"
#include "gdi/screen.h"
#include "win/crossprogram.h"
#include "win/desktop.h"

namespace hostce {

namespace {

// The program's windows draw on the screen from the start: it is installed before main, and a
// device connection may replace it later.
[[maybe_unused]] WindowSurfaces* const screenInstalled = InstallScreen();

// Keeps the tables of windows, window classes and per-thread message queues behind one mutex. It
// hands out window handles that put the low 24 bits of the process id above a 31-bit serial
// shifted left one bit, so this program's handles are even and are recognised by their bits alone.
// Lookups copy shared pointers out under the lock, so callers work on snapshots and may create or
// destroy windows while walking them. The helpers that climb parent links use FindAny and so also
// see windows still being destroyed. The class calls register, find, describe and remove classes
// by case-insensitive name or by atom.
constexpr uint64_t kSerialMask = 0x7FFFFFFF;

uint64_t Value(HWND window) { return reinterpret_cast<uint64_t>(window); }

// Placed from bit 32 up, clear of the serial field in bits 1 to 31.
uint64_t ProgramBits() { return (uint64_t(ProcessId()) & 0xFFFFFF) << 32; }

bool SameName(const std::u16string& a, LPCWSTR b) { return _wcsicmp(a.c_str(), b) == 0; }

}  // namespace

// A queue belongs to the thread that builds it and records both the std::thread id used for
// ownership checks and the kernel thread id reported to callers; the eventfd is non-blocking so
// waking and clearing never wait.
ThreadQueue::ThreadQueue()
    : thread(std::this_thread::get_id()),
      threadId(DWORD(syscall(SYS_gettid))),
      eventFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

ThreadQueue::~ThreadQueue() {
    if (eventFd >= 0) close(eventFd);
}

// Adds one to the eventfd counter, which makes it readable and wakes a thread waiting on it; write
// failures are ignored.
void ThreadQueue::Wake() {
    uint64_t one = 1;
    ssize_t written = write(eventFd, &one, sizeof one);
    (void)written;
}

// One read returns and resets the whole counter, so several wakes are cleared at once; with
// nothing pending the non-blocking read simply fails.
void ThreadQueue::ClearWake() {
    uint64_t count = 0;
    ssize_t got = read(eventFd, &count, sizeof count);
    (void)got;
}

HWND NewWindowHandle() {
    static std::atomic<uint64_t> serial{1};  // serial 1 is the desktop window
    // The first call yields 2, so the first window's handle is the program bits plus 4; the
    // desktop's serial 1 gives handle 2, which has no program bits.
    uint64_t s = (serial.fetch_add(1) + 1) & kSerialMask;
    return reinterpret_cast<HWND>(ProgramBits() | (s << 1));
}

bool IsOwnWindowHandle(HWND window) {
    uint64_t v = Value(window);
    // With process id 0x1234, handle 0x123400000004 passes, while 0x123400000005 fails on its low
    // bit and 0x123500000004 fails on its program bits.
    return (v & 1) == 0 && (v & ~((kSerialMask << 1) | 1)) == ProgramBits() && (v >> 1) != 0;
}

HWND DesktopWindowHandle() { return reinterpret_cast<HWND>(uint64_t(1) << 1); }

WindowManager::WindowManager(Device&) {}

std::shared_ptr<ThreadQueue> WindowManager::Queue() {
    auto id = std::this_thread::get_id();
    std::lock_guard lock(mutex_);
    // Created lazily, one per thread, on that thread's first call.
    auto& slot = queues_[id];
    if (!slot) slot = std::make_shared<ThreadQueue>();
    return slot;
}

std::shared_ptr<ThreadQueue> WindowManager::QueueOfThread(DWORD threadId) {
    std::lock_guard lock(mutex_);
    // Linear search by kernel thread id; null for a thread that never asked for a queue.
    for (const auto& [id, queue] : queues_)
        if (queue->threadId == threadId) return queue;
    return nullptr;
}

// A window stays findable while its destruction runs, so that WM_DESTROY handlers can still use it.
std::shared_ptr<Window> WindowManager::Find(HWND window) { return FindAny(window); }

std::shared_ptr<Window> WindowManager::FindAny(HWND window) {
    if (!IsOwnWindowHandle(window)) return nullptr;
    std::lock_guard lock(mutex_);
    auto it = windows_.find(Value(window));
    return it == windows_.end() ? nullptr : it->second;
}

// Idle only when every window's queue is waiting with no posted, sent or input messages, and no
// visible window has painting pending; with no windows it is idle.
bool WindowManager::Idle() {
    for (const auto& w : All()) {
        auto& queue = *w->queue;
        if (w->update.Pending() && IsWindowVisible(w->handle)) return false;
        std::lock_guard lock(queue.mutex);
        if (!queue.posted.empty() || !queue.sent.empty() || !queue.input.empty() || !queue.waiting) return false;
    }
    return true;
}

std::vector<std::shared_ptr<Window>> WindowManager::All() {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<Window>> all;
    all.reserve(windows_.size());
    for (const auto& [key, w] : windows_) all.push_back(w);
    return all;
}

void WindowManager::Insert(const std::shared_ptr<Window>& window) {
    std::lock_guard lock(mutex_);
    windows_[Value(window->handle)] = window;
}

void WindowManager::Erase(HWND window) {
    // The entry is moved out and released only after the lock is dropped, so if this was the
    // window's last reference it is destroyed outside mutex_.
    std::shared_ptr<Window> gone;
    {
        std::lock_guard lock(mutex_);
        auto it = windows_.find(Value(window));
        if (it == windows_.end()) return;
        gone = std::move(it->second);
        windows_.erase(it);
    }
}

std::shared_ptr<WindowClass> WindowManager::FindClass(LPCWSTR nameOrAtom) {
    if (!nameOrAtom) return nullptr;
    std::lock_guard lock(mutex_);
    // Small integer values are atoms and are matched only against atoms.
    if (IS_INTRESOURCE(nameOrAtom)) {
        ATOM atom = ATOM(reinterpret_cast<uintptr_t>(nameOrAtom));
        for (const auto& c : classes_)
            if (c->atom == atom) return c;
        return nullptr;
    }
    for (const auto& c : classes_)
        if (SameName(c->name, nameOrAtom)) return c;
    return nullptr;
}

ATOM WindowManager::AddClass(std::shared_ptr<WindowClass> cls) {
    std::lock_guard lock(mutex_);
    // A duplicate name, compared case-insensitively, returns 0 and changes nothing; otherwise
    // atoms count up from nextAtom_.
    for (const auto& c : classes_)
        if (SameName(c->name, cls->name.c_str())) return 0;
    cls->atom = nextAtom_++;
    classes_.push_back(cls);
    return cls->atom;
}

bool WindowManager::RemoveClass(LPCWSTR nameOrAtom) {
    // Looked up before locking, because FindClass takes the same non-recursive mutex.
    auto cls = FindClass(nameOrAtom);
    if (!cls) return false;
    std::lock_guard lock(mutex_);
    std::erase(classes_, cls);
    return true;
}

// Built once on first use and never added to classes_, so FindClass and RemoveClass do not see it.
std::shared_ptr<WindowClass> WindowManager::DialogClass() {
    std::lock_guard lock(mutex_);
    if (!dialogClass_) {
        dialogClass_ = std::make_shared<WindowClass>();
        dialogClass_->name = u"Dialog";
        dialogClass_->atom = 0x8002;
        dialogClass_->proc = DefDlgProcW;
        dialogClass_->style = CS_HREDRAW | CS_VREDRAW;
    }
    return dialogClass_;
}

WindowManager& Wm() { return Device::Current()->Service<WindowManager>(); }

WindowSurfaces& Surfaces() {
    // On the device process the desktop brings the shared screen.
    if (WindowSurfaces* own = CurrentDesktop().OwnSurfaces()) return *own;
    return *CurrentWindowSurfaces();
}

LRESULT CallProc(const std::shared_ptr<Window>& window, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC proc = window->proc;
    // A window with no procedure is handled by DefWindowProcW.
    return proc ? proc(window->handle, message, wParam, lParam)
                : DefWindowProcW(window->handle, message, wParam, lParam);
}

HWND TopLevelOf(HWND window) {
    auto& wm = Wm();
    auto w = wm.FindAny(window);
    // Climbs while the window is a child; a missing parent stops at the last window found, and an
    // unknown handle gives null.
    while (w && w->IsChildStyle() && w->parent) {
        auto parent = wm.FindAny(w->parent);
        if (!parent) break;
        w = parent;
    }
    return w ? w->handle : nullptr;
}

bool IsDescendant(HWND ancestor, HWND window) {
    auto& wm = Wm();
    auto w = wm.FindAny(window);
    // A window is not its own descendant, and the walk stops at the first window that is not a
    // child.
    while (w && w->IsChildStyle() && w->parent) {
        if (w->parent == ancestor) return true;
        w = wm.FindAny(w->parent);
    }
    return false;
}

POINT ScreenOrigin(HWND window) {
    POINT origin{0, 0};
    auto& wm = Wm();
    auto w = wm.FindAny(window);
    // Adds each top-left from the window up to its top-level window, whose rectangle is on the
    // screen: a child at (10, 5) in a top-level window at (100, 200) gives (110, 205).
    while (w) {
        RECT placed = w->Rect();
        origin.x += placed.left;
        origin.y += placed.top;
        if (!w->IsChildStyle() || !w->parent) break;
        w = wm.FindAny(w->parent);
    }
    return origin;
}

}  // namespace hostce

using namespace hostce;

namespace {

ATOM RegisterClassImpl(const WNDCLASSW* wndClass) {
    // Turns away a null class, an atom in place of a name, an empty name and one longer than
    // kMaxClassName.
    if (!wndClass || !wndClass->lpszClassName || IS_INTRESOURCE(wndClass->lpszClassName) || !*wndClass->lpszClassName ||
        std::char_traits<char16_t>::length(wndClass->lpszClassName) > kMaxClassName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto cls = std::make_shared<WindowClass>();
    cls->name = wndClass->lpszClassName;
    cls->style = wndClass->style;
    cls->proc = wndClass->lpfnWndProc;
    cls->instance = wndClass->hInstance;
    cls->background = wndClass->hbrBackground;
    cls->cursor = wndClass->hCursor;
    ATOM atom = Wm().AddClass(cls);
    if (!atom) SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return atom;
}

}  // namespace

ATOM RegisterClassW(const WNDCLASSW* wndClass) {
    return Guarded<ATOM>(0, [&] { return RegisterClassImpl(wndClass); });
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
    auto& wm = Wm();
    // The instance argument plays no part; classes are found by name or atom alone.
    auto cls = wm.FindClass(className);
    if (!cls) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // A class stays while windows of it exist.
    for (const auto& w : wm.All()) {
        // Windows already being destroyed do not hold the class.
        if (w->cls == cls && !w->destroying) {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return FALSE;
        }
    }
    return wm.RemoveClass(className) ? TRUE : FALSE;
}

BOOL GetClassInfoW(HINSTANCE, LPCWSTR className, LPWNDCLASSW wndClass) {
    auto cls = Wm().FindClass(className);
    if (!cls || !wndClass) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *wndClass = WNDCLASSW{};
    wndClass->style = cls->style;
    wndClass->lpfnWndProc = cls->proc;
    wndClass->hInstance = cls->instance;
    wndClass->hbrBackground = cls->background;
    wndClass->hCursor = cls->cursor;
    // Points at the caller's argument, so it stays an atom when an atom was passed.
    wndClass->lpszClassName = className;
    return TRUE;
}

int GetClassNameW(HWND window, LPWSTR className, int maxCount) {
    auto w = Wm().Find(window);
    if (!w || !className || maxCount <= 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // "Button" with maxCount 4 copies "But" and returns 3.
    int n = std::min<int>(int(w->cls->name.size()), maxCount - 1);
    for (int i = 0; i < n; ++i) className[i] = w->cls->name[size_t(i)];
    className[n] = 0;
    return n;
}
