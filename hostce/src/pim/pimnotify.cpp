// Journal rows to notification messages.
#include "pim/pimnotify.h"

namespace hostce {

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

}  // namespace hostce
