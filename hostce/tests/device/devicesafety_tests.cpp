// The device process against programs that misbehave: messages whose parameters are pointers,
// frames naming another program's windows, clients that never read or answer, frames cut short.
#include <devicetest.h>
#include <networkcalls.h>
#include <runningdevice.h>
#include <waituntil.h>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>

#include "core/wire.h"
#include "device/device.h"

namespace hostce::test {
namespace {

const std::string kTool = VESK_DEVICE_TOOL;
const std::string kProgram = VESK_TEST_WINDOW;
constexpr int kProgramTimeoutMs = 30000;

int Finish(ChildProcess& child) {
    int exitCode = -1;
    return child.WaitFor(kProgramTimeoutMs, exitCode) ? exitCode : -2;
}

// A handle of this test's own range, as its process id names it.
uint64_t OwnHandle(uint32_t serial) { return ((uint64_t(getpid()) & 0xFFFFFF) << 32) | (uint64_t(serial) << 1); }

// A local program speaking the wire itself, as any program of the user could.
class WireClient {
public:
    explicit WireClient(const std::string& name = "") : fd_(wire::ConnectToDevice(Device::Current()->Root())) {
        if (fd_ >= 0 && !name.empty()) Ask(wire::Writer(wire::Kind::Hello, Next()).U32(0).Utf8(name));
    }
    ~WireClient() {
        if (fd_ >= 0) close(fd_);
    }
    int Fd() const { return fd_; }
    uint32_t Next() { return ++seq_; }
    // The reply to the request, skipping what the device delivers meanwhile; none within timeoutMs
    // or when the device closed the connection.
    std::optional<std::vector<uint8_t>> Ask(const wire::Writer& request, int timeoutMs = 5000) {
        if (fd_ < 0 || !wire::SendFrame(fd_, request)) return std::nullopt;
        uint32_t seq = wire::Reader(request.Data().data(), request.Data().size()).seq();
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            int left =
                int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                        .count());
            pollfd ready{fd_, POLLIN, 0};
            if (left <= 0 || poll(&ready, 1, left) <= 0) return std::nullopt;
            std::vector<uint8_t> frame;
            if (!wire::ReceiveFrame(fd_, frame)) return std::nullopt;
            wire::Reader header(frame.data(), frame.size());
            if (header.kind() == wire::Kind::Reply && header.seq() == seq) return frame;
        }
    }
    // Waits up to timeoutMs for a frame of the kind from the device, dropping the others.
    bool Receive(wire::Kind kind, int timeoutMs) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            int left =
                int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                        .count());
            pollfd ready{fd_, POLLIN, 0};
            if (poll(&ready, 1, std::max(left, 0)) <= 0) return false;
            std::vector<uint8_t> frame;
            if (!wire::ReceiveFrame(fd_, frame)) return false;
            if (wire::Reader(frame.data(), frame.size()).kind() == kind) return true;
        }
    }
    void AddWindow(uint64_t hwnd, const std::u16string& className) {
        Ask(wire::Writer(wire::Kind::AddWindow, Next()).U64(hwnd).U32(1).Text(className).Text(className).U32(0));
    }

private:
    int fd_;
    uint32_t seq_ = 0;
};

std::optional<DeviceWindow> WindowTitled(const std::u16string& title) {
    std::vector<DeviceWindow> windows;
    std::vector<DeviceProgram> programs;
    if (!ListDeviceWindows(windows, programs)) return std::nullopt;
    for (const auto& w : windows)
        if (w.title == title) return w;
    return std::nullopt;
}

std::string DeviceLog(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The device served in the foreground with its output in a log file of the test's.
class DeviceSafety : public DeviceTest {
protected:
    void SetUp() override {
        mkdir(Device::Current()->LogDir().c_str(), 0755);
        logPath = Device::Current()->LogDir() + "/served.log";
        running = std::make_unique<RunningDevice>(
            "/bin/sh",
            std::vector<std::string>{"-c", "exec \"$0\" serve --headless --no-shell >>\"$1\" 2>&1", kTool, logPath});
        ASSERT_TRUE(running->Up());
    }
    void TearDown() override { running.reset(); }

    std::string logPath;
    std::unique_ptr<RunningDevice> running;
};

TEST_F(DeviceSafety, TextMessagesCrossProgramsAndMessagesCarryingPointersAreNotDelivered) {
    ChildProcess receiver(kProgram, {"serve", "ReceiverClass", "Receiver"});
    ASSERT_TRUE(running->WaitForWindow(u"ReceiverClass"));
    ChildProcess sender(kProgram, {"texts", "ReceiverClass", "300"});
    EXPECT_EQ(Finish(sender), 0) << "the step that went wrong";
    // The title travelled whole; the receiver lives on, and the posted WM_SETTEXT never came.
    std::u16string title;
    for (int i = 0; i < 300; ++i) title += char16_t(u'a' + i % 26);
    auto window = running->WaitForWindow(u"ReceiverClass", &title);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->processId, receiver.Pid());
    int exitCode = 0;
    EXPECT_FALSE(receiver.WaitFor(0, exitCode)) << receiver.Ending();
    // The device says so once for each message, however often it came.
    std::string log = DeviceLog(logPath);
    size_t first = log.find(": message 0x1 sent to another program carries a pointer");
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(": message 0x1 ", first + 1), std::string::npos) << log;
}

