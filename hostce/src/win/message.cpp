// The message queue: sent, posted and input messages, the quit state, paint and timers in that
// order; the one wait; the window procedure defaults; timers.
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <algorithm>
#include <climits>

#include <hostce/gdi.h>
#include <hostce/kernel.h>
#include <hostce/time.h>

#include "core/clock.h"
#include "core/waitsources.h"
#include "win/crossprogram.h"
#include "win/desktop.h"
#include "win/devicelink.h"
#include "win/windowmanager.h"

namespace hostce {

namespace {

// Shorter intervals are raised to this: SetTimer with elapse 0 fires every 10 ticks.
constexpr UINT kMinimumTimer = 10;

// 0 and 0 take every message; anything else is an inclusive range.
bool InRange(UINT message, UINT min, UINT max) { return (min == 0 && max == 0) || (message >= min && message <= max); }

// A null filter takes every window. The filter -1 takes only messages without a window, such as
// thread messages. Any other filter takes the window itself and its descendants.
bool ForFilter(HWND window, HWND filter) {
    if (!filter) return true;
    if (filter == reinterpret_cast<HWND>(LONG_PTR(-1))) return window == nullptr;
    return window == filter || IsDescendant(filter, window);
}

// The first match in queue order wins; without remove the message is only copied.
bool TakeFrom(std::deque<MSG>& queue, MSG& msg, HWND filter, UINT min, UINT max, bool remove) {
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (ForFilter(it->hwnd, filter) && InRange(it->message, min, max)) {
            msg = *it;
            if (remove) queue.erase(it);
            return true;
        }
    }
    return false;
}

// Times come from Clock, so under a virtual clock the stamps follow virtual time.
void Stamp(MSG& msg) { msg.time = DWORD(Clock::Get().Ticks()); }

}  // namespace

// Each send is taken off under the lock and run without it, so a handler can send or post to this
// same queue. The loop runs until the list is empty, including sends added by handlers. A step run
// this way, or a window that has gone, answers 0.
void ServeSentMessages(ThreadQueue& queue) {
    for (;;) {
        std::shared_ptr<SentMessage> sent;
        {
            std::lock_guard lock(queue.mutex);
            if (queue.sent.empty()) return;
            sent = queue.sent.front();
            queue.sent.pop_front();
        }
        LRESULT result = 0;
        if (sent->run)
            sent->run();
        else if (auto w = Wm().Find(sent->window))
            result = CallProc(w, sent->message, sent->wParam, sent->lParam);
        {
            // done is set under this queue's mutex, which is the one the sender locks to read it,
            // and before the sender is woken, so the woken sender sees the result.
            std::lock_guard lock(queue.mutex);
            sent->result = result;
            sent->done = true;
        }
        if (sent->sender) sent->sender->Wake();
        if (sent->onDone) sent->onDone(result);
    }
}

