// The window manager of one program: its window classes, its windows, the message queue of each
// thread that owns windows, and the steps the window calls share.
#pragma once

#include <hostce/kernel.h>
#include <hostce/win.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/boundary.h"
#include "core/windowsurfaces.h"
#include "win/threadqueue.h"
#include "win/window.h"

namespace hostce {

class Device;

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
    // Every thread of the program that owns windows has handled its input, its posted and sent
    // messages and painted what is invalid, and waits; timers still running do not count.
    bool Idle();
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
// The window that comes forward in place of this top-level one: while a modal window it owns runs
// (it is disabled), the last active pop-up it owns, followed down while that one is disabled in
// turn; otherwise the window itself.
HWND RunningPopupOf(HWND window);
void ActivateWindow(HWND window, int how);
// The front that its holder left to nobody comes to the window (or the pop-up running over it),
// only while nobody took it meanwhile.
void TakeFrontLeftToNobody(HWND window);
void ActivateNextAfter(HWND leaving);
// Another program's window took the pen, and with it the capture, from this one.
void CaptureTaken(HWND window, HWND taker);
// Another program's window took the foreground from this one.
void Deactivated(HWND window, HWND winner);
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

// Modal loops (dialog.cpp). Serves every window of the thread while `open` holds and the program
// has not quit; a quit fetched here is posted again for the loop outside. `take`, when given, sees
// each message first and keeps the ones it answers true for from being dispatched.
void RunModalLoop(const std::function<bool()>& open, const std::function<bool(const MSG&)>& take = nullptr);
// The end of a modal window the phone draws itself: its owner enabled again unless it was disabled
// before, the window's user data let go and the window destroyed.
void EndModalWindow(HWND window, HWND ownerTop, bool ownerWasDisabled);

// The window calls' shared steps (window.cpp, windowpos.cpp, paint.cpp).
// A live window, or null with ERROR_INVALID_WINDOW_HANDLE.
std::shared_ptr<Window> Live(HWND window);
bool OnOwnThread(const Window& window);
// Adds to the window's update region (null for its whole client area) and wakes its owner.
void Invalidate(Window& window, const RECT* rect, bool erase);
// Shows or hides a window, telling the window, the screen and the z-order.
void DoShow(const std::shared_ptr<Window>& window, bool show);
// Moves focus off a window that goes away, is hidden or is disabled.
void DropFocusFrom(const Window& window);
// The drawing service the windows report to, installed when the program starts.
WindowSurfaces& Surfaces();
void ReportTopLevelPlace(const Window& window);
void ReportZOrder();

}  // namespace hostce
