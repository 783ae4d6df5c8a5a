// The registry of wait sources.
#include "core/waitsources.h"

#include <atomic>
#include <map>
#include <mutex>

namespace hostce {

namespace {

struct Sources {
    std::mutex mutex;
    std::map<int, WaitSource> byId;
    int nextId = 1;
    std::atomic<unsigned> version{0};
};

Sources& All() {
    static auto* sources = new Sources;  // never destroyed
    return *sources;
}

}  // namespace

int AddWaitSource(int fd, std::function<void()> onReadable) {
    auto& all = All();
    std::lock_guard lock(all.mutex);
    int id = all.nextId++;
    all.byId[id] = WaitSource{fd, std::move(onReadable)};
    ++all.version;
    return id;
}

void RemoveWaitSource(int id) {
    auto& all = All();
    std::lock_guard lock(all.mutex);
    all.byId.erase(id);
    ++all.version;
}

std::vector<WaitSource> CurrentWaitSources() {
    auto& all = All();
    std::lock_guard lock(all.mutex);
    std::vector<WaitSource> copy;
    for (const auto& [id, source] : all.byId) copy.push_back(source);
    return copy;
}

unsigned WaitSourcesVersion() { return All().version.load(); }

}  // namespace hostce