bool FetchMessage(ThreadQueue& queue, MSG& msg, HWND filter, UINT min, UINT max, bool remove) {
    // Sends are served on every fetch, whatever the filter, so a thread reading only some messages
    // still answers other threads.
    ServeSentMessages(queue);
    bool found = false;
    {
        std::lock_guard lock(queue.mutex);
        found = TakeFrom(queue.posted, msg, filter, min, max, remove) ||
                TakeFrom(queue.input, msg, filter, min, max, remove);
    }
    // The quit state comes after every queued message, and only an unfiltered read sees it.
    if (!found && queue.quit && !filter && InRange(WM_QUIT, min, max)) {
        msg = MSG{nullptr, WM_QUIT, WPARAM(queue.quitCode), 0, 0, {}};
        Stamp(msg);
        if (remove) queue.quit = false;
        found = true;
    }
    // Paint is not queued. The first window of this queue, in All() order, that is visible, has a
    // pending update and is not being destroyed, comes back each time until it is validated.
    if (!found && InRange(WM_PAINT, min, max)) {
        for (const auto& w : Wm().All()) {
            if (w->queue.get() == &queue && w->update.Pending() && !w->destroying && IsWindowVisible(w->handle) &&
                ForFilter(w->handle, filter)) {
                msg = MSG{w->handle, WM_PAINT, 0, 0, 0, {}};
                Stamp(msg);
                found = true;
                break;
            }
        }
    }
    if (!found && InRange(WM_TIMER, min, max)) {
        uint64_t now = Clock::Get().Ticks();
        Timer* due = nullptr;
        for (auto& t : queue.timers) {
            // The earliest due timer wins. Timers are never queued, so a killed timer gives no
            // more WM_TIMER.
            if (t.due <= now && ForFilter(t.window, filter) && (!due || t.due < due->due)) due = &t;
        }
        if (due) {
            msg = MSG{due->window, WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->proc), 0, {}};
            Stamp(msg);
            // Re-armed from now, not from the time it was due, so a late timer fires once:
            // interval 100, due 1000, fetched at 1250, fires next at 1350. A peek does not re-arm
            // it.
            if (remove) due->due = now + due->interval;
            found = true;
        }
    }
    if (found && remove) {
        // last feeds GetMessagePos and GetMessageTime, and only messages that were removed set it.
        queue.last = msg;
        // The key state a program reads follows the key messages it has taken.
        if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP)
            Wm().keyDown[msg.wParam & 0xFF] = msg.message == WM_KEYDOWN;
    }
    return found;
}

uint64_t NextTimerDue(ThreadQueue& queue, HWND filter) {
    // UINT64_MAX, no timer, makes WaitForWork wait without a timeout. A time already past makes it
    // return at once.
    uint64_t next = UINT64_MAX;
    for (const auto& t : queue.timers)
        if (ForFilter(t.window, filter)) next = std::min(next, t.due);
    return next;
}

namespace {

// Polls the queue's wake descriptor and the registered wait sources; runs what is readable.
bool Poll(ThreadQueue& queue, int timeoutMs) {
    RunBeforeWaitHooks();
    // Registered before the sources are copied: one added after the copy wakes this wait.
    WaitingOn waiting(queue.eventFd);
    std::vector<WaitSource> sources = CurrentWaitSources();
    std::vector<pollfd> fds;
    // Slot 0 is the wake descriptor, and slot i is source i - 1.
    fds.push_back(pollfd{queue.eventFd, POLLIN, 0});
    for (const auto& s : sources) fds.push_back(pollfd{s.fd, POLLIN, 0});
    // A zero timeout, as in PeekMessage, does not count as waiting, so it never tells the device
    // the thread is idle.
    if (timeoutMs != 0) {
        queue.waiting = true;
        // The device may be waiting to hear that the program is idle: this thread may be the last
        // of its threads to have run out of work.
        DeviceLink::ThreadWaits();
    }
    int n = poll(fds.data(), fds.size(), timeoutMs);
    queue.waiting = false;
    // 0 is a timeout; a negative result counts as nothing woken.
    if (n <= 0) return false;
    // The wake is cleared only when it fired, so a later Wake still ends the next wait.
    if (fds[0].revents) queue.ClearWake();
    for (size_t i = 1; i < fds.size(); ++i) {
        // Readable sources run here on this thread, in their order, after the poll has returned.
        if (fds[i].revents && sources[i - 1].onReadable) sources[i - 1].onReadable();
    }
    return true;
}

}  // namespace

void PollOnce(ThreadQueue& queue) { Poll(queue, 0); }

