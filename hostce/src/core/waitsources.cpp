// The registry of wait sources.
#include "core/waitsources.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>

namespace hostce {

namespace {

struct Sources {
    std::mutex mutex;
    std::map<int, WaitSource> byId;
    std::multiset<int> waiting;  // the wake descriptors of the threads that wait now
    int nextId = 1;
    std::atomic<unsigned> version{0};
    // Appended once each and never removed, so a waiter reads them without the lock.
    std::array<std::atomic<void (*)()>, 8> hooks{};
    std::atomic<size_t> hookCount{0};
};

Sources& All() {
    static auto* sources = new Sources;  // never destroyed
    return *sources;
}

// Wakes every waiting thread; the caller holds the mutex, so no descriptor closes meanwhile.
void WakeWaiters(Sources& all) {
    uint64_t one = 1;
    for (int fd : all.waiting) (void)!write(fd, &one, sizeof one);
}

}  // namespace

int AddWaitSource(int fd, std::function<void()> onReadable) {
    auto& all = All();
    std::lock_guard lock(all.mutex);
    int id = all.nextId++;
    all.byId[id] = WaitSource{fd, std::move(onReadable)};
    ++all.version;
    WakeWaiters(all);
    return id;
}

void RemoveWaitSource(int id) {
    auto& all = All();
    std::lock_guard lock(all.mutex);
    all.byId.erase(id);
    ++all.version;
    WakeWaiters(all);
}

std::vector<WaitSource> CurrentWaitSources() {
    auto& all = All();
    std::lock_guard lock(all.mutex);
    std::vector<WaitSource> copy;
    for (const auto& [id, source] : all.byId) copy.push_back(source);
    return copy;
}

unsigned WaitSourcesVersion() { return All().version.load(); }

WaitingOn::WaitingOn(int wakeFd) : wakeFd_(wakeFd) {
    auto& all = All();
    std::lock_guard lock(all.mutex);
    all.waiting.insert(wakeFd_);
}

WaitingOn::~WaitingOn() {
    auto& all = All();
    std::lock_guard lock(all.mutex);
    all.waiting.erase(all.waiting.find(wakeFd_));
}

void AddBeforeWaitHook(void (*hook)()) {
    auto& all = All();
    std::lock_guard lock(all.mutex);
    size_t at = all.hookCount.load();
    if (at == all.hooks.size()) std::abort();  // a fixed few services hold changes back
    all.hooks[at].store(hook);
    all.hookCount.store(at + 1);
}

void RunBeforeWaitHooks() {
    auto& all = All();
    size_t count = all.hookCount.load();
    for (size_t i = 0; i < count; ++i) all.hooks[i].load()();
}

}  // namespace hostce
