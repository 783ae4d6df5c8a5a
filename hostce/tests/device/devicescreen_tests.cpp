// The phone's screen end to end: window programs draw into shared surfaces, the device process
// composes them in one z-order, and the screenshot and GetDC(NULL) read what it composed.
#include <devicesteps.h>
#include <devicetest.h>
#include <hostce/gdi.h>
#include <hostce/win.h>
#include <runningdevice.h>
#include <tempdevice.h>
#include <waituntil.h>

#include <sys/mman.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "core/wire.h"
#include "device/device.h"
#include "gdi/png.h"
#include "gdi/sharedsurface.h"

namespace hostce::test {
namespace {

const std::string kTool = VESK_DEVICE_TOOL;
const std::string kProgram = VESK_TEST_WINDOW;

// Colours that 16 bits keep exactly.
constexpr COLORREF kRed = RGB(0xF8, 0, 0), kBlue = RGB(0, 0, 0xF8), kGreen = RGB(0, 0xFC, 0), kBlack = RGB(0, 0, 0);

class DeviceScreen : public DeviceTest {
protected:
    // The composed screen once every program is idle.
    std::shared_ptr<Surface> Screenshot() {
        auto shot = IdleScreen();
        EXPECT_TRUE(shot);
        return shot;
    }
};

TEST_F(DeviceScreen, AFrameDrawnByAProgramAppearsInTheScreenshot) {
    std::string path = Device::Current()->Root() + "/shot.png";
    EXPECT_EQ(RunChild(kTool, {"screenshot", path}), 1);  // no device process
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    ChildProcess painter(kProgram, {"paint", "RedClass", "20", "30", "100", "50", "F80000"});
    ASSERT_TRUE(running.WaitForShownWindow(u"RedClass"));
    // The screenshot command's file, once every program is idle.
    ASSERT_EQ(RunChild(kTool, {"sync"}), 0);
    ASSERT_EQ(RunChild(kTool, {"screenshot", path}), 0);
    auto shot = LoadPng(path);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width, 480);
    EXPECT_EQ(shot->height, 640);
    EXPECT_EQ(shot->Read(20, 30), kRed);
    EXPECT_EQ(shot->Read(119, 79), kRed);
    EXPECT_EQ(shot->Read(120, 79), kBlack);
    EXPECT_EQ(shot->Read(19, 30), kBlack);
    EXPECT_EQ(RunChild(kTool, {"screenshot"}), 2);
    EXPECT_EQ(RunChild(kTool, {"screenshot", Device::Current()->Root() + "/no/such/folder/shot.png"}), 1);
}

// Hidden, a window leaves the pixels of the one below; shown again, it does not bring back the
// picture it had: until it paints, the screen shows what lies beneath it as it shows.
TEST_F(DeviceScreen, AWindowHiddenLeavesThePixelsBelowAndShownAgainStartsWithWhatLiesBeneathIt) {
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    ChildProcess below(kProgram, {"paint", "BelowClass", "0", "0", "200", "200", "F80000"});
    ASSERT_TRUE(running.WaitForShownWindow(u"BelowClass"));
    ASSERT_TRUE(SyncPrograms());
    ChildProcess above(kProgram, {"paint", "AboveClass", "50", "50", "100", "100", "0000F8"});
    ASSERT_TRUE(running.WaitForShownWindow(u"AboveClass"));
    auto covered = Screenshot();
    ASSERT_TRUE(covered);
    EXPECT_EQ(covered->Read(60, 60), kBlue);
    EXPECT_EQ(covered->Read(10, 10), kRed);
    EXPECT_EQ(covered->Read(160, 160), kRed);
    // A tap hides the window above; the device composes what it covered from the one below.
    ASSERT_TRUE(PenTap(60, 60));
    auto uncovered = Screenshot();
    ASSERT_TRUE(uncovered);
    EXPECT_EQ(uncovered->Read(60, 60), kRed);
    EXPECT_EQ(uncovered->Read(149, 149), kRed);
    // The window below turns green; the one above shows again and paints nothing.
    ASSERT_EQ(RunChild(kProgram, {"send", "BelowClass", "colour", std::to_string(kGreen), "1"}), 0);
    ASSERT_TRUE(SyncPrograms());
    ASSERT_EQ(RunChild(kProgram, {"send", "AboveClass", "show", "0", "1"}), 0);
    ASSERT_TRUE(running.WaitForShownWindow(u"AboveClass"));
    auto shownAgain = Screenshot();
    ASSERT_TRUE(shownAgain);
    std::filesystem::create_directories(VESK_SCREENSHOT_DIR);
    EXPECT_TRUE(SavePng(*shownAgain, std::string(VESK_SCREENSHOT_DIR) + "/device_window_shown_again.png"));
    for (POINT p : {POINT{50, 50}, POINT{60, 60}, POINT{149, 149}, POINT{10, 10}, POINT{199, 199}}) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(shownAgain->Read(p.x, p.y), kGreen);
    }
    EXPECT_EQ(shownAgain->Read(200, 200), kBlack);
}

