// Syncs waiting for the programs' answers.
#include "deviceproc/syncwaits.h"

#include <algorithm>
#include <iterator>

namespace hostce {

using wire::Kind;
using wire::Writer;

void SyncWaits::Start(uint32_t syncId, int askerFd, uint32_t askerSeq, std::set<int> programs, uint32_t waitMs) {
    syncs_[syncId] = Wait{askerFd, askerSeq, std::move(programs), true,
                          std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs)};
}

void SyncWaits::Answered(uint32_t syncId, int fd, bool idle) {
    auto it = syncs_.find(syncId);
    if (it == syncs_.end() || !it->second.waiting.erase(fd)) return;
    it->second.idle = it->second.idle && idle;
    if (!it->second.waiting.empty()) return;
    Writer reply(Kind::Reply, it->second.askerSeq);
    reply.U64(it->second.idle && !keysBusy_() ? 1 : 0).U32(0);
    send_(it->second.askerFd, reply);
    syncs_.erase(it);
}

void SyncWaits::Drop(int fd) {
    for (auto it = syncs_.begin(); it != syncs_.end();) {
        auto next = std::next(it);
        if (it->second.askerFd == fd)
            syncs_.erase(it);
        else
            Answered(it->first, fd, true);
        it = next;
    }
}

int SyncWaits::TimeoutMs() const {
    if (syncs_.empty()) return -1;
    auto now = std::chrono::steady_clock::now();
    auto nearest = syncs_.begin()->second.deadline;
    for (const auto& [id, wait] : syncs_) nearest = std::min(nearest, wait.deadline);
    if (nearest <= now) return 0;
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(nearest - now).count()) + 1;
}

void SyncWaits::Expire() {
    auto now = std::chrono::steady_clock::now();
    for (auto it = syncs_.begin(); it != syncs_.end();) {
        if (it->second.deadline > now) {
            ++it;
            continue;
        }
        Writer reply(Kind::Reply, it->second.askerSeq);
        reply.U64(0).U32(uint32_t(it->second.waiting.size()));
        for (int fd : it->second.waiting) name_(fd, reply);
        send_(it->second.askerFd, reply);
        it = syncs_.erase(it);
    }
}

}  // namespace hostce
