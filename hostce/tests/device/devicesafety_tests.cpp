// The device process against programs that misbehave: messages whose parameters are pointers,
// frames naming another program's windows, clients that never read or answer, frames cut short.
#include <devicesteps.h>
#include <devicetest.h>
#include <networkcalls.h>
#include <runningdevice.h>
#include <waituntil.h>

#include <hostce/win.h>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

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

// The device command line with its standard error kept beside its output.
ChildProcess Command(std::vector<std::string> args) {
    args.insert(args.begin(), {"-c", "exec \"$0\" \"$@\" 2>&1", kTool});
    return ChildProcess("/bin/sh", args, true);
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
    auto dialog = FindTitledWindow("", u"Veduv - Incoming");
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
        EXPECT_EQ(FindTitledWindow("", u"Veduv - Incoming")->program, "phone");
    }
    // The stranger left: only its own window went with it.
    ASSERT_TRUE(running->WaitForNoWindow(u"MineClass"));
    EXPECT_TRUE(running->WaitForWindow(u"OwnedClass"));
    ASSERT_TRUE(NetworkCall("5550100"));
    auto ringing = FindTitledWindow("", u"Veduv - Incoming");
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
    ChildProcess sync = Command({"sync", "--timeout", "2"});
    ASSERT_TRUE(silent.Receive(wire::Kind::QueryIdle, RunningDevice::kWindowWaitMs)) << "the command asked";
    auto asked = std::chrono::steady_clock::now();
    int exitCode = -1;
    ASSERT_TRUE(sync.WaitFor(RunningDevice::kWindowWaitMs, exitCode));
    EXPECT_EQ(exitCode, 1);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(8));
    // It names the program as a terminal may show it.
    EXPECT_EQ(sync.Output(), "vesk-device: no answer after 2 s from silent\\x0aprogram (" + std::to_string(getpid()) +
                                 ")\n");
}

TEST_F(DeviceSafety, SyncNamesTheProgramStillBusyAndNoOther) {
    ChildProcess idle(kProgram, {"serve", "IdleClass", "Idle"});
    ASSERT_TRUE(running->WaitForShownWindow(u"IdleClass"));
    ChildProcess busy(kProgram, {"busy", "BusyClass"});
    ASSERT_TRUE(running->WaitForShownWindow(u"BusyClass"));
    ASSERT_TRUE(SendDevicePen(WM_LBUTTONDOWN, 50, 50)) << "the busy window is on top";
    SendDevicePen(WM_LBUTTONUP, 50, 50);
    // However the last short question of each sync went, the verdict is the same.
    for (int i = 0; i < 3; ++i) {
        ChildProcess sync = Command({"sync", "--timeout", "1"});
        int exitCode = -1;
        ASSERT_TRUE(sync.WaitFor(RunningDevice::kWindowWaitMs, exitCode));
        EXPECT_EQ(exitCode, 1);
        EXPECT_EQ(sync.Output(),
                  "vesk-device: still busy after 1 s: vesk-test-window (" + std::to_string(busy.Pid()) + ")\n");
    }
}

TEST_F(DeviceSafety, SyncAgainstAStoppedDeviceEndsWithinItsTimeout) {
    ASSERT_EQ(kill(running->Pid(), SIGSTOP), 0);
    struct Resume {
        int pid;
        ~Resume() { kill(pid, SIGCONT); }
    } resume{running->Pid()};
    using std::chrono::steady_clock;
    auto started = steady_clock::now();
    ChildProcess sync = Command({"sync", "--timeout", "2"});
    int exitCode = -1;
    ASSERT_TRUE(sync.WaitFor(10000, exitCode));
    EXPECT_LT(steady_clock::now() - started, std::chrono::milliseconds(2500));
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(sync.Output(), "vesk-device: the device process did not answer within 2 s\n");
    // More at once than the device's backlog holds connections: each still ends in time.
    std::atomic<int> late{0}, answered{0};
    std::vector<std::thread> syncs;
    for (int i = 0; i < 80; ++i) {
        syncs.emplace_back([&] {
            auto start = steady_clock::now();
            SyncReport report;
            if (SyncDevice(2000, report) || report.deviceAnswered || !report.deviceRunning) ++answered;
            if (steady_clock::now() - start > std::chrono::milliseconds(2500)) ++late;
        });
    }
    for (auto& t : syncs) t.join();
    EXPECT_EQ(late.load(), 0);
    EXPECT_EQ(answered.load(), 0);
}

TEST_F(DeviceSafety, ASyncWaitAsLongAsTheWireCarriesKeepsTheDeviceUp) {
    WireClient silent("silent");
    silent.AddWindow(OwnHandle(0x4200), u"SilentSyncClass");
    ASSERT_TRUE(running->WaitForWindow(u"SilentSyncClass"));
    WireClient asker("asker");
    // Each becomes the nearest end of a wait in turn, which the device's loop waits for.
    for (uint32_t waitMs : {0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu}) {
        SCOPED_TRACE(waitMs);
        ASSERT_TRUE(wire::SendFrame(asker.Fd(), wire::Writer(wire::Kind::Sync, asker.Next()).U32(waitMs)));
        EXPECT_TRUE(AnswersWithin(1000));
    }
}