TEST_F(DeviceSafety, NoConnectionTakesOverAWindowItDoesNotOwn) {
    ChildProcess owner(kProgram, {"serve", "OwnedClass", "Owned"});
    auto owned = running->WaitForWindow(u"OwnedClass");
    auto dialog = WindowTitled(u"Veduv - Incoming");
    ASSERT_TRUE(owned && dialog);
    {
        WireClient hijacker("hijacker\nforged line");
        ASSERT_GE(hijacker.Fd(), 0);
        const uint64_t otherRange = (uint64_t((getpid() + 1) & 0xFFFFFF) << 32) | 0x20;
        for (uint64_t hwnd : {owned->handle, dialog->handle, otherRange, OwnHandle(0x4000) | 1})
            hijacker.AddWindow(hwnd, u"TakenClass");
        hijacker.AddWindow(OwnHandle(0x4000), u"MineClass");
        hijacker.AddWindow(OwnHandle(0x4000), u"TwiceClass");  // listed already
        ASSERT_TRUE(running->WaitForWindow(u"MineClass"));
        std::vector<DeviceWindow> windows;
        std::vector<DeviceProgram> programs;
        ASSERT_TRUE(ListDeviceWindows(windows, programs));
        for (const auto& w : windows) {
            EXPECT_NE(w.className, u"TakenClass");
            EXPECT_NE(w.className, u"TwiceClass");
        }
        auto still = running->WaitForWindow(u"OwnedClass");
        ASSERT_TRUE(still);
        EXPECT_EQ(still->processId, owner.Pid());
        EXPECT_EQ(WindowTitled(u"Veduv - Incoming")->program, "phone");
    }
    // The stranger left: only its own window went with it.
    ASSERT_TRUE(running->WaitForNoWindow(u"MineClass"));
    EXPECT_TRUE(running->WaitForWindow(u"OwnedClass"));
    ASSERT_TRUE(NetworkCall("5550100"));
    auto ringing = WindowTitled(u"Veduv - Incoming");
    ASSERT_TRUE(ringing);
    EXPECT_TRUE(ringing->visible) << "the ringing call shows its dialog";
    // The name's line break is written as such, so it forges no line of the log.
    std::string log = DeviceLog(logPath);
    EXPECT_NE(log.find("program hijacker\\x0aforged line ("), std::string::npos) << log;
    EXPECT_EQ(log.find("\nforged line"), std::string::npos) << log;
}

// The device answers another connection within the time, however long it took to come back.
bool AnswersWithin(int timeoutMs) {
    WireClient asker;
    return asker.Ask(wire::Writer(wire::Kind::ZOrder, asker.Next()), timeoutMs).has_value();
}

TEST_F(DeviceSafety, AClientThatNeverReadsIsDroppedWhileEveryoneElseIsServed) {
    WireClient greedy("greedy");
    ASSERT_GE(greedy.Fd(), 0);
    // Far more requests than the connection holds replies; it reads none of them.
    bool dropped = false;
    for (int i = 0; i < 12000 && !dropped; ++i)
        dropped = !wire::SendFrame(greedy.Fd(), wire::Writer(wire::Kind::Windows, greedy.Next()));
    EXPECT_TRUE(AnswersWithin(1000));
    std::vector<DeviceWindow> windows;
    std::vector<DeviceProgram> programs;
    EXPECT_TRUE(ListDeviceWindows(windows, programs));
    EXPECT_TRUE(WaitUntil([&] {
        return DeviceLog(logPath).find("program greedy (") != std::string::npos &&
               DeviceLog(logPath).find("its connection is dropped") != std::string::npos;
    }));
}

