// The device process end to end: the device CLI's process and small window programs on a
// temporary device, each test tearing every process down however it ends.
#include <devicesteps.h>
#include <devicetest.h>
#include <gtest/gtest-spi.h>
#include <runningdevice.h>
#include <waituntil.h>

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include <hostce/phonenetwork.h>
#include <hostce/win.h>

#include "core/wire.h"
#include "device/device.h"
#include "gdi/png.h"

namespace hostce::test {
namespace {

const std::string kTool = VESK_DEVICE_TOOL;
const std::string kProgram = VESK_TEST_WINDOW;
constexpr int kProgramTimeoutMs = 30000;

int Finish(ChildProcess& child) {
    int exitCode = -1;
    return child.WaitFor(kProgramTimeoutMs, exitCode) ? exitCode : -2;
}

std::string HandleText(uint64_t handle) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(handle));
    return text;
}

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

class DeviceProcess : public DeviceTest {};

// A sanitizer's report in the standard error of a program a test started fails that test.
class TestKit : public DeviceTest {};

TEST_F(TestKit, ASanitizerReportInAChildsErrorOutputFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(RunChild("/bin/sh", {"-c", "echo 'a.cpp:3:5: runtime error: signed integer overflow' >&2"}),
                            "runtime error: signed integer overflow");
    EXPECT_NONFATAL_FAILURE(RunChild("/bin/sh", {"-c", "echo '==1==ERROR: AddressSanitizer: heap-use-after-free' >&2"}),
                            "heap-use-after-free");
    EXPECT_NONFATAL_FAILURE(RunChild("/bin/sh", {"-c", "echo '==1==ERROR: LeakSanitizer: detected memory leaks' >&2"}),
                            "detected memory leaks");
    // Other complaints on the standard error are the program's own business.
    EXPECT_EQ(RunChild("/bin/sh", {"-c", "echo 'vesk-device: no window takes the key' >&2; exit 1"}), 1);
}

TEST_F(DeviceProcess, ASecondStartFindsTheRunningOneAndStopEndsIt) {
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    EXPECT_EQ(RunChild(kTool, {"start"}), 0);
    EXPECT_EQ(RunChild(kTool, {"status"}), 0);
    ChildProcess program(kProgram, {"serve", "ClosingClass", "Closing"});
    ASSERT_TRUE(running.WaitForWindow(u"ClosingClass"));
    // Stop closes the program's window (WM_CLOSE), and the program ends by itself.
    EXPECT_EQ(RunChild(kTool, {"stop"}), 0);
    EXPECT_EQ(Finish(program), 0);
    EXPECT_FALSE(DeviceProcessRunning());
}

