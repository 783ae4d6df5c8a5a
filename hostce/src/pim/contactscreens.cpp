// The contact screens' stand-ins and the picture stream's capacity.
#include "pim/contactscreens.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "core/process.h"
#include "device/device.h"
#include "pim/contactscreenwindow.h"
#include "win/devicelink.h"

namespace hostce {

namespace {

// Process-wide settings shared by every caller. The mutex guards the two callbacks, and capacity
// is atomic so it can be read and set without the lock.
struct Hooks {
    std::mutex mutex;
    std::function<void(const ContactScreenRequest&)> screen;
    std::atomic<uint64_t> capacity{UINT64_MAX};
    std::function<void(CEOID)> pictureRead;
};

Hooks& TheHooks() {
    // Made on the first call and reached through this function from then on.
    static auto* hooks = new Hooks;  // never destroyed
    return *hooks;
}

}  // namespace

void SetContactScreenHook(std::function<void(const ContactScreenRequest&)> hook) {
    std::lock_guard lock(TheHooks().mutex);
    TheHooks().screen = std::move(hook);
}

void OpenContactScreen(Device& device, ContactStore& store, const ContactScreenRequest& request) {
    // A log that cannot be opened is skipped, and the screen still opens. "a" appends one line per
    // request; "e" is the glibc flag that opens the file close-on-exec.
    if (FILE* log = std::fopen((device.LogDir() + "/contacts.log").c_str(), "ae")) {
        std::fprintf(log, "%s %s %u\n", ProgramName().c_str(), request.screen.c_str(), unsigned(request.oid));
        std::fclose(log);
    }
    // The hook is copied under the lock and called outside it, so a hook may itself set or remove
    // hooks without deadlocking.
    std::function<void(const ContactScreenRequest&)> hook;
    {
        std::lock_guard lock(TheHooks().mutex);
        hook = TheHooks().screen;
    }
    // A set hook takes the place of the screen. With no hook and no current device link, the call
    // returns after logging and shows nothing.
    if (hook)
        hook(request);
    else if (DeviceLink::Current())
        RunContactScreen(store, request);
}

void SetPictureStreamCapacity(uint64_t bytes) { TheHooks().capacity = bytes; }

// This is UINT64_MAX until a test sets it.
uint64_t PictureStreamCapacity() { return TheHooks().capacity; }

void SetPictureReadHook(std::function<void(CEOID)> hook) {
    std::lock_guard lock(TheHooks().mutex);
    TheHooks().pictureRead = std::move(hook);
}

// The hook is copied under the lock and called outside it, just as the screen hook is.
void RunPictureReadHook(CEOID oid) {
    std::function<void(CEOID)> hook;
    {
        std::lock_guard lock(TheHooks().mutex);
        hook = TheHooks().pictureRead;
    }
    if (hook) hook(oid);
}

}  // namespace hostce
