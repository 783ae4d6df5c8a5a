// The device connection's frames: what a program and the device process say to each other over the
// device's local socket. One frame is one datagram of a sequenced-packet socket: a kind, a sequence
// number that pairs a reply with its request, then the kind's fields in order (little-endian,
// texts as UTF-16 with a 32-bit length).
#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace hostce::wire {

// The kinds of frames; each kind's fields and answer are its structure in core/wireframes.h.
enum class Kind : uint32_t {
    // A program to the device; each is answered by a Reply with the same sequence number, but
    // for those marked "no reply".
    Hello = 1,
    AddWindow,
    RemoveWindow,
    Placed,
    SetTitle,
    Raise,
    Lower,
    PlaceBelow,
    SetTopmost,
    IsTopmost,
    ZOrder,
    Find,
    Describe,
    Foreground,
    SetForeground,
    Capture,
    SetCapture,
    SetFullScreen,
    FullScreenState,
    Post,
    Send,      // answered later, once the window's program has handled it
    SendDone,  // no reply
    Windows,
    Stop,  // the device process ends
    RegisterHotKey,
    UnregisterHotKey,
    UnregisterHotKeys,
    FindHotKey,
    Key,
    Pen,
    Sync,
    IdleReply,  // no reply
    Activate,
    Phone,
    ShowOther,
    Surface,       // with the surface's memfd
    Damage,        // no reply
    ScreenPixels,  // answered with the composed screen's memfd
    PassForeground,
    AddHook,
    RemoveHook,
    HookDone,   // no reply
    PlaySound,  // no reply
    StopSound,  // no reply
    CloseProgram,
    ResizeScreen,  // the programs hear of it as a display change

    // The device to a program.
    Reply = 100,  // sequence of the request, then the request's answer
    DeliverPost,
    DeliverKey,
    DeliverPen,
    DeliverCaptureLost,
    QueryIdle,
    DeliverActivate,
    DeliverDeactivate,
    DeliverSend,
    DeliverHook,
    DeliverScreen,
    ReplyPart,  // sequence of the request, then the first bytes of an answer too large
                //    for one frame; more parts follow, and the Reply with the rest
};

// The largest frame: a WM_COPYDATA block of up to 64 KB and its header.
constexpr size_t kMaxFrame = 64 * 1024 + 256;

// The most a reply in parts may hold when joined, and the header every frame begins with.
constexpr size_t kMaxJoinedReply = 16 * 1024 * 1024;
constexpr size_t kFrameHeader = 8;

// The messages a Pen frame and a DeliverPen carry: WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP.
constexpr bool IsPenMessage(uint32_t message) { return message >= 0x0200 && message <= 0x0202; }

class Writer {
public:
    Writer(Kind kind, uint32_t seq) {
        data_.reserve(64);
        U32(uint32_t(kind));
        U32(seq);
    }
    Writer& U32(uint32_t v) { return Raw(&v, 4); }
    Writer& U64(uint64_t v) { return Raw(&v, 8); }
    Writer& Text(const std::u16string& s) {
        U32(uint32_t(s.size()));
        return Raw(s.data(), s.size() * 2);
    }
    Writer& Bytes(const void* data, size_t size) {
        U32(uint32_t(size));
        return Raw(data, size);
    }
    Writer& Utf8(const std::string& s) { return Bytes(s.data(), s.size()); }
    // Gives the frame another sequence number.
    Writer& Seq(uint32_t seq) {
        std::memcpy(data_.data() + 4, &seq, 4);
        return *this;
    }
    const std::vector<uint8_t>& Data() const { return data_; }

private:
    Writer& Raw(const void* p, size_t n) {
        if (n == 0) return *this;
        const auto* b = static_cast<const uint8_t*>(p);
        data_.insert(data_.end(), b, b + n);
        return *this;
    }
    std::vector<uint8_t> data_;
};