// The process id of the child of parent running program, or 0.
int ChildRunning(int parent, const std::string& program) {
    std::ifstream children("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
    for (int child; children >> child;) {
        std::ifstream comm("/proc/" + std::to_string(child) + "/comm");
        std::string name;
        if (std::getline(comm, name) && name == program.substr(0, 15)) return child;  // the kernel keeps 15
    }
    return 0;
}

// The phone's shell goes with the device process, also one held before it put up its windows,
// which the device's closing of its programs cannot reach.
TEST_F(DeviceProcess, TheShellEndsWithTheDeviceAlsoWhenItHasNoWindowYet) {
    RunningDevice running(kTool, RunningDevice::WithShell);
    ASSERT_TRUE(running.Up());
    int shell = 0;
    ASSERT_TRUE(WaitUntil([&] { return (shell = ChildRunning(running.Pid(), "shell32.exe")) != 0; }, 20000,
                          std::chrono::microseconds(200)));
    ASSERT_EQ(kill(shell, SIGSTOP), 0);
    struct Resume {
        int pid;
        ~Resume() { kill(pid, SIGCONT); }
    } resume{shell};
    EXPECT_EQ(RunChild(kTool, {"stop"}), 0);
    kill(shell, SIGCONT);
    EXPECT_TRUE(WaitUntil([&] { return kill(shell, 0) != 0; }, 10000)) << "the shell " << shell << " outlived the device";
    if (kill(shell, 0) == 0) kill(shell, SIGKILL);
}

TEST_F(DeviceProcess, WithoutOneTheCommandsThatNeedItFailAndAStartInTheBackgroundTakesAScreenSize) {
    // Without a device process the commands that need it say so and fail.
    EXPECT_EQ(RunChild(kTool, {"status"}), 1);
    EXPECT_EQ(RunChild(kTool, {"windows"}), 1);
    EXPECT_EQ(RunChild(kTool, {"stop"}), 1);
    EXPECT_EQ(RunChild(kTool, {"status", "extra"}), 2);
    // The screen is one of the phone's sizes, set before the device starts.
    EXPECT_EQ(RunChild(kTool, {"start", "--screen", "100x100"}), 2);
    EXPECT_EQ(RunChild(kTool, {"start", "--screen"}), 2);
    EXPECT_EQ(RunChild(kTool, {"start", "--screen", "240x320", "--headless"}), 0);
    int width = 0, height = 0;
    DeviceScreen(width, height);
    EXPECT_EQ(width, 240);
    EXPECT_EQ(height, 320);
    EXPECT_EQ(RunChild(kTool, {"stop"}), 0);
    // The device started in the background kept its log.
    EXPECT_EQ(RunChild(kTool, {"log"}), 0);
    EXPECT_EQ(RunChild(kTool, {"log", "a", "b"}), 2);
}

// One program closed by name while the phone and its other programs go on (one that does not close
// is ended after 3 s), the log followed as it grows, the screen written to standard output, and a
// start with another size on the running phone pointing to screen.
TEST_F(DeviceProcess, TheCommandLineClosesOneProgramFollowsTheLogAndShootsToStandardOutput) {
    // Started in the background, as a person does, so that its log is the device's log file.
    struct StopAtTheEnd {
        ~StopAtTheEnd() { StopDeviceProcess(10000); }
    } stop;
    ASSERT_EQ(RunChild(kTool, {"start", "--screen", "480x640", "--headless"}), 0);
    RunningDevice running(kTool);  // finds the one that runs; its own start ends at once
    ASSERT_TRUE(running.WaitForShownWindow(u"DesktopExplorerWindow"));
    ChildProcess closing(kProgram, {"serve", "ClosingClass", "Closing"});
    ASSERT_TRUE(running.WaitForWindow(u"ClosingClass"));
    const std::string pid = std::to_string(closing.Pid());
    // Followed once the log names it (a program the phone does not have, started from outside).
    ChildProcess follow(kTool, {"log", "-f", "vesk-test-window"}, true);
    const std::string connected = "program vesk-test-window (" + pid + ") connected";
    EXPECT_TRUE(WaitUntil([&] { return follow.Output().find(connected) != std::string::npos; }));
    std::string said;
    EXPECT_EQ(RunChild(kTool, {"close", "VESK-TEST-WINDOW"}, said), 0);
    EXPECT_EQ(said, "vesk-device: closed VESK-TEST-WINDOW (" + pid + ")\n");
    EXPECT_EQ(Finish(closing), 0) << "it closed itself on WM_CLOSE";
    EXPECT_TRUE(running.WaitForShownWindow(u"DesktopExplorerWindow")) << "the shell stays";
    const std::string ended = "program vesk-test-window (" + pid + ") ended";
    EXPECT_TRUE(WaitUntil([&] { return follow.Output().find(ended) != std::string::npos; })) << follow.Output();
    EXPECT_EQ(follow.Output().find("shell32.exe"), std::string::npos) << "only the program's lines";

    ChildProcess hung(kProgram, {"hang", "HungClass"});
    const std::u16string hanging = u"hanging";
    ASSERT_TRUE(running.WaitForWindow(u"HungClass", &hanging));
    EXPECT_EQ(RunChild(kTool, {"close", "vesk-test-window"}, said), 0);
    EXPECT_EQ(said, "vesk-device: vesk-test-window (" + std::to_string(hung.Pid()) +
                        ") did not close within 3 s and was ended\n");
    EXPECT_TRUE(running.WaitForNoWindow(u"HungClass"));
    EXPECT_EQ(RunChild(kTool, {"close", "vesk-test-window"}), 1) << "none runs now";

    std::string png;
    ASSERT_EQ(RunChild(kTool, {"screenshot", "-"}, png), 0);
    auto shot = DecodePng(png.data(), png.size(), 4096, nullptr);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width, 480);
    EXPECT_EQ(shot->height, 640);

    EXPECT_EQ(RunChild(kTool, {"start", "--screen", "640x480"}, said), 0);
    EXPECT_EQ(said,
              "vesk-device: the device process already runs on this device\n"
              "vesk-device: its screen keeps its size, 480x640; vesk-device screen 640x480 turns it\n");
    EXPECT_EQ(RunChild(kTool, {"start", "--screen", "240x320"}, said), 0);
    EXPECT_EQ(said,
              "vesk-device: the device process already runs on this device\n"
              "vesk-device: its screen keeps its size, 480x640; a phone of 240x320 starts after vesk-device stop\n");
}

