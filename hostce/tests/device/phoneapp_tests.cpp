// The phone application hosted by the device process: its windows follow the calls and are drawn
// on the phone's screen, its keypad dials, and its Talk and End keys and the command line's call
// steps act on the phone it holds.
#include <calllogstore.h>
#include <devicetest.h>
#include <messagestore.h>
#include <runningdevice.h>
#include <statevalues.h>
#include <unistd.h>
#include <waituntil.h>

#include <hostce/phone.h>
#include <hostce/phonenetwork.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <thread>

#include "core/wire.h"
#include "device/device.h"
#include "deviceproc/phoneappscreen.h"
#include "deviceproc/phoneshell.h"
#include "gdi/png.h"
#include "gdi/surface.h"

namespace hostce::test {
namespace {

const std::string kTool = VESK_DEVICE_TOOL;
const std::string kProgram = VESK_TEST_WINDOW;
const std::u16string kDialogTitle = u"Veduv - Incoming";
constexpr char16_t kPhoneKey[] = u"System\\State\\Veduv";

// The phone application's window of the title, as the device lists it.
std::optional<DeviceWindow> PhoneWindow(const std::u16string& title) {
    std::vector<DeviceWindow> windows;
    std::vector<DeviceProgram> programs;
    if (!ListDeviceWindows(windows, programs)) return std::nullopt;
    for (const auto& w : windows)
        if (w.title == title && w.program == "phone") return w;
    return std::nullopt;
}

bool Shown(const std::u16string& title) {
    auto w = PhoneWindow(title);
    return w && w->visible;
}

bool InFront(const std::u16string& title) {
    auto w = PhoneWindow(title);
    return w && w->visible && w->foreground;
}

// The main window's parts where the device placed it; at is its top left corner on the screen.
CallLayout MainLayout(POINT& at) {
    auto main = PhoneWindow(u"Veduv");
    EXPECT_TRUE(main);
    if (!main) return CallLayout{};
    at = POINT{main->left, main->top};
    return LayoutCall(main->right - main->left, main->bottom - main->top);
}

// The composed screen as the screenshot command writes it once every program is idle, kept under
// the build's screenshots by its name.
std::shared_ptr<Surface> Screenshot(const std::string& name) {
    EXPECT_EQ(RunChild(kTool, {"sync"}), 0);
    std::filesystem::create_directories(VESK_SCREENSHOT_DIR);
    std::string path = std::string(VESK_SCREENSHOT_DIR) + "/" + name + ".png";
    if (RunChild(kTool, {"screenshot", path}) != 0) return nullptr;
    return LoadPng(path);
}

bool SameColour(COLORREF a, COLORREF b) { return (a & 0xF8FCF8) == (b & 0xF8FCF8); }

// The pixels of the screen's rectangle (at its place on the screen) that differ from the text as
// the phone's GDI draws it there, on the windows' paper unless told; -1 when that drawing has no
// ink at all (an empty text on another paper than the windows' is counted whole).
int DifferingFromText(const Surface& shot, POINT at, const RECT& rect, const std::u16string& text, int height,
                      bool bold, COLORREF paperColour = kPhonePaper, COLORREF inkColour = kPhoneInk,
                      UINT format = kPhoneTextFormat) {
    int width = int(rect.right - rect.left), tall = int(rect.bottom - rect.top);
    auto expected = Surface::Allocate(width, tall, 16);
    HDC dc = CreateSurfaceDC(expected, RECT{0, 0, width, tall}, POINT{0, 0});
    RECT all{0, 0, width, tall};
    HBRUSH paper = CreateSolidBrush(paperColour);
    FillRect(dc, &all, paper);
    DeleteObject(paper);
    LOGFONTW logical = PhoneFont(height, bold);
    HFONT font = CreateFontIndirectW(&logical);
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, inkColour);
    DrawTextW(dc, text.c_str(), int(text.size()), &all, format);
    DeleteDC(dc);
    DeleteObject(font);
    int ink = 0, differing = 0;
    for (int y = 0; y < tall; ++y) {
        for (int x = 0; x < width; ++x) {
            COLORREF want = expected->Read(x, y);
            ink += !SameColour(want, kPhonePaper);
            differing += !SameColour(want, shot.Read(at.x + rect.left + x, at.y + rect.top + y));
        }
    }
    return ink ? differing : -1;
}

// Pixels of the rectangle of another colour than the one at its top left corner: a label's ink.
int Ink(const Surface& shot, POINT at, const RECT& rect) {
    COLORREF ground = shot.Read(at.x + rect.left, at.y + rect.top);
    int ink = 0;
    for (LONG y = rect.top; y < rect.bottom; ++y)
        for (LONG x = rect.left; x < rect.right; ++x) ink += !SameColour(shot.Read(at.x + x, at.y + y), ground);
    return ink;
}

std::string Number(LONG value) { return std::to_string(value); }

// The call's duration as the main window shows it, read against every value it may show: from
// 0:00 to most seconds. Nothing when it shows none of them.
std::optional<int> ShownDuration(const Surface& shot, POINT at, const CallLayout& layout, int most) {
    for (int seconds = 0; seconds <= most; ++seconds) {
        std::string text =
            std::to_string(seconds / 60) + ":" + (seconds % 60 < 10 ? "0" : "") + std::to_string(seconds % 60);
        if (DifferingFromText(shot, at, layout.duration, std::u16string(text.begin(), text.end()),
                              layout.durationHeight, false) == 0)
            return seconds;
    }
    return std::nullopt;
}

class PhoneApp : public DeviceTest {};

TEST_F(PhoneApp, TheIncomingDialogShowsWhileACallRingsAndTalkAndEndAnswerAndHangUp) {
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    // Both windows are there from the start, hidden, of the classes programs look for.
    auto main = PhoneWindow(u"Veduv");
    auto dialog = PhoneWindow(kDialogTitle);
    ASSERT_TRUE(main && dialog);
    EXPECT_EQ(dialog->className, u"Dialog");
    EXPECT_FALSE(main->visible || dialog->visible);

    ASSERT_EQ(RunChild(kTool, {"call", "5550100"}), 0);
    EXPECT_TRUE(InFront(kDialogTitle)) << "the ringing call's dialog comes to the front";
    EXPECT_FALSE(Shown(u"Veduv"));

    ASSERT_EQ(RunChild(kTool, {"key", "talk"}), 0);
    auto calls = PhoneNetworkCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].state, CallState::Connected);
    EXPECT_FALSE(Shown(kDialogTitle));
    EXPECT_TRUE(InFront(u"Veduv")) << "the answered call is on the phone's own window";

    ASSERT_EQ(RunChild(kTool, {"key", "end"}), 0);
    EXPECT_TRUE(PhoneNetworkCalls().empty());
    EXPECT_FALSE(Shown(u"Veduv") || Shown(kDialogTitle));
    auto log = ReadCallLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].number, u"5550100");
    EXPECT_TRUE(log[0].connected);

    // A program's make-call request shows the dialled call on the phone's window.
    PHONEMAKECALLINFO dial{sizeof dial, PMCF_DEFAULT, u"5550123", nullptr, nullptr, nullptr};
    ASSERT_EQ(PhoneMakeCall(&dial), 0);
    EXPECT_TRUE(InFront(u"Veduv"));
    ASSERT_EQ(RunChild(kTool, {"hangup"}), 0);
    EXPECT_FALSE(Shown(u"Veduv"));
    ASSERT_EQ(ReadCallLog().size(), 2u);

    // Talk with no call, and End with none, change nothing.
    EXPECT_EQ(RunChild(kTool, {"key", "talk"}), 0);
    EXPECT_EQ(RunChild(kTool, {"key", "end"}), 0);
    EXPECT_TRUE(PhoneNetworkCalls().empty());
    EXPECT_EQ(ReadCallLog().size(), 2u);
}

