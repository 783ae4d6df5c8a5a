// The phone's own contact view and editor. Each request is written to the device's
// log/contacts.log; on a running phone the screen is then shown and the call returns when the
// person closes it (contactscreenwindow.h); a test can stand in for the person instead.
#pragma once

#include <hostce/poom.h>
#include <cstdint>
#include <functional>
#include <string>

namespace hostce {

class ContactStore;
class Device;

struct ContactScreenRequest {
    std::string screen;  // "display" or "edit"
    CEOID oid = 0;
    HWND owner = nullptr;
    bool isNew = false;  // the editor on a contact just made: Cancel deletes it
};

// Runs inside Display and Edit, before they return, as the person would use the screen meanwhile
// (it may change or delete the contact). An empty hook removes it.
void SetContactScreenHook(std::function<void(const ContactScreenRequest&)> hook);

// Logs the request and runs the hook; without one, on a running phone, shows the screen until the
// person closes it.
void OpenContactScreen(Device& device, ContactStore& store, const ContactScreenRequest& request);

// The most bytes a picture stream holds before its writes fail as on a full store; a test sets it
// to show a short write. UINT64_MAX (no limit) by default.
void SetPictureStreamCapacity(uint64_t bytes);
uint64_t PictureStreamCapacity();

// Runs, on the reading thread, before a contact's picture is opened for reading; a test holds the
// read there. An empty hook removes it.
void SetPictureReadHook(std::function<void(CEOID)> hook);
void RunPictureReadHook(CEOID oid);

}  // namespace hostce