TEST_F(DeviceProcess, TwoProgramsFindEachOthersWindows) {
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    ChildProcess alpha(kProgram, {"serve", "AlphaClass", "Alpha"});
    ChildProcess beta(kProgram, {"serve", "BetaClass", "Beta"});
    auto a = running.WaitForShownWindow(u"AlphaClass");
    auto b = running.WaitForWindow(u"BetaClass");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->title, u"Alpha");
    EXPECT_TRUE(a->visible);
    EXPECT_EQ(a->right - a->left, 100);
    EXPECT_EQ(a->bottom - a->top, 100);
    EXPECT_EQ(a->processId, alpha.Pid());
    EXPECT_EQ(b->processId, beta.Pid());
    ChildProcess findAlpha(kProgram, {"find", "alphaclass", "Alpha"});  // classes match in any case
    ChildProcess findBeta(kProgram, {"find", "BetaClass", "Beta"});
    EXPECT_EQ(Finish(findAlpha), 0);
    EXPECT_EQ(Finish(findBeta), 0);
}

TEST_F(DeviceProcess, SendsCrossBetweenProgramsInBothDirectionsAtOnce) {
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    ChildProcess ping(kProgram, {"pingpong", "PingClass", "PongClass", "300"});
    ChildProcess pong(kProgram, {"pingpong", "PongClass", "PingClass", "300"});
    EXPECT_EQ(Finish(ping), 0);
    EXPECT_EQ(Finish(pong), 0);
}

TEST_F(DeviceProcess, BringingAnotherProgramsWindowToTheFrontActivatesItAcrossPrograms) {
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    ChildProcess alpha(kProgram, {"watch", "AlphaClass", "Alpha"});
    auto a = running.WaitForWindow(u"AlphaClass");
    ASSERT_TRUE(a);
    ChildProcess activator(kProgram, {"activate", "AlphaClass"});
    auto mine = running.WaitForWindow(u"ActivatorClass");
    ASSERT_TRUE(mine);
    // The loser hears WA_INACTIVE with the winner's handle, the winner WA_ACTIVE with the loser's.
    std::u16string lost = u"deactivated by " + Wide(HandleText(a->handle));
    std::u16string won = u"active after " + Wide(HandleText(mine->handle));
    EXPECT_TRUE(running.WaitForWindow(u"ActivatorClass", &lost));
    auto front = running.WaitForWindow(u"AlphaClass", &won);
    ASSERT_TRUE(front);
    EXPECT_TRUE(front->foreground);
}

