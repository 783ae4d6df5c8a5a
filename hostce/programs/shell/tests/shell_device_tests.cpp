// The phone's shell end to end: the device process starts it, its home screen starts the suite's
// programs, its task bar follows full-screen windows, and the message box is drawn and answered on
// the screen.
#include <devicesteps.h>
#include <devicetest.h>
#include <drawnmessagebox.h>
#include <phoneline.h>
#include <runningdevice.h>
#include <waituntil.h>

#include <signal.h>

#include <hostce/phonenetwork.h>

#include <algorithm>
#include <cerrno>
#include <functional>

#include "deviceproc/phoneshell.h"
#include "gdi/surface.h"
#include "homescreen.h"
#include "shellprograms.h"
#include "win/messageboxlayout.h"

namespace hostce::test {
namespace {

const std::string kTool = VESK_DEVICE_TOOL;
const std::string kTestWindow = VESK_TEST_WINDOW;
const std::string kTestShell = VESK_TEST_SHELL;

struct ScreenSize {
    int width, height;
};

std::string Name(const ScreenSize& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }
int Scale(const ScreenSize& s) { return std::min(s.width, s.height) >= 480 ? 2 : 1; }

bool TaskBarShown() { return WindowShown("", kTaskBarClass); }

bool Tap(int x, int y) { return SendDevicePen(WM_LBUTTONDOWN, x, y) && SendDevicePen(WM_LBUTTONUP, x, y); }

// Keeps the screen under the build's screenshots for a person.
void Keep(const std::shared_ptr<Surface>& shot, const std::string& name) {
    EXPECT_TRUE(shot && KeepScreenshot(*shot, VESK_SCREENSHOT_DIR, name)) << name;
}

// The screen once every program is idle, also kept for a person.
std::shared_ptr<Surface> Screenshot(const std::string& name) {
    auto shot = IdleScreen();
    Keep(shot, name);
    return shot;
}

// A colour as the 16-bit screen keeps it.
COLORREF OnScreen(COLORREF c) { return RGB(GetRValue(c) & 0xF8, GetGValue(c) & 0xFC, GetBValue(c) & 0xF8); }

class PhoneShell : public DeviceTest, public ::testing::WithParamInterface<ScreenSize> {};

TEST_P(PhoneShell, TheHomeScreenListsCodeatlasAndATapOnItsRowStartsIt) {
    const ScreenSize screen = GetParam();
    const int s = Scale(screen);
    ASSERT_TRUE(SetDeviceScreen(screen.width, screen.height));
    RunningDevice running(kTool, RunningDevice::WithShell);
    ASSERT_TRUE(running.Up());
    auto home = running.WaitForShownWindow(kDesktopWindowClass);
    auto bar = running.WaitForShownWindow(kTaskBarClass);
    ASSERT_TRUE(home && bar);
    // The task bar is a topmost strip at the top; the home screen lies below it, under everything.
    EXPECT_TRUE(bar->topmost);
    EXPECT_EQ(bar->left, 0);
    EXPECT_EQ(bar->top, 0);
    EXPECT_EQ(bar->right, screen.width);
    EXPECT_EQ(bar->bottom, 26 * s);
    EXPECT_EQ(home->top, 26 * s);
    EXPECT_EQ(home->bottom, screen.height);
    EXPECT_EQ(DeviceWindows().back().className, kDesktopWindowClass);

    auto programs = BuiltShellPrograms();
    auto codeatlas = std::find_if(programs.begin(), programs.end(), [](auto& p) { return p.image == u"Codeatlas"; });
    ASSERT_NE(codeatlas, programs.end());
    EXPECT_TRUE(std::none_of(programs.begin(), programs.end(), [](auto& p) { return p.image == u"Ringhost"; }));
    RECT row = HomeScreen::RowRect(int(codeatlas - programs.begin()), screen.width, s);
    auto shot = Screenshot("home_" + Name(screen));
    ASSERT_TRUE(shot);
    // The row's icon is Codeatlas's tile.
    EXPECT_EQ(shot->Read(12 * s, home->top + (row.top + row.bottom) / 2), OnScreen(codeatlas->colour));

    ASSERT_TRUE(Tap(screen.width / 2, home->top + (row.top + row.bottom) / 2));
    std::optional<DeviceWindow> page;
    ASSERT_TRUE(WaitUntil([&] {
        for (const auto& w : DeviceWindows())
            if (w.program == "Codeatlas" && w.visible && w.foreground) page = w;
        return page.has_value();
    }));
    // Its page covers the screen and hides the task bar.
    EXPECT_TRUE(WaitUntil([] { return !TaskBarShown(); }));
    Screenshot("home_codeatlas_" + Name(screen));

    // Menu, then Quit (the menu's last row) with the keys.
    ASSERT_TRUE(KeyPress(VK_TSOFT1));
    ASSERT_TRUE(running.WaitForShownWindow(u"ClassMenu"));
    ASSERT_TRUE(SyncPrograms());
    ASSERT_TRUE(KeyPress(VK_UP));
    EXPECT_TRUE(ClosingKeyPress(VK_RETURN));
    EXPECT_TRUE(WaitUntil([&] {
        auto windows = DeviceWindows();
        return std::none_of(windows.begin(), windows.end(), [](auto& w) { return w.program == "Codeatlas"; });
    }));
    EXPECT_TRUE(WaitUntil([&] { return kill(page->processId, 0) != 0 && errno == ESRCH; })) << "no process left";
    EXPECT_TRUE(WaitUntil(TaskBarShown));
    // Nothing else is open: the home screen has the front and takes the keys, Enter starting the
    // selected program as a tap does.
    EXPECT_TRUE(WaitUntil([] {
        auto home = FindDeviceWindow("", kDesktopWindowClass);
        return home && home->foreground;
    }));
    // The selection is still on the row tapped last; Up leaves it and Down comes back to it.
    ASSERT_TRUE(KeyPress(VK_UP));
    ASSERT_TRUE(KeyPress(VK_DOWN));
    ASSERT_TRUE(KeyPress(VK_RETURN));
    EXPECT_TRUE(WaitUntil([&] {
        auto windows = DeviceWindows();
        return std::any_of(windows.begin(), windows.end(),
                           [](auto& w) { return w.program == "Codeatlas" && w.visible && w.foreground; });
    })) << "Enter started Codeatlas";
}

// A program on the phone whose window asks a question in a message box at each tap.
class Asker {
public:
    static constexpr UINT kType = MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2;

