// The popup menu across programs on the device: a tap in another program's window ends it
// through the lost capture, another program's open menu makes Show fail without coming forward,
// and a menu closed because another program came forward leaves that program in front.
#include <devicetest.h>
#include <networkcalls.h>
#include <runningdevice.h>

#include <hostce/win.h>

#include <functional>

#include "framework/tests/device/devicetitles.h"

namespace hostce::test {
namespace {

const std::string kTool = VESK_DEVICE_TOOL;
const std::string kFramework = VESK_TEST_FRAMEWORK;
const std::string kWindow = VESK_TEST_WINDOW;
const std::u16string kMenuClass = u"ClassMenu";
constexpr int kSyncMs = 10000;

void Tap(int x, int y) {
    ASSERT_TRUE(SendDevicePen(WM_LBUTTONDOWN, x, y)) << x << "," << y;
    ASSERT_TRUE(SendDevicePen(WM_LBUTTONUP, x, y));
}

// The opener at 0, 0 of 240 x 320 opens its menu on a tap on its bottom: the menu stands over
// its rectangle less 10 pixels, fitted to its three rows, topmost and in front.
void TapOpen(const RunningDevice& device, DeviceWindow& menu) {
    ASSERT_TRUE(device.WaitForShownWindow(u"OpenerClass"));
    ASSERT_TRUE(SyncDevice(kSyncMs));
    Tap(120, 315);
    ASSERT_TRUE(WaitForTitle(device, u"OpenerClass", "open")) << TitleNow(u"OpenerClass");
    auto shown = device.WaitForShownWindow(kMenuClass);
    ASSERT_TRUE(shown);
    ASSERT_TRUE(SyncDevice(kSyncMs));
    menu = *FindDeviceWindow("", kMenuClass);
    EXPECT_EQ(menu.title, u"Menu");
    EXPECT_TRUE(menu.topmost);
    EXPECT_TRUE(menu.foreground);
    EXPECT_EQ(menu.left, 10);
    EXPECT_EQ(menu.top, 10);
}

const std::vector<std::string> kOpener{"menu", "OpenerClass", "0", "0", "240", "320"};

class PopupMenuOnTheDevice : public DeviceTest {};

// Where the tap goes while the menu is open, each on a phone of its own with two other programs'
// windows beside the opener.
struct TapCase {
    const char* name;
    int x, y;                 // -1: the middle of the menu
    std::string openerTitle;  // once the menu has gone, or "open"
    std::u16string tapped;    // the window that took the pen, when another program's
    std::string foreground;
};

class PopupMenuTaps : public DeviceTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(PopupMenuTaps, ATapInAnotherProgramsWindowEndsTheMenuThroughTheLostCapture) {
    const TapCase& c = GetParam();
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    ChildProcess pad(kFramework, {"pad", "PadClass", "250"});
    ChildProcess page(kWindow, {"pen", "PageClass", "360"});
    ASSERT_TRUE(running.WaitForShownWindow(u"PadClass"));
    ASSERT_TRUE(running.WaitForShownWindow(u"PageClass"));
    ChildProcess opener(kFramework, kOpener);
    DeviceWindow menu;
    TapOpen(running, menu);
    ASSERT_FALSE(HasFatalFailure());