TEST_F(DeviceScreen, ANewWindowStartsWithWhatLiesBeneathIt) {
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    ChildProcess below(kProgram, {"paint", "BelowClass", "0", "0", "200", "200", "00FC00"});
    ASSERT_TRUE(running.WaitForShownWindow(u"BelowClass"));
    ASSERT_TRUE(SyncPrograms());
    // A window that never paints shows the old picture, here half over the painted window and
    // half over the background.
    ChildProcess blank(kProgram, {"serve", "BlankClass", "Blank"});
    ASSERT_TRUE(running.WaitForShownWindow(u"BlankClass"));
    ChildProcess blankAside(kProgram, {"pen", "AsideClass", "150"});
    ASSERT_TRUE(running.WaitForShownWindow(u"AsideClass"));
    auto shot = Screenshot();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->Read(50, 50), kGreen);
    EXPECT_EQ(shot->Read(160, 50), kGreen);
    EXPECT_EQ(shot->Read(210, 50), kBlack);
    // Its program's own windows are on the device: the window lies over the painted one.
    std::vector<DeviceWindow> windows;
    std::vector<DeviceProgram> programs;
    ASSERT_TRUE(ListDeviceWindows(windows, programs));
    ASSERT_FALSE(windows.empty());
    EXPECT_NE(windows.front().className, u"BelowClass");
}

TEST_F(DeviceScreen, AWindowThatGrowsStartsItsNewPartWithWhatLiesBeneathIt) {
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    ChildProcess below(kProgram, {"paint", "BelowClass", "0", "0", "300", "300", "0000F8"});
    ASSERT_TRUE(running.WaitForShownWindow(u"BelowClass"));
    ASSERT_TRUE(SyncPrograms());
    // Red over 50,50 to 150,150; a tap makes it 200 x 200, and it paints only its first 100 x 100.
    ChildProcess grower(kProgram, {"grow", "GrowClass", "50", "50", "100", "100", "F80000"});
    ASSERT_TRUE(running.WaitForShownWindow(u"GrowClass"));
    ASSERT_TRUE(SyncPrograms());
    ASSERT_TRUE(PenTap(60, 60));
    // The tap is routed at once; the program grows its window when it handles it.
    ASSERT_TRUE(WaitUntil([&] {
        auto grown = running.WaitForWindow(u"GrowClass");
        return grown && grown->right == 250;
    }));
    auto shot = Screenshot();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->Read(60, 60), kRed);
    EXPECT_EQ(shot->Read(149, 149), kRed);
    // The new strips to the right and below show the window beneath, not black.
    for (POINT p : {POINT{150, 60}, POINT{249, 249}, POINT{60, 249}, POINT{249, 50}}) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(shot->Read(p.x, p.y), kBlue);
    }
    std::filesystem::create_directories(VESK_SCREENSHOT_DIR);
    EXPECT_TRUE(SavePng(*shot, std::string(VESK_SCREENSHOT_DIR) + "/device_grown_window.png"));
}

// What a program draws into a window DC it holds reaches the screen as it draws, as on a phone's
// frame buffer: an animation that keeps its DC from its first frame to its last shows each frame,
// and the last stands once the DC is released.
TEST_F(DeviceScreen, WhatAHeldWindowDcDrawsIsOnTheScreenBeforeItsRelease) {
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    ChildProcess animator(kProgram, {"animate", "AnimateClass", "100", "100"});
    ASSERT_TRUE(running.WaitForShownWindow(u"AnimateClass"));
    ASSERT_TRUE(SyncPrograms());
    ASSERT_TRUE(SendDevicePen(WM_LBUTTONDOWN, 50, 50));
    for (COLORREF frame : {kRed, kGreen, kBlue}) {
        SCOPED_TRACE(frame);
        EXPECT_TRUE(WaitUntil([&] {
            auto now = ScreenNow();
            return now && now->Read(50, 50) == frame && now->Read(99, 99) == frame && now->Read(100, 100) == kBlack;
        }));
        // The program draws the next frame once this file is there.
        int n = frame == kRed ? 1 : frame == kGreen ? 2 : 3;
        std::ofstream(Device::Current()->Root() + "/go" + std::to_string(n)).close();
    }
    const std::u16string released = u"released";
    EXPECT_TRUE(running.WaitForWindow(u"AnimateClass", &released));
    auto shot = Screenshot();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->Read(50, 50), kBlue);
}

