// The state one application object shares with the folders and items it hands out: the device, the
// logon window, which changes the window is told of, and how far it has read the journal.
#pragma once

#include <hostce/poom.h>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "pim/pimnotify.h"

namespace hostce {

class ContactStore;
class Device;

class PoomSession : public std::enable_shared_from_this<PoomSession> {
public:
    explicit PoomSession(std::shared_ptr<Device> device);
    ~PoomSession();
    PoomSession(const PoomSession&) = delete;
    PoomSession& operator=(const PoomSession&) = delete;

    ContactStore& Store();
    Device& TheDevice() { return *device_; }

    // E_FAIL when the store cannot be opened.
    HRESULT Logon(HWND owner);
    void Logoff();
    bool LoggedOn();
    HWND Owner();

    // PIMFOLDERNOTIFICATION_* flags; switching them on starts from the journal's end. With a logon
    // window, the window is then posted each change as the program waits.
    void SetNotifications(DWORD mask);
    DWORD Notifications();

    // The messages for the journal rows written since the session last looked (none when
    // notifications are off or the session is logged off); the session moves past them. When the
    // rows were pruned meanwhile, the messages say how the contacts differ from what it last saw.
    std::vector<PimNotification> TakeNotifications();

private:
    std::shared_ptr<Device> device_;
    ContactStore* store_;  // the device's, which lives as long as the device
    std::mutex mutex_;
    bool loggedOn_ = false;
    HWND owner_ = nullptr;
    DWORD mask_ = 0;
    int64_t cursor_ = 0;
    // While notifications are on: the session's place among the journal's readers, and the
    // version of each contact as the rows read so far left it.
    int64_t reader_ = 0;
    std::unordered_map<CEOID, int64_t> seen_;
};

}  // namespace hostce
