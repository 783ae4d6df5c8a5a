// The road of calls through the real Ringhost on the device, played by the device's command line
// as a user and the network would: two calls at once, a contact found late, a call dialled while
// another is up and an old call's details. After each step the window in front and the caller it
// shows are read from the device; then each post-call screen in turn, its caller and the block-list
// record its slider writes. Then where the front goes when the phone server's screens go.
#include <devicesteps.h>
#include <devicetest.h>
#include <networkcalls.h>
#include <phonefiles.h>
#include <phoneline.h>
#include <runningdevice.h>
#include <screenink.h>
#include <testcontacts.h>
#include <testpictures.h>
#include <waituntil.h>

#include <hostce/deviceprocess.h>
#include <hostce/phonenetwork.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "callrules/blocklist.h"
#include "pimdata/poomsession.h"
#include "postcalltextprobe.h"
#include "ringhost/cheekguardwnd.h"
#include "ringhost/postcallwnd.h"
#include "ringhost/ringhostwnd.h"

namespace hostce::test {
namespace {

const std::string kTool = VESK_DEVICE_TOOL;
const std::string kRinghost = VESK_RINGHOST;
const std::string kTestShell = VESK_TEST_SHELL;
constexpr WCHAR kBlockFile[] = u"\\windows\\vesk_blocklist.dat";
constexpr COLORREF kPictureColour = RGB(40, 120, 220);

bool Tool(const std::vector<std::string>& args) { return RunChild(kTool, args) == 0; }

std::vector<BlockEntry> BlockFileRecords() {
    std::string bytes = PhoneFileBytes(kBlockFile);
    std::vector<BlockEntry> records;
    if (bytes == "<none>" || bytes.size() < sizeof(BlockEntry)) return records;
    records.resize(bytes.size() / sizeof(BlockEntry));
    memcpy(records.data(), bytes.data(), records.size() * sizeof(BlockEntry));
    return records;
}

std::shared_ptr<Surface> Shot(const std::string& name) {
    if (!SyncDevice(10000)) return nullptr;
    std::filesystem::create_directories(VESK_SCREENSHOT_DIR);
    std::string path = std::string(VESK_SCREENSHOT_DIR) + "/callroad_device_" + name + ".png";
    if (!SaveDeviceScreenshot(path)) return nullptr;
    return PictureFromPng(path);
}

// Whether the screen shows the text on the line, as the phone server draws it there.
bool Shows(const Surface& screen, const RECT& line, const WCHAR* text, int fontHeight = 0,
           UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX) {
    ringhosttest::PostCallTextProbe probe(line, text, fontHeight, format);
    return probe.Mismatch([&](int x, int y) { return screen.Read(x, y); }) < 0.1;
}

// What the user sees after a step.
enum class See {
    Anything,
    Ringing,   // the incoming-call screen with the caller
    Guard,     // the locked cheek guard with the caller
    PostCall,  // a post-call screen
    Phone,     // the phone's own call window
};

struct Step {
    std::vector<std::string>
        command;  // for the device CLI; "@moreinfo" taps More Info, "@unlock" slides the guard open
    See see;
    const char16_t* caller;  // the number the screen shows
    bool picture;            // the caller's own picture in its box
    bool keep = false;       // the screen kept under the build's screenshots
};

struct PostCall {
    const char16_t* header;
    const char16_t* name;
    const char16_t* number;  // the number line, its kind of number included
};

struct Row {
    const char* name;
    bool contacts;  // Alice Adams (with a picture) and Bob Brown
    std::vector<Step> steps;
    std::vector<PostCall> postCalls;  // in the order they come
    int block;                        // the post-call screen whose slider is slid, -1 none
    DWORD blockKind;
    const char16_t* blockText;  // the number blocked, or null for a contact: Alice's
};

constexpr char kStranger[] = "+14255550100", kLondon[] = "+442071234567", kAlice[] = "+14255550111",
               kBob[] = "+14255550122";

const Row kRows[] = {
    {"AWaitingCallShownRingingWhenTheFirstEnds",
     false,
     {{{"call", kStranger}, See::Ringing, u"+1 (425) 555-0100", false},
      {{"answer"}, See::Guard, u"+1 (425) 555-0100", false},
      {{"call", kLondon}, See::Anything, nullptr, false},
      {{"hangup"}, See::Ringing, u"+442071234567", false, true},
      {{"hangup", "--remote"}, See::PostCall, nullptr, false}},
     {{u"Call Ended", u"Unknown", u"+1 (425) 555-0100"}, {u"Missed Call", u"Unknown", u"+442071234567"}},
     1,
     BlockEntryFullNumber,
     u"+442071234567"},
    {"TwoContactsThroughHoldKeepTheirOwnRecords",
     true,
     {{{"call", kAlice}, See::Ringing, u"+1 (425) 555-0111", true},
      {{"answer"}, See::Guard, u"+1 (425) 555-0111", false},
      {{"call", kBob}, See::Anything, nullptr, false},
      {{"answer"}, See::Guard, u"+1 (425) 555-0122", false},
      {{"hold"}, See::Guard, u"+1 (425) 555-0111", false},
      {{"hangup"}, See::Guard, u"+1 (425) 555-0122", false},
      {{"hangup"}, See::PostCall, nullptr, false}},
     {{u"Call Ended", u"Adams, Alice", u"+1 (425) 555-0111 m"}, {u"Call Ended", u"Brown, Bob", u"+1 (425) 555-0122 m"}},
     0,
     BlockEntryContact,
     nullptr},
    {"AContactFoundLateShowsItsPictureAndKeepsTheLocatedNumber",
     true,
     {{{"call", kAlice, "--late-oid", "300"}, See::Ringing, u"+1 (425) 555-0111", true},
      {{"hangup", "--remote"}, See::PostCall, nullptr, false}},
     {{u"Missed Call", u"Adams, Alice", u"+1 (425) 555-0111 m"}},
     -1,
     0,
     nullptr},
    {"ACallDialledWhileAnotherIsUpKeepsTheFirstCallsScreen",
     false,
     {{{"call", kStranger}, See::Ringing, u"+1 (425) 555-0100", false},
      {{"answer"}, See::Guard, u"+1 (425) 555-0100", false},
      {{"dial", kLondon}, See::Guard, u"+1 (425) 555-0100", false},
      {{"answer"}, See::Guard, u"+442071234567", false},
      {{"hangup"}, See::Guard, u"+1 (425) 555-0100", false},
      {{"hangup"}, See::PostCall, nullptr, false}},
     {{u"Call Ended", u"Unknown", u"+442071234567"}, {u"Call Ended", u"Unknown", u"+1 (425) 555-0100"}},
     0,
     BlockEntryFullNumber,
     u"+442071234567"},
    // The network's own way of writing a number reaches the screen as given, and with two calls up
    // the command line hangs up the one it names.
    {"ANumberAsWrittenAndTheSecondCallHungUpByItsNumber",
     false,
     {{{"call", "+1 (425) 555-0100"}, See::Ringing, u"+1 (425) 555-0100", false, true},
      {{"answer"}, See::Guard, u"+1 (425) 555-0100", false},
      {{"call", kLondon}, See::Anything, nullptr, false},
      {{"answer"}, See::Guard, u"+442071234567", false},
      {{"hangup", "--call", "2"}, See::Guard, u"+1 (425) 555-0100", false, true},
      {{"hangup"}, See::PostCall, nullptr, false}},
     {{u"Call Ended", u"Unknown", u"+442071234567"}, {u"Call Ended", u"Unknown", u"+1 (425) 555-0100"}},
     -1,
     0,
     nullptr},
    {"ANewCallClosesTheOldCallsDetails",
     false,
     {{{"call", kStranger}, See::Ringing, u"+1 (425) 555-0100", false},
      {{"hangup", "--remote"}, See::PostCall, nullptr, false},
      {{"@moreinfo"}, See::Anything, nullptr, false},
      {{"call", kLondon}, See::Ringing, u"+442071234567", false},
      {{"key", "talk"}, See::Guard, u"+442071234567", false},
      {{"@unlock"}, See::Phone, nullptr, false},
      {{"hangup"}, See::PostCall, nullptr, false}},
     {{u"Call Ended", u"Unknown", u"+442071234567"}},
     -1,
     0,
     nullptr},
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class CallRoadOnTheDevice : public DeviceTest, public ::testing::WithParamInterface<Row> {
protected:
    void Contacts() {
        CPoomSession session(nullptr);
        alice = SaveContact(session.Application(), {{&IContact::put_FirstName, u"Alice"},
                                                    {&IContact::put_LastName, u"Adams"},
                                                    {&IContact::put_MobileTelephoneNumber, u"+14255550111"}});
        SaveContact(session.Application(), {{&IContact::put_FirstName, u"Bob"},
                                            {&IContact::put_LastName, u"Brown"},
                                            {&IContact::put_MobileTelephoneNumber, u"+14255550122"}});
        ASSERT_TRUE(WritePhoneFile(u"\\alice.png", SolidPng(120, 90, kPictureColour)));
        ASSERT_EQ(session.SetPictureFromFile(alice, u"\\alice.png"), S_OK);
    }

    // The screen of the step shows, with its caller.
    void Check(const Step& step) {
        if (step.see == See::Anything) return;
        if (step.see == See::Phone) {
            EXPECT_TRUE(WaitUntil([] {
                auto front = FrontWindow();
                return front && front->visible && front->title == u"Veduv";
            })) << "the phone's window in front";
            return;
        }
        const std::u16string cls = step.see == See::PostCall ? u"ClassPostCall" : u"ClassCheekGuard";
        ASSERT_TRUE(WaitUntil([&] { return FrontIs(cls); })) << "in front: " << DescribeWindow(FrontWindow());
        if (step.see == See::PostCall) return;
        const int icon = GetSystemMetrics(SM_CXICON);
        const WCHAR* state = step.see == See::Ringing ? u"Incoming call..." : u"Connected";
        UINT centred = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | kQorEndEllipsis;
        std::shared_ptr<Surface> shot;
        auto shows = [&] {
            shot = Shot("step");
            if (!shot || !FrontIs(cls)) return false;
            if (!Shows(*shot, guard.state, state, icon * 5 / 9)) return false;
            if (!Shows(*shot, guard.numberLine, step.caller, icon * 13 / 32, centred)) return false;
            if (!step.picture) return true;
            COLORREF c = shot->Read((guard.picture.left + guard.picture.right) / 2,
                                    (guard.picture.top + guard.picture.bottom) / 2);
            return std::abs(int(GetRValue(c)) - 40) < 16 && std::abs(int(GetBValue(c)) - 220) < 16;
        };
        std::string seen;
        auto why = [&] {
            if (!shot) return std::string("no screenshot");
            COLORREF c = shot->Read((guard.picture.left + guard.picture.right) / 2,
                                    (guard.picture.top + guard.picture.bottom) / 2);
            char text[64];
            std::snprintf(text, sizeof text, ", picture %06lx", static_cast<unsigned long>(c));
            return std::string(FrontIs(cls) ? "in front" : "not in front") +
                   (Shows(*shot, guard.state, state, icon * 5 / 9) ? ", state" : ", other state") +
                   (Shows(*shot, guard.numberLine, step.caller, icon * 13 / 32, centred) ? ", number"
                                                                                         : ", other number") +
                   text;
        };
        EXPECT_TRUE(WaitUntil(shows)) << "the screen shows " << (step.see == See::Ringing ? "ringing" : "connected")
                                      << ": " << why();
    }

    void Do(const Step& step) {
        const auto& c = step.command;
        if (c[0] == "@moreinfo") {
            const RECT& r = post.moreInfo;
            ASSERT_TRUE(SyncDevice(10000));
            ASSERT_TRUE(Tool({"tap", std::to_string((r.left + r.right) / 2), std::to_string((r.top + r.bottom) / 2)}));
            ASSERT_TRUE(WaitUntil([] {
                auto front = FrontWindow();
                return front && front->title != u"PostCall" && front->program == "Ringhost";
            })) << "More Info opened";
        } else if (c[0] == "@unlock") {
            ASSERT_TRUE(SyncDevice(10000));
            int y = (guard.track.top + guard.track.bottom) / 2, h = guard.track.bottom - guard.track.top;
            ASSERT_TRUE(Tool({"drag", std::to_string(guard.track.left + h), std::to_string(y),
                              std::to_string(guard.track.right - 1), std::to_string(y), "300"}));
        } else {
            ASSERT_TRUE(Tool(c)) << c[0];
        }
    }

    CheekGuardLayout guard{};
    PostCallLayout post{};
    LONG alice = -1;
};

TEST_P(CallRoadOnTheDevice, EachCallIsShownWithItsOwnCallerAndGetsItsOwnPostCallScreen) {
    const Row& row = GetParam();
    if (row.contacts) Contacts();
    CPoomSession::Shutdown();
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    ChildProcess ringhost(kRinghost, {});
    ASSERT_TRUE(running.WaitForWindow(kRinghostClass));
    ASSERT_TRUE(running.WaitForWindow(u"ClassPostCall"));
    ASSERT_TRUE(SyncDevice(10000));
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    guard = CCheekGuardWnd::Layout(width, height);
    post = CPostCallWnd::Layout(width, height);

    for (size_t i = 0; i < row.steps.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "step " << i << ": " << row.steps[i].command[0]);
        Do(row.steps[i]);
        ASSERT_FALSE(HasFatalFailure());
        Check(row.steps[i]);
        ASSERT_FALSE(HasFatalFailure());
        if (row.steps[i].picture || row.steps[i].keep) Shot(std::string(row.name) + "_" + std::to_string(i));
    }
    for (size_t i = 0; i < row.postCalls.size(); ++i) {
        const PostCall& expected = row.postCalls[i];
        SCOPED_TRACE(::testing::Message() << "post-call screen " << i);
        std::shared_ptr<Surface> shot;
        ASSERT_TRUE(WaitUntil(
            [&] {
                shot = FrontIs(u"ClassPostCall") ? Shot("post") : nullptr;
                return shot && Shows(*shot, post.header, expected.header) && Shows(*shot, post.name, expected.name) &&
                       Shows(*shot, post.number, expected.number);
            },
            20000))
            << "the screen of its own call: "
            << (shot ? std::string(Shows(*shot, post.header, expected.header) ? "header" : "other header") +
                           (Shows(*shot, post.name, expected.name) ? ", name" : ", other name") +
                           (Shows(*shot, post.number, expected.number) ? ", number" : ", other number")
                     : std::string("not in front"));
        Shot(std::string(row.name) + "_post" + std::to_string(i));
        if (int(i) == row.block) {
            const RECT& t = post.track;
            int knob = 2 * (t.bottom - t.top), y = (t.top + t.bottom) / 2;
            ASSERT_TRUE(Tool({"drag", std::to_string(t.left + knob / 2), std::to_string(y),
                              std::to_string(t.right - knob / 2), std::to_string(y), "300"}));
            ASSERT_TRUE(WaitUntil([] { return BlockFileRecords().size() == 1; })) << "the caller is blocked";
            BlockEntry entry = BlockFileRecords()[0];
            EXPECT_EQ(entry.kind, row.blockKind);
            if (row.blockText) {
                EXPECT_EQ(std::u16string(entry.text), row.blockText);
            } else {
                EXPECT_EQ(entry.contactOid, alice) << "the contact the screen shows";
            }
        }
        ASSERT_TRUE(Tool({"key", "softleft"}));  // Quit
        ASSERT_TRUE(WaitUntil([&] { return !FrontIs(u"ClassPostCall") || i + 1 < row.postCalls.size(); }));
    }
    // No screen of an old call comes back.
    ASSERT_TRUE(SyncDevice(10000));
    EXPECT_TRUE(WaitUntil([] {
        auto front = FrontWindow();
        return !front || front->program != "Ringhost";
    })) << "the phone server's screens are all gone";
    EXPECT_TRUE(PhoneNetworkCalls().empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, CallRoadOnTheDevice, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Where the front goes when the phone server's screens go: back to the window that held it. The
// calls and keys are played as the command line plays them, from this test.
constexpr uint32_t kSoftLeft = 0x70;

bool PressKey(uint32_t virtualKey) { return SendDeviceKey(virtualKey, false) && SendDeviceKey(virtualKey, true); }

struct Base {
    const char* name;
    std::u16string className;
};

void PrintTo(const Base& base, std::ostream* os) { *os << base.name; }

class FrontAfterTheCall : public DeviceTest, public ::testing::WithParamInterface<Base> {};
class FrontAfterTheCallTest : public DeviceTest {};

TEST_P(FrontAfterTheCall, GoesBackToTheWindowThatHeldItBeforeTheCall) {
    const Base& base = GetParam();
    RunningDevice running(kTool, RunningDevice::WithShell);
    ASSERT_TRUE(running.Up());
    ChildProcess ringhost(kRinghost, {});
    ASSERT_TRUE(running.WaitForWindow(u"ClassPostCall"));
    // The server's start is over (its windows made, shown and hidden) before the window under
    // the calls comes up.
    ASSERT_TRUE(SyncDevice(10000));
    std::optional<ChildProcess> page;
    if (base.className == u"FullClass") page.emplace(kTestShell, std::vector<std::string>{"fullscreen", "FullClass"});
    if (std::string(base.name) == "Codeatlas") {
        ASSERT_TRUE(hostce::test::LaunchProgram("Codeatlas") != 0);
    }
    auto baseInFront = [&] {
        auto front = FrontWindow();
        if (!front || !front->visible) return false;
        return base.className.empty() ? front->program == "Codeatlas" : front->className == base.className;
    };
    ASSERT_TRUE(WaitUntil(baseInFront));
    ASSERT_TRUE(SyncDevice(10000));
    auto taskBar = [] {
        for (const auto& w : DeviceWindows())
            if (w.className == u"HHTaskBar") return w.visible;
        return false;
    };
    const bool barShown = taskBar();

    // A missed call, its screen put away with Quit.
    ASSERT_TRUE(NetworkCall(kStranger));
    ASSERT_TRUE(WaitUntil([] { return FrontIs(u"ClassCheekGuard"); }));
    ASSERT_TRUE(NetworkHangUp(true));
    ASSERT_TRUE(WaitUntil([] { return FrontIs(u"ClassPostCall"); }));
    ASSERT_TRUE(SyncDevice(10000));
    ASSERT_TRUE(PressKey(kSoftLeft));  // Quit
    EXPECT_TRUE(WaitUntil(baseInFront)) << "after Quit: " << DescribeWindow(FrontWindow());
    EXPECT_TRUE(WaitUntil([&] { return taskBar() == barShown; })) << "with its full-screen state";

    // A new call puts the screen away; after that call the front comes back all the same.
    ASSERT_TRUE(NetworkCall(kStranger));
    ASSERT_TRUE(WaitUntil([] { return FrontIs(u"ClassCheekGuard"); }));
    ASSERT_TRUE(NetworkHangUp(true));
    ASSERT_TRUE(WaitUntil([] { return FrontIs(u"ClassPostCall"); }));
    ASSERT_TRUE(NetworkCall(kLondon));
    ASSERT_TRUE(WaitUntil([] { return FrontIs(u"ClassCheekGuard"); })) << "the new call's screen";
    ASSERT_TRUE(NetworkHangUp(true));
    ASSERT_TRUE(WaitUntil([] { return FrontIs(u"ClassPostCall"); }));
    ASSERT_TRUE(SyncDevice(10000));
    ASSERT_TRUE(PressKey(kSoftLeft));  // Quit
    EXPECT_TRUE(WaitUntil(baseInFront)) << "after the new call's screen";
    EXPECT_TRUE(WaitUntil([&] { return taskBar() == barShown; }));
    ASSERT_TRUE(PressKey(VK_DOWN)) << "a window takes the keys";
}

INSTANTIATE_TEST_SUITE_P(Over, FrontAfterTheCall,
                         ::testing::Values(Base{"Codeatlas", u""}, Base{"TheHomeScreen", u"DesktopExplorerWindow"},
                                           Base{"AProgramsPage", u"FullClass"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A call hung up the moment it starts ringing, before the phone server's screen has settled:
// the page that held the front has it again, and keys reach it.
TEST_F(FrontAfterTheCallTest, AHangUpAsTheRingStartsLeavesTheFrontToThePage) {
    RunningDevice running(kTool, RunningDevice::WithShell);
    ASSERT_TRUE(running.Up());
    ChildProcess ringhost(kRinghost, {});
    ASSERT_TRUE(running.WaitForWindow(u"ClassPostCall"));
    ASSERT_TRUE(SyncDevice(10000));
    ChildProcess page(kTestShell, std::vector<std::string>{"fullscreen", "FullClass"});
    auto pageInFront = [] { return FrontIs(u"FullClass"); };
    ASSERT_TRUE(WaitUntil(pageInFront));
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(NetworkCall(kStranger));
        ASSERT_TRUE(WaitUntil([] { return SoundPlaying().has_value(); }));
        ASSERT_TRUE(NetworkHangUp(true));
        ASSERT_TRUE(WaitUntil([] { return FrontIs(u"ClassPostCall"); })) << DescribeWindow(FrontWindow());
        ASSERT_TRUE(SyncDevice(10000));
        ASSERT_TRUE(PressKey(kSoftLeft));
        ASSERT_TRUE(WaitUntil(pageInFront)) << DescribeWindow(FrontWindow());
    }
}

}  // namespace
}  // namespace hostce::test