// True when something woke the wait, false when the deadline came. Under a virtual clock a wait
// with no deadline blocks in poll. With a deadline, the sources are checked once and, when nothing
// is ready, the clock jumps to the deadline, so the timer due then fires without real waiting.
bool WaitForWork(ThreadQueue& queue, uint64_t deadline) {
    auto& clock = Clock::Get();
    uint64_t now = clock.Ticks();
    if (deadline != UINT64_MAX && now >= deadline) return false;
    if (clock.IsVirtual()) {
        if (deadline == UINT64_MAX) return Poll(queue, -1);
        // Nothing to wait for but the deadline: the virtual clock jumps there.
        if (Poll(queue, 0)) return true;
        clock.AdvanceTo(deadline);
        return false;
    }
    // Capped at INT_MAX milliseconds: a deadline 5000 ticks away gives a 5000 ms poll.
    int timeout = deadline == UINT64_MAX ? -1 : int(std::min<uint64_t>(deadline - now, INT_MAX));
    return Poll(queue, timeout);
}

// Only posted and input messages are removed; sends waiting in the list are still served.
void RemoveWindowMessages(ThreadQueue& queue, HWND window) {
    std::lock_guard lock(queue.mutex);
    std::erase_if(queue.posted, [&](const MSG& m) { return m.hwnd == window; });
    std::erase_if(queue.input, [&](const MSG& m) { return m.hwnd == window; });
}

void RemoveWindowTimers(ThreadQueue& queue, HWND window) {
    std::erase_if(queue.timers, [&](const Timer& t) { return t.window == window; });
}

}  // namespace hostce

using namespace hostce;

namespace {

LRESULT SendMessageImpl(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& wm = Wm();
    // A broadcast sends to each window in z-order and always answers 0.
    if (window == HWND_BROADCAST) {
        for (HWND h : CurrentDesktop().ZOrder()) SendMessageW(h, message, wParam, lParam);
        return 0;
    }
    auto w = wm.Find(window);
    if (!w) {
        // Another program's window goes through the device process.
        if (DeviceLink* link = window && !IsOwnWindowHandle(window) ? DeviceLink::Current() : nullptr)
            return link->SendTo(window, message, wParam, lParam);
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // The same thread calls the procedure directly, with no queueing, so sends can nest.
    if (w->queue->thread == std::this_thread::get_id()) return CallProc(w, message, wParam, lParam);

    // Another thread's window: queue the message there and serve this thread's own incoming sends
    // while the reply is awaited.
    auto self = wm.Queue();
    // Both threads hold the message. sender lets the target wake this thread once the message is
    // done.
    auto sent = std::make_shared<SentMessage>();
    sent->window = window;
    sent->message = message;
    sent->wParam = wParam;
    sent->lParam = lParam;
    sent->sender = self;
    auto target = w->queue;
    {
        std::lock_guard lock(target->mutex);
        target->sent.push_back(sent);
    }
    target->Wake();
    // While waiting, this thread serves the sends made to it, so two threads that send to each
    // other both go on. Posted and input messages wait until the send returns.
    for (;;) {
        ServeSentMessages(*self);
        {
            std::lock_guard lock(target->mutex);
            if (sent->done) return sent->result;
        }
        WaitForWork(*self, UINT64_MAX);
    }
}

}  // namespace

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return Guarded<LRESULT>(0, [&] { return SendMessageImpl(window, message, wParam, lParam); });
}

