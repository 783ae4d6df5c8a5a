// Sends between programs on their way through the device process: the device passes a send to the
// window's program under a sequence of its own, and passes the result back to the sender under the
// sender's sequence when that program has handled it. A program that goes away answers the sends
// it was serving with 0; its own sends are forgotten.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "core/wire.h"

namespace hostce {

class PendingSends {
public:
    using SendFn = std::function<bool(int fd, const wire::Writer& frame)>;

    explicit PendingSends(SendFn send) : send_(std::move(send)) {}

    // A send passed to targetFd under deviceSeq, asked by originFd under originSeq.
    void Add(uint32_t deviceSeq, int originFd, uint32_t originSeq, int targetFd);
    // The serving program's result and the text of a WM_GETTEXT; an answer from another program
    // than the one the send went to is ignored.
    void Answered(int fd, uint32_t deviceSeq, uint64_t result, const std::vector<uint8_t>& text);
    void Drop(int fd);

private:
    struct Pending {
        int originFd = -1;
        uint32_t originSeq = 0;
        int targetFd = -1;
    };

    SendFn send_;
    std::map<uint32_t, Pending> pending_;
};

}  // namespace hostce
