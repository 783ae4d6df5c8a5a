// Syncs waiting for the programs' answers.
#include "deviceproc/syncwaits.h"

#include <algorithm>
#include <climits>
#include <iterator>

namespace hostce {

using wire::Kind;
using wire::Writer;

void SyncWaits::Start(uint32_t syncId, int askerFd, uint32_t askerSeq, std::set<int> programs, uint32_t waitMs) {
    // Any wait the wire carries (up to 49 days) is a time point the clock holds.
    syncs_[syncId] = Wait{askerFd, askerSeq, std::move(programs), {},
                          std::chrono::steady_clock::now() + std::chrono::milliseconds(int64_t(waitMs))};
}

void SyncWaits::Reply(const Wait& wait, bool idle) {
    wire::Sync::Answer answer{idle ? 1u : 0u};
    for (int fd : wait.waiting) answer.silent.push_back(name_(fd));
    for (int fd : wait.busy) answer.busy.push_back(name_(fd));
    Writer reply(Kind::Reply, wait.askerSeq);
    send_(wait.askerFd, wire::Write(reply, answer));
}

void SyncWaits::Answered(uint32_t syncId, int fd, bool idle) {
    auto it = syncs_.find(syncId);
    if (it == syncs_.end() || !it->second.waiting.erase(fd)) return;
    if (!idle) it->second.busy.insert(fd);
    if (!it->second.waiting.empty()) return;
    Reply(it->second, it->second.busy.empty() && !keysBusy_());
    syncs_.erase(it);
}

void SyncWaits::Drop(int fd) {
    for (auto it = syncs_.begin(); it != syncs_.end();) {
        auto next = std::next(it);
        if (it->second.askerFd == fd) {
            syncs_.erase(it);
        } else {
            it->second.busy.erase(fd);
            Answered(it->first, fd, true);
        }
        it = next;
    }
}

int SyncWaits::TimeoutMs() const {
    if (syncs_.empty()) return -1;
    auto now = std::chrono::steady_clock::now();
    auto nearest = syncs_.begin()->second.deadline;
    for (const auto& [id, wait] : syncs_) nearest = std::min(nearest, wait.deadline);
    if (nearest <= now) return 0;
    // Rounded up, so the loop wakes once the wait is over; a wait beyond what poll takes wakes
    // it early, to look again.
    int64_t left = std::chrono::duration_cast<std::chrono::milliseconds>(nearest - now).count() + 1;
    return int(std::min<int64_t>(left, INT_MAX));
}

void SyncWaits::Expire() {
    auto now = std::chrono::steady_clock::now();
    for (auto it = syncs_.begin(); it != syncs_.end();) {
        if (it->second.deadline > now) {
            ++it;
            continue;
        }
        Reply(it->second, false);
        it = syncs_.erase(it);
    }
}

}  // namespace hostce
