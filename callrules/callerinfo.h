// CallerInfo: the caller of an incoming call under decision, filled per call by the in-call window.
#pragma once

#include <hostce/types.h>

struct CallerInfo {
    WCHAR number[256];  // as the phone reports it, zero-terminated
    WCHAR name[256];    // as the phone reports it; not used by the decision
    LONG contactOid;    // -1, 0 and 1 mean no contact
};