TEST_F(DeviceSafety, PostsToAStoppedProgramPileUpOnlyWithinTheBound) {
    ChildProcess stopped(kProgram, {"serve", "StoppedClass", "Stopped"});
    auto window = running->WaitForWindow(u"StoppedClass");
    ASSERT_TRUE(window);
    ASSERT_EQ(kill(stopped.Pid(), SIGSTOP), 0);
    WireClient poster("poster");
    // Posts with blocks of 32 KB reach the bound of 4 MB well before the bound of frames.
    const std::vector<uint8_t> block(32 * 1024, 0x5A);
    int answered = 0;
    for (int i = 0; i < 200; ++i) {
        wire::Writer post(wire::Kind::Post, poster.Next());
        post.U64(window->handle).U32(0x0401).U64(i).U64(0).Bytes(block.data(), block.size()).U64(0);
        if (poster.Ask(post, 5000)) ++answered;
    }
    EXPECT_EQ(answered, 200) << "every post is answered while the receiver sleeps";
    EXPECT_TRUE(AnswersWithin(1000));
    // Past the bound the stopped program's connection went, and its window with it.
    EXPECT_TRUE(running->WaitForNoWindow(u"StoppedClass"));
    kill(stopped.Pid(), SIGKILL);
    stopped.Wait();
}

TEST_F(DeviceSafety, SyncEndsAtItsTimeoutNamingTheProgramThatDidNotAnswer) {
    // A program with a window that never answers the device's idle query.
    WireClient silent("silent\nprogram");
    ASSERT_GE(silent.Fd(), 0);
    silent.AddWindow(OwnHandle(0x4100), u"SilentClass");
    ASSERT_TRUE(running->WaitForWindow(u"SilentClass"));
    SyncReport report;
    EXPECT_FALSE(SyncDevice(1000, report));
    ASSERT_EQ(report.silent.size(), 1u);
    EXPECT_EQ(report.silent[0].processId, getpid());
    EXPECT_EQ(report.silent[0].program, "silent\nprogram");
    EXPECT_TRUE(report.busy.empty());
    // The command's wait is bounded by its timeout, not by the default of 10 s (and a wait for
    // ever fails the test's own). It is timed from its first question to the silent program, so
    // how long the command takes to start on a busy machine does not count.
    while (silent.Receive(wire::Kind::QueryIdle, 0)) {
    }
    ChildProcess sync(kTool, {"sync", "--timeout", "2"});
    ASSERT_TRUE(silent.Receive(wire::Kind::QueryIdle, RunningDevice::kWindowWaitMs)) << "the command asked";
    auto asked = std::chrono::steady_clock::now();
    int exitCode = -1;
    ASSERT_TRUE(sync.WaitFor(RunningDevice::kWindowWaitMs, exitCode));
    EXPECT_EQ(exitCode, 1);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(8));
}

TEST_F(DeviceSafety, AFrameCutByOneByteEndsItsConnection) {
    struct Case {
        const char* what;
        wire::Writer frame;
    } cases[] = {
        {"SendDone", std::move(wire::Writer(wire::Kind::SendDone, 1).U32(7).U64(0).Bytes(nullptr, 0))},
        {"IdleReply", std::move(wire::Writer(wire::Kind::IdleReply, 1).U32(1))},
        {"ScreenPixels", wire::Writer(wire::Kind::ScreenPixels, 1)},
        {"Sync", std::move(wire::Writer(wire::Kind::Sync, 1).U32(100))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Whole, the frame is served and the connection still answers.
        {
            WireClient whole;
            ASSERT_EQ(send(whole.Fd(), c.frame.Data().data(), c.frame.Data().size(), MSG_NOSIGNAL),
                      ssize_t(c.frame.Data().size()));
            EXPECT_TRUE(whole.Ask(wire::Writer(wire::Kind::ZOrder, 50)).has_value());
        }
        WireClient cut;
        std::vector<uint8_t> shorter = c.frame.Data();
        shorter.pop_back();
        ASSERT_EQ(send(cut.Fd(), shorter.data(), shorter.size(), MSG_NOSIGNAL), ssize_t(shorter.size()));
        EXPECT_FALSE(cut.Ask(wire::Writer(wire::Kind::ZOrder, 50)).has_value());
    }
    EXPECT_TRUE(AnswersWithin(1000));
}

}  // namespace
}  // namespace hostce::test
