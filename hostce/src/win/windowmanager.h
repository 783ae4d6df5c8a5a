// The window manager of one program: its window classes, its windows, the message queue of each
// thread that owns windows, and the helpers the window calls share.
#pragma once

#include <hostce/kernel.h>
#include <hostce/win.h>

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "core/boundary.h"

namespace hostce {

class Device;

struct WindowClass {
    std::u16string name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    HBRUSH background = nullptr;
    HCURSOR cursor = nullptr;
};

struct Timer {
    HWND window = nullptr;
    UINT_PTR id = 0;
    UINT interval = 0;
    uint64_t due = 0;  // on the clock's Ticks()
    TIMERPROC proc = nullptr;
};

struct ThreadQueue;

// A message sent from another thread, waiting for the owner of the window to serve it.
struct SentMessage {
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool done = false;
    std::shared_ptr<ThreadQueue> sender;
};

// The queue of one thread. Other threads only add to posted and sent (under mutex) and wake it.
struct ThreadQueue {
    ThreadQueue();
    ~ThreadQueue();
    ThreadQueue(const ThreadQueue&) = delete;
    ThreadQueue& operator=(const ThreadQueue&) = delete;
    void Wake();
    void ClearWake();

    std::thread::id thread;
    DWORD threadId = 0;
    int eventFd = -1;

    std::mutex mutex;
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentMessage>> sent;

    std::deque<MSG> input;

    // Touched by the owning thread only.
    bool quit = false;
    int quitCode = 0;
    std::vector<Timer> timers;
    UINT_PTR nextThreadTimerId = 1;
    HWND active = nullptr;
    HWND focus = nullptr;
    MSG last{};
};

struct Window {
    HWND handle = nullptr;
    std::shared_ptr<ThreadQueue> queue;
    std::shared_ptr<WindowClass> cls;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect{};  // in the parent's client coordinates; on the screen for a top-level window
    HWND parent = nullptr;
    HWND owner = nullptr;
    std::vector<HWND> children;  // bottom first
    std::u16string title;
    LONG_PTR userData = 0;
    LONG_PTR id = 0;
    bool created = false;
    std::atomic<bool> destroying{false};
    bool hasUpdate = false;
    bool erase = false;
    RECT update{};
    HWND lastActivePopup = nullptr;

    // A dialog's state: its procedure (bound after creation), DWL_MSGRESULT, DWL_USER and its end.
    bool isDialog = false;
    DLGPROC dlgProc = nullptr;
    LONG_PTR msgResult = 0;
    LONG_PTR dlgUser = 0;
    bool ended = false;
    INT_PTR result = 0;

    bool IsChildStyle() const { return (style & WS_CHILD) != 0; }
    bool Visible() const { return (style & WS_VISIBLE) != 0; }
    bool Enabled() const { return (style & WS_DISABLED) == 0; }
    int Width() const { return rect.right - rect.left; }
    int Height() const { return rect.bottom - rect.top; }
};

class WindowManager {
public:
    explicit WindowManager(Device& device);

    // The calling thread's queue, made on first use.
    std::shared_ptr<ThreadQueue> Queue();
    std::shared_ptr<ThreadQueue> QueueOfThread(DWORD threadId);
    // A live window of this program; null for a stale, foreign or destroyed handle.
    std::shared_ptr<Window> Find(HWND window);
    std::shared_ptr<Window> FindAny(HWND window);  // also while its destruction runs
    // Windows of this program, in creation order.
    std::vector<std::shared_ptr<Window>> All();
    void Insert(const std::shared_ptr<Window>& window);
    void Erase(HWND window);

    std::shared_ptr<WindowClass> FindClass(LPCWSTR nameOrAtom);
    ATOM AddClass(std::shared_ptr<WindowClass> cls);  // 0 when the name is taken
    bool RemoveClass(LPCWSTR nameOrAtom);
    std::shared_ptr<WindowClass> DialogClass();

    HCURSOR cursor = nullptr;
    bool penDown = false;
    bool keyDown[256] = {};       // as of the key messages read from the queue
    bool asyncKeyDown[256] = {};  // as of the keys pressed

private:
    std::mutex mutex_;
    std::map<uint64_t, std::shared_ptr<Window>> windows_;
    std::map<std::thread::id, std::shared_ptr<ThreadQueue>> queues_;
    std::vector<std::shared_ptr<WindowClass>> classes_;
    std::shared_ptr<WindowClass> dialogClass_;
    ATOM nextAtom_ = 0xC000;
};

// The window manager of the current device's program.
WindowManager& Wm();

// Window handles: even, the program in bits 32 to 55, a serial never reused in bits 1 to 31.
HWND NewWindowHandle();
bool IsOwnWindowHandle(HWND window);
HWND DesktopWindowHandle();

// CreateWindowExW with the class given; dialogs are created through here with the dialog class.
HWND CreateWindowOfClass(const std::shared_ptr<WindowClass>& cls, bool dialog, DWORD exStyle, LPCWSTR className,
                         LPCWSTR windowName, DWORD style, int x, int y, int width, int height, HWND parent, HMENU menu,
                         HINSTANCE instance, LPVOID param);
// Calls a window procedure with no lock held.
LRESULT CallProc(const std::shared_ptr<Window>& window, UINT message, WPARAM wParam, LPARAM lParam);
// The top-level window a window belongs to.
HWND TopLevelOf(HWND window);
bool IsDescendant(HWND ancestor, HWND window);
// The window's client origin on the screen.
POINT ScreenOrigin(HWND window);

// Activation (activation.cpp).
void ActivateWindow(HWND window, int how);
void ActivateNextAfter(HWND leaving);
void FocusWindow(HWND window);
void LoseCapture(HWND window);

// The queue (message.cpp).
bool FetchMessage(ThreadQueue& queue, MSG& msg, HWND filter, UINT min, UINT max, bool remove);
// Waits until something may be there: a post or send, a wait source, or the deadline (clock ticks;
// UINT64_MAX for none). On the virtual clock a wait with nothing else to do jumps to the deadline.
// Returns false when the deadline passed.
bool WaitForWork(ThreadQueue& queue, uint64_t deadline);
// Runs what is readable now without waiting.
void PollOnce(ThreadQueue& queue);
uint64_t NextTimerDue(ThreadQueue& queue, HWND filter);
void ServeSentMessages(ThreadQueue& queue);
void RemoveWindowMessages(ThreadQueue& queue, HWND window);
void RemoveWindowTimers(ThreadQueue& queue, HWND window);

// The surface hooks (window.cpp).
void ReportTopLevelPlace(const Window& window);
void ReportZOrder();

}  // namespace hostce
