// Sends between programs waiting for their results.
#include "deviceproc/pendingsends.h"

#include "core/wireframes.h"

namespace hostce {

using wire::Kind;
using wire::Writer;

void PendingSends::Add(uint32_t deviceSeq, int originFd, uint32_t originSeq, int targetFd) {
    pending_[deviceSeq] = Pending{originFd, originSeq, targetFd};
}

void PendingSends::Answered(int fd, uint32_t deviceSeq, uint64_t result, const std::vector<uint8_t>& text) {
    auto it = pending_.find(deviceSeq);
    if (it == pending_.end() || it->second.targetFd != fd) return;
    Pending p = it->second;
    pending_.erase(it);
    Writer done(Kind::Reply, p.originSeq);
    send_(p.originFd, wire::Write(done, wire::Send::Answer{result, text}));
}

void PendingSends::Drop(int fd) {
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->second.targetFd == fd) {
            Writer reply(Kind::Reply, it->second.originSeq);
            send_(it->second.originFd, wire::Write(reply, wire::Send::Answer{}));
            it = pending_.erase(it);
        } else if (it->second.originFd == fd) {
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace hostce
