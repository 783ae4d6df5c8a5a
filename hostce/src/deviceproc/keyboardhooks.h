// The low-level keyboard hooks of every program on the phone, newest first, and the keys on their
// way through them. A key asks the hooks in order, one program at a time (a run of that program's
// hooks in one go, so CallNextHookEx reaches the next of its own); the program serves the question
// in its one wait and answers. A non-zero answer takes the key; an answer that does not come within
// the hook timeout passes the key on, so a hung program cannot hold the keys. Keys keep their order:
// one waits while the key before it is in the hooks. The device loop never waits on a program.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "core/wire.h"

namespace hostce {

// A key pressed or released on the phone. fromFd: the program that synthesized it (-1 for the
// user's); replyFd and replySeq: who waits to hear that it was routed (-1 for nobody).
struct PhoneKey {
    int fromFd = -1;
    uint32_t virtualKey = 0;
    bool up = false;
    bool synthesized = false;
    int replyFd = -1;
    uint32_t replySeq = 0;
};

class KeyboardHookChain {
public:
    // How long one program's hooks may take over a key before it is passed on.
    static constexpr int kTimeoutMs = 300;

    using SendFn = std::function<bool(int fd, const wire::Writer& frame)>;
    // The rest of the key's way once no hook took it (hot keys, the phone's keys, the focus);
    // true when it went somewhere.
    using RouteFn = std::function<bool(const PhoneKey& key)>;

    KeyboardHookChain(SendFn send, RouteFn route) : send_(std::move(send)), route_(std::move(route)) {}

    void Add(int fd, uint64_t hook);
    void Remove(int fd, uint64_t hook);
    // The program's connection went: its hooks go, and a question it had not answered counts as
    // passed.
    void Drop(int fd);

    void Press(const PhoneKey& key);
    // A program's answer to the question under seq.
    void Answered(int fd, uint32_t seq, uint64_t result);
    // Milliseconds until the hook asked now times out; -1 when none is asked.
    int TimeoutMs() const;
    // Passes on a key whose hook has not answered in time.
    void Tick();
    // A key is still in the hooks.
    bool Busy() const { return !keys_.empty(); }

private:
    struct Hook {
        int fd;
        uint64_t handle;
    };
    struct Pending {
        PhoneKey key;
        bool started = false;
        std::vector<Hook> hooks;  // the chain as it stood when the key reached it
        size_t next = 0;          // the first hook not asked yet
        size_t runEnd = 0;        // the end of the run of hooks asked now
        uint32_t asked = 0;       // the question's sequence, 0 while none is out
        int askedFd = -1;
        std::chrono::steady_clock::time_point deadline;
    };

    void Advance();
    void Finish(bool routed);

    SendFn send_;
    RouteFn route_;
    std::vector<Hook> hooks_;  // newest first
    std::deque<Pending> keys_;
    uint32_t nextSeq_ = 0;
};

}  // namespace hostce