TEST_F(DeviceProcess, AHotKeyHeldByOneProgramIsRefusedToAnotherUntilItsProgramEnds) {
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    const std::u16string held = u"held", refused = u"refused";
    ChildProcess first(kProgram, {"hotkey", "FirstClass", "114"});  // Talk
    ASSERT_TRUE(running.WaitForWindow(u"FirstClass", &held));
    ChildProcess second(kProgram, {"hotkey", "SecondClass", "114"});
    EXPECT_TRUE(running.WaitForWindow(u"SecondClass", &refused));
    ChildProcess other(kProgram, {"hotkey", "OtherClass", "115"});  // another key is free
    EXPECT_TRUE(running.WaitForWindow(u"OtherClass", &held));
    kill(first.Pid(), SIGKILL);
    first.Wait();
    ASSERT_TRUE(running.WaitForNoWindow(u"FirstClass"));
    ChildProcess third(kProgram, {"hotkey", "ThirdClass", "114"});
    EXPECT_TRUE(running.WaitForWindow(u"ThirdClass", &held));
}

TEST_F(DeviceProcess, ProgramsReconnectToADeviceProcessThatCameBack) {
    auto first = std::make_unique<RunningDevice>(kTool);
    ASSERT_TRUE(first->Up());
    const std::u16string held = u"held";
    ChildProcess keeper(kProgram, {"hotkey", "KeeperClass", "114"});
    ASSERT_TRUE(first->WaitForWindow(u"KeeperClass", &held));
    first->Kill();
    RunningDevice second(kTool);
    ASSERT_TRUE(second.Up());
    // The program tells the new device process its window, title and hot key again.
    auto back = second.WaitForWindow(u"KeeperClass", &held);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->processId, keeper.Pid());
    ChildProcess rival(kProgram, {"hotkey", "RivalClass", "114"});
    const std::u16string refused = u"refused";
    EXPECT_TRUE(second.WaitForWindow(u"RivalClass", &refused));
    ChildProcess finder(kProgram, {"find", "KeeperClass", "held"});
    EXPECT_EQ(Finish(finder), 0);
}

TEST_F(DeviceProcess, ATapGoesToTheWindowUnderItAndTakesTheCaptureFromAnotherProgram) {
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    ChildProcess menu(kProgram, {"capture", "MenuClass"});
    ASSERT_TRUE(running.WaitForShownWindow(u"MenuClass"));
    ChildProcess page(kProgram, {"pen", "PageClass", "200"});
    ASSERT_TRUE(running.WaitForShownWindow(u"PageClass"));
    ASSERT_EQ(RunChild(kTool, {"sync"}), 0);  // the menu holds the capture
    // The capture holds the pen within its own program only.
    EXPECT_EQ(RunChild(kTool, {"tap", "210", "20"}), 0);
    const std::u16string tapped = u"tapped 10,20 released 10,20", lost = u"lost capture";
    EXPECT_TRUE(running.WaitForWindow(u"PageClass", &tapped));
    EXPECT_TRUE(running.WaitForWindow(u"MenuClass", &lost));
    // Without the capture the pen goes to the window under it.
    EXPECT_EQ(RunChild(kTool, {"tap", "5", "7"}), 0);
    const std::u16string own = u"tapped 5,7 released 5,7";
    EXPECT_TRUE(running.WaitForWindow(u"MenuClass", &own));
    // Nowhere to go: no window there.
    EXPECT_EQ(RunChild(kTool, {"tap", "400", "400"}), 1);
    EXPECT_EQ(RunChild(kTool, {"tap", "x", "1"}), 2);
}

// The window's title as the device lists it now, without waiting.
std::u16string TitleNow(const std::u16string& className) {
    auto w = FindDeviceWindow("", className);
    return w ? w->title : u"(none)";
}