// Reads a frame; a field past the end reads as zero or empty and marks the frame bad, so a short
// or hostile frame is refused rather than read beyond its end.
class Reader {
public:
    // A whole frame, or (header false) the fields of a reply whose kind and sequence were taken.
    Reader(const uint8_t* data, size_t size, bool header = true) : p_(data), end_(data + size) {
        if (!header) return;
        kind_ = Kind(U32());
        seq_ = U32();
    }
    Kind kind() const { return kind_; }
    uint32_t seq() const { return seq_; }
    bool ok() const { return ok_; }

    uint32_t U32() {
        uint32_t v = 0;
        Raw(&v, 4);
        return v;
    }
    uint64_t U64() {
        uint64_t v = 0;
        Raw(&v, 8);
        return v;
    }
    std::u16string Text() {
        uint32_t n = U32();
        if (!Fits(size_t(n) * 2)) return {};
        std::u16string s(n, u'\0');
        Raw(s.data(), size_t(n) * 2);
        return s;
    }
    std::vector<uint8_t> Bytes() {
        uint32_t n = U32();
        if (!Fits(n)) return {};
        std::vector<uint8_t> b(n);
        Raw(b.data(), n);
        return b;
    }
    std::string Utf8() {
        auto b = Bytes();
        return std::string(b.begin(), b.end());
    }

private:
    bool Fits(size_t n) {
        if (size_t(end_ - p_) >= n) return true;
        ok_ = false;
        p_ = end_;
        return false;
    }
    void Raw(void* to, size_t n) {
        if (n == 0) return;
        if (!Fits(n)) {
            std::memset(to, 0, n);
            return;
        }
        std::memcpy(to, p_, n);
        p_ += n;
    }
    const uint8_t* p_;
    const uint8_t* end_;
    Kind kind_{};
    uint32_t seq_ = 0;
    bool ok_ = true;
};

// A reply as the frames that carry it: itself when it fits in one, else ReplyParts and a last Reply.
std::vector<std::vector<uint8_t>> ReplyFrames(const std::vector<uint8_t>& reply);

// Joins a reply sent in parts: the receiver gives it each ReplyPart and the Reply of one request.
class ReplyJoiner {
public:
    // Takes a part's fields; false when the reply grew past kMaxJoinedReply.
    bool AddPart(const std::vector<uint8_t>& part);
    // The whole reply, header and fields, of the last frame, and forgets the parts.
    void Finish(std::vector<uint8_t>& reply);

private:
    std::vector<uint8_t> fields_;
};

// The abstract socket name of a device: short, derived from the device directory's real path.
std::string DeviceSocketName(const std::string& deviceRoot);
// Sends one frame; false when the peer is gone.
bool SendFrame(int fd, const Writer& frame);
// Receives one frame into buffer; false when the peer is gone, the read failed or the frame was
// larger than kMaxFrame (it is never taken cut short).
bool ReceiveFrame(int fd, std::vector<uint8_t>& buffer);
// The same with one descriptor passed beside the frame (SCM_RIGHTS): -1 for none. A frame that
// carries more than one has the others closed; the receiver owns the one it gets (close-on-exec).
bool SendFrame(int fd, const Writer& frame, int passFd);
bool ReceiveFrame(int fd, std::vector<uint8_t>& buffer, int& passedFd);
// Sends one frame (and a descriptor, -1 for none) without waiting for room in the peer's queue.
enum class TrySend { Sent, Full, Gone };
TrySend TrySendFrame(int fd, const std::vector<uint8_t>& data, int passFd);
// The socket address of the device process of deviceRoot, and its length.
socklen_t DeviceAddress(const std::string& deviceRoot, sockaddr_un& address);
// A connected socket to the device process of deviceRoot, or -1 when none runs. With a timeout
// (not negative) the connection is given up after that long (a device that does not accept), and
// -1 with timedOut set says so.
int ConnectToDevice(const std::string& deviceRoot);
int ConnectToDevice(const std::string& deviceRoot, int timeoutMs, bool& timedOut);

}  // namespace hostce::wire
