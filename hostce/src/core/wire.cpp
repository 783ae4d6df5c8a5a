// The device connection's socket: an abstract sequenced-packet socket named after the device.
#include "core/wire.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <thread>

namespace hostce::wire {

namespace {

// Hashes the text one byte at a time, xor then multiply, wrapping modulo 2^64, so the same bytes
// in another order give another value.
uint64_t Fnv1a(const std::string& text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Frames are read into room for the largest and copied out, so a small frame costs its own size
// rather than the filling of that room.
uint8_t* FrameRoom() {
    // Each thread gets its own buffer on first use and keeps it for its life, so receivers on
    // different threads never write into the same room.
    thread_local std::unique_ptr<uint8_t[]> room(new uint8_t[kMaxFrame]);
    return room.get();
}

}  // namespace

std::string DeviceSocketName(const std::string& deviceRoot) {
    char resolved[PATH_MAX];
    // Resolving the path lets two spellings of one directory reach the same socket; when realpath
    // fails (for instance, the directory does not exist) the text as given is hashed instead.
    std::string path = realpath(deviceRoot.c_str(), resolved) ? std::string(resolved) : deviceRoot;
    static const char digits[] = "0123456789abcdef";
    uint64_t h = Fnv1a(path);
    std::string name = "vesk-device-";
    // Sixteen hex digits, most significant nibble first: i = 15 takes bits 60 to 63, so a hash of
    // 0x1f ends the name in "000000000000001f".
    for (int i = 15; i >= 0; --i) name += digits[(h >> (i * 4)) & 0xF];
    return name;
}

bool SendFrame(int fd, const Writer& frame) {
    const auto& data = frame.Data();
    for (;;) {
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error here instead of a SIGPIPE that
        // would end the process.
        ssize_t n = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n == ssize_t(data.size())) return true;
        if (n < 0 && errno == EINTR) continue;
        return false;
    }
}

bool ReceiveFrame(int fd, std::vector<uint8_t>& buffer) {
    uint8_t* room = FrameRoom();
    for (;;) {
        // MSG_TRUNC: the frame's whole length, so one larger than the room is known as such.
        ssize_t n = recv(fd, room, kMaxFrame, MSG_TRUNC);
        // With MSG_TRUNC, recv returns the datagram's real length even when only kMaxFrame bytes
        // were copied, so an oversized frame is refused rather than taken cut short.
        if (n > ssize_t(kMaxFrame)) return false;
        if (n > 0) {
            buffer.assign(room, room + n);
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        // A return of 0 (the peer closed, or an empty datagram) and any error other than EINTR
        // both end here.
        return false;
    }
}

bool SendFrame(int fd, const Writer& frame, int passFd) {
    if (passFd < 0) return SendFrame(fd, frame);
    const auto& data = frame.Data();
    iovec part{const_cast<uint8_t*>(data.data()), data.size()};
    // The control buffer is aligned for cmsghdr and zeroed, so CMSG_FIRSTHDR finds a well-formed
    // header in it.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    // Copied with memcpy because CMSG_DATA need not be aligned for an int.
    std::memcpy(CMSG_DATA(header), &passFd, sizeof(int));
    for (;;) {
        ssize_t n = sendmsg(fd, &message, MSG_NOSIGNAL);
        if (n == ssize_t(data.size())) return true;
        if (n < 0 && errno == EINTR) continue;
        return false;
    }
}

TrySend TrySendFrame(int fd, const std::vector<uint8_t>& data, int passFd) {
    iovec part{const_cast<uint8_t*>(data.data()), data.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    if (passFd >= 0) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(header), &passFd, sizeof(int));
    }
    for (;;) {
        ssize_t n = sendmsg(fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n == ssize_t(data.size())) return TrySend::Sent;
        if (n < 0 && errno == EINTR) continue;
        // ENOBUFS counts as a full queue like EAGAIN, so the caller may try again later rather
        // than drop the peer.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS)) return TrySend::Full;
        return TrySend::Gone;
    }
}

bool ReceiveFrame(int fd, std::vector<uint8_t>& buffer, int& passedFd) {
    passedFd = -1;
    uint8_t* room = FrameRoom();
    iovec part{room, kMaxFrame};
    // Room for a few descriptors, so a peer that sends more than one has them all closed here.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 8)];
    for (;;) {
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        // MSG_CMSG_CLOEXEC sets close-on-exec on every received descriptor as it arrives, so none
        // leaks into a child started meanwhile.
        ssize_t n = recvmsg(fd, &message, MSG_CMSG_CLOEXEC);
        if (n < 0 && errno == EINTR) continue;
        if (n > 0 && (message.msg_flags & MSG_TRUNC)) n = -1;  // larger than any frame: never read cut
        for (cmsghdr* h = CMSG_FIRSTHDR(&message); n >= 0 && h; h = CMSG_NXTHDR(&message, h)) {
            if (h->cmsg_level != SOL_SOCKET || h->cmsg_type != SCM_RIGHTS) continue;
            // The payload length over sizeof(int): a header whose cmsg_len is CMSG_LEN(8) carries
            // 2 descriptors.
            size_t count = (h->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (size_t i = 0; i < count; ++i) {
                int passed;
                std::memcpy(&passed, CMSG_DATA(h) + i * sizeof(int), sizeof(int));
                if (passedFd < 0)
                    passedFd = passed;
                else
                    close(passed);
            }
        }
        if (n > 0) {
            buffer.assign(room, room + n);
            return true;
        }
        // On failure the kept descriptor is closed too, so the caller owns a descriptor only when
        // true is returned.
        if (passedFd >= 0) close(passedFd);
        passedFd = -1;
        return false;
    }
}

socklen_t DeviceAddress(const std::string& deviceRoot, sockaddr_un& address) {
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    std::string name = DeviceSocketName(deviceRoot);
    // The first byte of sun_path stays zero, which puts the name in Linux's abstract namespace.
    std::memcpy(address.sun_path + 1, name.data(), name.size());  // an abstract name: no file
    // The length covers the leading zero and the name without a terminator; the abstract name is
    // exactly those bytes.
    return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

int ConnectToDevice(const std::string& deviceRoot) {
    bool timedOut = false;
    return ConnectToDevice(deviceRoot, -1, timedOut);
}

int ConnectToDevice(const std::string& deviceRoot, int timeoutMs, bool& timedOut) {
    timedOut = false;
    sockaddr_un address;
    socklen_t length = DeviceAddress(deviceRoot, address);
    // A device that accepts nothing (stopped, its backlog full) refuses a connection that may not
    // wait at once; it is asked again until the timeout. (A waiting connect would keep to the
    // timeout only roughly, well past it when many wait on the same device.)
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    for (;;) {
        int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | (timeoutMs >= 0 ? SOCK_NONBLOCK : 0), 0);
        if (fd < 0) return -1;
        int connected;
        do connected = connect(fd, reinterpret_cast<sockaddr*>(&address), length);
        while (connected != 0 && errno == EINTR);
        if (connected == 0) {
            // The socket was made non-blocking only for connect; clearing O_NONBLOCK returns a
            // blocking socket, as without a timeout.
            if (timeoutMs >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return fd;
        }
        bool full = errno == EAGAIN || errno == EWOULDBLOCK;
        close(fd);
        // Any other error, such as no device listening, gives -1 at once with timedOut left false.
        // With timeoutMs 0 the deadline is now, so the first full backlog sets timedOut.
        if (!full || timeoutMs < 0) return -1;
        auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) {
            timedOut = true;
            return -1;
        }
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(10)));
    }
}

