// A temporary device for one test or benchmark: a fresh directory the process uses as its phone,
// removed afterwards. Child processes started through it run on the same device.
#pragma once

#include <string>
#include <vector>

namespace hostce::test {

class TempDevice {
public:
    TempDevice();
    ~TempDevice();
    TempDevice(const TempDevice&) = delete;
    TempDevice& operator=(const TempDevice&) = delete;

    const std::string& Root() const { return root_; }
    // The host path of a phone path ("\windows\x.dat") on this device; "" when it cannot be mapped.
    std::string HostPath(const char16_t* phonePath) const;
    // Makes writes to files under the phone path prefix fail after bytesAllowed bytes (a full disk);
    // a negative count refuses opening them for writing. ClearFileFaults() ends every fault.
    void FailWrites(const char16_t* phonePrefix, long bytesAllowed);
    void ClearFileFaults();

private:
    std::string root_;
};

// Where the test kit reports a fault it finds in a child (a sanitizer's report): the test's
// failure when the test includes devicetest.h, else the standard error.
using TestFailureSink = void (*)(const std::string& what);
void SetTestFailureSink(TestFailureSink sink);
void ReportTestFailure(const std::string& what);
// The first lines of a sanitizer's report in a program's output; empty when there is none.
std::string SanitizerReport(const std::string& text);

// A program started on the current device (VESK_DEVICE set to it) with posix_spawn. The destructor
// ends a child that still runs and waits for it. The child's standard error is kept aside and,
// once the child has ended, copied to the test's; a sanitizer's report in it (undefined behaviour,
// an address error, a leak) fails the test, quoting its first lines.
class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& args);
    // The same, its standard output kept aside too, for Output() once it has ended.
    ChildProcess(const std::string& program, const std::vector<std::string>& args, bool keepOutput);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    int Pid() const { return pid_; }
    // Waits for the child; its exit code, or -1 when it died of a signal or never started.
    int Wait();
    // Waits at most timeoutMs of real time; false when it still runs.
    bool WaitFor(int timeoutMs, int& exitCode);
    // How it ended ("exited with 3", "ended by signal 6"), once it has.
    const std::string& Ending() const { return ending_; }
    // What it has written on its standard output so far, when it was started to keep it.
    std::string Output() const;

private:
    void Ended(int status);

    std::string program_;
    int pid_ = -1;
    int status_ = -1;
    int errFd_ = -1;  // the child's standard error, an unlinked file
    int outFd_ = -1;  // its standard output when kept, another
    std::string ending_;
    std::string output_;
};

// Runs a program on the current device to its end and returns its exit code.
int RunChild(const std::string& program, const std::vector<std::string>& args);
// The same, with what it wrote on its standard output.
int RunChild(const std::string& program, const std::vector<std::string>& args, std::string& output);

}  // namespace hostce::test
