// The device directory and its layout.
#include "device/device.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "device/helppages.h"

namespace hostce {

namespace {

void MakeDirs(const std::string& path) {
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos == path.size() || path[pos] == '/') mkdir(path.substr(0, pos).c_str(), 0755);
    }
}

std::string DefaultRoot() {
    if (const char* env = std::getenv("VESK_DEVICE"); env && *env) return env;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/share/vesk/device";
}

struct CurrentSlot {
    std::mutex mutex;
    std::shared_ptr<Device> device;
};

CurrentSlot& Slot() {
    static CurrentSlot* slot = new CurrentSlot;  // never destroyed: programs use it after main
    return *slot;
}

}  // namespace

Device::Device(std::string root) : root_(std::move(root)) {
    while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
    MakeDirs(root_);
    // A fresh phone has the folders its programs expect.
    MakeDirs(FsRoot() + "/windows");
    MakeDirs(FsRoot() + "/My Documents");
    MakeDirs(RunDir());
    MakeDirs(LogDir());
    LayOutFreshHelp(*this);
}

std::shared_ptr<Device> Device::Current() {
    auto& slot = Slot();
    std::lock_guard lock(slot.mutex);
    if (!slot.device) slot.device = std::make_shared<Device>(DefaultRoot());
    return slot.device;
}

void Device::Use(const std::string& root) {
    auto fresh = std::make_shared<Device>(root);
    std::shared_ptr<Device> old;
    {
        auto& slot = Slot();
        std::lock_guard lock(slot.mutex);
        old = std::move(slot.device);
        slot.device = std::move(fresh);
    }
}

Device::~Device() {
    // Services ring the bell as they end (the registry commits its last writes): they go first.
    services_.clear();
    if (bellFd_ >= 0) close(bellFd_);
}

void Device::RingBell() {
    // The bell's content is a counter; each ring rewrites it, which wakes every inotify watcher.
    static std::atomic<uint64_t> rings{0};
    std::lock_guard lock(bellMutex_);
    if (bellFd_ < 0) bellFd_ = open(BellPath().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (bellFd_ < 0) return;
    uint64_t value = ++rings;
    ssize_t written = pwrite(bellFd_, &value, sizeof value, 0);
    (void)written;
}

}  // namespace hostce
