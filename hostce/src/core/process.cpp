// The program's name and process id.
#include "core/process.h"

#include <unistd.h>
#include <mutex>

namespace hostce {

namespace {

struct Identity {
    std::mutex mutex;
    std::string name;
};

Identity& TheIdentity() {
    static Identity* identity = [] {
        auto* made = new Identity;
        char path[4096];
        ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
        if (n > 0) {
            std::string full(path, size_t(n));
            made->name = full.substr(full.find_last_of('/') + 1);
        } else {
            made->name = "program";
        }
        return made;
    }();
    return *identity;
}

}  // namespace

const std::string& ProgramName() {
    static thread_local std::string copy;
    auto& identity = TheIdentity();
    std::lock_guard lock(identity.mutex);
    copy = identity.name;
    return copy;
}

void SetProgramName(const std::string& name) {
    auto& identity = TheIdentity();
    std::lock_guard lock(identity.mutex);
    identity.name = name;
}

int ProcessId() { return int(getpid()); }

}  // namespace hostce
