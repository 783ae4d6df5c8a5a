// The device's viewer without a display (SDL's dummy video driver): a frame that a program drew
// reaches the viewer's window, and the viewer's keys, keyboard and screen reach the phone as keys
// and the pen.
#include <devicesteps.h>
#include <devicetest.h>
#include <hostce/deviceprocess.h>
#include <runningdevice.h>

#include <SDL.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "deviceproc/deviceviewer.h"
#include "gdi/png.h"
#include "viewer/sdlviewer.h"

namespace hostce::test {
namespace {

const std::string kTool = VESK_DEVICE_TOOL;
const std::string kProgram = VESK_TEST_WINDOW;

class Viewer : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        viewer_ = SdlViewer::Open(240, 320);
        ASSERT_TRUE(viewer_);
    }
    void TearDown() override {
        viewer_.reset();
        DeviceTest::TearDown();
    }

    struct Input {
        std::vector<std::pair<uint32_t, bool>> keys;
        std::vector<std::vector<int>> pen;
    };
    Input Pump() {
        Input got;
        viewer_->Pump([&](uint32_t vk, bool up) { got.keys.emplace_back(vk, up); },
                      [&](uint32_t message, int x, int y) {
                          got.pen.push_back({int(message), x, y});
                      });
        return got;
    }
    static void Click(int x, int y) {
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event event{};
            event.type = type;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = x;
            event.button.y = y;
            SDL_PushEvent(&event);
        }
    }

    std::unique_ptr<SdlViewer> viewer_;
};

TEST_F(Viewer, AFrameDrawnByAProgramReachesTheViewersWindow) {
    ASSERT_TRUE(SetDeviceScreen(240, 320));
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    ChildProcess painter(kProgram, {"paint", "RedClass", "10", "20", "30", "40", "F80000"});
    ASSERT_TRUE(running.WaitForShownWindow(u"RedClass"));
    ASSERT_TRUE(SyncPrograms());
    auto screen = ScreenNow();
    ASSERT_TRUE(screen);
    viewer_->Present(*screen);
    // The small screen shows at twice its size.
    ASSERT_EQ(viewer_->Scale(), 2);
    EXPECT_EQ(viewer_->PixelAt(20, 40) & 0xF8F8F8, 0xF80000u);
    EXPECT_EQ(viewer_->PixelAt(79, 119) & 0xF8F8F8, 0xF80000u);
    EXPECT_EQ(viewer_->PixelAt(80, 119), 0u);
    EXPECT_EQ(viewer_->PixelAt(19, 40), 0u);
    // The keys are drawn beside the screen: Talk in green.
    RECT talk = viewer_->KeyRect(0x72);
    EXPECT_GE(talk.left, 480);
    EXPECT_EQ(viewer_->PixelAt(talk.left + 2, talk.top + 2) & 0xF0F0F0, 0x20A020u);
}

TEST_F(Viewer, EveryKeyCarriesItsLabelInWhiteOnItsColour) {
    // The column of keys as the window shows it, kept with the build's screenshots.
    RECT top = viewer_->KeyRect(0x70), bottom = viewer_->KeyRect(0x0D);
    auto column = Surface::Allocate(int(top.right - top.left) + 12, int(bottom.bottom) + 6, 24);
    ASSERT_TRUE(column);
    for (int y = 0; y < column->height; ++y)
        for (int x = 0; x < column->width; ++x) {
            uint32_t p = viewer_->PixelAt(int(top.left) - 6 + x, y);
            column->Write(x, y, RGB(p >> 16, (p >> 8) & 0xFF, p & 0xFF));
        }
    std::filesystem::create_directories(VESK_SCREENSHOT_DIR);
    EXPECT_TRUE(SavePng(*column, std::string(VESK_SCREENSHOT_DIR) + "/viewer_keys.png"));
    // The soft keys, Talk, End, the arrows and OK.
    for (uint32_t vk : {0x70u, 0x71u, 0x72u, 0x73u, 0x26u, 0x28u, 0x25u, 0x27u, 0x0Du}) {
        SCOPED_TRACE(vk);
        RECT key = viewer_->KeyRect(vk);
        ASSERT_LT(key.left, key.right);
        uint32_t ground = viewer_->PixelAt(key.left, key.top);
        // The label's white ink stands in the key's middle and keeps off its edges.
        int ink = 0, inkAtEdges = 0;
        for (LONG y = key.top; y < key.bottom; ++y) {
            for (LONG x = key.left; x < key.right; ++x) {
                uint32_t p = viewer_->PixelAt(x, y);
                bool white = (p >> 16) >= 0xE0 && ((p >> 8) & 0xFF) >= 0xE0 && (p & 0xFF) >= 0xE0;
                bool edge = x < key.left + 3 || x >= key.right - 3 || y < key.top + 3 || y >= key.bottom - 3;
                ink += white;
                inkAtEdges += white && edge;
            }
        }
        EXPECT_GT(ink, 15);
        EXPECT_EQ(inkAtEdges, 0);
        EXPECT_NE(ground, 0xFFFFFFu);
        EXPECT_EQ(viewer_->PixelAt(key.right - 1, key.bottom - 1), ground);
    }
}

