// The contact-screen script and the picture stream limit over the store's own hooks.
#include "contactscript.h"

#include "core/threads.h"
#include "pim/contactscreens.h"
#include "pim/contactscreenwindow.h"

namespace hostce::test {

const char16_t* const kContactScreenClass = hostce::kContactScreenClass;

// Lays out the screen with the last argument true and returns either the Done or the Cancel rect.
RECT ContactEditorButton(int width, int height, int scale, bool cancel) {
    ContactScreenLayout layout = LayoutContactScreen(width, height, scale, true);
    return cancel ? layout.cancel : layout.done;
}

ContactScreenScript::ContactScreenScript() {
    // The call is recorded before `meanwhile` runs, so `meanwhile` already finds it in `calls`.
    // Both run inside the request, on the thread that asked for the screen.
    SetContactScreenHook([this](const ContactScreenRequest& request) {
        ContactScreenCall call{request.screen, request.oid, request.owner};
        calls.push_back(call);
        if (meanwhile) meanwhile(call);
    });
}

ContactScreenScript::~ContactScreenScript() { SetContactScreenHook({}); }

// The destructor restores the capacity to UINT64_MAX.
PictureStreamLimit::PictureStreamLimit(uint64_t bytes) { SetPictureStreamCapacity(bytes); }
PictureStreamLimit::~PictureStreamLimit() { SetPictureStreamCapacity(UINT64_MAX); }

PictureReadGate::PictureReadGate() {
    SetPictureReadHook([this](CEOID oid) { Wait(oid); });
}

PictureReadGate::~PictureReadGate() {
    SetPictureReadHook({});
    ReleaseAll();
}

// Each read takes a number, which is the count of that contact's reads so far. It waits until that
// many releases have come or the gate is open, so releases let reads go in arrival order. For
// example, reads 1 and 2 of one contact need one Release each. A Release given before any read
// lets the next read through.
void PictureReadGate::Wait(CEOID oid) {
    std::unique_lock lock(m_mutex);
    int number = ++m_reads[oid];
    ++m_waiting[oid];
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return m_open || m_released[oid] >= number; });
    --m_waiting[oid];
    m_changed.notify_all();
}

void PictureReadGate::Release(CEOID oid) {
    std::lock_guard lock(m_mutex);
    ++m_released[oid];
    m_changed.notify_all();
}

void PictureReadGate::ReleaseAll() {
    std::lock_guard lock(m_mutex);
    // The gate stays open, so later reads pass without waiting.
    m_open = true;
    m_changed.notify_all();
}

int PictureReadGate::Reads(CEOID oid) {
    std::lock_guard lock(m_mutex);
    return m_reads[oid];
}

// The sum over every contact's count.
int PictureReadGate::Reads() {
    std::lock_guard lock(m_mutex);
    int n = 0;
    for (auto& [oid, count] : m_reads) n += count;
    return n;
}

int PictureReadGate::Held() {
    std::lock_guard lock(m_mutex);
    int n = 0;
    for (auto& [oid, count] : m_waiting) n += count;
    return n;
}

// The destructor sets the count back to 0, even if fewer failures were used.
ThreadCreationFault::ThreadCreationFault(int count) { FailNextThreadCreations(count); }
ThreadCreationFault::~ThreadCreationFault() { FailNextThreadCreations(0); }

}  // namespace hostce::test