TEST_F(PhoneApp, EveryEndOfTheRingPutsTheDialogAway) {
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    struct Case {
        const char* name;
        std::vector<std::string> step;
        size_t callsLeft;
        int iom;  // of the logged call, when the ring ended it
        bool connected;
    };
    const Case cases[] = {
        {"End turns it away", {"key", "end"}, 0, 0, false},
        {"reject", {"reject"}, 0, 0, false},
        {"the far end gives up: missed", {"hangup", "--remote"}, 0, 0, false},
        {"answer", {"answer"}, 1, -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        size_t logged = ReadCallLog().size();
        ASSERT_EQ(RunChild(kTool, {"call", "+14255550123", "--name", "Ann Lee"}), 0);
        ASSERT_TRUE(Shown(kDialogTitle));
        ASSERT_EQ(RunChild(kTool, c.step), 0);
        EXPECT_FALSE(Shown(kDialogTitle));
        EXPECT_EQ(PhoneNetworkCalls().size(), c.callsLeft);
        if (c.iom >= 0) {
            auto log = ReadCallLog();
            ASSERT_EQ(log.size(), logged + 1);
            EXPECT_EQ(log[0].iom, c.iom);
            EXPECT_EQ(log[0].connected, c.connected);
        }
        if (c.callsLeft) ASSERT_EQ(RunChild(kTool, {"hangup"}), 0);
    }
    // A call waiting while one is up shows the dialog again; it goes when the second is answered.
    ASSERT_EQ(RunChild(kTool, {"call", "5550100"}), 0);
    ASSERT_EQ(RunChild(kTool, {"answer"}), 0);
    ASSERT_EQ(RunChild(kTool, {"call", "5550199"}), 0);
    EXPECT_TRUE(InFront(kDialogTitle));
    EXPECT_TRUE(Shown(u"Veduv"));
    ASSERT_EQ(RunChild(kTool, {"key", "talk"}), 0);
    EXPECT_FALSE(Shown(kDialogTitle));
    EXPECT_EQ(PhoneNetworkCalls().size(), 2u);
}

TEST_F(PhoneApp, TheLateContactIsWrittenByTheDevicesTimerWhileTheCommandReturnsAtOnce) {
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    ASSERT_EQ(RunChild(kTool, {"contacts", "add", "first=Ann", "last=Lee", "mobile=5550100"}), 0);
    // Long enough that the command would still wait if it held the timer itself.
    auto before = std::chrono::steady_clock::now();
    ASSERT_EQ(RunChild(kTool, {"call", "5550100", "--late-oid", "60000"}), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(30));
    EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, kPhoneKey, u"Incoming Caller OID"), 0xFFFFFFFFu);
    ASSERT_EQ(RunChild(kTool, {"reject"}), 0);
    // A short wait: the device writes the contact while the call still rings.
    ASSERT_EQ(RunChild(kTool, {"call", "5550100", "--late-oid", "200"}), 0);
    EXPECT_TRUE(WaitUntil([] {
        auto oid = ReadDword(HKEY_LOCAL_MACHINE, kPhoneKey, u"Incoming Caller OID");
        return oid && *oid != 0xFFFFFFFFu && *oid != 0;
    }));
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kPhoneKey, u"Incoming Caller Name"), u"Lee, Ann");
    // The dialog now shows the contact's name beneath the number, which moved up for it.
    auto dialog = PhoneWindow(kDialogTitle);
    ASSERT_TRUE(dialog);
    POINT at{dialog->left, dialog->top};
    IncomingLayout named = LayoutIncoming(dialog->right - dialog->left, dialog->bottom - dialog->top, true);
    EXPECT_TRUE(WaitUntil([&] {
        auto shot = Screenshot("phone_incoming_late_name");
        return shot && DifferingFromText(*shot, at, named.number, u"5550100", named.numberHeight, true) == 0 &&
               Ink(*shot, at, named.name) > 20;
    }));
    // A wait the device refuses, and steps it does not know.
    EXPECT_EQ(RunChild(kTool, {"call", "5550101", "--late-oid", "60001"}), 2);
    int fd = wire::ConnectToDevice(Device::Current()->Root());
    ASSERT_GE(fd, 0);
    wire::Writer unknown(wire::Kind::Phone, 7);
    unknown.U32(99).Text(u"5550100").Text(u"").U32(0).U32(0);
    std::vector<uint8_t> reply;
    ASSERT_TRUE(wire::SendFrame(fd, unknown) && wire::ReceiveFrame(fd, reply));
    wire::Reader in(reply.data(), reply.size());
    EXPECT_EQ(in.U32(), uint32_t(PhoneResult::Failed));
    wire::Writer late(wire::Kind::Phone, 8);
    late.U32(1).Text(u"5550102").Text(u"").U32(0xFFFFFFF0u).U32(0);
    ASSERT_TRUE(wire::SendFrame(fd, late) && wire::ReceiveFrame(fd, reply));
    EXPECT_EQ(wire::Reader(reply.data(), reply.size()).U32(), uint32_t(PhoneResult::Failed));
    // A frame cut short ends the connection unanswered.
    wire::Writer cut(wire::Kind::Phone, 9);
    cut.U32(0);
    ASSERT_TRUE(wire::SendFrame(fd, cut));
    EXPECT_FALSE(wire::ReceiveFrame(fd, reply));
    close(fd);
    EXPECT_EQ(PhoneNetworkCalls().size(), 1u) << "only the one ringing call";
}