// A program that drew on a running device and then moves to another device draws through that
// device's screen, never through the shared screen of the device it left (which is gone).
TEST_F(DeviceScreen, AProgramMovedToAnotherDeviceNoLongerDrawsThroughTheScreenItLeft) {
    auto draw = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"MovingWindow";
        wc.hbrBackground = CreateSolidBrush(kRed);
        RegisterClassW(&wc);
        HWND h = CreateWindowExW(0, u"MovingWindow", u"", WS_POPUP, 10, 20, 50, 40, nullptr, nullptr, nullptr, nullptr);
        if (!h) return false;
        ShowWindow(h, SW_SHOW);
        UpdateWindow(h);
        HDC screen = GetDC(nullptr);
        bool drawn = GetPixel(screen, 10, 20) == kRed;
        ReleaseDC(nullptr, screen);
        DestroyWindow(h);
        return drawn;
    };
    {
        // A device of its own, running before this program first draws on it: its desktop is the
        // device process's, with the shared screen.
        TempDevice first;
        RunningDevice running(kTool);
        ASSERT_TRUE(running.Up());
        draw();
    }
    TempDevice next;
    EXPECT_TRUE(draw()) << "on the next device, on its own screen";
}

TEST_F(DeviceScreen, GetDcOfTheScreenInOneProgramSeesAnotherProgramsPixels) {
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    ChildProcess painter(kProgram, {"paint", "BlueClass", "0", "0", "50", "50", "0000F8"});
    ASSERT_TRUE(running.WaitForShownWindow(u"BlueClass"));
    ChildProcess peeker(kProgram, {"peek", "PeekClass", "300", "300"});
    ASSERT_TRUE(running.WaitForShownWindow(u"PeekClass"));
    ASSERT_TRUE(SyncPrograms());
    ASSERT_TRUE(PenTap(305, 305));
    const std::u16string seen = u"pixel 0000F8";
    EXPECT_TRUE(running.WaitForWindow(u"PeekClass", &seen));
}

// A DC of the screen gives the screen's format at once, as the reference of a picture's bitmap,
// and takes the screen's picture only when a call first uses its pixels: what a program drew after
// the DC was handed out, and before its first read, is in it.
TEST_F(DeviceScreen, AScreenDcServesAsAReferenceAtOnceAndTakesThePictureWhenFirstRead) {
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    ChildProcess blue(kProgram, {"paint", "BlueClass", "0", "0", "50", "50", "0000F8"});
    ASSERT_TRUE(running.WaitForShownWindow(u"BlueClass"));
    ASSERT_TRUE(SyncPrograms());

    HDC screen = GetDC(nullptr);
    ASSERT_TRUE(screen);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 16);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 8);
    BITMAP info{};
    ASSERT_EQ(GetObjectW(bitmap, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmBitsPixel, 16);
    DeleteObject(bitmap);

    ChildProcess red(kProgram, {"paint", "RedClass", "100", "100", "40", "40", "F80000"});
    ASSERT_TRUE(running.WaitForShownWindow(u"RedClass"));
    ASSERT_TRUE(SyncPrograms());
    EXPECT_EQ(GetPixel(screen, 10, 10), kBlue);
    EXPECT_EQ(GetPixel(screen, 110, 110), kRed);
    EXPECT_EQ(GetPixel(screen, 200, 200), kBlack);
    ReleaseDC(nullptr, screen);
}

