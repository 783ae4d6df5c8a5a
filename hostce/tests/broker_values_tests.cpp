// The broker's single values: the readers' failures, a fresh phone's state values, and the
// clock's "Time" and "Date" with their watches as each minute begins.
#include "broker_fixture.h"

#include <virtualclock.h>

#include <hostce/time.h>
#include <cstring>

using hostce::test::BrokerTest;
using hostce::test::Note;
using hostce::test::VirtualClock;

namespace {

// Both keys are relative paths: kTest is opened under HKEY_CURRENT_USER only, while kPhone is read
// under HKEY_LOCAL_MACHINE for call values and under HKEY_CURRENT_USER for the missed call count.
constexpr char16_t kTest[] = u"Software\\Test";
constexpr char16_t kPhone[] = u"System\\State\\Veduv";

// Writes exactly size bytes, so a value can be stored too short for its type or without a
// terminator. An ASSERT failure here returns from Put only, not from the test that called it.
void Put(const char16_t* name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kTest, 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(key);
}

// Returns -1 when the key or value is missing, when the type is not REG_BINARY, or when the size
// is not 8. A comparison with At then fails instead of reading a partial number.
int64_t Stored(HKEY root, const char16_t* key, const char16_t* name) {
    HKEY open = nullptr;
    if (RegOpenKeyExW(root, key, 0, 0, &open) != ERROR_SUCCESS) return -1;
    int64_t units = -1;
    // size is the capacity of units in bytes, so a longer value fails the query rather than
    // overrunning units.
    DWORD size = 8, type = 0;
    if (RegQueryValueExW(open, name, nullptr, &type, reinterpret_cast<BYTE*>(&units), &size) != ERROR_SUCCESS ||
        type != REG_BINARY || size != 8)
        units = -1;
    RegCloseKey(open);
    return units;
}

// Seconds and milliseconds are zero, matching a value that holds only the minute. The two FILETIME
// halves are joined into one 64-bit count, the same form Stored returns.
int64_t At(WORD y, WORD mo, WORD d, WORD h, WORD mi) {
    SYSTEMTIME t{y, mo, 0, d, h, mi, 0, 0};
    FILETIME f{};
    SystemTimeToFileTime(&t, &f);
    return int64_t((uint64_t(f.dwHighDateTime) << 32) | f.dwLowDateTime);
}

}  // namespace

using BrokerValues = BrokerTest;

// Every failed read below must leave the caller's buffer holding its starting contents, 0xDEAD or
// "xxxxx".
TEST_F(BrokerValues, FailedReadsLeaveTheCallersBufferAsItWas) {
    const BYTE three[] = {1, 2, 3};
    const char16_t bare[] = {u'A', u'b'};  // stored without its terminator
    Put(u"Short", REG_DWORD, three, sizeof three);
    // 12 bytes is "Seven" with its terminator: 6 char16_t of 2 bytes each.
    Put(u"Text", REG_SZ, u"Seven", 12);
    Put(u"Bare", REG_SZ, bare, sizeof bare);
    DWORD number = 0xDEAD;
    struct Case {
        const char16_t* key;
        const char16_t* name;
    } noNumber[] = {{u"Software\\Missing", u"Count"}, {kTest, u"Missing"}, {kTest, u"Short"}, {kTest, u"Text"}};
    // The four failures are a missing key, a missing value, a 3-byte REG_DWORD and a REG_SZ value.
    for (const Case& c : noNumber) {
        EXPECT_TRUE(FAILED(RegistryGetDWORD(HKEY_CURRENT_USER, c.key, c.name, &number)));
        // The name is narrowed one char16_t to one char, which is enough for these ASCII names.
        EXPECT_EQ(number, 0xDEADu) << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
    }

    WCHAR text[6];
    // sizeof text is 12 bytes, the same as u"xxxxx" with its terminator, so the copy fills the
    // whole array.
    std::memcpy(text, u"xxxxx", sizeof text);
    EXPECT_TRUE(FAILED(RegistryGetString(HKEY_CURRENT_USER, kTest, u"Missing", text, 6)));
    EXPECT_TRUE(FAILED(RegistryGetString(HKEY_CURRENT_USER, kTest, u"Short", text, 6)));
    // A capacity of 5 characters cannot hold "Seven" plus its terminator (6), so the read fails
    // and must leave the "xxxxx" filled in above.
    EXPECT_EQ(RegistryGetString(HKEY_CURRENT_USER, kTest, u"Text", text, 5),
              HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::u16string(text), u"xxxxx");
    EXPECT_EQ(RegistryGetString(HKEY_CURRENT_USER, kTest, u"Text", text, 6), S_OK);
    EXPECT_EQ(std::u16string(text), u"Seven");
    // "Bare" is 4 bytes, two characters with no terminator; a capacity of 6 leaves room for the
    // one the reader adds.
    EXPECT_EQ(RegistryGetString(HKEY_CURRENT_USER, kTest, u"Bare", text, 6), S_OK);
    EXPECT_EQ(std::u16string(text), u"Ab") << "a text stored without its terminator is terminated";
}