// One screen of the phone, with or without its shell.
struct PhoneScreen {
    int width, height;
    RunningDevice::Shell shell;
};

std::string Name(const PhoneScreen& screen) {
    return Number(screen.width) + "x" + Number(screen.height) +
           (screen.shell == RunningDevice::WithShell ? "_shell" : "");
}

class PhoneAppScreens : public DeviceTest, public ::testing::WithParamInterface<PhoneScreen> {};

TEST_P(PhoneAppScreens, TheRingingCallsDialogShowsTheCallerAndGoesWhenAnswerIsTapped) {
    const PhoneScreen screen = GetParam();
    const bool withShell = screen.shell == RunningDevice::WithShell;
    const std::string name = Name(screen);
    ASSERT_TRUE(SetDeviceScreen(screen.width, screen.height));
    RunningDevice running(kTool, screen.shell);
    ASSERT_TRUE(running.Up());
    if (withShell) ASSERT_TRUE(running.WaitForShownWindow(kTaskBarClass));
    ASSERT_EQ(RunChild(kTool, {"call", "5550100", "--name", "Ann Lee"}), 0);
    auto ringing = Screenshot("phone_incoming_" + name);
    ASSERT_TRUE(ringing);
    // The dialog covers the lower half: the number where it lies out, drawn as the GDI draws it,
    // the name beneath it and the two soft keys' labels.
    auto dialog = PhoneWindow(kDialogTitle);
    ASSERT_TRUE(dialog);
    POINT at{dialog->left, dialog->top};
    IncomingLayout layout = LayoutIncoming(dialog->right - dialog->left, dialog->bottom - dialog->top, true);
    EXPECT_EQ(DifferingFromText(*ringing, at, layout.number, u"5550100", layout.numberHeight, true), 0);
    EXPECT_GT(Ink(*ringing, at, layout.name), 20);
    EXPECT_GT(Ink(*ringing, at, layout.answer), 20);
    EXPECT_GT(Ink(*ringing, at, layout.ignore), 20);
    // A tap on Answer answers; the dialog goes and the phone's window shows the call.
    int x = int(at.x + (layout.answer.left + layout.answer.right) / 2);
    int y = int(at.y + (layout.answer.top + layout.answer.bottom) / 2);
    ASSERT_EQ(RunChild(kTool, {"tap", Number(x), Number(y)}), 0);
    auto calls = PhoneNetworkCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].state, CallState::Connected);
    EXPECT_TRUE(InFront(u"Veduv"));
    auto answered = Screenshot("phone_call_" + name);
    ASSERT_TRUE(answered);
    EXPECT_GT(DifferingFromText(*answered, at, layout.number, u"5550100", layout.numberHeight, true), 0);
    // The phone's window fills the screen below the task bar's strip.
    auto main = PhoneWindow(u"Veduv");
    ASSERT_TRUE(main);
    EXPECT_EQ(main->top, TaskBarHeight(screen.width, screen.height));
    EXPECT_EQ(main->left, 0);
    EXPECT_EQ(main->right, screen.width);
    EXPECT_EQ(main->bottom, screen.height);
    POINT mainAt{};
    CallLayout call = MainLayout(mainAt);
    EXPECT_EQ(DifferingFromText(*answered, mainAt, call.number, u"5550100", call.numberHeight, true), 0);
    // The window's title strip is all in sight, drawn whole as the phone draws it: the band, and
    // the title on it.
    int scale = std::max(1, std::min(screen.width, screen.height) / 240);
    RECT band = call.title, title = call.title;
    band.right = title.left = band.left + kPhoneTitleInset * scale;
    EXPECT_EQ(DifferingFromText(*answered, mainAt, band, u"", call.titleHeight, true, kPhoneBand), 0);
    EXPECT_EQ(DifferingFromText(*answered, mainAt, title, u"Veduv", call.titleHeight, true, kPhoneBand, kPhoneBandInk,
                                kPhoneTitleFormat),
              0);
    if (withShell) {
        // The task bar stays over the call, just above the title strip.
        std::vector<DeviceWindow> windows;
        std::vector<DeviceProgram> programs;
        ASSERT_TRUE(ListDeviceWindows(windows, programs));
        auto bar = std::find_if(windows.begin(), windows.end(),
                                [](const DeviceWindow& w) { return w.className == kTaskBarClass; });
        ASSERT_NE(bar, windows.end());
        EXPECT_TRUE(bar->visible);
        EXPECT_EQ(bar->bottom, main->top) << "the title strip starts where the task bar ends";
    }
    ASSERT_EQ(RunChild(kTool, {"hangup"}), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, PhoneAppScreens,
                         ::testing::Values(PhoneScreen{240, 320, RunningDevice::WithoutShell},
                                           PhoneScreen{480, 640, RunningDevice::WithoutShell},
                                           PhoneScreen{320, 240, RunningDevice::WithoutShell},
                                           PhoneScreen{240, 320, RunningDevice::WithShell},
                                           PhoneScreen{480, 640, RunningDevice::WithShell}),
                         [](const auto& info) { return Name(info.param); });

