// The phone's screen turned as the device's command line turns it while Codeatlas and the phone server run:
// each program's full-screen windows take the new screen and draw it whole, and a call that comes
// after is shown laid out for the turned screen; turned back, the windows follow again.
#include <devicesteps.h>
#include <devicetest.h>
#include <networkcalls.h>
#include <runningdevice.h>
#include <screenink.h>
#include <waituntil.h>

#include <hostce/deviceprocess.h>

#include <filesystem>
#include <string>
#include <vector>

#include "postcalltextprobe.h"
#include "ringhost/cheekguardwnd.h"

namespace hostce::test {
namespace {

const std::string kTool = VESK_DEVICE_TOOL;
const std::string kRinghost = VESK_RINGHOST;

std::shared_ptr<Surface> Shot(const std::string& name) {
    if (!SyncDevice(10000)) return nullptr;
    std::filesystem::create_directories(VESK_SCREENSHOT_DIR);
    std::string path = std::string(VESK_SCREENSHOT_DIR) + "/screenturn_device_" + name + ".png";
    if (!SaveDeviceScreenshot(path)) return nullptr;
    return PictureFromPng(path);
}

// Whether every window of the program that filled the screen's width (wider than half of it) now
// fills the screen of the size, and at least one does.
bool FitsTheScreen(const std::string& program, int width, int height) {
    int fitted = 0;
    for (const auto& w : DeviceWindows()) {
        if (w.program != program || w.right - w.left <= std::min(width, height) / 2) continue;
        if (w.left != 0 || w.right != width || w.bottom != height) return false;
        ++fitted;
    }
    return fitted > 0;
}

// Pixels of the area that are not the screen's black, where no window drew.
int Drawn(const Surface& shot, const RECT& area) {
    int drawn = 0;
    for (LONG y = area.top; y < area.bottom; ++y)
        for (LONG x = area.left; x < area.right; ++x)
            if (shot.Read(x, y) != RGB(0, 0, 0)) ++drawn;
    return drawn;
}

bool FrontIs(const std::string& program, const std::u16string& className = u"") {
    for (const auto& w : DeviceWindows())
        if (w.foreground) return w.visible && w.program == program && (className.empty() || w.className == className);
    return false;
}

using ScreenTurn = DeviceTest;

TEST_F(ScreenTurn, CodeatlasAndThePhoneServerTakeTheTurnedScreen) {
    ASSERT_TRUE(SetDeviceScreen(480, 640));
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    ChildProcess ringhost(kRinghost, {});
    ASSERT_TRUE(running.WaitForWindow(u"ClassPostCall"));
    ASSERT_TRUE(hostce::test::LaunchProgram("Codeatlas") != 0);
    ASSERT_TRUE(WaitUntil([] { return FrontIs("Codeatlas"); }));
    auto before = Shot("portrait");
    ASSERT_TRUE(before);
    EXPECT_EQ(before->width, 480);
    EXPECT_GT(Drawn(*before, RECT{0, 320, 480, 640}), 480 * 320 / 4) << "Codeatlas fills its screen";

    ASSERT_TRUE(ResizeDeviceScreen(640, 480));
    EXPECT_TRUE(WaitUntil([] { return FitsTheScreen("Codeatlas", 640, 480); }));
    EXPECT_TRUE(WaitUntil([] { return FitsTheScreen("Ringhost", 640, 480); }));
    std::shared_ptr<Surface> after;
    // The part the screen gained on the right is Codeatlas's own drawing, not the black beneath.
    EXPECT_TRUE(WaitUntil([&] {
        after = Shot("landscape");
        return after && after->width == 640 && after->height == 480 &&
               Drawn(*after, RECT{480, 240, 640, 480}) > 160 * 240 / 4;
    }));

    // A call now rings on the phone server's guard laid out for the landscape screen.
    ASSERT_TRUE(NetworkCall("+14255550100"));
    CheekGuardLayout guard = CCheekGuardWnd::Layout(640, 480);
    const int icon = GetSystemMetrics(SM_CXICON);
    EXPECT_TRUE(WaitUntil([&] {
        if (!FrontIs("Ringhost", u"ClassCheekGuard")) return false;
        auto shot = Shot("landscape_call");
        ringhosttest::PostCallTextProbe number(guard.numberLine, u"+1 (425) 555-0100", icon * 13 / 32,
                                               DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | kQorEndEllipsis);
        return shot && shot->width == 640 && number.Mismatch([&](int x, int y) { return shot->Read(x, y); }) < 0.1;
    })) << "the caller on the turned guard";
    ASSERT_TRUE(NetworkHangUp(true));

    // Turned back, the windows follow again.
    ASSERT_TRUE(ResizeDeviceScreen(480, 640));
    EXPECT_TRUE(WaitUntil([] { return FitsTheScreen("Codeatlas", 480, 640); }));
    EXPECT_TRUE(WaitUntil([] { return FitsTheScreen("Ringhost", 480, 640); }));
}

}  // namespace
}  // namespace hostce::test
