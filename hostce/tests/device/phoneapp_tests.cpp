// The phone application hosted by the device process: its windows follow the calls and are drawn
// on the phone's screen, its keypad dials, and its Talk and End keys and the command line's call
// steps act on the phone it holds.
#include <calllogstore.h>
#include <devicesteps.h>
#include <devicetest.h>
#include <messagestore.h>
#include <networkcalls.h>
#include <runningdevice.h>
#include <statevalues.h>
#include <unistd.h>
#include <waituntil.h>

#include <hostce/phone.h>
#include <hostce/phonenetwork.h>

#include <algorithm>
#include <chrono>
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
std::optional<DeviceWindow> PhoneWindow(const std::u16string& title) { return FindTitledWindow("phone", title); }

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

// The network offers a call from the number with the name it gives.
bool CallFrom(const std::u16string& number, const std::u16string& name) {
    return PhoneNetworkIncoming(number, name, -1) == PhoneResult::Ok;
}

// The user's or the far end's step on the calls up, as the phone picks the call.
bool Act(PhoneAction action) { return PhoneNetworkAction(action) == PhoneResult::Ok; }

// Keeps the screen under the build's screenshots by its name, for a person.
void Keep(const std::shared_ptr<Surface>& shot, const std::string& name) {
    EXPECT_TRUE(shot && KeepScreenshot(*shot, VESK_SCREENSHOT_DIR, name)) << name;
}

// The composed screen once every program is idle, kept by its name.
std::shared_ptr<Surface> Screenshot(const std::string& name) {
    auto shot = IdleScreen();
    Keep(shot, name);
    return shot;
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

    ASSERT_TRUE(NetworkCall("5550100"));
    EXPECT_TRUE(InFront(kDialogTitle)) << "the ringing call's dialog comes to the front";
    EXPECT_FALSE(Shown(u"Veduv"));

    ASSERT_TRUE(KeyPress(VK_TTALK));
    auto calls = PhoneNetworkCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].state, CallState::Connected);
    EXPECT_FALSE(Shown(kDialogTitle));
    EXPECT_TRUE(InFront(u"Veduv")) << "the answered call is on the phone's own window";

    ASSERT_TRUE(KeyPress(VK_TEND));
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
    ASSERT_TRUE(NetworkHangUp());
    EXPECT_FALSE(Shown(u"Veduv"));
    ASSERT_EQ(ReadCallLog().size(), 2u);

    // Talk with no call, and End with none, change nothing.
    EXPECT_TRUE(KeyPress(VK_TTALK));
    EXPECT_TRUE(KeyPress(VK_TEND));
    EXPECT_TRUE(PhoneNetworkCalls().empty());
    EXPECT_EQ(ReadCallLog().size(), 2u);
}

