// The main page as the phone shows it again after each road that covers it: a page and its Back,
// the About box and then a page, a turn with a page open, and a call's screens over a page. Each
// time the screen is exactly the main page's picture at its first showing (its rows, "Veduv
// Options", "Exit" and "About"), never what the page over it showed last.
#include <devicesteps.h>
#include <drawnmessagebox.h>
#include <screenink.h>

#include <hostce/deviceprocess.h>

#include <filesystem>
#include <memory>
#include <string>

#include "gdi/surface.h"
#include "ringhost/ringhostwnd.h"
#include "roadsteps.h"

namespace hostce::test {
namespace {

using namespace road;

const std::string kShots = VESK_SCREENSHOT_DIR;

// Ruleboard alone, in front, its main page and nothing over it.
bool MainInFront() {
    bool front = false;
    for (const auto& w : Shown("Ruleboard")) {
        if (w.className == u"Dialog") return false;
        front = front || (w.className == u"CallClass" && w.foreground);
    }
    return front;
}

class MainPageOnTheDevice : public DeviceTest {
protected:
    // The phone server beside Ruleboard, and the main page's first picture in both turns of the
    // screen: as it first shows, and turned on its own.
    void SetUp() override {
        running = std::make_unique<RunningDevice>(kTool);
        ASSERT_TRUE(running->Up());
        ringhost = std::make_unique<ChildProcess>(kRinghost, std::vector<std::string>{});
        ASSERT_TRUE(running->WaitForWindow(kRinghostClass));
        LaunchRuleboard(guard);
        ASSERT_FALSE(HasFatalFailure());
        first = IdleScreen();
        ASSERT_TRUE(first);
        ASSERT_EQ(first->width, 480);
        ASSERT_TRUE(ResizeDeviceScreen(640, 480));
        ASSERT_TRUE(WaitUntil([&] { return (turned = IdleScreen()) && turned->width == 640; }));
        ASSERT_TRUE(ResizeDeviceScreen(480, 640));
        ExpectFirstPicture("a turn and back", *first);
    }

    // The main page is in front again, alone, and the screen shows its first picture.
    void ExpectFirstPicture(const std::string& after, const Surface& want) {
        SCOPED_TRACE(after);
        ASSERT_TRUE(WaitUntil(MainInFront)) << "the main page in front: " << DescribeWindow(FrontWindow());
        std::shared_ptr<Surface> now;
        std::string differs;
        RECT whole{0, 0, want.width, want.height};
        bool same = WaitUntil(
            [&] {
                now = IdleScreen();
                differs = !now ? "no screen" : now->width != want.width ? "another size" : CompareRegions(*now, want, whole);
                return differs.empty();
            },
            5000);
        if (!same && now) {
            std::string name = "ruleboard_device_main_after_" + after;
            for (char& c : name) c = c == ' ' ? '_' : c;
            KeepScreenshot(*now, kShots, name);
        }
        EXPECT_EQ(differs, "") << "the main page as first shown";
    }

    // A page opened by its digit key, and up in front.
    void OpenPage(char digit) {
        Press(UINT(digit));
        ASSERT_TRUE(WaitUntil([] { return InFront(kPage); })) << "the page is up";
        ASSERT_TRUE(SyncPrograms());
    }
    void Back() { Press(VK_F1); }

    std::unique_ptr<RunningDevice> running;
    std::unique_ptr<ChildProcess> ringhost;
    EndAtLast guard;
    std::shared_ptr<Surface> first, turned;
};

TEST_F(MainPageOnTheDevice, IsItsFirstPictureAfterEachPageTheAboutBoxATurnAndACall) {
    // The block list ('3') and the calling rules ('2'), one after the other.
    OpenPage('3');
    Back();
    ExpectFirstPicture("the block list", *first);
    OpenPage('2');
    Back();
    ExpectFirstPicture("the calling rules", *first);

    // About, answered with its Ok, then a page.
    Press(VK_F2);
    auto box = WaitForMessageBox(u"About Call Zelkin");
    ASSERT_TRUE(box);
    ASSERT_TRUE(SyncPrograms());
    ASSERT_TRUE(TapMessageBoxButton(*box, MB_OK, IDOK));
    ExpectFirstPicture("the about box", *first);
    OpenPage('3');
    Back();
    ExpectFirstPicture("the about box and a page", *first);

    // The screen turned while a page is open: the main page comes back turned, then back again.
    OpenPage('3');
    ASSERT_TRUE(ResizeDeviceScreen(640, 480));
    ASSERT_TRUE(WaitUntil([] { return InFront(kPage) && ScreenNow() && ScreenNow()->width == 640; }));
    ASSERT_TRUE(SyncPrograms());
    Back();
    ExpectFirstPicture("a turn with a page open", *turned);
    ASSERT_TRUE(ResizeDeviceScreen(480, 640));
    ExpectFirstPicture("a turn with a page open and back", *first);

    // A call rings over a page and is missed; the post-call screen's Quit, then the page's Back.
    OpenPage('3');
    ASSERT_TRUE(Rings("+14255550123"));
    ASSERT_TRUE(WaitUntil([] { return FrontIs(u"ClassPostCall"); })) << DescribeWindow(FrontWindow());
    ASSERT_TRUE(SyncPrograms());
    Press(VK_F1);
    ASSERT_TRUE(WaitUntil([] { return InFront(kPage); })) << "the page in front again";
    ASSERT_TRUE(SyncPrograms());
    Back();
    ExpectFirstPicture("a call over a page", *first);
}

}  // namespace
}  // namespace hostce::test