TEST_F(PhoneApp, TheDialogsSoftKeysAnswerAndIgnoreTheCall) {
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    auto dialog = PhoneWindow(kDialogTitle);
    ASSERT_TRUE(dialog);
    IncomingLayout layout = LayoutIncoming(dialog->right - dialog->left, dialog->bottom - dialog->top, false);
    auto middle = [&](const RECT& r) {
        return std::vector<std::string>{"tap", Number((r.left + r.right) / 2),
                                        Number(dialog->top + (r.top + r.bottom) / 2)};
    };
    struct Case {
        const char* name;
        std::vector<std::string> step;
        bool answered;
    } cases[] = {
        {"a tap on Ignore", middle(layout.ignore), false},
        {"the right soft key", {"key", "softright"}, false},
        {"the left soft key", {"key", "softleft"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(RunChild(kTool, {"call", "5550100"}), 0);
        // A tap on the dialog away from its keys changes nothing.
        ASSERT_EQ(RunChild(kTool, middle(layout.number)), 0);
        ASSERT_TRUE(InFront(kDialogTitle));
        ASSERT_EQ(RunChild(kTool, c.step), 0);
        EXPECT_FALSE(Shown(kDialogTitle));
        auto calls = PhoneNetworkCalls();
        EXPECT_EQ(calls.size(), c.answered ? 1u : 0u);
        if (!calls.empty()) ASSERT_EQ(RunChild(kTool, {"hangup"}), 0);
    }
}

TEST_F(PhoneApp, ThePhonesWindowsLieOverAProgramsWindowAndLeaveItsPixelsWhenTheyGo) {
    ASSERT_TRUE(SetDeviceScreen(240, 320));
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    constexpr COLORREF kRed = RGB(0xF8, 0, 0);
    // The red pixels of the screen from the row down: what of the program shows through.
    auto redFrom = [&](const Surface& shot, int top) {
        int red = 0;
        for (int y = top; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x) red += shot.Read(x, y) == kRed;
        return red;
    };
    ChildProcess painter(kProgram, {"paint", "RedClass", "0", "0", "240", "320", "F80000"});
    ASSERT_TRUE(running.WaitForShownWindow(u"RedClass"));
    // The dialog covers the lower half only; the main window, once the call is up, all of it below
    // the task bar's strip, where (with no shell here) the program shows.
    ASSERT_EQ(RunChild(kTool, {"call", "5550100"}), 0);
    auto ringing = Screenshot("phone_incoming_over_program");
    ASSERT_TRUE(ringing);
    EXPECT_EQ(ringing->Read(120, 100), kRed);
    EXPECT_TRUE(SameColour(ringing->Read(120, 200), kPhonePaper));
    EXPECT_EQ(redFrom(*ringing, 160), 0) << "the dialog is drawn whole over what it took from beneath";
    ASSERT_EQ(RunChild(kTool, {"answer"}), 0);
    auto connected = Screenshot("phone_call_over_program");
    ASSERT_TRUE(connected);
    auto main = PhoneWindow(u"Veduv");
    ASSERT_TRUE(main);
    EXPECT_TRUE(SameColour(connected->Read(5, main->top + 40), kPhonePaper));
    EXPECT_TRUE(SameColour(connected->Read(120, 250), kPhonePaper));
    EXPECT_EQ(redFrom(*connected, main->top), 0);
    EXPECT_EQ(connected->Read(120, main->top - 1), kRed);
    ASSERT_EQ(RunChild(kTool, {"hangup"}), 0);
    auto after = Screenshot("phone_after_call_over_program");
    ASSERT_TRUE(after);
    for (POINT p : {POINT{120, 100}, POINT{120, 200}, POINT{2, 2}, POINT{239, 319}})
        EXPECT_EQ(after->Read(p.x, p.y), kRed);
    // The same caller again: the dialog shows again over what lies beneath it now, drawn whole.
    ASSERT_EQ(RunChild(kTool, {"call", "5550100"}), 0);
    auto again = Screenshot("phone_incoming_again_over_program");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Read(120, 100), kRed);
    EXPECT_EQ(redFrom(*again, 160), 0) << "the dialog shown again is drawn whole over what it took from beneath";
    ASSERT_EQ(RunChild(kTool, {"reject"}), 0);
}

TEST_F(PhoneApp, DigitsTypedOnThePhonesWindowAreDialledByTalkAndClearedByEnd) {
    ASSERT_TRUE(SetDeviceScreen(240, 320));
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    // Talk with no call brings the phone's window up to type on; Talk with nothing typed does
    // nothing more.
    ASSERT_EQ(RunChild(kTool, {"key", "talk"}), 0);
    EXPECT_TRUE(InFront(u"Veduv"));
    ASSERT_EQ(RunChild(kTool, {"key", "talk"}), 0);
    EXPECT_TRUE(PhoneNetworkCalls().empty());
    ASSERT_TRUE(Screenshot("phone_keypad_240x320"));
    // End clears what was typed and leaves the window up.
    ASSERT_EQ(RunChild(kTool, {"text", "999"}), 0);
    ASSERT_EQ(RunChild(kTool, {"key", "end"}), 0);
    EXPECT_TRUE(InFront(u"Veduv"));
    ASSERT_EQ(RunChild(kTool, {"text", "5550*12#"}), 0);
    ASSERT_TRUE(Screenshot("phone_typed_240x320"));
    ASSERT_EQ(RunChild(kTool, {"key", "talk"}), 0);
    auto calls = PhoneNetworkCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].incoming);
    EXPECT_EQ(calls[0].state, CallState::Dialing);
    EXPECT_EQ(calls[0].number, u"5550*12#");
    EXPECT_TRUE(InFront(u"Veduv"));
    ASSERT_TRUE(Screenshot("phone_calling_240x320"));
    ASSERT_EQ(RunChild(kTool, {"hangup"}), 0);
    EXPECT_FALSE(Shown(u"Veduv"));
}