namespace {

constexpr WCHAR kHomeScreenClass[] = u"DesktopExplorerWindow";

// A broadcast posts to each window in z-order and always answers TRUE.
BOOL PostMessageImpl(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& wm = Wm();
    if (window == HWND_BROADCAST) {
        for (HWND h : CurrentDesktop().ZOrder()) PostMessageW(h, message, wParam, lParam);
        return TRUE;
    }
    // The desktop window is the phone's home screen: its class names it in the window directory.
    if (window == DesktopWindowHandle()) {
        HWND home = FindWindowW(kHomeScreenClass, nullptr);
        // No home-screen window, or a lookup that found the desktop window itself, is an invalid
        // handle.
        if (!home || home == DesktopWindowHandle()) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        window = home;
    }
    std::shared_ptr<ThreadQueue> queue;
    if (!window) {
        // A null window posts a thread message to the caller's own queue, which the filter -1
        // reads.
        queue = wm.Queue();
    } else {
        auto w = wm.Find(window);
        if (!w && !IsOwnWindowHandle(window)) {
            if (DeviceLink* link = DeviceLink::Current()) return link->PostTo(window, message, wParam, lParam);
        }
        // One of this program's handles that is not found or is being destroyed fails, as does
        // another program's handle when no device process runs.
        if (!w || w->destroying) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        queue = w->queue;
    }
    MSG msg{window, message, wParam, lParam, 0, {}};
    Stamp(msg);
    {
        std::lock_guard lock(queue->mutex);
        queue->posted.push_back(msg);
    }
    if (queue->thread != std::this_thread::get_id()) queue->Wake();
    return TRUE;
}

}  // namespace

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return Guarded<BOOL>(FALSE, [&] { return PostMessageImpl(window, message, wParam, lParam); });
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        auto queue = Wm().QueueOfThread(threadId);
        // An unknown thread gets ERROR_INVALID_THREAD_ID; a known thread's queue is woken on every
        // post.
        if (!queue) {
            SetLastError(ERROR_INVALID_THREAD_ID);
            return FALSE;
        }
        MSG msg{nullptr, message, wParam, lParam, 0, {}};
        Stamp(msg);
        {
            std::lock_guard lock(queue->mutex);
            queue->posted.push_back(msg);
        }
        queue->Wake();
        return TRUE;
    });
}

// Sets a state and queues nothing: the quit is read after every queued message, and a second call
// overwrites the code.
void PostQuitMessage(int exitCode) {
    auto queue = Wm().Queue();
    queue->quit = true;
    queue->quitCode = exitCode;
}

BOOL GetMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax) {
    return Guarded<BOOL>(-1, [&]() -> BOOL {
        if (!msg) return FALSE;
        auto queue = Wm().Queue();
        for (;;) {
            // Waits until the next timer due for this filter. The function returns FALSE on the
            // quit and removes the quit state.
            if (FetchMessage(*queue, *msg, window, filterMin, filterMax, true)) return msg->message != WM_QUIT;
            WaitForWork(*queue, NextTimerDue(*queue, window));
        }
    });
}

BOOL PeekMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT remove) {
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        if (!msg) return FALSE;
        auto queue = Wm().Queue();
        bool take = (remove & PM_REMOVE) != 0;
        // When nothing is ready, one poll without blocking runs the readable sources, which can
        // queue messages; then the queue is read once more.
        if (FetchMessage(*queue, *msg, window, filterMin, filterMax, take)) return TRUE;
        PollOnce(*queue);
        return FetchMessage(*queue, *msg, window, filterMin, filterMax, take) ? TRUE : FALSE;
    });
}

namespace {

// Only a timer of this thread with the same window, the same id and the same proc as lParam
// matches.
TIMERPROC LiveTimerProc(const ThreadQueue& queue, HWND window, UINT_PTR id, LPARAM lParam) {
    for (const auto& t : queue.timers)
        if (t.proc && t.window == window && t.id == id && reinterpret_cast<LPARAM>(t.proc) == lParam) return t.proc;
    return nullptr;
}

}  // namespace

