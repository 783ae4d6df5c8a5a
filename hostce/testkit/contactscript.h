// The contacts store's test hooks for suite tests: what the phone's contact view and editor were
// asked to show, and a picture stream that fills up as a full store would.
#pragma once

#include <hostce/poom.h>
#include <cstdint>
#include <functional>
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

// Picture streams hold at most this many bytes while it lives (a short write beyond).
class PictureStreamLimit {
public:
    explicit PictureStreamLimit(uint64_t bytes);
    ~PictureStreamLimit();
    PictureStreamLimit(const PictureStreamLimit&) = delete;
    PictureStreamLimit& operator=(const PictureStreamLimit&) = delete;
};

}  // namespace hostce::test