TEST_F(DeviceProcess, SyncReturnsOnceEveryProgramHasHandledItsInput) {
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    EXPECT_EQ(RunChild(kTool, {"sync"}), 0);  // nothing on the phone
    ChildProcess page(kProgram, {"pen", "PageClass", "200"});
    ASSERT_TRUE(running.WaitForShownWindow(u"PageClass"));
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        std::string x = std::to_string(210 + i), at = std::to_string(10 + i) + ",20";
        ASSERT_EQ(RunChild(kTool, {"tap", x, "20"}), 0);
        ASSERT_EQ(RunChild(kTool, {"sync"}), 0);
        EXPECT_EQ(TitleNow(u"PageClass"), Wide("tapped " + at + " released " + at));
    }
    // A program still at work on the pen when asked answers once it is done, not before.
    ChildProcess slow(kProgram, {"pen", "SlowClass", "0", "150"});
    ASSERT_TRUE(running.WaitForShownWindow(u"SlowClass"));
    ASSERT_TRUE(SendDevicePen(WM_LBUTTONDOWN, 10, 30));
    ASSERT_TRUE(SendDevicePen(WM_LBUTTONUP, 10, 30));
    EXPECT_TRUE(SyncDevice(10000));
    EXPECT_EQ(TitleNow(u"SlowClass"), u"tapped 10,30 released 10,30");
}

TEST_F(DeviceProcess, SyncWaitsForAProgramThatNeverRunsOutOfWorkUntilItsTimeIsUp) {
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    ChildProcess busy(kProgram, {"busy", "BusyClass"});
    ASSERT_TRUE(running.WaitForShownWindow(u"BusyClass"));
    ASSERT_EQ(RunChild(kTool, {"tap", "50", "50"}), 0);
    EXPECT_EQ(RunChild(kTool, {"sync", "--timeout", "1"}), 1);
    EXPECT_EQ(RunChild(kTool, {"sync", "--timeout"}), 2);
}

TEST_F(DeviceProcess, APressAndADragReachTheWindowAsThePenMoves) {
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    ChildProcess page(kProgram, {"pen", "PageClass", "200"});
    ASSERT_TRUE(running.WaitForShownWindow(u"PageClass"));
    EXPECT_EQ(RunChild(kTool, {"press", "230", "40", "50"}), 0);
    const std::u16string pressed = u"tapped 30,40 released 30,40";
    EXPECT_TRUE(running.WaitForWindow(u"PageClass", &pressed));
    EXPECT_EQ(RunChild(kTool, {"drag", "210", "20", "250", "30", "50"}), 0);
    const std::u16string dragged = u"tapped 10,20 released 50,30";
    EXPECT_TRUE(running.WaitForWindow(u"PageClass", &dragged));
    EXPECT_EQ(RunChild(kTool, {"drag", "1", "2", "3"}), 2);
}

TEST_F(DeviceProcess, ASynthesizedKeyIsNeverCaughtByTheSynthesizersOwnHotKey) {
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    ChildProcess talker(kProgram, {"talker", "TalkerClass"});
    const std::u16string ready = u"ready";
    ASSERT_TRUE(running.WaitForWindow(u"TalkerClass", &ready));
    ASSERT_EQ(RunChild(kTool, {"sync"}), 0);  // its hot key is registered
    // The user's Talk reaches the hot key.
    EXPECT_EQ(RunChild(kTool, {"key", "talk"}), 0);
    const std::u16string hotKey = u"hotkey 1";
    EXPECT_TRUE(running.WaitForWindow(u"TalkerClass", &hotKey));
    EXPECT_EQ(RunChild(kTool, {"key", "nosuchkey"}), 2);
    // Text is its letters and digits pressed one by one.
    EXPECT_EQ(RunChild(kTool, {"text", "a9"}), 0);
    const std::u16string last = u"key 57";
    EXPECT_TRUE(running.WaitForWindow(u"TalkerClass", &last));
    EXPECT_EQ(RunChild(kTool, {"text", "a!b"}), 2);
    // The program's own synthesized Talk passes its hot key by and reaches the phone, which
    // answers the ringing call with it.
    ASSERT_EQ(RunChild(kTool, {"call", "5550100"}), 0);
    EXPECT_EQ(RunChild(kTool, {"tap", "10", "10"}), 0);
    ASSERT_EQ(RunChild(kTool, {"sync"}), 0);
    auto calls = PhoneNetworkCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].state, CallState::Connected);
    EXPECT_TRUE(running.WaitForWindow(u"TalkerClass", &last)) << "neither its hot key nor its focus heard it";
}

