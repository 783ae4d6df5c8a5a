// The device: the directory that holds one simulated phone (its registry, file system, run-time
// files and logs), and the per-device state of every hostce service, built on first use.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>

namespace hostce {

class Device {
public:
    // The device of this process: VESK_DEVICE, or ~/.local/share/vesk/device, created on first use.
    static std::shared_ptr<Device> Current();
    // Points the process at another device directory (the test kit gives each test its own). The
    // previous device's services are released once no call still uses them.
    static void Use(const std::string& root);

    explicit Device(std::string root);
    ~Device();

    const std::string& Root() const { return root_; }
    std::string FsRoot() const { return root_ + "/fs"; }
    std::string RunDir() const { return root_ + "/run"; }
    std::string LogDir() const { return root_ + "/log"; }
    std::string RegistryPath() const { return root_ + "/registry.db"; }

    // The service state of type T for this device, built by T(Device&) on first use.
    template <class T>
    T& Service() {
        std::lock_guard lock(servicesMutex_);
        auto& slot = services_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_shared<T>(*this);
        return *std::static_pointer_cast<T>(slot);
    }

    // Tells programs waiting on the device that something changed (the change bell in run/).
    void RingBell();
    std::string BellPath() const { return RunDir() + "/bell"; }

private:
    std::string root_;
    std::mutex bellMutex_;
    int bellFd_ = -1;  // kept open: every registry and contacts write rings
    std::mutex servicesMutex_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
};

}  // namespace hostce