TEST_F(PhoneApp, TheDurationOfADialledCallCountsTheSecondsOnceTheFarEndAnswers) {
    ASSERT_TRUE(SetDeviceScreen(240, 320));
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    ASSERT_EQ(RunChild(kTool, {"key", "talk"}), 0);
    ASSERT_EQ(RunChild(kTool, {"text", "5550100"}), 0);
    ASSERT_EQ(RunChild(kTool, {"key", "talk"}), 0);
    ASSERT_EQ(PhoneNetworkCalls().size(), 1u);
    // Once the far end answers, the duration on the window counts the seconds: it reads as no more
    // than the seconds since the answer, and moves on. However slowly the screenshots come, each
    // shows a value that fits the time it was taken.
    auto answered = std::chrono::steady_clock::now();
    ASSERT_EQ(RunChild(kTool, {"answer"}), 0);
    POINT at{};
    CallLayout layout = MainLayout(at);
    auto shownNow = [&]() -> std::optional<int> {
        auto shot = Screenshot("phone_connected_240x320");
        if (!shot) return std::nullopt;
        auto up = std::chrono::steady_clock::now() - answered;
        return ShownDuration(*shot, at, layout, int(std::chrono::duration_cast<std::chrono::seconds>(up).count()) + 1);
    };
    std::optional<int> first, later;
    EXPECT_TRUE(WaitUntil([&] { return (first = shownNow()).has_value(); }));
    ASSERT_TRUE(first) << "the window shows no duration the call can have";
    EXPECT_TRUE(WaitUntil([&] { return (later = shownNow()) && *later > *first; }));
    ASSERT_EQ(RunChild(kTool, {"hangup"}), 0);
    EXPECT_FALSE(Shown(u"Veduv"));
}