// Keys go through the low-level hooks of every program, newest first, before the hot keys and
// the focus; the front window here is a talker, whose title tells the last key its focus heard.
class KeyboardHooks : public DeviceTest {
protected:
    void SetUp() override { ASSERT_TRUE(running.Up()); }
    // The talker in front, once the programs before it are up.
    void StartFront() {
        front = std::make_unique<ChildProcess>(kProgram, std::vector<std::string>{"talker", "FrontClass"});
        const std::u16string ready = u"ready";
        ASSERT_TRUE(running.WaitForWindow(u"FrontClass", &ready));
        // Not a sync: a hung program on the phone never gets idle.
        bool inFront = false;
        for (int waited = 0; !inFront && waited < 10000; waited += 5) {
            auto window = running.WaitForWindow(u"FrontClass");
            inFront = window && window->foreground;
            if (!inFront) usleep(5000);
        }
        ASSERT_TRUE(inFront);
    }
    bool Titled(const std::u16string& className, const std::string& title) {
        std::u16string wide = Wide(title);
        return running.WaitForWindow(className, &wide).has_value();
    }

    RunningDevice running{kTool};
    std::unique_ptr<ChildProcess> front;
};

TEST_F(KeyboardHooks, AKeyReachesTheHookOfAProgramBehindTheFrontOneWhichMayTakeIt) {
    ChildProcess hook(kProgram, {"hook", "HookClass", "66"});
    ASSERT_TRUE(Titled(u"HookClass", "hooked"));
    StartFront();
    EXPECT_EQ(RunChild(kTool, {"key", "a"}), 0);
    EXPECT_TRUE(Titled(u"HookClass", "saw 65"));
    EXPECT_TRUE(Titled(u"FrontClass", "key 65"));
    // The hook takes B: the front window never hears it.
    EXPECT_EQ(RunChild(kTool, {"key", "b"}), 0);
    EXPECT_TRUE(Titled(u"HookClass", "saw 66 taken"));
    ASSERT_EQ(RunChild(kTool, {"sync"}), 0);
    EXPECT_EQ(TitleNow(u"FrontClass"), u"key 65");
    // A key the front program synthesizes (a Talk, which then goes on to the phone) reaches the
    // hook marked as injected.
    EXPECT_EQ(RunChild(kTool, {"tap", "10", "10"}), 0);
    EXPECT_TRUE(Titled(u"HookClass", "saw 114 injected"));
}

// Each key name of the command line reaches the keyboard as the keypad's virtual key: the hook
// sees it, and the front window's focus hears it (Talk is the talker's hot key, End the phone's).
class KeyNames : public KeyboardHooks {
protected:
    struct Case {
        std::vector<std::string> args;
        int vk;
    };
    void Expect(const std::vector<Case>& cases) {
        ChildProcess hook(kProgram, {"hook", "HookClass", "0"});  // takes nothing
        ASSERT_TRUE(Titled(u"HookClass", "hooked"));
        StartFront();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.args[1]);
            ASSERT_EQ(RunChild(kTool, c.args), 0);
            EXPECT_TRUE(Titled(u"HookClass", "saw " + std::to_string(c.vk)));
            if (c.vk == 0x72 || c.vk == 0x73) continue;
            EXPECT_TRUE(Titled(u"FrontClass", "key " + std::to_string(c.vk)));
        }
    }
};

TEST_F(KeyNames, TheSoftKeysArrowsAndEditingKeys) {
    Expect({
        {{"key", "softleft"}, 0x70}, {{"key", "up"}, 0x26},       {{"key", "f1"}, 0x70},
        {{"key", "softright"}, 0x71}, {{"key", "down"}, 0x28},    {{"key", "F2"}, 0x71},
        {{"key", "left"}, 0x25},      {{"key", "right"}, 0x27},   {{"key", "enter"}, 0x0D},
        {{"key", "escape"}, 0x1B},    {{"key", "backspace"}, 0x08},
    });
}