    Asker(RunningDevice& running, ScreenSize screen)
        : m_running(running), m_screen(screen), m_program(kTestShell, {"ask", "AskClass", std::to_string(kType)}) {
        m_up = running.WaitForShownWindow(u"AskClass").has_value();
    }
    bool Up() const { return m_up; }
    std::optional<DeviceWindow> Ask() {
        EXPECT_TRUE(SyncPrograms());
        EXPECT_TRUE(Tap(m_screen.width / 2, m_screen.height * 3 / 4));
        if (!WaitForMessageBox(u"Question")) return std::optional<DeviceWindow>();
        EXPECT_TRUE(SyncPrograms());
        return WaitForMessageBox(u"Question");
    }
    bool Answered(const char16_t* title) {
        const std::u16string wanted = title;
        return m_running.WaitForWindow(u"AskClass", &wanted).has_value() && m_running.WaitForNoWindow(kMessageBoxClass);
    }

private:
    RunningDevice& m_running;
    ScreenSize m_screen;
    ChildProcess m_program;
    bool m_up = false;
};

TEST_P(PhoneShell, AMessageBoxIsDrawnBelowTheTaskBarAndAnsweredByATapOnAButton) {
    const ScreenSize screen = GetParam();
    ASSERT_TRUE(SetDeviceScreen(screen.width, screen.height));
    RunningDevice running(kTool, RunningDevice::WithShell);
    ASSERT_TRUE(running.Up());
    // The shell's windows are up before the program asks over them.
    ASSERT_TRUE(running.WaitForShownWindow(kTaskBarClass) && running.WaitForShownWindow(kDesktopWindowClass));
    Asker asker(running, screen);
    ASSERT_TRUE(asker.Up());
    const UINT type = Asker::kType;

    auto box = asker.Ask();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->foreground);
    EXPECT_GE(box->top, 26 * Scale(screen)) << "below the task bar";
    auto shot = Screenshot("messagebox_" + Name(screen));
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->Read(box->left + 4, box->top + 4), OnScreen(RGB(0x24, 0x3B, 0x55))) << "the caption band";
    // The program keeps serving other programs while the box waits, and its window takes no taps.
    EXPECT_EQ(RunChild(kTestWindow, {"send", "AskClass", "twice", "21", "42"}), 0);
    ASSERT_TRUE(Tap(4, screen.height - 4));
    ASSERT_TRUE(SyncPrograms());
    EXPECT_TRUE(WaitForMessageBox(u"Question", 0));
    EXPECT_EQ(FindDeviceWindow("", u"AskClass")->title, u"waiting");
    ASSERT_TRUE(TapMessageBoxButton(*box, type, IDYES));
    EXPECT_TRUE(asker.Answered(u"answer 6"));
}

TEST_P(PhoneShell, AMessageBoxTakesItsDefaultButtonFromEnterAndCancelFromEscape) {
    const ScreenSize screen = GetParam();
    ASSERT_TRUE(SetDeviceScreen(screen.width, screen.height));
    RunningDevice running(kTool, RunningDevice::WithShell);
    ASSERT_TRUE(running.Up());
    // The shell's windows are up before the program asks over them.
    ASSERT_TRUE(running.WaitForShownWindow(kTaskBarClass) && running.WaitForShownWindow(kDesktopWindowClass));
    Asker asker(running, screen);
    ASSERT_TRUE(asker.Up());
    // The default button is the second, No.
    ASSERT_TRUE(asker.Ask());
    ASSERT_TRUE(KeyPress(VK_RETURN));
    EXPECT_TRUE(asker.Answered(u"answer 7"));
    ASSERT_TRUE(asker.Ask());
    ASSERT_TRUE(KeyPress(VK_ESCAPE));
    EXPECT_TRUE(asker.Answered(u"answer 2"));
}

