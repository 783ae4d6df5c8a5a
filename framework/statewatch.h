// The table of state watches: at most 20 broker notifications that post a window message when a
// watched value changes, and the two helpers that touch the broker's values directly.
#pragma once

#include <hostce/snapi.h>
#include <hostce/types.h>

class StateWatch {
public:
    static constexpr int kMaxWatches = 20;

    // Registers one watch in the next free slot, with no condition; 1, or 0 when the table is
    // full. A refusal by the broker is not reported and still takes the slot.
    static int Add(HWND window, HKEY root, const WCHAR* key, const WCHAR* value, UINT message);
    // The contacts program's watch for message 1524 to 1531; other messages register nothing and
    // give 1.
    static int Watch(HWND window, UINT message);
    // Closes every open notification and empties the table.
    static void CloseAll();
    // Empties the table without closing anything (the start of the program).
    static void Reset();

    // The slots in use, and the handle a slot holds (null when it holds none).
    static int Count() { return s_count; }
    static HREGNOTIFY Slot(int index) { return index >= 0 && index < kMaxWatches ? s_handles[index] : nullptr; }

private:
    static HREGNOTIFY s_handles[kMaxWatches];
    static int s_count;
};

// Sets the phone's missed-call count to 0; 1 on success, else 0.
int ResetMissedCallCount();
// The phone's count of unread text messages, 0 when it cannot be read.
DWORD GetUnreadSmsCount();