TEST_F(DeviceScreen, ADeviceProcessThatCameBackShowsTheProgramsPicturesAgain) {
    // A landscape phone: the screen is the device's size.
    ASSERT_TRUE(SetDeviceScreen(320, 240));
    auto first = std::make_unique<RunningDevice>(kTool);
    ASSERT_TRUE(first->Up());
    ChildProcess painter(kProgram, {"paint", "GreenClass", "300", "200", "50", "50", "00FC00"});
    ASSERT_TRUE(first->WaitForShownWindow(u"GreenClass"));
    auto before = Screenshot();
    ASSERT_TRUE(before);
    EXPECT_EQ(before->width, 320);
    EXPECT_EQ(before->height, 240);
    EXPECT_EQ(before->Read(319, 239), kGreen);
    first->Kill();
    RunningDevice second(kTool);
    ASSERT_TRUE(second.Up());
    ASSERT_TRUE(second.WaitForShownWindow(u"GreenClass"));
    // The program does not paint again: its surface comes back with the picture it holds.
    auto after = Screenshot();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->Read(300, 200), kGreen);
    EXPECT_EQ(after->Read(299, 200), kBlack);
}

// A connection of its own, as any local program could make it, offers the device surfaces that
// do not hold what they say.
TEST_F(DeviceScreen, TheDeviceTakesOnlySurfacesThatHoldWhatTheySayForItsOwnWindows) {
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    ChildProcess owner(kProgram, {"serve", "OwnedClass", "Owned"});
    auto other = running.WaitForShownWindow(u"OwnedClass");
    ASSERT_TRUE(other);
    int fd = wire::ConnectToDevice(Device::Current()->Root());
    ASSERT_GE(fd, 0);
    auto ask = [&](const wire::Writer& request, int memfd) {
        std::vector<uint8_t> reply;
        int none = -1;
        if (!wire::SendFrame(fd, request, memfd) || !wire::ReceiveFrame(fd, reply, none)) return -1;
        if (none >= 0) close(none);
        wire::Reader in(reply.data(), reply.size());
        return int(in.U32());
    };
    const uint64_t mine = ((uint64_t(getpid()) & 0xFFFFFF) << 32) | 0x7F000010;  // of the test's own range
    ask(wire::Writer(wire::Kind::AddWindow, 1).U64(mine).U32(0).Text(u"MineClass").Text(u"").U32(0), -1);
    ask(wire::Writer(wire::Kind::Placed, 2).U64(mine).U32(0).U32(0).U32(10).U32(10).U32(1), -1);
    int sealed = -1;
    ASSERT_TRUE(NewSharedSurface(10, 10, 16, sealed));
    int unsealed = memfd_create("unsealed", MFD_CLOEXEC);
    ASSERT_EQ(ftruncate(unsealed, 4096), 0);
    struct Case {
        const char* what;
        uint64_t hwnd;
        uint32_t width, height, stride;
        int memfd;
        int taken;
    } cases[] = {
        {"its own window", mine, 10, 10, 20, sealed, 1},
        {"another program's window", other->handle, 10, 10, 20, sealed, 0},
        {"more rows than the memory", mine, 10, 1000, 20, sealed, 0},
        {"a stride short of a row", mine, 10, 10, 2, sealed, 0},
        {"a side past the largest", mine, 70000, 1, 140000, sealed, 0},
        {"a negative side", mine, 0xFFFFFFF6, 10, 20, sealed, 0},
        {"no memory", mine, 10, 10, 20, -1, 0},
        {"memory that could shrink", mine, 10, 10, 20, unsealed, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ask(wire::Writer(wire::Kind::Surface, 3).U64(c.hwnd).U32(c.width).U32(c.height).U32(c.stride).U32(1),
                      c.memfd),
                  c.taken);
    }
    // A window placed at the end of the numbers and damage past its surface leave the device
    // where nothing overflows.
    ask(wire::Writer(wire::Kind::Placed, 4)
            .U64(mine)
            .U32(0x7FFFFFF0)
            .U32(0x80000000)
            .U32(0x7FFFFFFF)
            .U32(0x7FFFFFFF)
            .U32(1),
        -1);
    wire::SendFrame(fd, wire::Writer(wire::Kind::Damage, 5).U64(mine).U32(0).U32(0).U32(0x7FFFFFFF).U32(0x7FFFFFFF));
    ask(wire::Writer(wire::Kind::Placed, 6).U64(mine).U32(0).U32(0).U32(10).U32(10).U32(1), -1);
    wire::SendFrame(fd, wire::Writer(wire::Kind::Damage, 7).U64(mine).U32(0x80000000).U32(0).U32(0x7FFFFFFF).U32(10));
    close(sealed);
    close(unsealed);
    close(fd);
    // The device is still there and composes the real window's picture.
    EXPECT_TRUE(Screenshot());
}

}  // namespace
}  // namespace hostce::test