TEST_F(PhoneApp, AProgramsSynthesizedKeysTypeAsTheUsersAndEndOrEscapePutTheEmptyWindowAway) {
    ASSERT_TRUE(SetDeviceScreen(240, 320));
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    ASSERT_EQ(RunChild(kTool, {"key", "talk"}), 0);
    ASSERT_EQ(RunChild(kProgram, {"keys", "5550199"}), 0);
    ASSERT_EQ(RunChild(kTool, {"key", "talk"}), 0);
    auto calls = PhoneNetworkCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].number, u"5550199");
    ASSERT_EQ(RunChild(kTool, {"key", "end"}), 0);
    EXPECT_TRUE(PhoneNetworkCalls().empty());
    EXPECT_FALSE(Shown(u"Veduv"));

    // With nothing typed, End or Escape puts the window away.
    for (const char* away : {"end", "escape"}) {
        SCOPED_TRACE(away);
        ASSERT_EQ(RunChild(kTool, {"key", "talk"}), 0);
        ASSERT_TRUE(InFront(u"Veduv"));
        ASSERT_EQ(RunChild(kTool, {"key", away}), 0);
        EXPECT_FALSE(Shown(u"Veduv"));
    }
    EXPECT_TRUE(PhoneNetworkCalls().empty());
    EXPECT_EQ(ReadCallLog().size(), 1u);
}

