// Temporary devices and child processes for tests.
#include "tempdevice.h"

#include <ftw.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "device/device.h"
#include "device/filefaults.h"
#include "device/phonepath.h"
#include "registry/registrystore.h"

extern char** environ;

namespace hostce::test {

namespace {

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

}  // namespace

TempDevice::TempDevice() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vesk-dev-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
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

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The child inherits VESK_DEVICE, which the test kit keeps pointed at the current device.
    std::string deviceEnv = "VESK_DEVICE=" + Device::Current()->Root();
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "VESK_DEVICE=", 12) != 0) env.push_back(*e);
    }
    env.push_back(const_cast<char*>(deviceEnv.c_str()));
    env.push_back(nullptr);
    // The child sees every registry write the test made before it.
    SettleRegistryWrites();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), env.data()) == 0) pid_ = pid;
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        Wait();
    }
}

int ChildProcess::Wait() {
    if (pid_ <= 0) return status_;
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return status_;
}

bool ChildProcess::WaitFor(int timeoutMs, int& exitCode) {
    if (pid_ <= 0) {
        exitCode = status_;
        return true;
    }
    for (int waited = 0; waited <= timeoutMs; waited += 5) {
        int status = 0;
        pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            pid_ = -1;
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            exitCode = status_;
            return true;
        }
        timespec pause{0, 5 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    return false;
}

int RunChild(const std::string& program, const std::vector<std::string>& args) {
    ChildProcess child(program, args);
    return child.Wait();
}

}  // namespace hostce::test