TEST_F(KeyNames, LettersDigitsStarPoundBlanksTalkAndEnd) {
    Expect({
        {{"key", "star"}, 0x77}, {{"key", "pound"}, 0x78}, {{"key", "q"}, 'Q'},    {{"key", "Z"}, 'Z'},
        {{"key", "7"}, '7'},     {{"text", "a "}, 0x20},   {{"text", "*"}, 0x77}, {{"text", "#"}, 0x78},
        {{"key", "talk"}, 0x72}, {{"key", "end"}, 0x73},
    });
    EXPECT_TRUE(Titled(u"FrontClass", "hotkey 1"));
}

TEST_F(KeyboardHooks, HooksInTwoProgramsSeeTheKeyNewestFirst) {
    ChildProcess older(kProgram, {"hook", "OlderClass", "67"});  // takes C
    ASSERT_TRUE(Titled(u"OlderClass", "hooked"));
    ChildProcess newer(kProgram, {"hook", "NewerClass", "66"});  // takes B
    ASSERT_TRUE(Titled(u"NewerClass", "hooked"));
    StartFront();
    // The newer hook takes B before the older one sees it.
    EXPECT_EQ(RunChild(kTool, {"key", "b"}), 0);
    EXPECT_TRUE(Titled(u"NewerClass", "saw 66 taken"));
    ASSERT_EQ(RunChild(kTool, {"sync"}), 0);
    EXPECT_EQ(TitleNow(u"OlderClass"), u"hooked");
    // C passes the newer hook and the older one takes it.
    EXPECT_EQ(RunChild(kTool, {"key", "c"}), 0);
    EXPECT_TRUE(Titled(u"NewerClass", "saw 67"));
    EXPECT_TRUE(Titled(u"OlderClass", "saw 67 taken"));
    // A passes both and reaches the front window.
    EXPECT_EQ(RunChild(kTool, {"key", "a"}), 0);
    EXPECT_TRUE(Titled(u"OlderClass", "saw 65"));
    EXPECT_TRUE(Titled(u"NewerClass", "saw 65"));
    EXPECT_TRUE(Titled(u"FrontClass", "key 65"));
    // Once its program ends, the newer hook takes nothing: B reaches the older one and the front.
    kill(newer.Pid(), SIGKILL);
    newer.Wait();
    ASSERT_TRUE(running.WaitForNoWindow(u"NewerClass"));
    EXPECT_EQ(RunChild(kTool, {"key", "b"}), 0);
    EXPECT_TRUE(Titled(u"OlderClass", "saw 66"));
    EXPECT_TRUE(Titled(u"FrontClass", "key 66"));
}

TEST_F(KeyboardHooks, AHungHookProgramHoldsNoKeyPastTheHookTimeout) {
    ChildProcess hook(kProgram, {"hook", "HookClass", "0"});
    ASSERT_TRUE(Titled(u"HookClass", "hooked"));
    ChildProcess hung(kProgram, {"hang", "HungClass"});  // the newer hook: asked first
    ASSERT_TRUE(Titled(u"HungClass", "hanging"));
    StartFront();
    // The hung program never answers: each key waits for it only as long as the hook timeout, then
    // the older hook and the front window hear it, in order.
    EXPECT_EQ(RunChild(kTool, {"text", "ab"}), 0);
    EXPECT_TRUE(Titled(u"FrontClass", "key 66"));
    EXPECT_TRUE(Titled(u"HookClass", "saw 66"));
    EXPECT_EQ(RunChild(kTool, {"key", "c"}), 0);
    EXPECT_TRUE(Titled(u"FrontClass", "key 67"));
}

// One request over a connection of its own, as any local program could make it.
std::vector<uint8_t> Request(int fd, const wire::Writer& request) {
    std::vector<uint8_t> reply;
    if (!wire::SendFrame(fd, request) || !wire::ReceiveFrame(fd, reply)) reply.clear();
    return reply;
}

