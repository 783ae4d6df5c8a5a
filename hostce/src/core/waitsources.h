// Descriptors that the one wait of a program's threads watches besides its own queue: the change
// bell (inotify) of the broker and the contacts store, the device connection. A service registers
// a descriptor with the handler to run on the waiting thread when it becomes readable.
#pragma once

#include <functional>
#include <vector>

namespace hostce {

struct WaitSource {
    int fd = -1;
    std::function<void()> onReadable;  // runs on the thread that waits; reads what is there
};

// Returns an id for RemoveWaitSource. Safe from any thread; waiters pick a change up at their next wait.
int AddWaitSource(int fd, std::function<void()> onReadable);
void RemoveWaitSource(int id);
// A copy of the current sources, for a wait about to poll.
std::vector<WaitSource> CurrentWaitSources();
// Bumped on every add or remove, so a waiter can tell its copy is out of date.
unsigned WaitSourcesVersion();

// Held by a thread while it waits on its wake descriptor (an eventfd): a source added or removed
// meanwhile wakes it, so its next wait watches the new set.
class WaitingOn {
public:
    explicit WaitingOn(int wakeFd);
    ~WaitingOn();
    WaitingOn(const WaitingOn&) = delete;
    WaitingOn& operator=(const WaitingOn&) = delete;

private:
    int wakeFd_;
};

// Work that must be done before a thread of the program waits or looks for messages: a service that
// holds changes back (the registry's write burst) lets them go here, so whoever the program waits
// for sees them. Hooks are added once and kept for the program's life.
void AddBeforeWaitHook(void (*hook)());
void RunBeforeWaitHooks();

}  // namespace hostce
