// The device process on the test's (temporary) device, for end-to-end tests: started as a child of
// the test and, when the object goes, stopped and waited for, however the test ended. A device
// process that did not end with 0 when stopped, or whose standard error or log folder (where the
// programs it launched print) holds a sanitizer's report, fails the test. Declare it
// before the programs the test starts, so they are ended first.
#pragma once

#include <hostce/deviceprocess.h>

#include <optional>
#include <string>
#include <vector>

#include "tempdevice.h"

namespace hostce::test {

class RunningDevice {
public:
    // The phone's shell (home screen and task bar) only where a test asks for it, so the others
    // see a bare screen.
    enum Shell { WithoutShell, WithShell };

    // tool: the device CLI, run as "tool serve --headless". Up() tells whether it answered within 10 s.
    explicit RunningDevice(const std::string& tool, Shell shell = WithoutShell);
    // The device process as program runs it with args (a device with its viewer, its output kept).
    RunningDevice(const std::string& program, const std::vector<std::string>& args);
    ~RunningDevice();
    RunningDevice(const RunningDevice&) = delete;
    RunningDevice& operator=(const RunningDevice&) = delete;

    bool Up() const { return up_; }
    int Pid() const { return process_.Pid(); }
    // Ends the device process at once (a crash, as its programs see it) and waits for it.
    void Kill();

    // How long the waits below allow by default: generous, because a sanitized program starting on
    // a machine busy with other builds can take many seconds to show its first window.
    static constexpr int kWindowWaitMs = 30000;

    // The first window of the class the device lists (with the title, when one is given), waited
    // for up to timeoutMs.
    std::optional<DeviceWindow> WaitForWindow(const std::u16string& className, const std::u16string* title = nullptr,
                                              int timeoutMs = kWindowWaitMs) const;
    // The same, once the window shows on the screen.
    std::optional<DeviceWindow> WaitForShownWindow(const std::u16string& className,
                                                   int timeoutMs = kWindowWaitMs) const;
    // True once the device lists no window of the class, within timeoutMs.
    bool WaitForNoWindow(const std::u16string& className, int timeoutMs = kWindowWaitMs) const;

private:
    ChildProcess process_;
    bool up_ = false;
};

}  // namespace hostce::test
