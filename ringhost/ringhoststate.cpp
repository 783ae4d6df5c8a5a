// The phone server's watches and the readers of the phone's values.
#include "ringhost/ringhoststate.h"

#include <hostce/reg.h>

#include "callrules/callruleengine.h"

namespace {

constexpr WCHAR kPhoneKey[] = u"System\\State\\Veduv";
constexpr WCHAR kBatteryKey[] = u"System\\State\\Battery";
constexpr WCHAR kSuiteKey[] = u"SOFTWARE\\Tovrani\\VeduvZelkin";

constexpr int kHandleCount = 20;
HREGNOTIFY s_handles[kHandleCount] = {};

enum class Condition { Every, Masked, NotEmpty };

struct Watch {
    UINT message;
    HKEY root;
    const WCHAR* key;
    const WCHAR* value;
    Condition condition;
    DWORD mask;
};

const Watch kWatches[kRinghostWatchCount] = {
    {1524, HKEY_LOCAL_MACHINE, kPhoneKey, u"Status", Condition::Masked, kPhoneStatusIncoming},
    {1525, HKEY_LOCAL_MACHINE, kPhoneKey, u"Incoming Caller Name", Condition::NotEmpty, 0},
    {1526, HKEY_CURRENT_USER, kSuiteKey, u"Blocklistchanged", Condition::Masked, 0xF},
    {1527, HKEY_CURRENT_USER, kSuiteKey, u"Ringtonerulechanged", Condition::Masked, 0xF},
    {1528, HKEY_CURRENT_USER, kSuiteKey, u"Ruleboardchanged", Condition::Masked, 0xF},
    {1529, HKEY_LOCAL_MACHINE, kPhoneKey, u"Status", Condition::Masked, kPhoneStatusCalling},
    {1530, HKEY_LOCAL_MACHINE, kPhoneKey, u"Status", Condition::Masked, kPhoneStatusTalking},
    {1531, HKEY_LOCAL_MACHINE, kBatteryKey, u"Main", Condition::Masked, 0xFFFF0000},
    {1532, HKEY_LOCAL_MACHINE, kPhoneKey, u"Signal Strength Raw", Condition::Every, 0},
    {1533, HKEY_LOCAL_MACHINE, kPhoneKey, u"Current Operator Name", Condition::Every, 0},
    {1534, HKEY_LOCAL_MACHINE, kPhoneKey, u"Active Call Count", Condition::Every, 0},
    {1535, HKEY_LOCAL_MACHINE, kPhoneKey, u"Caller Number", Condition::Every, 0},
    {1536, HKEY_CURRENT_USER, u"ControlPanel\\SoundCategories\\Ring", u"InitVol", Condition::Every, 0},
    {1537, HKEY_CURRENT_USER, u"ControlPanel\\Sounds\\RingTone0", u"Sound", Condition::Every, 0},
    {1538, HKEY_LOCAL_MACHINE, u"System\\State\\DateTime", u"Time", Condition::Every, 0},
    {1539, HKEY_LOCAL_MACHINE, kPhoneKey, u"Incoming Caller OID", Condition::Every, 0},
    {1540, HKEY_LOCAL_MACHINE, kPhoneKey, u"Caller OID", Condition::Every, 0},
    {1541, HKEY_CURRENT_USER, kSuiteKey, kGeneralOptionsValue, Condition::Every, 0},
};

// Always reads under the phone's state key in HKEY_LOCAL_MACHINE, so only the phone's text values
// can be read through it. A null buffer or a size of 0 gives 0 without touching the registry.
int ReadText(const WCHAR* name, WCHAR* buffer, UINT size) {
    if (!buffer || size == 0) return 0;
    return RegistryGetString(HKEY_LOCAL_MACHINE, kPhoneKey, name, buffer, size) == S_OK ? 1 : 0;
}

// The DWORD is stored as a LONG bit for bit, so a value of 0x80000000 or more comes back negative.
// No output is written when the read fails.
int ReadNumber(HKEY root, const WCHAR* key, const WCHAR* name, LONG* number) {
    DWORD value = 0;
    if (!number || RegistryGetDWORD(root, key, name, &value) != S_OK) return 0;
    *number = LONG(value);
    return 1;
}

// Tests the bit against the value as read now; nothing is cached, so a change made by the settings
// program counts at the next call.
int OptionBit(DWORD bit) {
    DWORD options = 0;
    if (RegistryGetDWORD(HKEY_CURRENT_USER, kSuiteKey, kGeneralOptionsValue, &options) != S_OK) return 1;
    return (options & bit) ? 1 : 0;
}

}  // namespace

