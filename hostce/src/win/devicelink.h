// This program's connection to the device process, when one runs on the device. A reader thread
// takes every frame the device sends: replies go to the thread that waits for them, messages from
// other programs go to the queue of the window's thread. When the device process goes away the
// reader waits for it to come back, connects again and replays what the program had told it.
#pragma once

#include <hostce/win.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/wire.h"
#include "core/wireframes.h"

namespace hostce {

class Device;
struct ThreadQueue;
class WindowManager;

class DeviceLink {
public:
    explicit DeviceLink(Device& device);
    ~DeviceLink();
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    // The link of the current device, or null when no device process ran when it was first asked.
    static DeviceLink* Current();

    // Connected when first asked: the program runs on the device process's desktop.
    bool Connected() const { return connected_; }
    // The device process answers now.
    bool Up() const;
    // Sends a request whose reply nobody waits for.
    bool Notify(const wire::Writer& request);
    // What to tell a device process that came back (run on the reader thread).
    void SetReplay(std::function<void()> replay);
    // Sends a request and waits for its reply; false when the device process is gone.
    bool Call(const wire::Writer& request, std::vector<uint8_t>& reply);
    // The same with a descriptor passed beside the request (-1 for none) and the one that came
    // with the reply (-1 for none; the caller closes it).
    bool Call(const wire::Writer& request, std::vector<uint8_t>& reply, int passFd, int& receivedFd);
    uint32_t NextSeq();
    // Sends a request and reads its answer; false, the answer left empty, when the device process
    // is gone or the answer is not whole.
    template <class F>
    bool Ask(const F& request, typename F::Answer& answer) {
        std::vector<uint8_t> reply;
        if (Call(wire::Write(request, NextSeq()), reply) && wire::ReadAnswer(reply, answer)) return true;
        answer = {};
        return false;
    }

    // A send to another program's window: the calling thread waits for the result and serves the
    // messages sent to it meanwhile, so two programs sending to each other never lock up. A window
    // whose program has gone answers 0.
    LRESULT SendTo(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    BOOL PostTo(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Asks the program of another program's window to bring it (or its last active pop-up) to the
    // front; false when no program holds the window.
    bool Activate(HWND window, bool popup);
    // Shows or hides a window the device holds itself (the phone application's); false when the
    // device process is gone. wasVisible: whether it showed before.
    bool ShowOther(HWND window, int command, bool& wasVisible);
    // The program's window manager, once it has windows: the reader then hands sends to their
    // windows itself, without asking the device's services (which another thread may hold).
    void KnowWindowManager(WindowManager& wm);
    // A key pressed or released on the phone, routed by the device; false when the device is gone.
    bool Key(UINT virtualKey, bool up, bool synthesized);
    // Called by a thread of the program as it starts to wait with nothing to do: a question of the
    // device whether the program is idle, held back while it was not, is answered once it is.
    static void ThreadWaits();

private:
    struct Waiting {
        bool done = false;
        bool failed = false;
        std::vector<uint8_t> reply;
        int fd = -1;                         // a descriptor that came with the reply
        std::shared_ptr<ThreadQueue> queue;  // woken when the reply comes, for a thread that serves sends
    };

    bool Start(const std::shared_ptr<Waiting>& waiting, uint32_t seq, const wire::Writer& request, int passFd = -1);
    void Run();
    bool Reconnect();
    bool SendHello(int fd);
    void ReadFrames();
    // The frames that are not replies, one at a time in the order they came, on the delivery thread.
    void DeliverFrames();
    void Handle(const std::vector<uint8_t>& frame);
    // A message from another program: a post (deviceSeq 0), or a send answered under deviceSeq;
    // null for a frame that did not read whole.
    void Deliver(uint32_t deviceSeq, wire::WindowMessage* m, bool send, WindowManager& wm);
    void ScreenTurned(int oldWidth, int oldHeight, int width, int height);
    void RunHooks(uint32_t deviceSeq, const wire::DeliverHook& asked);
    // The device asks whether the program is idle: answered at once when it is, else when its last
    // busy thread starts to wait, or busy after waitMs (bounded) when none does.
    void AskedIdle(uint32_t syncSeq, uint32_t waitMs);
    // Answers the questions held back: idle when the program is, busy those whose time is up.
    void AnswerIdle();
    void AnswerHeldIdle();  // with idleMutex_ held
    // When the first question held back runs out; false when none waits.
    bool IdleDue(std::chrono::steady_clock::time_point& due);
    // Runs a step on the thread of one of this program's windows, inside its one wait.
    void RunOnWindowThread(HWND window, std::function<void()> step);

    std::string root_;
    bool connected_ = false;
    std::atomic<bool> stopping_{false};
    int fd_ = -1;  // changed only by the reader thread, under sendMutex_
    std::function<void()> replay_;
    std::mutex sendMutex_;  // one frame at a time on the socket
    mutable std::mutex mutex_;
    std::condition_variable replied_;
    std::map<uint32_t, std::shared_ptr<Waiting>> waiting_;
    uint32_t nextSeq_ = 0;
    bool gone_ = false;
    std::thread reader_;
    std::mutex deliveryMutex_;
    std::condition_variable delivered_;
    std::deque<std::vector<uint8_t>> deliveries_;  // an empty frame: replay to a device that came back
    std::thread delivery_;
    std::atomic<WindowManager*> windows_{nullptr};
    struct IdleQuestion {
        uint32_t seq = 0;
        std::chrono::steady_clock::time_point due;
    };
    std::mutex idleMutex_;
    std::vector<IdleQuestion> idleQuestions_;  // asked while the program was busy
    WindowManager* idleWm_ = nullptr;          // whose threads the questions are about
};

}  // namespace hostce
