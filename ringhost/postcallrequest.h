// PostCallRequest: a finished call as the in-call window hands it to the post-call screen.
#pragma once

#include <hostce/time.h>
#include <hostce/types.h>

class CBlockList;

// How a call went; the post-call screen chooses its header by it.
enum CallKind : int {
    CallKindIncomingConnected = 0,
    CallKindIncoming = 1,
    CallKindOutgoingConnected = 3,
    CallKindOutgoing = 4,
    CallKindEnded = 5,
};

struct PostCallRequest {
    const WCHAR* name;
    const WCHAR* number;      // as the screen shows it (located: "+1 (425) 555-0111")
    const WCHAR* numberType;  // may be empty
    const WCHAR* location;    // "Unknown" when the caller was not located
    LONG contactOid;          // -1 unknown
    SYSTEMTIME start;
    LONG seconds;
    CBlockList* blockList;  // the rule engine's, not owned
    int kind;               // a CallKind
    // The number as the phone gives it, which is dialled back, messaged and blocked; null: number.
    const WCHAR* phoneNumber;
};
