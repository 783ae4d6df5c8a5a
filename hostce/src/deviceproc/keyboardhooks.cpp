// Keys through every program's low-level keyboard hooks.
#include "deviceproc/keyboardhooks.h"

#include <algorithm>

#include "core/wireframes.h"

namespace hostce {

using wire::Kind;
using wire::Writer;

// Re-adding a hook moves it to the front instead of duplicating it; the newest hook runs first.
void KeyboardHookChain::Add(int fd, uint64_t hook) {
    Remove(fd, hook);
    hooks_.insert(hooks_.begin(), Hook{fd, hook});
}

void KeyboardHookChain::Remove(int fd, uint64_t hook) {
    std::erase_if(hooks_, [&](const Hook& h) { return h.fd == fd && h.handle == hook; });
}

// Keys already pressed by the gone program keep going, but no reply is sent to it (replyFd becomes
// -1).
void KeyboardHookChain::Drop(int fd) {
    std::erase_if(hooks_, [&](const Hook& h) { return h.fd == fd; });
    for (Pending& p : keys_) {
        if (p.key.replyFd == fd) p.key.replyFd = -1;
        if (p.key.fromFd == fd) p.key.fromFd = -1;
    }
    // If the front key waits on this program, its run counts as not taken, so the chain moves on.
    if (!keys_.empty() && keys_.front().asked && keys_.front().askedFd == fd) {
        Pending& p = keys_.front();
        p.asked = 0;
        p.next = p.runEnd;
    }
    // The chains of the keys that wait keep no hook of a program that has gone.
    for (Pending& p : keys_) {
        // Walks back from the end down to next, so an erase never shifts the indices of entries
        // still to be asked; keys not yet started copy the pruned hooks_ later.
        if (p.asked) continue;
        for (size_t i = p.hooks.size(); i-- > p.next;)
            if (p.hooks[i].fd == fd) p.hooks.erase(p.hooks.begin() + long(i));
    }
    Advance();
}

// Only the front key moves through the chain; keys behind it wait, so keys reach their windows in
// the order pressed.
void KeyboardHookChain::Press(const PhoneKey& key) {
    keys_.push_back(Pending{key});
    Advance();
}

void KeyboardHookChain::Answered(int fd, uint32_t seq, uint64_t result) {
    if (keys_.empty()) return;
    Pending& p = keys_.front();
    // A late answer to a question that timed out is for a key that has gone on.
    if (!p.asked || p.asked != seq || p.askedFd != fd) return;
    p.asked = 0;
    if (result != 0) {
        Finish(true);  // taken by a hook: it goes no further
    } else {
        p.next = p.runEnd;
    }
    Advance();
}

int KeyboardHookChain::TimeoutMs() const {
    if (keys_.empty() || !keys_.front().asked) return -1;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(keys_.front().deadline -
                                                                      std::chrono::steady_clock::now());
    // Adds 1 so a poll never wakes just before the deadline: 0.4 ms left truncates to 0 and
    // returns 1.
    return int(std::max<long long>(left.count(), 0) + 1);
}

void KeyboardHookChain::Tick() {
    if (keys_.empty() || !keys_.front().asked) return;
    Pending& p = keys_.front();
    if (std::chrono::steady_clock::now() < p.deadline) return;
    // A hook that does not answer in time counts as not taking the key.
    p.asked = 0;
    p.next = p.runEnd;
    Advance();
}

void KeyboardHookChain::Advance() {
    while (!keys_.empty()) {
        Pending& p = keys_.front();
        if (p.asked) return;
        if (!p.started) {
            p.started = true;
            // Hooks are copied when the key starts, so hooks added later do not see this key.
            p.hooks = hooks_;
        }
        if (p.next < p.hooks.size()) {
            int fd = p.hooks[p.next].fd;
            // Consecutive hooks of one program go in a single question; e.g. hooks of fds 5, 5, 7
            // ask fd 5 once with two handles.
            size_t end = p.next;
            while (end < p.hooks.size() && p.hooks[end].fd == fd) ++end;
            uint32_t seq = ++nextSeq_;
            if (seq == 0) seq = ++nextSeq_;
            wire::DeliverHook ask{{}, p.key.virtualKey, p.key.up, p.key.synthesized};
            for (size_t i = p.next; i < end; ++i) ask.hooks.push_back(p.hooks[i].handle);
            p.runEnd = end;
            // A program that cannot be sent to is skipped as if it passed.
            if (!send_(fd, wire::Write(ask, seq))) {
                p.next = end;
                continue;
            }
            p.asked = seq;
            p.askedFd = fd;
            p.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
            return;
        }
        // No hook left: the key is routed and the loop goes on to the next key.
        Finish(route_(p.key));
    }
}

void KeyboardHookChain::Finish(bool routed) {
    PhoneKey key = keys_.front().key;
    keys_.pop_front();
    if (key.replyFd < 0) return;
    Writer reply(Kind::Reply, key.replySeq);
    send_(key.replyFd, wire::Write(reply, wire::Delivered{routed ? 1u : 0u}));
}

}  // namespace hostce
