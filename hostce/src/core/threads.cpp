// Threads and critical sections of a program: host threads behind typed thread handles, which are
// signalled when the routine returns; a test can make thread creation fail.
#include <hostce/kernel.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "core/handles.h"
#include "core/threads.h"

namespace hostce {

namespace {

// The handle table and the host thread share this object, so the thread can record its code after
// the handle is closed. Every field is used under the mutex, and changed is signalled when
// suspended reaches 0 or finished is set.
struct ThreadObject {
    std::mutex mutex;
    std::condition_variable changed;
    int suspended = 0;
    bool finished = false;
    DWORD exitCode = STILL_ACTIVE;
    int priority = THREAD_PRIORITY_NORMAL;
};

HandleTable<ThreadObject>& Threads() {
    static auto* table = new HandleTable<ThreadObject>(HandleKind::Thread);
    return *table;
}

std::atomic<int>& CreationFaults() {
    static std::atomic<int> faults{0};
    return faults;
}

}  // namespace

void FailNextThreadCreations(int count) { CreationFaults() = count; }

}  // namespace hostce

HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD creationFlags, LPDWORD threadId) {
    using namespace hostce;
    if (attributes || !start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    int faults = CreationFaults().load();
    // One fault is taken only while the count is positive, and a failed exchange reloads faults. A
    // positive value left after the loop means this call used one up: with a count of 2, the next
    // two creations fail and the third succeeds.
    while (faults > 0 && !CreationFaults().compare_exchange_weak(faults, faults - 1)) {
    }
    if (faults > 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto object = std::make_shared<ThreadObject>();
    object->suspended = (creationFlags & CREATE_SUSPENDED) ? 1 : 0;
    HANDLE handle = Threads().Insert(object);
    try {
        // The host thread starts at once; with CREATE_SUSPENDED, it blocks here until ResumeThread
        // brings the count to 0.
        std::thread([object, start, parameter] {
            {
                std::unique_lock lock(object->mutex);
                object->changed.wait(lock, [&] { return object->suspended == 0; });
            }
            DWORD code = start(parameter);
            std::lock_guard lock(object->mutex);
            object->exitCode = code;
            object->finished = true;
            object->changed.notify_all();
        }).detach();
    } catch (...) {
        Threads().Remove(handle);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // The id is the handle without its two zero bits, cut to 32 bits, which leaves the low 32 bits
    // of the serial: serial 5 gives id 5.
    if (threadId) *threadId = DWORD(reinterpret_cast<uintptr_t>(handle) >> 2);
    return handle;
}

DWORD ResumeThread(HANDLE thread) {
    auto object = hostce::Threads().Get(thread);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0xFFFFFFFF;
    }
    std::lock_guard lock(object->mutex);
    DWORD previous = DWORD(object->suspended);
    // The previous count is returned; a thread that is not suspended stays at 0 and returns 0.
    if (object->suspended > 0 && --object->suspended == 0) object->changed.notify_all();
    return previous;
}

BOOL SetThreadPriority(HANDLE thread, int priority) {
    auto object = hostce::Threads().Get(thread);
    // Only priorities 0 to 7 are accepted, and an unknown handle is reported ahead of a bad
    // priority.
    if (!object || priority < 0 || priority > 7) {
        SetLastError(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard lock(object->mutex);
    object->priority = priority;
    return TRUE;
}

int GetThreadPriority(HANDLE thread) {
    auto object = hostce::Threads().Get(thread);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0x7FFFFFFF;
    }
    std::lock_guard lock(object->mutex);
    return object->priority;
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode) {
    auto object = hostce::Threads().Get(thread);
    if (!object || !exitCode) {
        SetLastError(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard lock(object->mutex);
    *exitCode = object->exitCode;
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    // Only thread handles are looked up here; any other kind returns WAIT_FAILED.
    auto object = hostce::Threads().Get(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    std::unique_lock lock(object->mutex);
    auto done = [&] { return object->finished; };
    if (milliseconds == INFINITE)
        object->changed.wait(lock, done);
    else
        object->changed.wait_for(lock, std::chrono::milliseconds(milliseconds), done);
    // The result comes from finished rather than from the wait, so a wait of 0 ms just polls.
    return object->finished ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

void InitializeCriticalSection(LPCRITICAL_SECTION section) {
    // A recursive mutex lets the thread holding the section enter again, and each enter needs its
    // own leave.
    if (section) section->lock = new std::recursive_mutex;
}

void DeleteCriticalSection(LPCRITICAL_SECTION section) {
    if (!section) return;
    delete static_cast<std::recursive_mutex*>(section->lock);
    section->lock = nullptr;
}

void EnterCriticalSection(LPCRITICAL_SECTION section) { static_cast<std::recursive_mutex*>(section->lock)->lock(); }
void LeaveCriticalSection(LPCRITICAL_SECTION section) { static_cast<std::recursive_mutex*>(section->lock)->unlock(); }