    int x = c.x < 0 ? (menu.left + menu.right) / 2 : c.x;
    int y = c.y < 0 ? (menu.top + menu.bottom) / 2 : c.y;
    Tap(x, y);
    ASSERT_TRUE(SyncDevice(kSyncMs));
    EXPECT_TRUE(WaitForTitle(running, u"OpenerClass", c.openerTitle)) << TitleNow(u"OpenerClass");
    if (c.openerTitle == "open") {
        EXPECT_TRUE(FindDeviceWindow("", kMenuClass));
    } else {
        EXPECT_TRUE(running.WaitForNoWindow(kMenuClass)) << "the menu window is gone";
    }
    if (!c.tapped.empty()) {
        EXPECT_TRUE(WaitForTitle(running, c.tapped, "tapped 50,50 released 50,50"));
    }
    ASSERT_TRUE(SyncDevice(kSyncMs));
    EXPECT_EQ(ForegroundNow(), c.foreground);
}

INSTANTIATE_TEST_SUITE_P(
    Where, PopupMenuTaps,
    ::testing::Values(
        // The control: a row of the menu's own chooses it, and the opener is in front again.
        TapCase{"ItsMiddleRow", -1, -1, "closed chose 101", u"", "OpenerClass"},
        // A window that never takes the foreground: only the lost capture can end the menu. The
        // menu posts nothing, and its opener is the program's active window again.
        TapCase{"AnotherProgramsWindowThatStaysBehind", 300, 50, "closed", u"PadClass", "OpenerClass"},
        // A window that comes forward when tapped keeps the foreground.
        TapCase{"AnotherProgramsWindowThatComesForward", 410, 50, "closed", u"PageClass", "PageClass"},
        // Within its own program the capture stays: a tap outside the list only stops the list.
        TapCase{"ItsOwnOpenerBelowIt", 120, 315, "open", u"", "ClassMenu"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PopupMenuOnTheDevice, AnotherProgramsOpenMenuMakesShowFailAndNothingComesForward) {
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    ChildProcess opener(kFramework, kOpener);
    DeviceWindow menu;
    TapOpen(running, menu);
    ASSERT_FALSE(HasFatalFailure());
    auto before = DeviceWindows();
    ChildProcess rival(kFramework, {"rival", "RivalClass"});
    EXPECT_TRUE(WaitForTitle(running, u"RivalClass", "refused 0x80004005")) << TitleNow(u"RivalClass");
    ASSERT_TRUE(SyncDevice(kSyncMs));
    auto after = DeviceWindows();
    // One menu on the phone, the first program's, where it was and still in front.
    int menus = 0;
    for (const auto& w : after) menus += w.className == kMenuClass;
    EXPECT_EQ(menus, 1);
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.front().handle, menu.handle) << "still on top";
    EXPECT_EQ(after.front().left, menu.left);
    EXPECT_EQ(after.front().top, menu.top);
    EXPECT_EQ(after.front().bottom, menu.bottom);
    EXPECT_TRUE(after.front().foreground);
    EXPECT_EQ(ForegroundNow(), "ClassMenu");
    EXPECT_EQ(TitleNow(u"OpenerClass"), "open");
    EXPECT_EQ(after.size(), before.size() + 1) << "only the rival's hidden opener joined";
}

TEST_F(PopupMenuOnTheDevice, AMenuWindowLeftBehindByAnotherProgramMakesShowFailAndStaysBehind) {
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    ChildProcess stale(kFramework, {"stalemenu"});
    ASSERT_TRUE(running.WaitForShownWindow(kMenuClass));
    ChildProcess opener(kFramework, kOpener);  // over it, and in front
    ASSERT_TRUE(running.WaitForShownWindow(u"OpenerClass"));
    ASSERT_TRUE(SyncDevice(kSyncMs));
    ASSERT_EQ(ForegroundNow(), "OpenerClass");
    Tap(120, 315);
    EXPECT_TRUE(WaitForTitle(running, u"OpenerClass", "refused 0x80004005")) << TitleNow(u"OpenerClass");
    ASSERT_TRUE(SyncDevice(kSyncMs));
    EXPECT_EQ(ForegroundNow(), "OpenerClass") << "the other menu was not brought forward";
    auto order = DeviceWindows();
    int openerAt = -1, menuAt = -1;
    for (int i = 0; i < int(order.size()); ++i) {
        if (order[i].className == u"OpenerClass") openerAt = i;
        if (order[i].className == kMenuClass) menuAt = i;
    }
    EXPECT_LT(openerAt, menuAt) << "the left-behind menu stays below the opener";
}

TEST_F(PopupMenuOnTheDevice, AMenuClosedByAnotherProgramComingForwardLeavesThatProgramInFront) {
    struct Case {
        const char* who;
        std::function<void(std::optional<ChildProcess>&)> comeForward;
        std::string foreground;
    } const cases[] = {
        {"a program's new window",
         [](std::optional<ChildProcess>& other) {
             other.emplace(kWindow, std::vector<std::string>{"serve", "IncomingClass", "Incoming"});
         },
         "IncomingClass"},
        // The phone's incoming-call screen must stay in front of whatever had a menu open.
        {"the phone's incoming call",
         [](std::optional<ChildProcess>&) { ASSERT_TRUE(NetworkCall("5550100")); }, "Dialog"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        TempDevice fresh;
        RunningDevice device(kTool);
        ASSERT_TRUE(device.Up());
        ChildProcess opener(kFramework, kOpener);
        DeviceWindow menu;
        TapOpen(device, menu);
        ASSERT_FALSE(HasFatalFailure());

        std::optional<ChildProcess> other;
        c.comeForward(other);
        EXPECT_TRUE(WaitForTitle(device, u"OpenerClass", "closed")) << TitleNow(u"OpenerClass");
        EXPECT_TRUE(device.WaitForNoWindow(kMenuClass));
        ASSERT_TRUE(SyncDevice(kSyncMs));
        EXPECT_EQ(ForegroundNow(), c.foreground) << "the opener did not take the foreground back";
        if (!other) {
            ASSERT_TRUE(NetworkHangUp());
        }
    }
}

}  // namespace
}  // namespace hostce::test
