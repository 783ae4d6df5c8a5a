// The watch table and the contacts program's watches.
#include "framework/statewatch.h"

#include <hostce/win.h>

HREGNOTIFY StateWatch::s_handles[StateWatch::kMaxWatches] = {};
int StateWatch::s_count = 0;

namespace {

struct KnownWatch {
    UINT message;
    HKEY root;
    const WCHAR* key;
    const WCHAR* value;
};

// The values behind the contacts program's messages; 1530 and 1531 are two watches on one value.
const KnownWatch kKnownWatches[] = {
    {WM_USER + 500, HKEY_LOCAL_MACHINE, u"System\\State\\DateTime", u"Time"},
    {WM_USER + 501, HKEY_LOCAL_MACHINE, u"System\\State\\DateTime", u"Date"},
    {WM_USER + 502, HKEY_CURRENT_USER, u"System\\State\\Veduv", u"Missed Call Count"},
    {WM_USER + 503, HKEY_CURRENT_USER, u"System\\State\\Messages\\SMS\\Unread", u"Count"},
    {WM_USER + 504, HKEY_CURRENT_USER, u"System\\State\\Messages\\VMail\\Total\\Unread", u"Count"},
    {WM_USER + 505, HKEY_CURRENT_USER, u"System\\State\\Messages\\TotalEmail\\Unread", u"Count"},
    {WM_USER + 506, HKEY_LOCAL_MACHINE, u"System\\State\\Veduv", u"Status"},
    {WM_USER + 507, HKEY_LOCAL_MACHINE, u"System\\State\\Veduv", u"Status"},
};

}  // namespace

int StateWatch::Add(HWND window, HKEY root, const WCHAR* key, const WCHAR* value, UINT message) {
    if (s_count >= kMaxWatches) return 0;
    // A slot emptied by Reset may still hold a live notification from before.
    HREGNOTIFY& slot = s_handles[s_count];
    if (slot) RegistryCloseNotification(slot);
    slot = nullptr;
    RegistryNotifyWindow(root, key, value, window, message, 0, nullptr, &slot);
    s_count++;
    return 1;
}

int StateWatch::Watch(HWND window, UINT message) {
    for (const KnownWatch& known : kKnownWatches) {
        if (known.message == message) return Add(window, known.root, known.key, known.value, message);
    }
    return 1;
}

void StateWatch::CloseAll() {
    // Each slot is nulled as it is closed, so a later Add or CloseAll never closes it again.
    for (HREGNOTIFY& slot : s_handles) {
        if (slot) RegistryCloseNotification(slot);
        slot = nullptr;
    }
    s_count = 0;
}

void StateWatch::Reset() { s_count = 0; }

int ResetMissedCallCount() {
    return RegistrySetDWORD(HKEY_CURRENT_USER, u"System\\State\\Veduv", u"Missed Call Count", 0) == S_OK ? 1 : 0;
}

DWORD GetUnreadSmsCount() {
    DWORD count = 0;
    if (FAILED(RegistryGetDWORD(HKEY_CURRENT_USER, u"System\\State\\Messages\\SMS\\Unread", u"Count", &count)))
        return 0;
    return count;
}
