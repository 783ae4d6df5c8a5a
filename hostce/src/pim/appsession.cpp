// A contacts session.
#include "pim/appsession.h"

#include "core/process.h"
#include "device/device.h"
#include "pim/contactstore.h"
#include "pim/pimnotifier.h"

namespace hostce {

// The store is looked up once: every property read goes through it.
PoomSession::PoomSession(std::shared_ptr<Device> device)
    : device_(std::move(device)), store_(&device_->Service<ContactStore>()) {}

// The session leaves the store's readers only if notifications still gave it a place among them.
PoomSession::~PoomSession() {
    if (reader_) Store().RemoveReader(reader_);
}

ContactStore& PoomSession::Store() { return *store_; }

HRESULT PoomSession::Logon(HWND owner) {
    ContactStore& store = Store();
    if (!store.Ok()) return E_FAIL;
    // The cursor starts at the journal's end, so changes made before the logon are never reported.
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
    // Logoff switches notifications off, so after a later Logon they stay off until
    // SetNotifications is called again.
    mask_ = 0;
    if (reader_) Store().RemoveReader(reader_);
    reader_ = 0;
    seen_.clear();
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
    ContactStore& store = Store();
    // Bits outside PIMFOLDERNOTIFICATION_ALL are dropped.
    mask &= PIMFOLDERNOTIFICATION_ALL;
    bool tell = false;
    {
        std::lock_guard lock(mutex_);
        // Only switching from off to on or from on to off touches the reader; changing one nonzero
        // mask to another keeps the cursor and seen_.
        if (mask_ == 0 && mask != 0) {
            // The journal is followed from its end, with the contacts as they stand there.
            std::unordered_map<CEOID, ContactVersion> versions;
            int64_t last = 0;
            // When the snapshot fails, the cursor starts at the last change and seen_ stays empty.
            if (!store.Versions(versions, last)) last = store.LastChangeSeq();
            cursor_ = last;
            seen_.clear();
            for (const auto& [oid, version] : versions) seen_[oid] = version.seq;
            reader_ = store.AddReader(last);
        } else if (mask_ != 0 && mask == 0) {
            store.RemoveReader(reader_);
            reader_ = 0;
            seen_.clear();
        }
        mask_ = mask;
        // Watch runs after the lock is released, for every nonzero mask set while a logon window
        // exists, even an unchanged one.
        tell = mask_ != 0 && owner_ != nullptr;
    }
    if (tell) device_->Service<PimNotifier>().Watch(shared_from_this());
}

DWORD PoomSession::Notifications() {
    std::lock_guard lock(mutex_);
    return mask_;
}

std::vector<PimNotification> PoomSession::TakeNotifications() {
    std::vector<PimNotification> out;
    for (;;) {
        int64_t cursor = 0;
        DWORD mask = 0;
        {
            std::lock_guard lock(mutex_);
            // This is checked again on each pass, so a Logoff between batches ends the loop with
            // what was gathered so far.
            if (!loggedOn_ || mask_ == 0) return out;
            cursor = cursor_;
            mask = mask_;
        }
        constexpr int kBatch = 1000;
        bool lost = false;
        std::vector<PimChange> rows = Store().ChangesAfter(cursor, kBatch, lost);
        // Lost rows are replaced by the difference between seen_ and the contacts as they stand
        // now, and the cursor jumps to the snapshot's end.
        if (lost) {
            std::unordered_map<CEOID, ContactVersion> versions;
            int64_t last = 0;
            if (!Store().Versions(versions, last)) return out;
            std::lock_guard lock(mutex_);
            // Another thread moved the cursor meanwhile and hands out these changes itself.
            if (cursor_ != cursor) return out;
            rows = ChangesSince(seen_, versions, (mask & PIMFOLDERNOTIFICATION_REMOTE) ? 0 : ProcessId());
            cursor_ = last;
            seen_.clear();
            for (const auto& [oid, version] : versions) seen_[oid] = version.seq;
        } else if (rows.empty()) {
            break;
        } else {
            std::lock_guard lock(mutex_);
            // Another thread may have read the same rows meanwhile: only the one that moves the
            // cursor hands them out, so each row is told once.
            if (cursor_ != cursor) return out;
            // For rows 41 to 45 the cursor becomes 45.
            cursor_ = rows.back().seq;
            for (const PimChange& row : rows) {
                if (row.kind == PimChangeKind::Deleted) {
                    seen_.erase(row.oid);
                } else {
                    seen_[row.oid] = row.seq;
                }
            }
        }
        for (const PimNotification& n : NotificationsFor(rows, ProcessId(), mask)) out.push_back(n);
        // After a rebuild the loop always reads again past the new cursor; a full batch of 1000
        // may leave more rows waiting.
        if (!lost && rows.size() < size_t(kBatch)) break;
    }
    std::lock_guard lock(mutex_);
    // The early returns above skip this, so only a pass that reaches the end reports the session's
    // place to the store.
    if (reader_) Store().ReaderAt(reader_, cursor_);
    return out;
}

}  // namespace hostce
