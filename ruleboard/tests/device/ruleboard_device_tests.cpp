// Ruleboard as it runs on the phone: the program launched on the device process with the phone's
// shell, its five rows read off the phone's screen against the main page laid out and painted in
// this test, a second start that only brings the first forward, Help with the task bar, About's
// box answered on the screen, and Exit leaving nothing behind.
#include <devicesteps.h>
#include <devicetest.h>
#include <drawnmessagebox.h>
#include <inputinjector.h>
#include <pixels.h>
#include <runningdevice.h>
#include <screenink.h>
#include <waituntil.h>

#include <signal.h>

#include <hostce/kernel.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "framework/qorhelpers.h"
#include "ruleboard/mainmenupage.h"
#include "ruleboard/ruleboardmain.h"
#include "ruleboard/ruleboardshared.h"

namespace hostce::test {
namespace {

const std::string kTool = VESK_DEVICE_TOOL;
const std::string kRuleboard = VESK_RULEBOARD;
const std::string kShots = VESK_SCREENSHOT_DIR;
constexpr int kWidth = 480, kHeight = 640;
constexpr int kSyncMs = 10000;

POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// What the test takes from the main page laid out and painted here, on its own desktop, at the
// device's screen: the rows and soft keys to tap and the picture of the page.
struct Reference {
    RECT rows[5]{}, square{}, softKeys{};
    std::shared_ptr<Surface> picture;
};

void MakeReference(Reference& ref, const std::string& shot) {
    UseScreen(kWidth, kHeight);
    QorForgetDisplayBpp();
    HINSTANCE instance = GetModuleHandleW(nullptr);
    {
        CMainMenuPage page;
        InitAppGlobals(page, GetDesktopWindow(), instance);
        RuleboardShared& shared = Ruleboard();
        ASSERT_EQ(page.SetSkin(&shared.pageBackBuffer, &shared.skinPainter, TRUE, TRUE), 1);
        ASSERT_EQ(page.Create(u"Call Options", nullptr, instance, u"CallClass", 0, 0, kWidth, kHeight, 0, WS_VISIBLE),
                  1);
        ShowWindow(page.window, SW_SHOW);
        PumpMessages();
        ref.square = shared.pageList.m_listRect;
        int icon = GetSystemMetrics(SM_CXICON);
        for (int n = 0; n < 5; ++n)
            ref.rows[n] =
                RECT{ref.square.left, ref.square.top + n * icon, ref.square.right, ref.square.top + (n + 1) * icon};
        ref.softKeys = page.m_softKeyRect;
        UpdateWindow(page.window);
        HDC screen = GetDC(nullptr);
        ASSERT_TRUE(SavePng(screen, shot));
        ReleaseDC(nullptr, screen);
        page.CQorWnd::Destroy();
    }
    ref.picture = PictureFromPng(shot);
    ASSERT_TRUE(ref.picture);
    QorForgetDisplayBpp();
}

void Tap(POINT p) {
    ASSERT_TRUE(SendDevicePen(WM_LBUTTONDOWN, p.x, p.y)) << p.x << "," << p.y;
    ASSERT_TRUE(SendDevicePen(WM_LBUTTONUP, p.x, p.y));
    ASSERT_TRUE(SyncDevice(kSyncMs));
}

// Nothing of the process is left: the device lists none of its windows and programs, and the
// process itself is gone.
bool Gone(int pid) { return DeviceListsNothingOf(pid) && kill(pid, 0) != 0; }

// Ends the launched program, by its id, if the test left it running.
struct EndAtLast {
    int pid = 0;
    ~EndAtLast() {
        if (pid > 0 && kill(pid, 0) == 0) kill(pid, SIGKILL);
    }
};

int DifferentPixels(const Surface& a, const Surface& b, const RECT& r) {
    int differ = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) differ += a.Read(x, y) != b.Read(x, y);
    return differ;
}

class RuleboardOnTheDevice : public DeviceTest {};

TEST_F(RuleboardOnTheDevice, RunsItsMainPageComesForwardOnceShowsHelpAndAboutAndExits) {
    std::filesystem::create_directories(kShots);
    Reference ref;
    const std::string reference = device.Root() + "/reference.png", path = device.Root() + "/screen.png";
    MakeReference(ref, reference);
    ASSERT_FALSE(HasFatalFailure());

    RunningDevice running(kTool, RunningDevice::WithShell);
    ASSERT_TRUE(running.Up());
    PROCESS_INFORMATION started{};
    ASSERT_TRUE(CreateProcessW(u"Ruleboard", nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &started));
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    EndAtLast guard;
    ASSERT_TRUE(WaitUntil([&] {
        auto found = ShownWindows("Ruleboard", u"CallClass");
        if (found.size() != 1) return false;
        guard.pid = found[0].processId;
        const DeviceWindow& w = found[0];
        return w.foreground && w.left == 0 && w.top == 0 && w.right == kWidth && w.bottom == kHeight;
    })) << "the main window in front, over the whole screen";
    // Its five rows, as the page paints them here.
    std::shared_ptr<Surface> shot;
    ASSERT_TRUE(WaitUntil([&] {
        if (!SyncDevice(kSyncMs) || !SaveDeviceScreenshot(path)) return false;
        shot = PictureFromPng(path);
        return shot && shot->width == kWidth && DifferentPixels(*shot, *ref.picture, ref.square) == 0;
    })) << "the rows never showed as painted";
    EXPECT_EQ(DifferentPixels(*shot, *ref.picture, ref.softKeys), 0) << "Exit and About";
    std::filesystem::copy_file(path, kShots + "/ruleboard_device_main_480x640.png",
                               std::filesystem::copy_options::overwrite_existing);

    // A second start brings the first forward and ends with 0 without a window of its own.
    {
        ChildProcess second(kRuleboard, {});
        int exitCode = -1;
        ASSERT_TRUE(second.WaitFor(30000, exitCode));
        EXPECT_EQ(exitCode, 0);
    }
    auto mainWindows = ShownWindows("", u"CallClass");
    ASSERT_EQ(mainWindows.size(), 1u);
    EXPECT_EQ(mainWindows[0].processId, guard.pid);
    EXPECT_TRUE(mainWindows[0].foreground);

    // Help: the viewer with the program's help page, and the task bar over the page.
    EXPECT_TRUE(ShownWindows("", u"HHTaskBar").empty()) << "the page hides the task bar";
    Tap(Centre(ref.rows[4]));
    std::string log = device.Root() + "/log/peghelp.log", shown;
    EXPECT_TRUE(WaitUntil([&] {
        std::ifstream in(log);
        shown.assign(std::istreambuf_iterator<char>(in), {});
        return shown.find("incominghelp.htm") != std::string::npos;
    })) << shown;
    EXPECT_NE(shown.find("show \"incominghelp.htm\""), std::string::npos) << shown;
    EXPECT_TRUE(WaitUntil([] { return !ShownWindows("", u"HHTaskBar").empty(); })) << "the task bar shows";
    // The viewer shows the page over the program; Escape closes it and the main page is in front again.
    ASSERT_TRUE(running.WaitForShownWindow(u"HelpViewer"));
    ASSERT_TRUE(WaitUntil([] {
        auto viewer = ShownWindows("", u"HelpViewer");
        return viewer.size() == 1 && viewer[0].foreground;
    })) << "the viewer in front";
    ASSERT_TRUE(SyncDevice(kSyncMs));
    ASSERT_TRUE(SendDeviceKey(VK_ESCAPE, false));
    ASSERT_TRUE(SendDeviceKey(VK_ESCAPE, true));
    EXPECT_TRUE(running.WaitForNoWindow(u"HelpViewer")) << "Escape closed the viewer";
    EXPECT_TRUE(WaitUntil([] {
        auto main = ShownWindows("", u"CallClass");
        return main.size() == 1 && main[0].foreground;
    })) << "the main page is in front again";

    // About: the box on the phone's screen, answered with its Ok.
    POINT about{ref.softKeys.right - ref.softKeys.right / 4, (ref.softKeys.top + ref.softKeys.bottom) / 2};
    ASSERT_TRUE(SendDevicePen(WM_LBUTTONDOWN, about.x, about.y));
    ASSERT_TRUE(SendDevicePen(WM_LBUTTONUP, about.x, about.y));
    auto box = WaitForMessageBox(u"About Call Zelkin");
    ASSERT_TRUE(box);
    ASSERT_TRUE(SyncDevice(kSyncMs));
    ASSERT_TRUE(SaveDeviceScreenshot(kShots + "/ruleboard_about_480x640.png"));
    ASSERT_TRUE(TapMessageBoxButton(*box, MB_OK, IDOK));
    EXPECT_TRUE(WaitUntil([] { return ShownWindows("Ruleboard", u"Dialog").empty(); })) << "the box is gone";
    ASSERT_TRUE(SyncDevice(kSyncMs));

    // Exit ends the program with nothing left behind.
    Tap(POINT{ref.softKeys.right / 4, (ref.softKeys.top + ref.softKeys.bottom) / 2});
    EXPECT_TRUE(WaitUntil([&] { return Gone(guard.pid); })) << "the program ended and the device lists nothing of it";
}

}  // namespace
}  // namespace hostce::test