// A number too long for its line keeps its end in sight: the digit just typed is always shown;
// below it the keypad says how to dial.
TEST_F(PhoneApp, ANumberTooLongForItsLineShowsItsLastDigits) {
    ASSERT_TRUE(SetDeviceScreen(240, 320));
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    ASSERT_EQ(RunChild(kTool, {"key", "talk"}), 0);
    const std::u16string typed = u"00442071234567890123456789";
    ASSERT_EQ(RunChild(kTool, {"text", "00442071234567890123456789"}), 0);
    auto shot = Screenshot("phone_long_number_240x320");
    ASSERT_TRUE(shot);
    // What the line holds at its smallest font: "..." and the end of the number.
    POINT at{};
    CallLayout layout = MainLayout(at);
    int smallest = layout.numberHeight * 2 / 3;
    auto measure = Surface::Allocate(8, 8, 16);
    HDC dc = CreateSurfaceDC(measure, RECT{0, 0, 8, 8}, POINT{0, 0});
    LOGFONTW logical = PhoneFont(smallest, true);
    HFONT font = CreateFontIndirectW(&logical);
    SelectObject(dc, font);
    std::u16string shown = FitFromTheEnd(dc, typed, int(layout.number.right - layout.number.left));
    DeleteDC(dc);
    DeleteObject(font);
    ASSERT_GT(shown.size(), 7u);
    EXPECT_EQ(shown.substr(0, 3), u"...");
    EXPECT_EQ(shown.substr(3), typed.substr(typed.size() - (shown.size() - 3)));
    EXPECT_EQ(DifferingFromText(*shot, at, layout.number, shown, smallest, true), 0);
    EXPECT_GT(Ink(*shot, at, layout.other), 0) << "below, how to dial";
    // Talk dials the whole number.
    ASSERT_EQ(RunChild(kTool, {"key", "talk"}), 0);
    auto calls = PhoneNetworkCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].number, typed);
    ASSERT_EQ(RunChild(kTool, {"key", "end"}), 0);
}

