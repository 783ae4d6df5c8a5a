// The contacts store's test hooks for suite tests: what the phone's contact view and editor were
// asked to show, where the phone's contact screen lays out its buttons, and a picture stream that
// fills up as a full store would.
#pragma once

#include <hostce/poom.h>
#include <hostce/types.h>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace hostce::test {

struct ContactScreenCall {
    std::string screen;  // "display" or "edit"
    CEOID oid = 0;
    HWND owner = nullptr;
};

// Records every request to the contact screens while it lives; meanwhile (the person's use of the
// screen) runs inside the call when set.
class ContactScreenScript {
public:
    ContactScreenScript();
    ~ContactScreenScript();
    ContactScreenScript(const ContactScreenScript&) = delete;
    ContactScreenScript& operator=(const ContactScreenScript&) = delete;

    std::vector<ContactScreenCall> calls;
    std::function<void(const ContactScreenCall&)> meanwhile;
};

// The window class of the phone's contact screen, and where its editor puts its Done or Cancel button
// in the screen's own coordinates, for a screen of the size and scale.
extern const char16_t* const kContactScreenClass;
RECT ContactEditorButton(int width, int height, int scale, bool cancel);

// Picture streams hold at most this many bytes while it lives (a short write beyond).
class PictureStreamLimit {
public:
    explicit PictureStreamLimit(uint64_t bytes);
    ~PictureStreamLimit();
    PictureStreamLimit(const PictureStreamLimit&) = delete;
    PictureStreamLimit& operator=(const PictureStreamLimit&) = delete;
};

// While it lives, every read of a contact's picture waits, on the reading thread, until the test
// releases it; the reads are counted by OID. The destructor releases every read still held.
class PictureReadGate {
public:
    PictureReadGate();
    ~PictureReadGate();
    PictureReadGate(const PictureReadGate&) = delete;
    PictureReadGate& operator=(const PictureReadGate&) = delete;

    // Lets one held read of the contact (or every read with ReleaseAll) go on.
    void Release(CEOID oid);
    void ReleaseAll();
    // Reads begun so far (held or released), for one contact or all.
    int Reads(CEOID oid);
    int Reads();
    // Reads waiting at the gate now.
    int Held();

private:
    void Wait(CEOID oid);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<CEOID, int> m_reads, m_released, m_waiting;
    bool m_open = false;
};

// The next count thread creations of the program fail while it lives.
class ThreadCreationFault {
public:
    explicit ThreadCreationFault(int count = 1);
    ~ThreadCreationFault();
    ThreadCreationFault(const ThreadCreationFault&) = delete;
    ThreadCreationFault& operator=(const ThreadCreationFault&) = delete;
};

}  // namespace hostce::test