TEST_F(PhoneApp, EveryEndOfTheRingPutsTheDialogAway) {
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    struct Case {
        const char* name;
        std::function<bool()> step;
        size_t callsLeft;
        int iom;  // of the logged call, when the ring ended it
        bool connected;
    };
    const Case cases[] = {
        {"End turns it away", [] { return KeyPress(VK_TEND); }, 0, 0, false},
        {"reject", [] { return Act(PhoneAction::Reject); }, 0, 0, false},
        {"the far end gives up: missed", [] { return NetworkHangUp(true); }, 0, 0, false},
        {"answer", [] { return Act(PhoneAction::Answer); }, 1, -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        size_t logged = ReadCallLog().size();
        ASSERT_TRUE(CallFrom(u"+14255550123", u"Ann Lee"));
        ASSERT_TRUE(Shown(kDialogTitle));
        ASSERT_TRUE(c.step());
        EXPECT_FALSE(Shown(kDialogTitle));
        EXPECT_EQ(PhoneNetworkCalls().size(), c.callsLeft);
        if (c.iom >= 0) {
            auto log = ReadCallLog();
            ASSERT_EQ(log.size(), logged + 1);
            EXPECT_EQ(log[0].iom, c.iom);
            EXPECT_EQ(log[0].connected, c.connected);
        }
        if (c.callsLeft) {
            ASSERT_TRUE(NetworkHangUp());
        }
    }
    // A call waiting while one is up shows the dialog again; it goes when the second is answered.
    ASSERT_TRUE(NetworkCall("5550100"));
    ASSERT_TRUE(Act(PhoneAction::Answer));
    ASSERT_TRUE(NetworkCall("5550199"));
    EXPECT_TRUE(InFront(kDialogTitle));
    EXPECT_TRUE(Shown(u"Veduv"));
    ASSERT_TRUE(KeyPress(VK_TTALK));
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
    ASSERT_TRUE(Act(PhoneAction::Reject));
    // A short wait: the device writes the contact while the call still rings.
    ASSERT_EQ(PhoneNetworkIncoming(u"5550100", u"", 200), PhoneResult::Ok);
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
    std::shared_ptr<Surface> shot;
    EXPECT_TRUE(WaitUntil([&] {
        shot = IdleScreen();
        return shot && DifferingFromText(*shot, at, named.number, u"5550100", named.numberHeight, true) == 0 &&
               Ink(*shot, at, named.name) > 20;
    }));
    Keep(shot, "phone_incoming_late_name");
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
    if (withShell) {
        ASSERT_TRUE(running.WaitForShownWindow(kTaskBarClass));
    }
    ASSERT_TRUE(CallFrom(u"5550100", u"Ann Lee"));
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
    ASSERT_TRUE(PenTap(x, y));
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
    ASSERT_TRUE(NetworkHangUp());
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
        return POINT{(r.left + r.right) / 2, dialog->top + (r.top + r.bottom) / 2};
    };
    const POINT ignore = middle(layout.ignore);
    struct Case {
        const char* name;
        std::function<bool()> step;
        bool answered;
    } cases[] = {
        {"a tap on Ignore", [&] { return PenTap(ignore); }, false},
        {"the right soft key", [] { return KeyPress(VK_TSOFT2); }, false},
        {"the left soft key", [] { return KeyPress(VK_TSOFT1); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(NetworkCall("5550100"));
        // A tap on the dialog away from its keys changes nothing.
        ASSERT_TRUE(PenTap(middle(layout.number)));
        ASSERT_TRUE(InFront(kDialogTitle));
        ASSERT_TRUE(c.step());
        EXPECT_FALSE(Shown(kDialogTitle));
        auto calls = PhoneNetworkCalls();
        EXPECT_EQ(calls.size(), c.answered ? 1u : 0u);
        if (!calls.empty()) {
            ASSERT_TRUE(NetworkHangUp());
        }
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
    ASSERT_TRUE(SyncPrograms()) << "the program has come forward and painted before the call";
    // The dialog covers the lower half only; the main window, once the call is up, all of it below
    // the task bar's strip, where (with no shell here) the program shows.
    ASSERT_TRUE(NetworkCall("5550100"));
    auto ringing = Screenshot("phone_incoming_over_program");
    ASSERT_TRUE(ringing);
    EXPECT_EQ(ringing->Read(120, 100), kRed);
    EXPECT_TRUE(SameColour(ringing->Read(120, 200), kPhonePaper));
    EXPECT_EQ(redFrom(*ringing, 160), 0) << "the dialog is drawn whole over what it took from beneath";
    ASSERT_TRUE(Act(PhoneAction::Answer));
    auto connected = Screenshot("phone_call_over_program");
    ASSERT_TRUE(connected);
    auto main = PhoneWindow(u"Veduv");
    ASSERT_TRUE(main);
    EXPECT_TRUE(SameColour(connected->Read(5, main->top + 40), kPhonePaper));
    EXPECT_TRUE(SameColour(connected->Read(120, 250), kPhonePaper));
    EXPECT_EQ(redFrom(*connected, main->top), 0);
    EXPECT_EQ(connected->Read(120, main->top - 1), kRed);
    ASSERT_TRUE(NetworkHangUp());
    auto after = Screenshot("phone_after_call_over_program");
    ASSERT_TRUE(after);
    for (POINT p : {POINT{120, 100}, POINT{120, 200}, POINT{2, 2}, POINT{239, 319}})
        EXPECT_EQ(after->Read(p.x, p.y), kRed);
    // The same caller again: the dialog shows again over what lies beneath it now, drawn whole.
    ASSERT_TRUE(NetworkCall("5550100"));
    auto again = Screenshot("phone_incoming_again_over_program");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Read(120, 100), kRed);
    EXPECT_EQ(redFrom(*again, 160), 0) << "the dialog shown again is drawn whole over what it took from beneath";
    ASSERT_TRUE(Act(PhoneAction::Reject));
}

TEST_F(PhoneApp, DigitsTypedOnThePhonesWindowAreDialledByTalkAndClearedByEnd) {
    ASSERT_TRUE(SetDeviceScreen(240, 320));
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    // Talk with no call brings the phone's window up to type on; Talk with nothing typed does
    // nothing more.
    ASSERT_TRUE(KeyPress(VK_TTALK));
    EXPECT_TRUE(InFront(u"Veduv"));
    ASSERT_TRUE(KeyPress(VK_TTALK));
    EXPECT_TRUE(PhoneNetworkCalls().empty());
    ASSERT_TRUE(Screenshot("phone_keypad_240x320"));
    // End clears what was typed and leaves the window up.
    ASSERT_TRUE(TypeText("999"));
    ASSERT_TRUE(KeyPress(VK_TEND));
    EXPECT_TRUE(InFront(u"Veduv"));
    ASSERT_TRUE(TypeText("5550*12#"));
    ASSERT_TRUE(Screenshot("phone_typed_240x320"));
    ASSERT_TRUE(KeyPress(VK_TTALK));
    auto calls = PhoneNetworkCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].incoming);
    EXPECT_EQ(calls[0].state, CallState::Dialing);
    EXPECT_EQ(calls[0].number, u"5550*12#");
    EXPECT_TRUE(InFront(u"Veduv"));
    ASSERT_TRUE(Screenshot("phone_calling_240x320"));
    ASSERT_TRUE(NetworkHangUp());
    EXPECT_FALSE(Shown(u"Veduv"));
}

