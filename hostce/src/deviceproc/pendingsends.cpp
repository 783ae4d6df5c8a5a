// Sends between programs waiting for their results.
#include "deviceproc/pendingsends.h"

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
    done.U64(result).Bytes(text.data(), text.size());
    send_(p.originFd, done);
}

void PendingSends::Drop(int fd) {
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->second.targetFd == fd) {
            Writer reply(Kind::Reply, it->second.originSeq);
            reply.U64(0).Bytes(nullptr, 0);
            send_(it->second.originFd, reply);
            it = pending_.erase(it);
        } else if (it->second.originFd == fd) {
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace hostce
