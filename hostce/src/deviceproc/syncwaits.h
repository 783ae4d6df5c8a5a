// Syncs on their way: a sync asks every program on the phone whether it is idle and is answered
// when the last of them has said so (idle only when all were and no key is still in the hooks), or
// busy when its wait runs out. A busy answer names the programs that did not answer, then those
// that answered busy. A program that goes away counts as idle; a sync whose asker went is
// forgotten.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <set>

#include "core/wire.h"
#include "core/wireframes.h"

namespace hostce {

class SyncWaits {
public:
    using SendFn = std::function<bool(int fd, const wire::Writer& frame)>;
    // A key still in the hooks is input not handled yet.
    using BusyFn = std::function<bool()>;
    // A program that did not answer, or answered busy, as the busy reply names it.
    using NameFn = std::function<wire::ProgramName(int fd)>;

    SyncWaits(SendFn send, BusyFn keysBusy, NameFn name)
        : send_(std::move(send)), keysBusy_(std::move(keysBusy)), name_(std::move(name)) {}

    // The sync syncId, asked by askerFd under askerSeq, waits for each of the programs (already
    // asked) for at most waitMs.
    void Start(uint32_t syncId, int askerFd, uint32_t askerSeq, std::set<int> programs, uint32_t waitMs);
    void Answered(uint32_t syncId, int fd, bool idle);
    void Drop(int fd);
    // The nearest end of a wait, in milliseconds from now; -1 when none waits.
    int TimeoutMs() const;
    // Answers busy each sync whose time ran out.
    void Expire();

private:
    struct Wait {
        int askerFd = -1;
        uint32_t askerSeq = 0;
        std::set<int> waiting;
        std::set<int> busy;  // answered busy
        std::chrono::steady_clock::time_point deadline;
    };

    SendFn send_;
    BusyFn keysBusy_;
    NameFn name_;
    std::map<uint32_t, Wait> syncs_;

    void Reply(const Wait& wait, bool idle);
};

}  // namespace hostce