TEST_F(PhoneApp, TheDurationOfADialledCallCountsTheSecondsOnceTheFarEndAnswers) {
    ASSERT_TRUE(SetDeviceScreen(240, 320));
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    ASSERT_TRUE(KeyPress(VK_TTALK));
    ASSERT_TRUE(TypeText("5550100"));
    ASSERT_TRUE(KeyPress(VK_TTALK));
    ASSERT_EQ(PhoneNetworkCalls().size(), 1u);
    // Once the far end answers, the duration on the window counts the seconds: it reads as no more
    // than the seconds since the answer, and moves on. However slowly the screenshots come, each
    // shows a value that fits the time it was taken.
    auto answered = std::chrono::steady_clock::now();
    ASSERT_TRUE(Act(PhoneAction::Answer));
    POINT at{};
    CallLayout layout = MainLayout(at);
    std::shared_ptr<Surface> shot;
    auto shownNow = [&]() -> std::optional<int> {
        shot = IdleScreen();
        if (!shot) return std::nullopt;
        auto up = std::chrono::steady_clock::now() - answered;
        return ShownDuration(*shot, at, layout, int(std::chrono::duration_cast<std::chrono::seconds>(up).count()) + 1);
    };
    std::optional<int> first, later;
    EXPECT_TRUE(WaitUntil([&] { return (first = shownNow()).has_value(); }));
    ASSERT_TRUE(first) << "the window shows no duration the call can have";
    EXPECT_TRUE(WaitUntil([&] { return (later = shownNow()) && *later > *first; }));
    Keep(shot, "phone_connected_240x320");
    ASSERT_TRUE(NetworkHangUp());
    EXPECT_FALSE(Shown(u"Veduv"));
}

TEST_F(PhoneApp, AProgramsSynthesizedKeysTypeAsTheUsersAndEndOrEscapePutTheEmptyWindowAway) {
    ASSERT_TRUE(SetDeviceScreen(240, 320));
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    ASSERT_TRUE(KeyPress(VK_TTALK));
    ASSERT_EQ(RunChild(kProgram, {"keys", "5550199"}), 0);
    ASSERT_TRUE(KeyPress(VK_TTALK));
    auto calls = PhoneNetworkCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].number, u"5550199");
    ASSERT_TRUE(KeyPress(VK_TEND));
    EXPECT_TRUE(PhoneNetworkCalls().empty());
    EXPECT_FALSE(Shown(u"Veduv"));

    // With nothing typed, End or Escape puts the window away.
    for (UINT away : {UINT(VK_TEND), UINT(VK_ESCAPE)}) {
        SCOPED_TRACE(away);
        ASSERT_TRUE(KeyPress(VK_TTALK));
        ASSERT_TRUE(InFront(u"Veduv"));
        ASSERT_TRUE(KeyPress(away));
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
    ASSERT_TRUE(KeyPress(VK_TTALK));
    const std::u16string typed = u"00442071234567890123456789";
    ASSERT_TRUE(TypeText("00442071234567890123456789"));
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
    ASSERT_TRUE(KeyPress(VK_TTALK));
    auto calls = PhoneNetworkCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].number, typed);
    ASSERT_TRUE(KeyPress(VK_TEND));
}

TEST_F(PhoneApp, AnArrivingSmsRaisesTheUnreadCountAProgramOnThePhoneWatches) {
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    ChildProcess watcher(kProgram, {"unread", "UnreadClass"});
    const std::u16string watching = u"watching";
    ASSERT_TRUE(running.WaitForWindow(u"UnreadClass", &watching));
    ASSERT_NE(PhoneNetworkReceiveSms(u"+14255550123", u"Call me back"), 0);
    const std::u16string one = u"unread 1";
    EXPECT_TRUE(running.WaitForWindow(u"UnreadClass", &one));
    ASSERT_NE(PhoneNetworkReceiveSms(u"5550100", u"On my way"), 0);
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
    ASSERT_TRUE(CallFrom(u"+14255550123", u"Ann Lee"));
    EXPECT_TRUE(heard(u"listening newcall offering accepted"));
    ASSERT_TRUE(Act(PhoneAction::Answer));
    EXPECT_TRUE(heard(u"listening newcall offering accepted connected"));
    ASSERT_TRUE(NetworkHangUp());
    const std::u16string ended = u"listening newcall offering accepted connected disconnected idle";
    EXPECT_TRUE(heard(ended));
    // A second call is a new one for the line, offered again.
    ASSERT_TRUE(NetworkCall("5550100"));
    EXPECT_TRUE(heard(ended + u" newcall offering accepted"));
    ASSERT_TRUE(NetworkHangUp(true));
    EXPECT_TRUE(heard(ended + u" newcall offering accepted disconnected idle"));
}

}  // namespace
}  // namespace hostce::test
