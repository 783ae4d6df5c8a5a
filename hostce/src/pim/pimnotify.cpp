// Journal rows to notification messages.
#include "pim/pimnotify.h"

#include <algorithm>

namespace hostce {

// Each row gives at most one message. The row's pid picks the local or the remote side, the mask
// drops a side not asked for, and the kind adds 0, 1 or 2 to that side's created message. For
// example, a Deleted row from another process with PIMFOLDERNOTIFICATION_REMOTE in the mask gives
// PIM_ITEM_CREATED_REMOTE + 1.
std::vector<PimNotification> NotificationsFor(const std::vector<PimChange>& rows, int ownPid, DWORD mask) {
    std::vector<PimNotification> out;
    for (const auto& row : rows) {
        bool local = row.pid == ownPid;
        if (!(mask & (local ? PIMFOLDERNOTIFICATION_LOCAL : PIMFOLDERNOTIFICATION_REMOTE))) continue;
        UINT base = local ? PIM_ITEM_CREATED_LOCAL : PIM_ITEM_CREATED_REMOTE;
        UINT offset = row.kind == PimChangeKind::Created ? 0 : row.kind == PimChangeKind::Deleted ? 1 : 2;
        out.push_back(PimNotification{base + offset, row.oid});
    }
    return out;
}

// A contact in seen but not in now is Deleted with seq 0. One in now but not in seen is Created.
// One in both is Changed only when its seq differs, so an equal seq gives no row.
std::vector<PimChange> ChangesSince(const std::unordered_map<CEOID, int64_t>& seen,
                                    const std::unordered_map<CEOID, ContactVersion>& now, int deleterPid) {
    std::vector<PimChange> deleted, written;
    for (const auto& [oid, seq] : seen) {
        if (!now.contains(oid)) deleted.push_back(PimChange{0, deleterPid, "", PimChangeKind::Deleted, oid});
    }
    for (const auto& [oid, version] : now) {
        auto was = seen.find(oid);
        if (was == seen.end()) {
            written.push_back(PimChange{version.seq, version.pid, "", PimChangeKind::Created, oid});
        } else if (was->second != version.seq) {
            written.push_back(PimChange{version.seq, version.pid, "", PimChangeKind::Changed, oid});
        }
    }
    // Both maps are unordered, so sorting makes the result repeatable. Deletions go by oid, and
    // the rest by the seq of their last change, with ties broken by oid.
    std::sort(deleted.begin(), deleted.end(), [](const PimChange& a, const PimChange& b) { return a.oid < b.oid; });
    std::sort(written.begin(), written.end(),
              [](const PimChange& a, const PimChange& b) { return a.seq != b.seq ? a.seq < b.seq : a.oid < b.oid; });
    deleted.insert(deleted.end(), written.begin(), written.end());
    return deleted;
}

}  // namespace hostce
