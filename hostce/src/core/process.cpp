// The program's name and process id.
#include "core/process.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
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

// A copy, not a reference to a per-thread copy: the registry's last write at exit asks for the name
// after the main thread's own objects are gone.
std::string ProgramName() {
    auto& identity = TheIdentity();
    std::lock_guard lock(identity.mutex);
    return identity.name;
}

void SetProgramName(const std::string& name) {
    auto& identity = TheIdentity();
    std::lock_guard lock(identity.mutex);
    identity.name = name;
}

namespace {

// getpid is a system call each time, and every journal row asks; the id changes only in a child
// made by fork, whose handler forgets it.
std::atomic<int> knownPid{0};

}  // namespace

int ProcessId() {
    static const bool handler = (pthread_atfork(nullptr, nullptr, [] { knownPid = 0; }), true);
    (void)handler;
    int pid = knownPid.load(std::memory_order_relaxed);
    if (pid == 0) {
        pid = int(getpid());
        knownPid.store(pid, std::memory_order_relaxed);
    }
    return pid;
}

}  // namespace hostce