TEST_F(PhoneApp, AnArrivingSmsRaisesTheUnreadCountAProgramOnThePhoneWatches) {
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    ChildProcess watcher(kProgram, {"unread", "UnreadClass"});
    const std::u16string watching = u"watching";
    ASSERT_TRUE(running.WaitForWindow(u"UnreadClass", &watching));
    ASSERT_EQ(RunChild(kTool, {"sms", "+14255550123", "Call me back"}), 0);
    const std::u16string one = u"unread 1";
    EXPECT_TRUE(running.WaitForWindow(u"UnreadClass", &one));
    ASSERT_EQ(RunChild(kTool, {"sms", "5550100", "On my way"}), 0);
    const std::u16string two = u"unread 2";
    EXPECT_TRUE(running.WaitForWindow(u"UnreadClass", &two));
    auto inbox = SmsInFolder(kInbox);
    ASSERT_EQ(inbox.size(), 2u);
    EXPECT_EQ(inbox[0].sender, u"5550100");
    EXPECT_EQ(inbox[0].text, u"On my way");
    EXPECT_EQ(inbox[1].sender, u"+14255550123");
    EXPECT_EQ(inbox[1].text, u"Call me back");
    EXPECT_FALSE(inbox[0].read || inbox[1].read);
}

TEST_F(PhoneApp, AProgramOwningTheCellularLineHearsACallOfferedAnsweredAndEndedOnce) {
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    ChildProcess program(kProgram, {"line", "LineClass"});
    // The program's title grows by a word for each line event it hears.
    auto heard = [&](const std::u16string& title) { return running.WaitForWindow(u"LineClass", &title); };
    ASSERT_TRUE(heard(u"listening"));
    ASSERT_EQ(RunChild(kTool, {"call", "+14255550123", "--name", "Ann Lee"}), 0);
    EXPECT_TRUE(heard(u"listening newcall offering accepted"));
    ASSERT_EQ(RunChild(kTool, {"answer"}), 0);
    EXPECT_TRUE(heard(u"listening newcall offering accepted connected"));
    ASSERT_EQ(RunChild(kTool, {"hangup"}), 0);
    const std::u16string ended = u"listening newcall offering accepted connected disconnected idle";
    EXPECT_TRUE(heard(ended));
    // A second call is a new one for the line, offered again.
    ASSERT_EQ(RunChild(kTool, {"call", "5550100"}), 0);
    EXPECT_TRUE(heard(ended + u" newcall offering accepted"));
    ASSERT_EQ(RunChild(kTool, {"hangup", "--remote"}), 0);
    EXPECT_TRUE(heard(ended + u" newcall offering accepted disconnected idle"));
}

}  // namespace
}  // namespace hostce::test
