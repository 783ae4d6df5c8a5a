// The device process on any frames a local program may send it. The device runs on a thread of its
// own on a temporary device, with a program holding a window over the whole screen (so posts,
// sends, the pen, keys and syncs reach one that answers). Each input is a run of frames sent over
// one new connection; after them the device must still answer another connection at once.
//
// An input is a list of records: a kind byte, a 16-bit length and that many bytes of the frame's
// fields. The kind byte's low six bits pick the frame's kind (every kind a program may send but
// Stop, or one the device does not know); its top two bits, when set, put a known window's handle
// (the holder's, the phone's or one of this connection's own range) over the fields' first eight
// bytes, which most kinds begin with.
#include <hostce/deviceprocess.h>

#include <poll.h>
#include <pthread.h>
#include <sanitizer/common_interface_defs.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "core/wire.h"
#include "core/wireframes.h"
#include "tempdevice.h"

namespace {

using hostce::wire::Kind;
using hostce::wire::Reader;
using hostce::wire::Write;
using hostce::wire::Writer;

// The frames of one input are served in their order, some slowly (a screen turned, a call put
// through, the registry's writes on a busy disk): their connection's last answer may take a while.
// Another connection is served between any two of them, so its answer comes soon; one that takes
// longer than kProbeMs shows where the device stands, and one that never comes ends the run.
constexpr int kInputMs = 10000;
constexpr int kProbeMs = 5000;
constexpr int kHungMs = 25000;

const Kind kKinds[] = {
    Kind::Hello,        Kind::AddWindow,        Kind::RemoveWindow,   Kind::Placed,          Kind::SetTitle,
    Kind::Raise,        Kind::Lower,            Kind::PlaceBelow,     Kind::SetTopmost,      Kind::IsTopmost,
    Kind::ZOrder,       Kind::Find,             Kind::Describe,       Kind::Foreground,      Kind::SetForeground,
    Kind::Capture,      Kind::SetCapture,       Kind::SetFullScreen,  Kind::FullScreenState, Kind::Post,
    Kind::Send,         Kind::SendDone,         Kind::Windows,        Kind::RegisterHotKey,  Kind::UnregisterHotKey,
    Kind::UnregisterHotKeys, Kind::FindHotKey,  Kind::Key,            Kind::Pen,             Kind::Sync,
    Kind::IdleReply,    Kind::Activate,         Kind::Phone,          Kind::ShowOther,       Kind::Surface,
    Kind::Damage,       Kind::ScreenPixels,     Kind::PassForeground, Kind::AddHook,         Kind::RemoveHook,
    Kind::HookDone,     Kind::PlaySound,        Kind::StopSound,      Kind::CloseProgram,    Kind::ResizeScreen,
    Kind::Reply,        Kind::ReplyPart,
};
constexpr size_t kKindCount = sizeof kKinds / sizeof *kKinds;

uint64_t OwnHandle(uint32_t serial) { return ((uint64_t(getpid()) & 0xFFFFFF) << 32) | (uint64_t(serial) << 1); }

// The device process's thread, whose stack a hang shows.
pthread_t deviceThread{};
bool deviceStarted = false;

// Prints where the device process's thread stands, three times a moment apart: a loop that spins
// shows in different places.
void ShowDevice() {
    if (!deviceStarted) return;
    signal(SIGUSR2, [](int) { __sanitizer_print_stack_trace(); });
    for (int look = 0; look < 3; ++look) {
        std::fprintf(stderr, "device fuzz: the device process's thread stands at:\n");
        pthread_kill(deviceThread, SIGUSR2);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
}

[[noreturn]] void Hung(const char* what) {
    std::fprintf(stderr, "device fuzz: %s\n", what);
    std::abort();
}

// How a connection's last request went.
enum class Answer { Replied, Ended, NoReply };

// Waits up to timeoutMs for the reply of the sequence on fd.
Answer Answered(int fd, uint32_t seq, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<uint8_t> frame;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, int(left.count())) <= 0) return Answer::NoReply;
        int passed = -1;
        if (!hostce::wire::ReceiveFrame(fd, frame, passed)) return Answer::Ended;
        if (passed >= 0) close(passed);
        Reader in(frame.data(), frame.size());
        if (in.kind() == Kind::Reply && in.seq() == seq) return Answer::Replied;
    }
}

// The program holding the window the pen and the messages go to: it answers what the device asks.
void Hold(int fd) {
    std::vector<uint8_t> frame;
    int passed = -1;
    while (hostce::wire::ReceiveFrame(fd, frame, passed)) {
        if (passed >= 0) close(passed);
        Reader in(frame.data(), frame.size());
        if (in.kind() == Kind::QueryIdle) {
            hostce::wire::SendFrame(fd, Write(hostce::wire::IdleReply{true}, in.seq()));
        } else if (in.kind() == Kind::DeliverSend) {
            hostce::wire::SendFrame(fd, Write(hostce::wire::SendDone{in.seq()}, 0));
        } else if (in.kind() == Kind::DeliverHook) {
            hostce::wire::SendFrame(fd, Write(hostce::wire::HookDone{in.seq()}, 0));
        }
    }
}