// The closing loop runs over all 20 slots, not only the 18 in use, so a second registration never
// leaves an older watch notifying alongside the new one.
void RegisterStateWatches(HWND window) {
    for (HREGNOTIFY& handle : s_handles) {
        if (handle) RegistryCloseNotification(handle);
        handle = nullptr;
    }
    for (int i = 0; i < kRinghostWatchCount; ++i) {
        const Watch& watch = kWatches[i];
        // Zero-initialised for each watch. An Every watch passes no condition at all, so any
        // change of its value posts its message.
        NOTIFICATIONCONDITION condition{};
        NOTIFICATIONCONDITION* when = nullptr;
        // Masked watches notify only when a bit inside the mask changes. For example, the three
        // Status watches differ only in their bit, so each bit gets its own message.
        if (watch.condition == Condition::Masked) {
            condition.ctComparisonType = REG_CT_ANYCHANGE;
            condition.dwMask = watch.mask;
            when = &condition;
        } else if (watch.condition == Condition::NotEmpty) {
            // The phone's caller name notifies only when its new value differs from the empty
            // string, so clearing the name posts nothing.
            condition.ctComparisonType = REG_CT_NOT_EQUAL;
            condition.dwMask = 0;
            condition.TargetValue.psz = u"";
            when = &condition;
        }
        // Watch i is registered under its own message and kept in slot i, so the table order ties
        // slots to messages. The result is not checked.
        RegistryNotifyWindow(watch.root, watch.key, watch.value, window, watch.message, 0, when, &s_handles[i]);
    }
}

// The bound is the slot count, not the watch count: indexes 18 and 19 are valid and give null.
HREGNOTIFY RinghostWatch(int index) { return index >= 0 && index < kHandleCount ? s_handles[index] : nullptr; }

int ReadIncomingCallerNumber(WCHAR* buffer, UINT size) { return ReadText(u"Incoming Caller Number", buffer, size); }
int ReadIncomingCallerName(WCHAR* buffer, UINT size) { return ReadText(u"Incoming Caller Name", buffer, size); }
int ReadIncomingCallerOid(LONG* oid) { return ReadNumber(HKEY_LOCAL_MACHINE, kPhoneKey, u"Incoming Caller OID", oid); }
int ReadCallerNumber(WCHAR* buffer, UINT size) { return ReadText(u"Caller Number", buffer, size); }
int ReadCallerName(WCHAR* buffer, UINT size) { return ReadText(u"Caller Name", buffer, size); }
int ReadCallerOid(LONG* oid) { return ReadNumber(HKEY_LOCAL_MACHINE, kPhoneKey, u"Caller OID", oid); }
int ReadSignalStrength(LONG* strength) {
    return ReadNumber(HKEY_LOCAL_MACHINE, kPhoneKey, u"Signal Strength Raw", strength);
}
int ReadOperatorName(WCHAR* buffer, UINT size) { return ReadText(u"Current Operator Name", buffer, size); }
// The size is fixed at 8, so the caller's buffer must hold at least 8 characters.
int ReadLastCallerPropName(WCHAR* buffer) { return ReadText(u"Last Incoming Caller PropName", buffer, 8); }
int ReadActiveCallCount(LONG* count) { return ReadNumber(HKEY_LOCAL_MACHINE, kPhoneKey, u"Active Call Count", count); }
// Goes through ReadNumber's LONG and back to DWORD, so every bit of Status, the high talking bit
// included, comes out as the phone set it.
int ReadPhoneStatus(DWORD* status) {
    LONG value = 0;
    if (!status || !ReadNumber(HKEY_LOCAL_MACHINE, kPhoneKey, u"Status", &value)) return 0;
    *status = DWORD(value);
    return 1;
}

// Each option is its own bit of the same value, tested by OptionBit.
int IncomingScreenEnabled() { return OptionBit(kGeneralOptionIncomingScreen); }
int PostCallEnabled() { return OptionBit(kGeneralOptionPostCall); }
int CheekGuardEnabled() { return OptionBit(kGeneralOptionCheekGuard); }