// Each expected value is one the device writes for a fresh phone; nothing in this test writes
// them.
TEST_F(BrokerValues, AFreshPhoneHasItsStateValues) {
    struct Number {
        HKEY root;
        const char16_t* key;
        const char16_t* name;
        DWORD value;
    } numbers[] = {
        {HKEY_LOCAL_MACHINE, kPhone, u"Status", 0},
        {HKEY_LOCAL_MACHINE, kPhone, u"Incoming Caller OID", 0},
        {HKEY_LOCAL_MACHINE, kPhone, u"Caller OID", 0},
        {HKEY_LOCAL_MACHINE, kPhone, u"Active Call Count", 0},
        {HKEY_LOCAL_MACHINE, kPhone, u"Signal Strength Raw", 80},
        {HKEY_LOCAL_MACHINE, u"System\\State\\Battery", u"Main", 100u << 16},
        {HKEY_CURRENT_USER, kPhone, u"Missed Call Count", 0},
        {HKEY_CURRENT_USER, u"System\\State\\Messages\\SMS\\Unread", u"Count", 0},
        {HKEY_CURRENT_USER, u"System\\State\\Messages\\VMail\\Total\\Unread", u"Count", 0},
        {HKEY_CURRENT_USER, u"System\\State\\Messages\\TotalEmail\\Unread", u"Count", 0},
        {HKEY_CURRENT_USER, u"System\\State\\Appointments\\Current", u"Busy Status", 0},
    };
    for (const Number& n : numbers) {
        // 0xDEAD rather than 0, so a read that succeeds without writing would not pass for the
        // expected zeros.
        DWORD value = 0xDEAD;
        EXPECT_EQ(RegistryGetDWORD(n.root, n.key, n.name, &value), S_OK);
        EXPECT_EQ(value, n.value);
    }
    const char16_t* texts[] = {
        u"Incoming Caller Number",        u"Incoming Caller Name", u"Caller Number", u"Caller Name",
        u"Last Incoming Caller PropName", u"Current Operator Name"};
    for (const char16_t* name : texts) {
        // Only the result code is checked here; these texts may be empty.
        WCHAR text[64] = u"unread";
        EXPECT_EQ(RegistryGetString(HKEY_LOCAL_MACHINE, kPhone, name, text, 64), S_OK);
    }
    // Zeroed, so if the read wrote nothing the text would be empty and the check below would fail.
    WCHAR op[64] = {};
    RegistryGetString(HKEY_LOCAL_MACHINE, kPhone, u"Current Operator Name", op, 64);
    EXPECT_FALSE(std::u16string(op).empty());
}

TEST_F(BrokerValues, TimeAndDateFollowTheClockAndNotifyAsEachMinuteBegins) {
    // The clock starts at 23:58:30, thirty seconds before the next minute and ninety seconds
    // before midnight.
    VirtualClock clock(1000, SYSTEMTIME{2026, 1, 0, 5, 23, 58, 30, 0});
    constexpr char16_t kDateTime[] = u"System\\State\\DateTime";
    // Time holds the current minute with its seconds dropped, and Date holds the day's midnight.
    EXPECT_EQ(Stored(HKEY_LOCAL_MACHINE, kDateTime, u"Time"), At(2026, 1, 5, 23, 58));
    // The lowercase name is expected to find the value stored as "Date".
    EXPECT_EQ(Stored(HKEY_LOCAL_MACHINE, kDateTime, u"date"), At(2026, 1, 5, 0, 0));
    // Pump returns one Note for each watched value that changed, carrying the number given here.
    Watch(HKEY_LOCAL_MACHINE, kDateTime, u"Time", 1524);
    Watch(HKEY_LOCAL_MACHINE, kDateTime, u"Date", 1525);

    // 29999 ms takes the clock to 23:58:59.999, still the same minute, so nothing fires. The next
    // millisecond reaches 23:59:00.
    clock.Advance(29999);
    EXPECT_TRUE(Pump().empty());
    clock.Advance(1);
    EXPECT_EQ(Pump(), (std::vector<Note>{{1524, 0, 0}}));
    EXPECT_EQ(Stored(HKEY_LOCAL_MACHINE, kDateTime, u"Time"), At(2026, 1, 5, 23, 59));
    // Midnight changes both, in registration order.
    clock.Advance(60000);
    // 23:59:00 plus 60000 ms is 00:00:00 of the next day, so Time and Date both change.
    EXPECT_EQ(Pump(), (std::vector<Note>{{1524, 0, 0}, {1525, 0, 0}}));
    EXPECT_EQ(Stored(HKEY_LOCAL_MACHINE, kDateTime, u"Date"), At(2026, 1, 6, 0, 0));
    // A jump over several minutes is one change.
    clock.Advance(180000);
    // 180000 ms moves from 00:00 to 00:03 of the same day, so Date does not change.
    EXPECT_EQ(Pump(), (std::vector<Note>{{1524, 0, 0}}));
}