std::vector<std::vector<uint8_t>> ReplyFrames(const std::vector<uint8_t>& reply) {
    if (reply.size() <= kMaxFrame) return {reply};
    std::vector<std::vector<uint8_t>> frames;
    const uint8_t* header = reply.data();
    // Header and room from kMaxFrame = 65792: room is 65784. A 150000-byte reply leaves 149992
    // field bytes, so two ReplyParts take 65784 each and the last Reply carries 18424.
    size_t at = kFrameHeader, room = kMaxFrame - kFrameHeader;
    while (reply.size() - at > room) {
        std::vector<uint8_t> frame(header, header + kFrameHeader);
        uint32_t kind = uint32_t(Kind::ReplyPart);
        // Each part copies the reply's header, keeping its sequence, and only the kind is
        // overwritten.
        std::memcpy(frame.data(), &kind, 4);
        frame.insert(frame.end(), reply.begin() + ptrdiff_t(at), reply.begin() + ptrdiff_t(at + room));
        frames.push_back(std::move(frame));
        at += room;
    }
    std::vector<uint8_t> last(header, header + kFrameHeader);
    last.insert(last.end(), reply.begin() + ptrdiff_t(at), reply.end());
    frames.push_back(std::move(last));
    return frames;
}

bool ReplyJoiner::AddPart(const std::vector<uint8_t>& part) {
    // The limit counts the whole part, header included, against the fields gathered so far.
    if (part.size() < kFrameHeader || fields_.size() + part.size() > kMaxJoinedReply) return false;
    fields_.insert(fields_.end(), part.begin() + kFrameHeader, part.end());
    return true;
}

void ReplyJoiner::Finish(std::vector<uint8_t>& reply) {
    if (fields_.empty() || reply.size() < kFrameHeader) return;
    // The gathered fields go right after the last Reply's header, ahead of its own fields,
    // restoring their order. A reply sent whole leaves fields_ empty and passes through unchanged.
    reply.insert(reply.begin() + kFrameHeader, fields_.begin(), fields_.end());
    fields_.clear();
}

}  // namespace hostce::wire