TEST_F(DeviceSafety, APenFrameCarriesOnlyThePen) {
    ChildProcess target(kProgram, {"pen", "PenTargetClass", "0"});
    ASSERT_TRUE(running->WaitForShownWindow(u"PenTargetClass"));
    WireClient pen("pen");
    auto press = [&](uint32_t message, int32_t x, int32_t y) {
        auto reply = pen.Ask(wire::Writer(wire::Kind::Pen, pen.Next()).U32(message).U32(uint32_t(x)).U32(uint32_t(y)));
        if (!reply) return std::optional<uint64_t>();
        wire::Reader in(reply->data(), reply->size());
        return std::optional<uint64_t>(in.U64());
    };
    const struct {
        const char* what;
        uint32_t message;
        int32_t x, y;
        uint64_t routed;
    } rows[] = {
        // Messages whose parameter the receiver reads as a pointer: the point would be taken for one.
        {"WM_SETTEXT", WM_SETTEXT, 50, 50, 0},
        {"WM_INITDIALOG", WM_INITDIALOG, 50, 50, 0},
        {"WM_CREATE", WM_CREATE, 50, 50, 0},
        {"WM_TIMER", WM_TIMER, 50, 50, 0},
        {"down off the screen", WM_LBUTTONDOWN, -1, 50, 0},
        {"down", WM_LBUTTONDOWN, 50, 50, 1},
        {"moved far past the edge", WM_MOUSEMOVE, INT32_MIN, INT32_MAX, 0},
        {"up", WM_LBUTTONUP, 60, 70, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(press(row.message, row.x, row.y), std::optional<uint64_t>(row.routed));
    }
    // The program lives and had the pen, and nothing else, from the frames.
    std::u16string title = u"tapped 50,50 released 60,70";
    EXPECT_TRUE(running->WaitForWindow(u"PenTargetClass", &title));
    int exitCode = 0;
    EXPECT_FALSE(target.WaitFor(0, exitCode)) << target.Ending();
    EXPECT_NE(DeviceLog(logPath).find("program pen (" + std::to_string(getpid()) + "): pen frame with message 0xc refused"),
              std::string::npos);
}

TEST_F(DeviceSafety, TitlesLongerThanTheLimitAreCutAndTheWindowListStillArrivesWhole) {
    // 40,000 characters set, and 32,700 (near what one frame holds): both are kept as 32,000.
    ChildProcess longest(kProgram, {"serve", "LongestClass", std::string(40000, 'x')});
    ChildProcess nearly(kProgram, {"serve", "NearlyClass", std::string(32700, 'y')});
    const std::u16string cutX(32000, u'x'), cutY(32000, u'y');
    ASSERT_TRUE(running->WaitForWindow(u"LongestClass", &cutX));
    ASSERT_TRUE(running->WaitForWindow(u"NearlyClass", &cutY));
    std::string out;
    ASSERT_EQ(RunChild(kTool, {"windows"}, out), 0);
    EXPECT_NE(out.find("LongestClass  \"" + std::string(32000, 'x') + "\"  visible"), std::string::npos);
    EXPECT_NE(out.find("NearlyClass  \"" + std::string(32000, 'y') + "\"  visible"), std::string::npos);
    ASSERT_EQ(RunChild(kTool, {"status"}, out), 0);
    for (const ChildProcess* program : {&longest, &nearly})
        EXPECT_NE(out.find("program: vesk-test-window (" + std::to_string(program->Pid()) + "), 1 window\n"),
                  std::string::npos);
}

TEST_F(DeviceSafety, TheCommandLineWritesControlCharactersOfNamesAndTitlesEscaped) {
    WireClient hostile("hostile\x1b[2J");
    ASSERT_TRUE(hostile.Ask(wire::Writer(wire::Kind::AddWindow, hostile.Next())
                                .U64(OwnHandle(0x4300))
                                .U32(1)
                                .Text(u"Esc\x1b" u"Class")
                                .Text(u"forged\nline\a\u009b")
                                .U32(0)));
    ASSERT_TRUE(running->WaitForWindow(u"Esc\x1b" u"Class"));
    for (const char* command : {"windows", "status"}) {
        SCOPED_TRACE(command);
        std::string out;
        ASSERT_EQ(RunChild(kTool, {command}, out), 0);
        for (char raw : {'\x1b', '\n', '\a'}) {
            size_t at = out.find(raw);
            // Only line ends: every line is one of the command's own.
            if (raw == '\n') {
                EXPECT_EQ(out.find("\nline"), std::string::npos);
            } else {
                EXPECT_EQ(at, std::string::npos) << int(raw);
            }
        }
        EXPECT_NE(out.find("hostile\\x1b[2J (" + std::to_string(getpid()) + ")  Esc\\x1bClass  "
                           "\"forged\\x0aline\\x07\\x9b\""),
                  std::string::npos)
            << out;
    }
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
