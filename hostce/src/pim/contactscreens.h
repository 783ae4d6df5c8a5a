// The phone's own contact view and editor. Here they write the request to the device's
// log/contacts.log and return at once; a test can stand in for the person in front of them.
#pragma once

#include <hostce/poom.h>
#include <cstdint>
#include <functional>
#include <string>

namespace hostce {

class Device;

struct ContactScreenRequest {
    std::string screen;  // "display" or "edit"
    CEOID oid = 0;
    HWND owner = nullptr;
};

// Runs inside Display and Edit, before they return, as the person would use the screen meanwhile
// (it may change or delete the contact). An empty hook removes it.
void SetContactScreenHook(std::function<void(const ContactScreenRequest&)> hook);

// Logs the request and runs the hook.
void OpenContactScreen(Device& device, const ContactScreenRequest& request);

// The most bytes a picture stream holds before its writes fail as on a full store; a test sets it
// to show a short write. UINT64_MAX (no limit) by default.
void SetPictureStreamCapacity(uint64_t bytes);
uint64_t PictureStreamCapacity();

// Runs, on the reading thread, before a contact's picture is opened for reading; a test holds the
// read there. An empty hook removes it.
void SetPictureReadHook(std::function<void(CEOID)> hook);
void RunPictureReadHook(CEOID oid);

}  // namespace hostce