INSTANTIATE_TEST_SUITE_P(Screens, PhoneShell,
                         ::testing::Values(ScreenSize{240, 320}, ScreenSize{480, 640}, ScreenSize{320, 240}),
                         [](const auto& info) { return Name(info.param); });

class TaskBarStrip : public DeviceTest {};

TEST_F(TaskBarStrip, HidesUnderAFullScreenWindowAndComesBackWhenItGoes) {
    RunningDevice running(kTool, RunningDevice::WithShell);
    ASSERT_TRUE(running.Up());
    ASSERT_TRUE(running.WaitForShownWindow(kTaskBarClass));
    ChildProcess full(kTestShell, {"fullscreen", "FullClass"});
    ASSERT_TRUE(running.WaitForShownWindow(u"FullClass"));
    EXPECT_TRUE(WaitUntil([] { return !TaskBarShown(); }));
    auto shot = Screenshot("taskbar_hidden");
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->Read(5, 5), OnScreen(RGB(0x30, 0x60, 0x30))) << "the window shows where the task bar was";
    // The window asks for the task bar, hides it again, and closes.
    ASSERT_TRUE(Tap(240, 320));
    EXPECT_TRUE(WaitUntil(TaskBarShown));
    ASSERT_TRUE(KeyPress(VK_RETURN));
    EXPECT_TRUE(WaitUntil([] { return !TaskBarShown(); }));
    EXPECT_TRUE(ClosingKeyPress(VK_ESCAPE));
    EXPECT_TRUE(running.WaitForNoWindow(u"FullClass"));
    EXPECT_TRUE(WaitUntil(TaskBarShown));
    int exitCode = -1;
    ASSERT_TRUE(full.WaitFor(20000, exitCode));
    EXPECT_EQ(exitCode, 0);
}

// Whether any pixel of the screen's row between x0 and x1 has the colour.
bool RowHas(const Surface& shot, int y, int x0, int x1, COLORREF colour) {
    for (int x = x0; x < x1; ++x)
        if (shot.Read(x, y) == OnScreen(colour)) return true;
    return false;
}

TEST_F(TaskBarStrip, ShowsTheSignalAndTheBatteryAsThePhoneReportsThem) {
    ASSERT_TRUE(SetDeviceScreen(240, 320));
    RunningDevice running(kTool, RunningDevice::WithShell);
    ASSERT_TRUE(running.Up());
    ASSERT_TRUE(running.WaitForShownWindow(kTaskBarClass));
    const COLORREF lit = RGB(0xFF, 0xFF, 0xFF), unlit = RGB(0x4A, 0x58, 0x68);
    const COLORREF full = RGB(0x6B, 0xD4, 0x6B), empty = RGB(0xE0, 0x40, 0x40);
    // A fresh phone: good signal (four bars of five) and a full battery.
    auto shot = Screenshot("taskbar_240x320");
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->Read(7, 18), OnScreen(lit)) << "the first bar";
    EXPECT_EQ(shot->Read(27, 10), OnScreen(unlit)) << "the fifth bar";
    EXPECT_TRUE(RowHas(*shot, 12, 120, 240, full));
    // The network's word changes what the strip shows; each picture is kept once the strip shows it.
    ASSERT_TRUE(PhoneNetworkSetSignal(0));
    ASSERT_TRUE(PhoneNetworkSetBattery(4));
    EXPECT_TRUE(WaitUntil([&] {
        shot = IdleScreen();
        return shot && shot->Read(7, 18) == OnScreen(unlit) && RowHas(*shot, 12, 120, 240, empty) &&
               !RowHas(*shot, 12, 120, 240, full);
    }));
    Keep(shot, "taskbar_low_240x320");
    // A good signal, then the radio off: no bar, until the radio is on again.
    ASSERT_TRUE(PhoneNetworkSetSignal(100));
    EXPECT_TRUE(WaitUntil([&] {
        shot = IdleScreen();
        return shot && shot->Read(27, 10) == OnScreen(lit);
    }));
    Keep(shot, "taskbar_radio_on_240x320");
    SetRadio(false);
    EXPECT_TRUE(WaitUntil([&] {
        shot = IdleScreen();
        return shot && shot->Read(7, 18) == OnScreen(unlit) && shot->Read(27, 10) == OnScreen(unlit);
    }));
    Keep(shot, "taskbar_radio_off_240x320");
    SetRadio(true);
    EXPECT_TRUE(WaitUntil([&] {
        shot = IdleScreen();
        return shot && shot->Read(27, 10) == OnScreen(lit);
    }));
    Keep(shot, "taskbar_radio_back_240x320");
}

}  // namespace
}  // namespace hostce::test
