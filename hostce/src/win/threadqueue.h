// The message queue of one thread that owns windows: what other threads post and send to it, its
// input, its timers and its activation and focus.
#pragma once

#include <hostce/win.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace hostce {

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
    // A send from another program has no sender thread here: its result goes back through onDone,
    // and keep holds what lParam points to (a WM_COPYDATA block) until it is served.
    std::function<void(LRESULT)> onDone;
    std::shared_ptr<void> keep;
    // A step the device process asks this thread to take (activating a window, or hearing that
    // it lost the foreground): run in place of a window procedure.
    std::function<void()> run;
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

    // True while the owner blocks in its one wait with nothing to do (timers may still be due).
    std::atomic<bool> waiting{false};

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

}  // namespace hostce