struct Phone {
    hostce::test::TempDevice device;
    std::thread process;
    std::thread holder;
    int holderFd = -1;
    std::vector<uint64_t> handles;  // the holder's window, then the phone's own

    Phone() {
        // The device's log says what each connection did: off the fuzzer's output.
        if (!std::freopen("/dev/null", "w", stdout)) std::abort();
        hostce::SetDeviceStartsShell(false);
        process = std::thread([] {
            bool already = false;
            std::string error;
            hostce::RunDeviceProcess(already, error);
        });
        deviceThread = process.native_handle();
        deviceStarted = true;
        for (int tries = 0; (holderFd = hostce::wire::ConnectToDevice(device.Root())) < 0; ++tries) {
            if (tries > 1000) Hung("the device process did not start");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        uint64_t window = OwnHandle(0x7000);
        Ask(holderFd, Write(hostce::wire::Hello{0, "holder"}, 1));
        Ask(holderFd, Write(hostce::wire::AddWindow{window, 1, u"HolderClass", u"Holder", false}, 2));
        Ask(holderFd, Write(hostce::wire::Placed{window, {0, 0, 480, 640}, true}, 3));
        handles.push_back(window);
        hostce::wire::ZOrder::Answer order;
        hostce::wire::ReadReply(AskForReply(holderFd, Write(hostce::wire::ZOrder{}, 4)), order);
        for (uint64_t h : order.topFirst)
            if (h != window) handles.push_back(h);
        int held = holderFd;
        holder = std::thread([held] { Hold(held); });
        holder.detach();
        process.detach();
    }

    static void Ask(int fd, const Writer& request) { AskForReply(fd, request); }
    static std::vector<uint8_t> AskForReply(int fd, const Writer& request) {
        if (!hostce::wire::SendFrame(fd, request)) Hung("the device took no request");
        std::vector<uint8_t> frame;
        for (;;) {
            if (!hostce::wire::ReceiveFrame(fd, frame)) Hung("the device ended the holder's connection");
            Reader in(frame.data(), frame.size());
            if (in.kind() == Kind::Reply && in.seq() == Reader(request.Data().data(), request.Data().size()).seq())
                return frame;
        }
    }
};

Phone& ThePhone() {
    static Phone* phone = new Phone;  // lives as long as the fuzzer
    return *phone;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Phone& phone = ThePhone();
    int fd = hostce::wire::ConnectToDevice(phone.device.Root());
    if (fd < 0) Hung("the device accepts no connection");
    uint32_t seq = 0;
    bool open = true;
    for (size_t at = 0; at + 3 <= size && open;) {
        uint8_t pick = data[at];
        size_t length = std::min<size_t>(data[at + 1] | (size_t(data[at + 2]) << 8), size - at - 3);
        at += 3;
        std::vector<uint8_t> fields(data + at, data + at + length);
        at += length;
        size_t kind = pick & 0x3F;
        Writer frame(kind < kKindCount ? kKinds[kind] : Kind(0x4000 + kind), ++seq);
        if (size_t which = pick >> 6; which && fields.size() >= 8) {
            uint64_t handle = which == 3 ? OwnHandle(fields[0] | (uint32_t(fields[1]) << 8))
                                         : phone.handles[(which - 1) % phone.handles.size()];
            std::memcpy(fields.data(), &handle, 8);
        }
        std::vector<uint8_t> whole = frame.Data();
        whole.insert(whole.end(), fields.begin(), fields.end());
        open = send(fd, whole.data(), whole.size(), MSG_NOSIGNAL) == ssize_t(whole.size());
    }
    // The connection is answered after everything it sent, unless the device dropped it.
    bool slow = open && hostce::wire::SendFrame(fd, Write(hostce::wire::ZOrder{}, ++seq)) &&
                Answered(fd, seq, kInputMs) == Answer::NoReply;
    if (slow) {
        std::fprintf(stderr, "device fuzz: an input not answered within ten seconds\n");
        ShowDevice();
    }
    close(fd);
    // Another connection is answered soon.
    int probe = hostce::wire::ConnectToDevice(phone.device.Root());
    if (probe < 0) Hung("the device accepts no other connection");
    if (!hostce::wire::SendFrame(probe, Write(hostce::wire::ZOrder{}, 1))) Hung("another connection takes no request");
    switch (Answered(probe, 1, kProbeMs)) {
        case Answer::Replied:
            break;
        case Answer::Ended:
            Hung("another connection is ended unanswered");
        case Answer::NoReply:
            std::fprintf(stderr, "device fuzz: another connection not answered within five seconds\n");
            ShowDevice();
            if (Answered(probe, 1, kHungMs) != Answer::Replied) Hung("another connection is not answered at all");
    }
    close(probe);
    return 0;
}
