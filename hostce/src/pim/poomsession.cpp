// A contacts session.
#include "pim/poomsession.h"

#include "core/process.h"
#include "device/device.h"
#include "pim/contactstore.h"
#include "pim/pimnotifier.h"

namespace hostce {

PoomSession::PoomSession(std::shared_ptr<Device> device) : device_(std::move(device)) {}

ContactStore& PoomSession::Store() { return device_->Service<ContactStore>(); }

// A store that failed to open makes every Logon E_FAIL. The cursor starts at the journal's last
// row, so a fresh logon is told only of changes written after it.
HRESULT PoomSession::Logon(HWND owner) {
    ContactStore& store = Store();
    if (!store.Ok()) return E_FAIL;
    int64_t last = store.LastChangeSeq();
    std::lock_guard lock(mutex_);
    loggedOn_ = true;
    owner_ = owner;
    cursor_ = last;
    return S_OK;
}

void PoomSession::Logoff() {
    std::lock_guard lock(mutex_);
    loggedOn_ = false;
    owner_ = nullptr;
    mask_ = 0;
}

bool PoomSession::LoggedOn() {
    std::lock_guard lock(mutex_);
    return loggedOn_;
}

HWND PoomSession::Owner() {
    std::lock_guard lock(mutex_);
    return owner_;
}

void PoomSession::SetNotifications(DWORD mask) {
    int64_t last = Store().LastChangeSeq();
    bool tell = false;
    {
        std::lock_guard lock(mutex_);
        // Switching notifications on from off moves the cursor to the last row, so changes made
        // while they were off are never reported. Changing one nonzero mask to another keeps the
        // cursor, and bits outside PIMFOLDERNOTIFICATION_ALL are dropped.
        if (mask_ == 0 && mask != 0) cursor_ = last;
        mask_ = mask & PIMFOLDERNOTIFICATION_ALL;
        tell = mask_ != 0 && owner_ != nullptr;
    }
    // Watch is called only when there is a window for Deliver to post to, and outside mutex_.
    if (tell) device_->Service<PimNotifier>().Watch(shared_from_this());
}

DWORD PoomSession::Notifications() {
    std::lock_guard lock(mutex_);
    return mask_;
}

// Journal rows after the cursor are read in batches and turned into messages until a batch comes
// back short. For example, 2500 new rows are read as 1000, then 1000, then 500, and the loop
// stops. It returns at once when logged off or when the mask is 0.
std::vector<PimNotification> PoomSession::TakeNotifications() {
    std::vector<PimNotification> out;
    for (;;) {
        int64_t cursor = 0;
        DWORD mask = 0;
        {
            std::lock_guard lock(mutex_);
            if (!loggedOn_ || mask_ == 0) return out;
            cursor = cursor_;
            mask = mask_;
        }
        constexpr int kBatch = 1000;
        std::vector<PimChange> rows = Store().ChangesAfter(cursor, kBatch);
        if (rows.empty()) return out;
        {
            std::lock_guard lock(mutex_);
            // Another thread may have read the same rows meanwhile: only the one that moves the
            // cursor hands them out, so each row is told once.
            if (cursor_ != cursor) return out;
            cursor_ = rows.back().seq;
        }
        for (const PimNotification& n : NotificationsFor(rows, ProcessId(), mask)) out.push_back(n);
        // A full batch may leave more rows behind it, so the loop reads again; a short batch means
        // the journal's end was reached.
        if (rows.size() < size_t(kBatch)) return out;
    }
}

}  // namespace hostce
