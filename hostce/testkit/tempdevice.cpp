// Temporary devices and child processes for tests.
#include "tempdevice.h"

#include <fcntl.h>
#include <ftw.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "device/device.h"
#include "device/filefaults.h"
#include "device/hostfile.h"
#include "device/phonepath.h"
#include "registry/registrystore.h"

// Provides the directories and processes that end-to-end tests run against. TempDevice makes a
// fresh directory, makes it the process's current device, publishes it in VESK_DEVICE, and removes
// it when destroyed. ChildProcess spawns a program with the current device in its environment and
// sends its standard error, and on request its standard output, to unlinked temporary files. When
// the child ends, the error text is copied to the test's standard error and scanned with
// SanitizerReport. A report found there goes to ReportTestFailure, which uses the sink that
// SetTestFailureSink installed or, without one, standard error.
extern char** environ;

namespace hostce::test {

namespace {

// Called by nftw for each entry. FTW_DEPTH at the call sites hands over a directory's contents
// before the directory itself, so remove finds it empty, and FTW_PHYS removes symbolic links
// rather than following them.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

TestFailureSink failureSink = nullptr;

}  // namespace

// Takes the earliest of the marks, backs up to the start of its line, and keeps that line and up
// to eleven after it, or everything through the end of the text when fewer lines follow.
std::string SanitizerReport(const std::string& text) {
    static const char* const kMarks[] = {"runtime error", "ERROR: AddressSanitizer", "ERROR: LeakSanitizer"};
    size_t at = std::string::npos;
    for (const char* mark : kMarks) at = std::min(at, text.find(mark));
    if (at == std::string::npos) return {};
    size_t start = text.rfind('\n', at);
    start = start == std::string::npos ? 0 : start + 1;
    size_t end = start;
    for (int lines = 0; lines < 12 && end != std::string::npos && end < text.size(); ++lines)
        end = text.find('\n', end + 1);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

void SetTestFailureSink(TestFailureSink sink) { failureSink = sink; }

void ReportTestFailure(const std::string& what) {
    if (failureSink) {
        failureSink(what);
    } else {
        std::fprintf(stderr, "test failure: %s\n", what.c_str());
    }
}

TempDevice::TempDevice() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vesk-dev-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    // A failed mkdtemp aborts the whole process, so root_ is never left empty.
    if (!mkdtemp(buffer.data())) std::abort();
    root_ = buffer.data();
    Device::Use(root_);
    setenv("VESK_DEVICE", root_.c_str(), 1);
}

TempDevice::~TempDevice() {
    // Point the process at a device of its own that nothing uses, so this one can go.
    Device::Use(root_ + ".gone");
    nftw(root_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    nftw((root_ + ".gone").c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string TempDevice::HostPath(const char16_t* phonePath) const {
    std::string host;
    return MapPhonePath(*Device::Current(), phonePath, host) == ERROR_SUCCESS ? host : std::string();
}

void TempDevice::FailWrites(const char16_t* phonePrefix, long bytesAllowed) {
    Device::Current()->Service<FileFaults>().Add(phonePrefix, bytesAllowed);
}

void TempDevice::ClearFileFaults() { Device::Current()->Service<FileFaults>().Clear(); }

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args)
    : ChildProcess(program, args, false) {}

namespace {

// An unlinked file for a child's output.
int OutputFile() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vesk-output-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    // O_CLOEXEC keeps the descriptor out of other spawned children unless dup2 places it there.
    // Unlinking at once means the file vanishes when its last descriptor closes. On failure this
    // returns -1, and the child then writes to the test's own stream.
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) unlink(name.data());
    return fd;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args, bool keepOutput)
    : program_(program) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The child inherits VESK_DEVICE, which the test kit keeps pointed at the current device.
    std::string deviceEnv = "VESK_DEVICE=" + Device::Current()->Root();
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
        // Every inherited VESK_DEVICE entry is dropped, 12 being the length of that prefix, and
        // one naming Device::Current is appended in its place.
        if (std::strncmp(*e, "VESK_DEVICE=", 12) != 0) env.push_back(*e);
    }
    env.push_back(const_cast<char*>(deviceEnv.c_str()));
    env.push_back(nullptr);
    // The child sees every registry write the test made before it.
    SettleRegistryWrites();
    // Its standard error goes to a file of its own, read when it has ended; so does its output
    // when it is kept.
    errFd_ = OutputFile();
    if (keepOutput) outFd_ = OutputFile();
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    if (errFd_ >= 0) posix_spawn_file_actions_adddup2(&files, errFd_, 2);
    if (outFd_ >= 0) posix_spawn_file_actions_adddup2(&files, outFd_, 1);
    pid_t pid = 0;
    // When the spawn fails, pid_ stays -1: Started() is false, Wait returns -1, and the destructor
    // signals nothing.
    if (posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), env.data()) == 0) pid_ = pid;
    posix_spawn_file_actions_destroy(&files);
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        // SIGKILL followed by Wait, so a child still running when the test ends also has its
        // standard error copied and scanned.
        kill(pid_, SIGKILL);
        Wait();
    }
    if (errFd_ >= 0) close(errFd_);
    if (outFd_ >= 0) close(outFd_);
}

int ChildProcess::Wait() {
    if (pid_ <= 0) return status_;
    int status = 0;
    // waitpid is retried when a signal interrupts it. Ended sets pid_ to -1, so later calls return
    // the stored status without waiting again.
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    Ended(status);
    return status_;
}

void ChildProcess::Ended(int status) {
    pid_ = -1;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ending_ = WIFEXITED(status) ? "exited with " + std::to_string(WEXITSTATUS(status))
                                : "ended by signal " + std::to_string(WTERMSIG(status));
    // Standard output is read into output_ before its descriptor closes, so Output() keeps working
    // after the end.
    if (outFd_ >= 0) {
        output_ = ReadWholeFd(outFd_);
        close(outFd_);
        outFd_ = -1;
    }
    if (errFd_ < 0) return;
    std::string text = ReadWholeFd(errFd_);
    close(errFd_);
    errFd_ = -1;
    if (!text.empty()) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
    }
    std::string report = SanitizerReport(text);
    if (!report.empty()) ReportTestFailure(program_ + " (" + ending_ + ") reported:\n" + report);
}

bool ChildProcess::WaitFor(int timeoutMs, int& exitCode) {
    if (pid_ <= 0) {
        exitCode = status_;
        return true;
    }
    // Polls every 5 ms and counts only the sleeps. Example: with timeoutMs 20 it checks at 0, 5,
    // 10, 15 and 20, five times in all, before giving up.
    for (int waited = 0; waited <= timeoutMs; waited += 5) {
        int status = 0;
        pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            Ended(status);
            exitCode = status_;
            return true;
        }
        timespec pause{0, 5 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    return false;
}

// While the file is still open, this reads what the child has written so far. After Ended, it
// returns the text saved at that point.
std::string ChildProcess::Output() const { return outFd_ >= 0 ? ReadWholeFd(outFd_) : output_; }

int RunChild(const std::string& program, const std::vector<std::string>& args) {
    ChildProcess child(program, args);
    return child.Wait();
}

// keepOutput is true, so Output() has the text once Wait returns.
int RunChild(const std::string& program, const std::vector<std::string>& args, std::string& output) {
    ChildProcess child(program, args, true);
    int rc = child.Wait();
    output = child.Output();
    return rc;
}

}  // namespace hostce::test