TEST_F(DeviceProcess, AConnectionChangesOnlyItsOwnWindows) {
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    ChildProcess owner(kProgram, {"serve", "OwnedClass", "Owned"});
    auto window = running.WaitForShownWindow(u"OwnedClass");
    ASSERT_TRUE(window);
    ASSERT_EQ(RunChild(kTool, {"sync"}), 0);  // shown, and in front
    ASSERT_TRUE(running.WaitForWindow(u"OwnedClass")->foreground);
    int fd = wire::ConnectToDevice(Device::Current()->Root());
    ASSERT_GE(fd, 0);
    using wire::Kind;
    Request(fd, wire::Writer(Kind::SetTitle, 1).U64(window->handle).Text(u"taken over"));
    Request(fd, wire::Writer(Kind::RemoveWindow, 2).U64(window->handle));
    Request(fd, wire::Writer(Kind::SetForeground, 3).U64(0));
    Request(fd, wire::Writer(Kind::RegisterHotKey, 4).U64(window->handle).U32(1).U32(0).U32(0x72));
    close(fd);
    const std::u16string title = u"Owned";
    auto after = running.WaitForWindow(u"OwnedClass", &title);
    ASSERT_TRUE(after);
    EXPECT_TRUE(after->foreground);
    // The hot key was not registered for the window by a stranger: the window's program can take it.
    ChildProcess rival(kProgram, {"hotkey", "RivalClass", "114"});
    const std::u16string held = u"held";
    EXPECT_TRUE(running.WaitForWindow(u"RivalClass", &held));
}

TEST_F(DeviceProcess, LaunchStartsAPhoneProgramByNameWithItsCommandLine) {
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    EXPECT_EQ(RunChild(kTool, {"launch", "tmail.exe", "-service", "\"SMS\"", "-to", "\"5550123\""}), 0);
    std::string log = Device::Current()->LogDir() + "/tmail.log";
    bool logged = false;
    for (int waited = 0; !logged && waited < 10000; waited += 10) {
        std::ifstream in(log);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        logged = text.find("compose SMS to \"5550123\"") != std::string::npos;
        if (!logged) usleep(10 * 1000);
    }
    EXPECT_TRUE(logged);
    EXPECT_EQ(RunChild(kTool, {"launch", "nosuchprogram.exe"}), 1);
    EXPECT_EQ(RunChild(kTool, {"launch"}), 2);
}

TEST_F(DeviceProcess, ACopyDataBlockArrivesWhole) {
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    ChildProcess receiver(kProgram, {"serve", "ReceiverClass", "Receiver"});
    ASSERT_TRUE(running.WaitForWindow(u"ReceiverClass"));
    for (const char* size : {"0", "1", "4096"}) {
        SCOPED_TRACE(size);
        ChildProcess sender(kProgram, {"copydata", "ReceiverClass", size});
        EXPECT_EQ(Finish(sender), 0);
    }
}

TEST_F(DeviceProcess, ASendToAProgramThatDiedReturnsZeroAtOnce) {
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    ChildProcess dying(kProgram, {"serve", "DyingClass", "Dying"});
    auto window = running.WaitForWindow(u"DyingClass");
    ASSERT_TRUE(window);
    // The receiver ends inside its handler: the sender's wait ends with 0.
    ChildProcess sender(kProgram, {"send", "DyingClass", "die", "0", "0"});
    EXPECT_EQ(Finish(sender), 0);
    EXPECT_EQ(dying.Wait(), 3);
    ASSERT_TRUE(running.WaitForNoWindow(u"DyingClass"));
    // A send to the handle of a window whose program has gone returns 0 and never hangs.
    ChildProcess late(kProgram, {"send", HandleText(window->handle), "twice", "5", "0"});
    EXPECT_EQ(Finish(late), 0);
}

}  // namespace
}  // namespace hostce::test