LRESULT DispatchMessageW(const MSG* msg) {
    return Guarded<LRESULT>(0, [&]() -> LRESULT {
        if (!msg) return 0;
        // A WM_TIMER runs a callback only when it is the callback of one of this thread's live timers:
        // the lParam of a WM_TIMER posted by hand is a number, never code to run.
        if (msg->message == WM_TIMER && msg->lParam) {
            if (TIMERPROC proc = LiveTimerProc(*Wm().Queue(), msg->hwnd, msg->wParam, msg->lParam)) {
                // The callback runs in place of the window procedure and gets the current tick
                // count.
                proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
                return 0;
            }
        }
        auto w = Wm().Find(msg->hwnd);
        if (!w) return 0;
        // A window of another thread is refused with ERROR_ACCESS_DENIED.
        if (w->queue->thread != std::this_thread::get_id()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
        LRESULT result = CallProc(w, msg->message, msg->wParam, msg->lParam);
        // A paint handler that did not validate its window would be asked again forever.
        if (msg->message == WM_PAINT && w->update.Pending()) ValidateRect(msg->hwnd, nullptr);
        return result;
    });
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return Guarded<LRESULT>(0, [&]() -> LRESULT {
        auto w = Wm().Find(window);
        // An unknown window, and any message not listed, answers 0.
        if (!w) return 0;
        switch (message) {
            case WM_CLOSE:
                DestroyWindow(window);
                return 0;
            case WM_PAINT: {
                PAINTSTRUCT ps;
                BeginPaint(window, &ps);
                EndPaint(window, &ps);
                return 0;
            }
            case WM_ERASEBKGND: {
                // The class's brush fills what is being painted; a class without one leaves it to the
                // window. Brushes given as a system colour index (COLOR_x + 1) have no colour table here.
                HBRUSH brush = w->cls ? w->cls->background : nullptr;
                // A brush value up to 64 is a colour index: the erase counts as done, and nothing
                // is drawn.
                if (!brush || reinterpret_cast<uintptr_t>(brush) <= 64) return brush ? 1 : 0;
                RECT box;
                // Only a simple, rectangular clip box is filled; the erase counts as done either
                // way.
                if (wParam && GetClipBox(reinterpret_cast<HDC>(wParam), &box) == SIMPLEREGION) {
                    FillRect(reinterpret_cast<HDC>(wParam), &box, brush);
                }
                return 1;
            }
            case WM_ACTIVATE:
                // Activation, other than WA_INACTIVE, gives the focus to the window when it is
                // enabled.
                if (LOWORD(wParam) != WA_INACTIVE && w->Enabled()) SetFocus(window);
                return 0;
            case WM_SETTEXT: {
                // A null text empties the title. Titles of top-level windows go to the desktop
                // too.
                w->title = lParam ? CutTitle(reinterpret_cast<LPCWSTR>(lParam)) : u"";
                if (!w->IsChildStyle()) CurrentDesktop().SetTitle(window, w->title);
                return TRUE;
            }
            case WM_GETTEXT: {
                auto* text = reinterpret_cast<LPWSTR>(lParam);
                if (!text || wParam == 0) return 0;
                // wParam is the buffer size including the terminator: "Hello" with 4 copies "Hel"
                // and answers 3.
                size_t n = std::min(w->title.size(), size_t(wParam) - 1);
                std::copy_n(w->title.begin(), n, text);
                text[n] = 0;
                return LRESULT(n);
            }
            case WM_GETTEXTLENGTH:
                return LRESULT(w->title.size());
            default:
                return 0;
        }
    });
}

LRESULT CallWindowProcW(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A null procedure answers 0.
    return proc ? proc(window, message, wParam, lParam) : 0;
}

DWORD GetMessagePos() {
    auto queue = Wm().Queue();
    // The point of the last message removed, 16 bits per coordinate.
    return DWORD(MAKELONG(queue->last.pt.x, queue->last.pt.y));
}

LONG GetMessageTime() { return LONG(Wm().Queue()->last.time); }

// The kernel's thread id, through gettid.
DWORD GetCurrentThreadId() { return DWORD(syscall(SYS_gettid)); }

namespace {

bool HasWork(ThreadQueue& queue, DWORD mask) {
    // Sends are served first, so a send waiting in the list counts as served rather than as work.
    ServeSentMessages(queue);
    {
        std::lock_guard lock(queue.mutex);
        // Posted messages count for QS_POSTMESSAGE, QS_SENDMESSAGE or QS_HOTKEY. Input counts only
        // for QS_INPUT.
        if ((mask & (QS_POSTMESSAGE | QS_SENDMESSAGE | QS_HOTKEY)) && !queue.posted.empty()) return true;
        if ((mask & QS_INPUT) && !queue.input.empty()) return true;
    }
    // The quit state counts whatever the mask.
    if (queue.quit) return true;
    if (mask & QS_PAINT) {
        for (const auto& w : Wm().All())
            if (w->queue.get() == &queue && w->update.Pending() && IsWindowVisible(w->handle)) return true;
    }
    if (mask & QS_TIMER) {
        uint64_t now = Clock::Get().Ticks();
        for (const auto& t : queue.timers)
            if (t.due <= now) return true;
    }
    return false;
}

}  // namespace

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, DWORD wakeMask) {
    // Passes the mask on, with flags 0.
    return MsgWaitForMultipleObjectsEx(count, handles, milliseconds, wakeMask, 0);
}

DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE*, DWORD milliseconds, DWORD wakeMask, DWORD) {
    // Kernel objects join the wait once the stand-in has them; until then only the queue wakes it.
    if (count > 0) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return WAIT_FAILED;
    }
    auto queue = Wm().Queue();
    auto& clock = Clock::Get();
    // Zero milliseconds makes the deadline now: the work is checked once, then the result is
    // WAIT_TIMEOUT.
    uint64_t deadline = milliseconds == INFINITE ? UINT64_MAX : clock.Ticks() + milliseconds;
    for (;;) {
        // With count 0 this is WAIT_OBJECT_0.
        if (HasWork(*queue, wakeMask)) return WAIT_OBJECT_0 + count;
        if (clock.Ticks() >= deadline) return WAIT_TIMEOUT;
        uint64_t until = deadline;
        // With QS_TIMER asked, the wait ends when the next timer is due, so that timer counts as
        // work.
        if (wakeMask & QS_TIMER) until = std::min(until, NextTimerDue(*queue, nullptr));
        WaitForWork(*queue, until);
    }
}

namespace {

UINT_PTR SetTimerImpl(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    std::shared_ptr<ThreadQueue> queue;
    // A window timer lives on the window's queue, and a thread timer on the caller's queue.
    if (window) {
        auto w = Wm().Find(window);
        if (!w || w->destroying) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        queue = w->queue;
    } else {
        queue = Wm().Queue();
    }
    UINT interval = std::max(elapse, kMinimumTimer);
    uint64_t due = Clock::Get().Ticks() + interval;
    // Re-arming a live timer restarts it.
    for (auto& t : queue->timers) {
        // A window timer matches on window and id. A thread timer matches on the id SetTimer
        // returned. A thread timer asked for with id 0 never matches and is always created.
        if (t.window == window && t.id == id && (window || id)) {
            t.interval = interval;
            t.due = due;
            t.proc = proc;
            // A window timer answers its id, or 1 when the id is 0.
            return window ? (id ? id : 1) : id;
        }
    }
    // A new thread timer takes the queue's next id, whatever id was passed.
    if (!window) id = queue->nextThreadTimerId++;
    queue->timers.push_back(Timer{window, id, interval, due, proc});
    return window ? (id ? id : 1) : id;
}

}  // namespace

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    return Guarded<UINT_PTR>(0, [&] { return SetTimerImpl(window, id, elapse, proc); });
}

BOOL KillTimer(HWND window, UINT_PTR id) {
    std::shared_ptr<ThreadQueue> queue;
    if (window) {
        auto w = Wm().Find(window);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        queue = w->queue;
    } else {
        queue = Wm().Queue();
    }
    // FALSE when no timer matched. A window that is not found fails with
    // ERROR_INVALID_WINDOW_HANDLE.
    bool removed = std::erase_if(queue->timers, [&](const Timer& t) { return t.window == window && t.id == id; }) > 0;
    return removed ? TRUE : FALSE;
}
