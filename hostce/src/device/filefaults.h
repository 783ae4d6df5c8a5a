// Injected file faults, for tests that must see a write fail (a full disk, a refused open) even
// when they run as root.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace hostce {

class Device;

class FileFaults {
public:
    explicit FileFaults(Device&) {}
    // Files opened for writing whose folded phone path starts with the folded prefix accept only
    // bytesAllowed bytes before writes fail with a full disk; a negative count refuses the open.
    void Add(const std::u16string& phonePrefix, long bytesAllowed);
    void Clear();
    // The allowance for a file opened for writing, or -2 when no fault applies.
    long AllowanceFor(const std::u16string& phonePath);

private:
    struct Fault {
        std::u16string prefix;
        long bytesAllowed;
    };
    std::mutex mutex_;
    std::vector<Fault> faults_;
};

}  // namespace hostce