TEST_F(Viewer, AClickOnTheDrawnTalkKeyReachesThePhoneAsTalk) {
    RECT talk = viewer_->KeyRect(0x72);
    ASSERT_LT(talk.left, talk.right);
    Click((talk.left + talk.right) / 2, (talk.top + talk.bottom) / 2);
    Input got = Pump();
    EXPECT_EQ(got.keys, (std::vector<std::pair<uint32_t, bool>>{{0x72, false}, {0x72, true}}));
    EXPECT_TRUE(got.pen.empty());
    // A click on the screen is the pen, at the phone's own coordinates.
    Click(101, 51);
    got = Pump();
    EXPECT_TRUE(got.keys.empty());
    EXPECT_EQ(got.pen, (std::vector<std::vector<int>>{{0x0201, 50, 25}, {0x0202, 50, 25}}));
}

TEST_F(Viewer, TheKeyboardPlaysThePhonesKeys) {
    struct Case {
        SDL_Keycode sym;
        uint32_t vk;
        Uint16 mod = KMOD_NONE;
    } cases[] = {{SDLK_F1, 0x70},   {SDLK_F2, 0x71},     {SDLK_F3, 0x72},       {SDLK_F4, 0x73},
                 {SDLK_UP, 0x26},   {SDLK_DOWN, 0x28},   {SDLK_RETURN, 0x0D},   {SDLK_ESCAPE, 0x1B},
                 {SDLK_q, 'Q'},     {SDLK_7, '7'},       {SDLK_ASTERISK, 0x77}, {SDLK_8, 0x77, KMOD_LSHIFT},
                 {SDLK_HASH, 0x78}, {SDLK_3, 0x78, KMOD_LSHIFT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vk);
        SDL_Event down{};
        down.type = SDL_KEYDOWN;
        down.key.keysym.sym = c.sym;
        down.key.keysym.mod = c.mod;
        SDL_Event repeat = down;
        repeat.key.repeat = 1;  // a held key is one press
        SDL_Event up = down;
        up.type = SDL_KEYUP;
        up.key.keysym.mod = KMOD_NONE;  // shift may come up first: the key is still the one pressed
        SDL_PushEvent(&down);
        SDL_PushEvent(&repeat);
        SDL_PushEvent(&up);
        EXPECT_EQ(Pump().keys, (std::vector<std::pair<uint32_t, bool>>{{c.vk, false}, {c.vk, true}}));
    }
}

// The device process run in this test's own process with the viewer, as the device command line
// runs it when a display is there; stopped and waited for however the test ends.
class DeviceWithViewer {
public:
    explicit DeviceWithViewer(DeviceViewerMaker maker = [](int width, int height) -> std::unique_ptr<DeviceViewer> {
        return SdlViewer::Open(width, height);
    }) {
        SetDeviceViewerMaker(maker);
        thread_ = std::thread([this] {
            bool already = false;
            std::string error;
            RunDeviceProcess(already, error);
        });
        for (int waited = 0; !DeviceProcessRunning() && waited < 10000; waited += 5) usleep(5000);
    }
    ~DeviceWithViewer() {
        StopDeviceProcess(10000);
        thread_.join();
        SetDeviceViewerMaker(nullptr);
    }

private:
    std::thread thread_;
};

TEST_F(Viewer, TheDeviceProcessHandsATalkClickInItsViewerToTheProgramHoldingTalk) {
    ASSERT_TRUE(SetDeviceScreen(240, 320));
    DeviceWithViewer device;
    ASSERT_TRUE(DeviceProcessRunning());
    ChildProcess talker(kProgram, {"talker", "TalkerClass"});
    const std::u16string ready = u"ready", hotKey = u"hotkey 1";
    std::vector<DeviceWindow> windows;
    std::vector<DeviceProgram> programs;
    auto titled = [&](const std::u16string& title) {
        for (int waited = 0; waited < 10000; waited += 5) {
            if (ListDeviceWindows(windows, programs))
                for (const auto& w : windows)
                    if (w.className == u"TalkerClass" && w.title == title) return true;
            usleep(5000);
        }
        return false;
    };
    ASSERT_TRUE(titled(ready));
    ASSERT_TRUE(SyncPrograms());         // its hot key is registered
    RECT talk = viewer_->KeyRect(0x72);  // the device's viewer has the same layout
    Click((talk.left + talk.right) / 2, (talk.top + talk.bottom) / 2);
    EXPECT_TRUE(titled(hotKey));
}

// The viewer of a phone whose screen turns is made again at the new size (its window the new
// screen's, its keys beside it).
std::mutex madeMutex;
std::vector<std::pair<int, int>> madeSizes;

TEST_F(Viewer, FollowsThePhonesScreenWhenItTurns) {
    ASSERT_TRUE(SetDeviceScreen(240, 320));
    DeviceWithViewer device([](int width, int height) -> std::unique_ptr<DeviceViewer> {
        std::lock_guard lock(madeMutex);
        madeSizes.emplace_back(width, height);
        return SdlViewer::Open(width, height);
    });
    ASSERT_TRUE(DeviceProcessRunning());
    ASSERT_EQ(RunChild(kTool, {"screen", "320x240"}), 0);
    ASSERT_TRUE(ResizeDeviceScreen(320, 240));  // the size it has: nothing to do
    std::lock_guard lock(madeMutex);
    EXPECT_EQ(madeSizes, (std::vector<std::pair<int, int>>{{240, 320}, {320, 240}}));
}

}  // namespace
}  // namespace hostce::test
