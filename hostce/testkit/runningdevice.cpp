// The device process of an end-to-end test.
#include "runningdevice.h"

#include <signal.h>
#include <time.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "device/device.h"
#include "devicesteps.h"

namespace hostce::test {

namespace {

// Every wait here polls in 5 ms steps and counts only the pauses, so the real wait runs past the
// given timeout by the time spent listing windows.
constexpr int kPollMs = 5;

void Pause() {
    timespec pause{0, kPollMs * 1000 * 1000};
    nanosleep(&pause, nullptr);
}

// Returns the first listed window of the class, narrowed to an equal title when title is non-null
// and to visible windows when shown is set.
std::optional<DeviceWindow> FirstOfClass(const std::u16string& className, const std::u16string* title = nullptr,
                                         bool shown = false) {
    for (const auto& w : DeviceWindows())
        if (w.className == className && (!title || w.title == *title) && (!shown || w.visible)) return w;
    return std::nullopt;
}

}  // namespace

// Delegates to the main constructor with the arguments for a headless serve; WithShell only leaves
// out "--no-shell".
RunningDevice::RunningDevice(const std::string& tool, Shell shell)
    : RunningDevice(tool, shell == WithShell ? std::vector<std::string>{"serve", "--headless"}
                                             : std::vector<std::string>{"serve", "--headless", "--no-shell"}) {}

RunningDevice::RunningDevice(const std::string& program, const std::vector<std::string>& args)
    : process_(program, args) {
    // Waits up to kWindowWaitMs for the device process to answer; up_ is set only when it does,
    // and the loop is skipped when the child never started.
    for (int waited = 0; process_.Started() && waited < kWindowWaitMs; waited += kPollMs) {
        if (DeviceProcessRunning()) {
            up_ = true;
            return;
        }
        int exitCode = 0;
        // A zero-timeout WaitFor only checks whether the child has already ended; then up_ stays
        // false and the waiting stops.
        if (process_.WaitFor(0, exitCode)) return;  // it ended before it answered
        Pause();
    }
}

// Kills by pid, then reaps the child; clearing up_ keeps the destructor from asking a dead device
// to stop and from reporting the killed exit code as a fault.
void RunningDevice::Kill() {
    if (process_.Pid() > 0) kill(process_.Pid(), SIGKILL);
    process_.Wait();
    up_ = false;
}

RunningDevice::~RunningDevice() {
    // Only a device that answered is asked to stop, with 5000 ms allowed.
    if (up_) StopDeviceProcess(5000);
    int exitCode = 0;
    // Stopped, the device process ends with 0; anything else (a crash, a sanitizer's exit) is a
    // fault of the test's phone. One that does not end is ended by ChildProcess's destructor.
    if (process_.WaitFor(5000, exitCode) && up_ && exitCode != 0)
        ReportTestFailure("the device process " + process_.Ending());
    // Programs the device started print to its log folder; so does a device started in the
    // background.
    std::error_code error;
    // Each .log file in the current device's log folder is read whole and searched with
    // SanitizerReport, and every non-empty report fails the test under the file's name; a missing
    // folder sets error and yields no entries.
    for (const auto& entry : std::filesystem::directory_iterator(Device::Current()->LogDir(), error)) {
        if (entry.path().extension() != ".log") continue;
        std::ifstream in(entry.path());
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string report = SanitizerReport(text);
        if (!report.empty()) ReportTestFailure(entry.path().filename().string() + " reported:\n" + report);
    }
}

// A null title matches any title, and unlike WaitForShownWindow hidden windows count.
std::optional<DeviceWindow> RunningDevice::WaitForWindow(const std::u16string& className, const std::u16string* title,
                                                         int timeoutMs) const {
    for (int waited = 0; waited <= timeoutMs; waited += kPollMs) {
        if (auto found = FirstOfClass(className, title)) return found;
        Pause();
    }
    return std::nullopt;
}

std::optional<DeviceWindow> RunningDevice::WaitForShownWindow(const std::u16string& className, int timeoutMs) const {
    for (int waited = 0; waited <= timeoutMs; waited += kPollMs) {
        if (auto found = FirstOfClass(className, nullptr, true)) return found;
        Pause();
    }
    return std::nullopt;
}

// True as soon as no window of the class is listed, shown or hidden; false when one is still there
// after timeoutMs.
bool RunningDevice::WaitForNoWindow(const std::u16string& className, int timeoutMs) const {
    for (int waited = 0; waited <= timeoutMs; waited += kPollMs) {
        if (!FirstOfClass(className)) return true;
        Pause();
    }
    return false;
}

}  // namespace hostce::test
