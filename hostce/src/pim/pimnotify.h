// The change notifications a contacts session owes its logon window, read from the journal.
#pragma once

#include <hostce/poom.h>
#include <unordered_map>
#include <vector>

#include "pim/contactstore.h"

namespace hostce {

struct PimNotification {
    UINT message = 0;  // PIM_ITEM_CREATED_LOCAL ... PIM_ITEM_CHANGED_REMOTE
    CEOID oid = 0;     // the wParam
    bool operator==(const PimNotification&) const = default;
};

// The messages for journal rows, in write order: a row written by process ownPid is a local change,
// any other a remote one; mask (PIMFOLDERNOTIFICATION_*) says which of the two are wanted.
std::vector<PimNotification> NotificationsFor(const std::vector<PimChange>& rows, int ownPid, DWORD mask);

// The changes that take a reader from the contacts as it last saw them (oid to the journal row of
// each one's last change) to their versions now: the deletions first, then the contacts made or
// changed, in the order of their last changes. Who deleted a contact is no longer known: those
// rows carry deleterPid.
std::vector<PimChange> ChangesSince(const std::unordered_map<CEOID, int64_t>& seen,
                                    const std::unordered_map<CEOID, ContactVersion>& now, int deleterPid);

}  // namespace hostce
