// The front passed between one program's windows: the device hands it on only while the window
// that leaves still holds it, so a window another program put in front meanwhile keeps it; and a
// modal page that the help viewer, the picker or the camera took the front from is in front again
// after them, over its main window, taking the pen, with the task bar it hid hidden again.
#include <devicesteps.h>
#include <devicetest.h>
#include <runningdevice.h>
#include <waituntil.h>

#include <hostce/win.h>
#include <unistd.h>

#include "core/wire.h"
#include "device/device.h"

namespace hostce::test {
namespace {

const std::string kTool = VESK_DEVICE_TOOL;
const std::string kProgram = VESK_TEST_WINDOW;

// A program of the test's own over the wire: its requests, and the reply to each (frames the
// device delivers to its windows meanwhile are skipped).
class WireProgram {
public:
    WireProgram() : fd_(wire::ConnectToDevice(Device::Current()->Root())) {
        Ask(wire::Writer(wire::Kind::Hello, ++seq_).U32(uint32_t(getpid())).Utf8("wireprogram"));
    }
    ~WireProgram() {
        if (fd_ >= 0) close(fd_);
    }
    bool Connected() const { return fd_ >= 0; }
    void AddWindow(uint64_t hwnd, const std::u16string& className) {
        Ask(wire::Writer(wire::Kind::AddWindow, ++seq_).U64(hwnd).U32(1).Text(className).Text(className).U32(0));
    }
    void SetForeground(uint64_t hwnd) { Ask(wire::Writer(wire::Kind::SetForeground, ++seq_).U64(hwnd)); }
    bool PassForeground(uint64_t from, uint64_t to) {
        std::vector<uint8_t> reply = Ask(wire::Writer(wire::Kind::PassForeground, ++seq_).U64(from).U64(to));
        wire::Reader in(reply.data(), reply.size());
        return in.U32() == 1 && in.ok();
    }

private:
    std::vector<uint8_t> Ask(const wire::Writer& request) {
        std::vector<uint8_t> frame;
        if (!wire::SendFrame(fd_, request)) return {};
        while (wire::ReceiveFrame(fd_, frame)) {
            wire::Reader header(frame.data(), frame.size());
            if (header.kind() == wire::Kind::Reply && header.seq() == seq_) return frame;
        }
        return {};
    }
    int fd_;
    uint32_t seq_ = 0;
};

std::u16string ForegroundClass() {
    std::vector<DeviceWindow> windows;
    std::vector<DeviceProgram> programs;
    ListDeviceWindows(windows, programs);
    for (const auto& w : windows)
        if (w.foreground) return w.className;
    return u"(none)";
}

class DeviceForeground : public DeviceTest {};

TEST_F(DeviceForeground, PassesBetweenAProgramsWindowsOnlyWhileTheLeavingOneHoldsIt) {
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    WireProgram mine;
    ASSERT_TRUE(mine.Connected());
    // Handles of this program's own range: its process id in bits 32 to 55, even serials.
    const uint64_t kMenu = ((uint64_t(getpid()) & 0xFFFFFF) << 32) | 0x7002,
                   kOpener = ((uint64_t(getpid()) & 0xFFFFFF) << 32) | 0x7004;
    mine.AddWindow(kMenu, u"MenuClass");
    mine.AddWindow(kOpener, u"OpenerClass");
    mine.SetForeground(kMenu);
    ASSERT_EQ(ForegroundClass(), u"MenuClass");
    EXPECT_TRUE(mine.PassForeground(kMenu, kOpener));
    EXPECT_EQ(ForegroundClass(), u"OpenerClass");
    EXPECT_FALSE(mine.PassForeground(kMenu, kOpener)) << "the menu no longer holds it";

    // Another program's window comes forward: the front is no longer this program's to pass.
    ChildProcess other(kProgram, {"serve", "OtherClass", "Other"});
    // (No sync here: this program answers no idle query.)
    bool inFront = false;
    for (int waited = 0; !inFront && waited < 10000; waited += 5) {
        inFront = ForegroundClass() == u"OtherClass";
        if (!inFront) usleep(5 * 1000);
    }
    ASSERT_TRUE(inFront);
    EXPECT_FALSE(mine.PassForeground(kOpener, kMenu));
    EXPECT_EQ(ForegroundClass(), u"OtherClass");
    // Nor can it be passed to, or from, another program's window.
    auto otherWindow = running.WaitForWindow(u"OtherClass");
    ASSERT_TRUE(otherWindow);
    EXPECT_FALSE(mine.PassForeground(otherWindow->handle, kMenu));
    mine.SetForeground(kMenu);
    ASSERT_EQ(ForegroundClass(), u"MenuClass");
    EXPECT_FALSE(mine.PassForeground(kMenu, otherWindow->handle));
    EXPECT_EQ(ForegroundClass(), u"MenuClass");
}

// The program's shown windows, topmost first.
std::vector<DeviceWindow> ShownWindows(const std::string& program) {
    std::vector<DeviceWindow> windows, shown;
    std::vector<DeviceProgram> programs;
    ListDeviceWindows(windows, programs);
    for (const auto& w : windows)
        if (w.visible && w.program == program) shown.push_back(w);
    return shown;
}

std::u16string TitleOf(const std::string& program, const std::u16string& className) {
    for (const auto& w : ShownWindows(program))
        if (w.className == className) return w.title;
    return u"(none)";
}

bool TaskBarShows() {
    for (const auto& w : ShownWindows("shell32.exe"))
        if (w.className == u"HHTaskBar") return true;
    return false;
}

TEST_F(DeviceForeground, AModalPageIsInFrontAgainAfterTheHelpViewerThePickerAndTheCamera) {
    RunningDevice running(kTool, RunningDevice::WithShell);
    ASSERT_TRUE(running.Up());
    ChildProcess program(kProgram, {"modal", "ModalMain"});
    const std::string name = "vesk-test-window";
    auto pageInFront = [&] {
        auto front = FrontWindow();
        auto shown = ShownWindows(name);
        // The page is the program's topmost window and holds the front.
        return front && front->className == u"Dialog" && !shown.empty() && shown[0].className == u"Dialog";
    };
    ASSERT_TRUE(WaitUntil(pageInFront)) << DescribeWindow(FrontWindow());
    ASSERT_TRUE(WaitUntil([] { return !TaskBarShows(); })) << "the page hides the task bar";
    const int width = 480, height = 640;  // a fresh device's screen
    auto band = [&](int quarter) { return POINT{width / 2, height * quarter / 4 + height / 8}; };
    int taps = 0;
    auto takesATap = [&] {
        if (!PenTap(band(3)) || !SyncPrograms()) return false;
        std::string want = "tapped " + std::to_string(++taps);
        return WaitUntil([&] { return TitleOf(name, u"Dialog") == std::u16string(want.begin(), want.end()); });
    };

    // Help: the viewer over the program, closed with Escape.
    ASSERT_TRUE(PenTap(band(0)));
    ASSERT_TRUE(running.WaitForShownWindow(u"HelpViewer"));
    ASSERT_TRUE(WaitUntil([] { return FrontIs(u"HelpViewer"); }));
    ASSERT_TRUE(SyncPrograms());
    ASSERT_TRUE(ClosingKeyPress(VK_ESCAPE));
    ASSERT_TRUE(running.WaitForNoWindow(u"HelpViewer"));
    ASSERT_TRUE(SyncPrograms());
    EXPECT_TRUE(WaitUntil(pageInFront)) << "after help: " << DescribeWindow(FrontWindow());
    EXPECT_TRUE(takesATap()) << "after help";
    EXPECT_TRUE(WaitUntil([] { return !TaskBarShows(); })) << "after help";

    // The picker, which answers at once (nothing is set to be picked).
    ASSERT_TRUE(PenTap(band(1)));
    ASSERT_TRUE(WaitUntil([&] { return TitleOf(name, u"Dialog") == u"picker"; }));
    ASSERT_TRUE(SyncPrograms());
    EXPECT_TRUE(WaitUntil(pageInFront)) << "after the picker: " << DescribeWindow(FrontWindow());
    EXPECT_TRUE(takesATap()) << "after the picker";
    EXPECT_TRUE(WaitUntil([] { return !TaskBarShows(); })) << "after the picker";

    // The camera, asked for with the task bar shown: the page hides it again once in front.
    ASSERT_TRUE(PenTap(band(2)));
    ASSERT_TRUE(WaitUntil([&] { return TitleOf(name, u"Dialog") == u"camera"; }));
    ASSERT_TRUE(SyncPrograms());
    EXPECT_TRUE(WaitUntil(pageInFront)) << "after the camera: " << DescribeWindow(FrontWindow());
    EXPECT_TRUE(WaitUntil([] { return !TaskBarShows(); })) << "after the camera";
    EXPECT_TRUE(takesATap()) << "after the camera";
}

}  // namespace
}  // namespace hostce::test
