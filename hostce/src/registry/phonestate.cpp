// The fresh phone's state values and the clock's values.
#include "registry/phonestate.h"

#include <hostce/reg.h>
#include <hostce/time.h>

#include "core/clock.h"
#include "device/device.h"
#include "device/freshphone.h"
#include "device/phonepath.h"

namespace hostce {

namespace {

// FILETIME counts 100 ns units: 60 s × 1000 ms × 10000 units per ms gives 600,000,000 per minute.
constexpr int64_t kUnitsPerMinute = 60LL * 1000 * 10000;
constexpr int64_t kUnitsPerDay = 24 * 60 * kUnitsPerMinute;

// Holds the value's 4 bytes in host byte order as REG_DWORD.
RegValue Dword(uint32_t value) { return RegValue{REG_DWORD, std::string(reinterpret_cast<const char*>(&value), 4)}; }

// Stores UTF-16 with its terminator, so "" takes 2 bytes and "Vesk Net" takes 18.
RegValue Text(const char16_t* text) {
    std::u16string wide(text);
    return RegValue{REG_SZ, std::string(reinterpret_cast<const char*>(wide.c_str()), (wide.size() + 1) * 2)};
}

// Holds the count's 8 bytes, as the FILETIME that the clock's values use.
RegValue FileTime(int64_t units) { return RegValue{REG_BINARY, std::string(reinterpret_cast<const char*>(&units), 8)}; }

struct StateDefault {
    int64_t root;
    const char16_t* key;
    const char16_t* name;
    RegValue value;
};

// Every state value the suite reads or watches, as a phone that has just been switched on shows
// it: idle, no caller, full battery, good signal, nothing unread, nothing missed, not busy.
constexpr char16_t kPhone[] = u"System\\State\\Veduv";

// The list is built on first use and never destroyed.
const std::vector<StateDefault>& Defaults() {
    static const auto* defaults = new std::vector<StateDefault>{
        {kRootLocalMachine, kPhone, u"Status", Dword(0)},
        {kRootLocalMachine, kPhone, u"Incoming Caller Number", Text(u"")},
        {kRootLocalMachine, kPhone, u"Incoming Caller Name", Text(u"")},
        {kRootLocalMachine, kPhone, u"Incoming Caller OID", Dword(0)},
        {kRootLocalMachine, kPhone, u"Caller Number", Text(u"")},
        {kRootLocalMachine, kPhone, u"Caller Name", Text(u"")},
        {kRootLocalMachine, kPhone, u"Caller OID", Dword(0)},
        {kRootLocalMachine, kPhone, u"Last Incoming Caller PropName", Text(u"")},
        {kRootLocalMachine, kPhone, u"Active Call Count", Dword(0)},
        {kRootLocalMachine, kPhone, u"Signal Strength Raw", Dword(80)},
        {kRootLocalMachine, kPhone, u"Current Operator Name", Text(u"Vesk Net")},
        // The battery's strength in percent in the high word; the low word holds state bits.
        {kRootLocalMachine, u"System\\State\\Battery", u"Main", Dword(100u << 16)},
        // Stored so that the key and its values can be listed; reads are answered by the clock.
        {kRootLocalMachine, kDateTimeKey, kTimeValue, FileTime(0)},
        {kRootLocalMachine, kDateTimeKey, kDateValue, FileTime(0)},
        {kRootCurrentUser, kPhone, u"Missed Call Count", Dword(0)},
        {kRootCurrentUser, u"System\\State\\Messages\\SMS\\Unread", u"Count", Dword(0)},
        {kRootCurrentUser, u"System\\State\\Messages\\VMail\\Total\\Unread", u"Count", Dword(0)},
        {kRootCurrentUser, u"System\\State\\Messages\\TotalEmail\\Unread", u"Count", Dword(0)},
        {kRootCurrentUser, u"System\\State\\Appointments\\Current", u"Busy Status", Dword(0)},
    };
    return *defaults;
}

// Writes the value only when it is absent, in one read-modify-write.
bool SetIfAbsent(RegistryStore& store, const StateDefault& entry) {
    // When the key and value are already there, nothing is written. Otherwise Update creates the
    // key path, and the lambda keeps any value found inside the write, so an existing value is
    // never overwritten.
    if (int64_t id = store.FindKey(entry.root, entry.key); id && store.GetValue(id, entry.name)) return true;
    return store.Update(entry.root, entry.key, entry.name,
                        [&](const std::optional<RegValue>& old) { return old ? old : std::optional(entry.value); });
}

// Names are compared after FoldName on both sides, as the store compares value names.
bool IsTimeOrDate(const std::u16string& name) {
    std::u16string folded = FoldName(name);
    return folded == FoldName(kTimeValue) || folded == FoldName(kDateValue);
}

// The clock's UTC count is split into the FILETIME's low and high DWORDs and turned into local
// time. If that conversion fails, the UTC count is used unchanged.
int64_t LocalUnitsNow() {
    int64_t utc = Clock::Get().UtcFileTime();
    FILETIME u{DWORD(uint64_t(utc)), DWORD(uint64_t(utc) >> 32)}, local{};
    if (!FileTimeToLocalFileTime(&u, &local)) return utc;
    return int64_t((uint64_t(local.dwHighDateTime) << 32) | local.dwLowDateTime);
}

}  // namespace

// Example: "\System\\State\" has the parts System and State, giving the folded parts joined by one
// backslash. Leading, trailing and doubled separators all vanish.
std::u16string FoldedKeyPath(const std::u16string& path) {
    std::u16string folded, part;
    auto flush = [&] {
        if (part.empty()) return;
        if (!folded.empty()) folded += u'\\';
        folded += FoldName(part);
        part.clear();
    };
    for (char16_t c : path) {
        if (c == u'\\') {
            flush();
        } else {
            part += c;
        }
    }
    flush();
    return folded;
}

bool IsClockValue(int64_t root, const std::u16string& foldedPath, const std::u16string& name) {
    // The folded clock key is computed once and kept for the program's life.
    static const std::u16string* clockKey = new std::u16string(FoldedKeyPath(kDateTimeKey));
    // The cheap root and name tests run before the path comparison.
    return root == kRootLocalMachine && IsTimeOrDate(name) && foldedPath == *clockKey;
}

// Rounds down to the start of the unit. With "Time" and now = 1,000,000,000, the remainder is
// 400,000,000, so the value is 600,000,000.
RegValue ClockValueNow(const std::u16string& name) {
    int64_t now = LocalUnitsNow();
    bool date = FoldName(name) == FoldName(kDateValue);
    int64_t unit = date ? kUnitsPerDay : kUnitsPerMinute;
    return FileTime(now - now % unit);
}

uint32_t MsToNextMinute() {
    int64_t now = LocalUnitsNow();
    // Takes the units left in the minute, rounded up to whole milliseconds by adding 9999 before
    // dividing by 10000. With 15,000 units left it returns 2. Exactly at a minute's start it
    // returns 60000.
    return uint32_t((kUnitsPerMinute - now % kUnitsPerMinute + 9999) / 10000);
}

// The shell's own entries for the phone's contacts application: the contacts button's command and
// today item 113, which opens it.
const std::vector<StateDefault>& ShellDefaults() {
    static const auto* defaults = new std::vector<StateDefault>{
        {kRootLocalMachine, u"Software\\Microsoft\\Shell\\Rai\\:MSCONTACTS", u"1", Text(kPhoneContactsCommand)},
        {kRootCurrentUser, u"SOFTWARE\\Microsoft\\Today\\Keys\\113", u"", Text(u"Contacts")},
        {kRootCurrentUser, u"SOFTWARE\\Microsoft\\Today\\Keys\\113", u"Open", Text(u":MSCONTACTS")},
    };
    return *defaults;
}

// The "shell" and "state" parts are recorded separately by LayOutFreshPart. Only the state part's
// result is returned.
bool LayOutPhoneState(Device& device, RegistryStore& store) {
    LayOutFreshPart(device, "shell", [&store] {
        if (!store.Ok()) return false;
        bool ok = true;
        // SetIfAbsent runs before "&& ok", so one failed entry does not stop the remaining ones
        // from being tried.
        for (const StateDefault& entry : ShellDefaults()) ok = SetIfAbsent(store, entry) && ok;
        return ok;
    });
    return LayOutFreshPart(device, "state", [&store] {
        if (!store.Ok()) return false;
        bool ok = true;
        for (const StateDefault& entry : Defaults()) ok = SetIfAbsent(store, entry) && ok;
        return ok;
    });
}

// The name test comes first, so ordinary values cost no KeyPath lookup. nullopt tells the caller
// to use the stored value.
std::optional<RegValue> ComputedStateValue(RegistryStore& store, int64_t key, const std::u16string& name) {
    if (!IsTimeOrDate(name)) return std::nullopt;
    int64_t root = 0;
    std::u16string path;
    if (!store.KeyPath(key, root, path) || !IsClockValue(root, FoldedKeyPath(path), name)) return std::nullopt;
    return ClockValueNow(name);
}

}  // namespace hostce
