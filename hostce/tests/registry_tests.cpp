// The registry calls and the change journal on a temporary device.
#include <devicetest.h>
#include <hostce/reg.h>
#include <cstring>

#include "core/process.h"
#include "device/device.h"
#include "registry/registrystore.h"

using hostce::test::DeviceTest;

namespace {

// Creates the key, or opens it if it exists. A failure is only recorded by EXPECT_EQ, so the
// caller goes on with whatever handle came back.
HKEY Create(HKEY root, const char16_t* path) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS);
    return key;
}

// Writes the four bytes of value as REG_DWORD. It returns the result rather than asserting, so
// tests can check errors such as ERROR_KEY_DELETED on a dead handle.
LONG SetDword(HKEY key, const char16_t* name, DWORD value) {
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
}

// Tests read 0xDEAD as "missing". It comes back when the key will not open, and also when the
// value is absent, because value starts as 0xDEAD and the query's result is not checked.
DWORD GetDword(HKEY root, const char16_t* path, const char16_t* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, 0, &key) != ERROR_SUCCESS) return 0xDEAD;
    DWORD value = 0xDEAD, size = 4, type = 0;
    RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return value;
}

// This is the current device's registry service, reached directly for Settle and the journal,
// which the Reg* calls do not expose.
hostce::RegistryStore& Store() { return hostce::Device::Current()->Service<hostce::RegistryStore>(); }

}  // namespace

class Registry : public DeviceTest {};

// Value names and key paths are matched without regard to case: the cases ask for "generaloptions"
// and "NAME", and the final read uses an all-lowercase path.
TEST_F(Registry, ValuesRoundTripWithTheirTypes) {
    HKEY key = Create(HKEY_CURRENT_USER, u"SOFTWARE\\Tovrani\\VeduvZelkin");
    const char16_t text[] = u"Ring";
    const BYTE blob[] = {1, 2, 3, 0, 5};
    ASSERT_EQ(SetDword(key, u"GeneralOptions", 0x0F), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, u"Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, u"Blob", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);

    // Expected bytes are held in std::string so embedded zeros count. The DWORD 0x0F is the
    // little-endian bytes 0F 00 00 00, and "Ring" with its terminator is 5 char16_t, or 10 bytes.
    struct Case {
        const char16_t* name;
        DWORD type;
        std::string bytes;
    } cases[] = {
        {u"generaloptions", REG_DWORD, std::string("\x0F\0\0\0", 4)},
        {u"NAME", REG_SZ, std::string(reinterpret_cast<const char*>(text), sizeof text)},
        {u"Blob", REG_BINARY, std::string(reinterpret_cast<const char*>(blob), sizeof blob)},
    };
    for (const auto& c : cases) {
        DWORD type = 0, size = 0;
        // A null data pointer asks only for the type and size, which then size the buffer for the
        // second query.
        ASSERT_EQ(RegQueryValueExW(key, c.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
        EXPECT_EQ(type, c.type);
        ASSERT_EQ(size, c.bytes.size());
        std::string data(size, '\0');
        ASSERT_EQ(RegQueryValueExW(key, c.name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size),
                  ERROR_SUCCESS);
        EXPECT_EQ(data, c.bytes);
    }
    // A short buffer reports the size needed and is left as it was.
    BYTE small[2] = {0xAA, 0xAA};
    DWORD size = sizeof small;
    // A 2-byte buffer for the 5-byte blob gives ERROR_MORE_DATA and sets size to the 5 bytes
    // needed.
    EXPECT_EQ(RegQueryValueExW(key, u"Blob", nullptr, nullptr, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(small[0], 0xAA);
    // A missing name gives ERROR_FILE_NOT_FOUND, even though size still holds 5 from the call
    // above.
    EXPECT_EQ(RegQueryValueExW(key, u"Missing", nullptr, nullptr, small, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
    // The value outlives the closed handle and is found through a lowercase path. The same path
    // under HKEY_LOCAL_MACHINE finds nothing.
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, u"software\\tovrani\\veduvzelkin", u"GeneralOptions"), 0x0Fu);
    EXPECT_EQ(GetDword(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tovrani\\VeduvZelkin", u"GeneralOptions"), 0xDEADu)
        << "the two hives are apart";
}

// Subkeys and values are listed in the order they were made, not alphabetically. Rewriting "z" to
// 2 leaves it first.
TEST_F(Registry, EnumerationKeepsCreationOrderAndReportsItsTwoErrors) {
    HKEY key = Create(HKEY_CURRENT_USER, u"Order");
    for (const char16_t* child : {u"Zulu", u"alpha", u"Mike"}) RegCloseKey(Create(key, child));
    for (const char16_t* value : {u"z", u"A", u"m"}) SetDword(key, value, 1);
    SetDword(key, u"z", 2);  // a rewrite keeps its place

    std::u16string keys, values;
    WCHAR name[16];
    for (DWORD i = 0;; ++i) {
        // Size is reset each round because the call writes back the name's length.
        DWORD size = 16;
        LONG rc = RegEnumKeyExW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        ASSERT_EQ(rc, ERROR_SUCCESS);
        // The length written back excludes the terminator, e.g. 4 for "Zulu".
        EXPECT_EQ(size, std::char_traits<char16_t>::length(name));
        keys += std::u16string(name) + u" ";
    }
    for (DWORD i = 0;; ++i) {
        DWORD size = 16, data = 0, dataSize = 4;
        LONG rc = RegEnumValueW(key, i, name, &size, nullptr, nullptr, reinterpret_cast<BYTE*>(&data), &dataSize);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        ASSERT_EQ(rc, ERROR_SUCCESS);
        // Each data value is 1 or 2, so u'0' + data yields one digit character.
        values += std::u16string(name) + u"=" + char16_t(u'0' + data) + u" ";
    }
    EXPECT_EQ(keys, u"Zulu alpha Mike ");
    EXPECT_EQ(values, u"z=2 A=1 m=1 ");

    DWORD size = 4;  // "Zulu" needs five characters with its terminator
    // A 4-character buffer cannot hold "Zulu" plus its terminator, so the call gives
    // ERROR_MORE_DATA.
    EXPECT_EQ(RegEnumKeyExW(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    // The value name "z" needs 2 characters with its terminator, so a size of 1 is too small.
    size = 1;
    DWORD dataSize = 4;
    DWORD data = 0;
    EXPECT_EQ(RegEnumValueW(key, 0, name, &size, nullptr, nullptr, reinterpret_cast<BYTE*>(&data), &dataSize),
              ERROR_MORE_DATA);
    size = 16;
    // With the name buffer large enough, a 2-byte data buffer for a 4-byte DWORD gives
    // ERROR_MORE_DATA and reports the 4 bytes needed.
    dataSize = 2;
    EXPECT_EQ(RegEnumValueW(key, 0, name, &size, nullptr, nullptr, reinterpret_cast<BYTE*>(&data), &dataSize),
              ERROR_MORE_DATA);
    EXPECT_EQ(dataSize, 4u);
    RegCloseKey(key);
}

// An enumeration reads the key once and steps through what it read: every change of the key, this
// program's or another's, shows in the next one.
TEST_F(Registry, EnumerationFollowsEveryChangeOfTheKey) {
    HKEY key = Create(HKEY_CURRENT_USER, u"Enum");
    for (const char16_t* child : {u"X", u"Y"}) RegCloseKey(Create(key, child));
    for (const char16_t* value : {u"a", u"b", u"c"}) SetDword(key, value, 1);
    // The lambda lists subkeys, then "|", then " name=digit" for each value. Each loop stops at
    // the first non-success result, so an error ends the list quietly rather than failing.
    auto listed = [&] {
        std::u16string text;
        WCHAR name[16];
        for (DWORD i = 0;; ++i) {
            DWORD size = 16;
            if (RegEnumKeyExW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            text += std::u16string(name) + u" ";
        }
        text += u"|";
        for (DWORD i = 0;; ++i) {
            DWORD size = 16, data = 0, dataSize = 4;
            if (RegEnumValueW(key, i, name, &size, nullptr, nullptr, reinterpret_cast<BYTE*>(&data), &dataSize) !=
                ERROR_SUCCESS)
                break;
            text += u" " + std::u16string(name) + u"=" + char16_t(u'0' + data);
        }
        return text;
    };
    EXPECT_EQ(listed(), u"X Y | a=1 b=1 c=1");
    // A new value goes to the end and a deleted one drops out. The rewrite of "a" keeps its place.
    // The new subkey Z follows Y once X is gone.
    SetDword(key, u"d", 1);
    RegDeleteValueW(key, u"b");
    SetDword(key, u"a", 5);
    RegCloseKey(Create(key, u"Z"));
    RegDeleteKeyW(key, u"X");
    EXPECT_EQ(listed(), u"Y Z | a=5 c=1 d=1") << "this program's changes";
    Store().Settle();
    // The child is run with a command word and its arguments. Exit code 0 is its success.
    ASSERT_EQ(hostce::test::RunChild(HOSTCE_CHILD, {"setdword", "HKCU", "Enum", "e", "2"}), 0);
    ASSERT_EQ(hostce::test::RunChild(HOSTCE_CHILD, {"setdword", "HKCU", "Enum", "c", "3"}), 0);
    ASSERT_EQ(hostce::test::RunChild(HOSTCE_CHILD, {"deletekey", "HKCU", "Enum\\Y"}), 0);
    // The child's rewrite of c keeps c's place, e is added last, and the deleted Y disappears, all
    // seen through the handle opened before the children ran.
    EXPECT_EQ(listed(), u"Z | a=5 c=3 d=1 e=2") << "another program's changes";
    RegCloseKey(key);
}

TEST_F(Registry, DeletingAKeyTakesItsTreeAndKillsItsHandles) {
    HKEY top = Create(HKEY_CURRENT_USER, u"Tree");
    // One call makes the three nested keys A, B and C under Tree, and returns the handle of C.
    HKEY deep = Create(top, u"A\\B\\C");
    SetDword(deep, u"v", 1);
    // Deleting "tree" (any case) removes the whole subtree, not just an empty key. Handles to the
    // key and to its descendants then fail with ERROR_KEY_DELETED.
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"tree"), ERROR_SUCCESS);
    EXPECT_EQ(SetDword(deep, u"v", 2), ERROR_KEY_DELETED);
    EXPECT_EQ(SetDword(top, u"v", 2), ERROR_KEY_DELETED);
    HKEY again = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Tree\\A", 0, 0, &again), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Tree"), ERROR_FILE_NOT_FOUND);
    // A root's own tree can never be deleted through an empty name.
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u""), ERROR_ACCESS_DENIED);
    // A null name is treated like the empty name.
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, nullptr), ERROR_ACCESS_DENIED);
    // The handles stay handles until closed, then they are gone.
    EXPECT_EQ(RegCloseKey(deep), ERROR_SUCCESS);
    // After the first close the handle value is no longer known, so closing again gives
    // ERROR_INVALID_HANDLE.
    EXPECT_EQ(RegCloseKey(deep), ERROR_INVALID_HANDLE);
    RegCloseKey(top);
}

TEST_F(Registry, AValueWrittenByAChildProcessIsReadByTheParent) {
    // The child is passed "0x10" as text, and the parent reads back 16, so the child takes
    // hexadecimal input.
    ASSERT_EQ(hostce::test::RunChild(HOSTCE_CHILD, {"setdword", "HKLM", "System\\State\\Veduv", "Status", "0x10"}), 0);
    EXPECT_EQ(GetDword(HKEY_LOCAL_MACHINE, u"System\\State\\Veduv", u"Status"), 0x10u);
}

// The parent reads and writes first, so all it may keep of the key and the value is older than each
// change of the child; the next read after each change sees it, through a new handle and through
// the one held.
TEST_F(Registry, EachChangeOfAChildProcessIsSeenByTheParentsNextRead) {
    // This handle stays open across every change the children make below.
    HKEY held = Create(HKEY_CURRENT_USER, u"Shared\\Key");
    ASSERT_EQ(SetDword(held, u"Count", 1), ERROR_SUCCESS);
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, u"Shared\\Key", u"Count"), 1u);
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, u"Shared\\Key", u"Absent"), 0xDEADu);
    auto readHeld = [&](const char16_t* name) {
        DWORD value = 0xDEAD, size = 4;
        LONG rc = RegQueryValueExW(held, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
        // A failure code rc comes back as 0xBAD0000 + rc, so an error cannot be mistaken for a
        // small stored count.
        return rc == ERROR_SUCCESS ? value : DWORD(0xBAD0000 + rc);
    };

    ASSERT_EQ(hostce::test::RunChild(HOSTCE_CHILD, {"setdword", "HKCU", "Shared\\Key", "Count", "2"}), 0);
    EXPECT_EQ(readHeld(u"Count"), 2u);
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, u"Shared\\Key", u"Count"), 2u);
    // Writing again what this program last saw, after the child changed it, changes it back.
    ASSERT_EQ(hostce::test::RunChild(HOSTCE_CHILD, {"setdword", "HKCU", "Shared\\Key", "Count", "7"}), 0);
    // Count was 2 when this program last saw it, and the child has since made it 7. Writing 2 must
    // still take effect rather than be skipped as unchanged.
    ASSERT_EQ(SetDword(held, u"Count", 2), ERROR_SUCCESS);
    Store().Settle();
    // The child commits to a different key, Shared\Other. Count must still read 2 afterwards, so
    // another program's unrelated commit must not bring back the child's 7.
    ASSERT_EQ(hostce::test::RunChild(HOSTCE_CHILD, {"setdword", "HKCU", "Shared\\Other", "Count", "0"}), 0);
    EXPECT_EQ(readHeld(u"Count"), 2u) << "read back after another program's commit";
    ASSERT_EQ(hostce::test::RunChild(HOSTCE_CHILD, {"setdword", "HKCU", "Shared\\Key", "Absent", "3"}), 0);
    EXPECT_EQ(readHeld(u"Absent"), 3u) << "a value read as missing, then made";

    // Deleting the parent Shared also kills the held handle to Shared\Key.
    ASSERT_EQ(hostce::test::RunChild(HOSTCE_CHILD, {"deletekey", "HKCU", "Shared"}), 0);
    EXPECT_EQ(readHeld(u"Count"), DWORD(0xBAD0000 + ERROR_KEY_DELETED));
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, u"Shared\\Key", u"Count"), 0xDEADu);

    // The key comes back with the same path. The parent's new open finds it, but the old handle
    // still reports ERROR_KEY_DELETED.
    ASSERT_EQ(hostce::test::RunChild(HOSTCE_CHILD, {"setdword", "HKCU", "Shared\\Key", "Count", "4"}), 0);
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, u"Shared\\Key", u"Count"), 4u) << "a key read as missing, then made";
    EXPECT_EQ(readHeld(u"Count"), DWORD(0xBAD0000 + ERROR_KEY_DELETED)) << "the new key is another key";
    RegCloseKey(held);
}

TEST_F(Registry, TwoProcessesIncrementingOneCounterLoseNoIncrement) {
    // Two children each add 1 to the counter 200 times at the same time. The total is 400 only if
    // no increment is lost to the other process.
    hostce::test::ChildProcess a(HOSTCE_CHILD, {"increment", "SOFTWARE\\Tovrani\\VeduvZelkin", "Counter", "200"});
    hostce::test::ChildProcess b(HOSTCE_CHILD, {"increment", "SOFTWARE\\Tovrani\\VeduvZelkin", "Counter", "200"});
    ASSERT_TRUE(a.Started() && b.Started());
    EXPECT_EQ(a.Wait(), 0);
    EXPECT_EQ(b.Wait(), 0);
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, u"SOFTWARE\\Tovrani\\VeduvZelkin", u"Counter"), 400u);
}

TEST_F(Registry, TheJournalHoldsEveryWriteInOrderWithItsWriter) {
    // Rows up to this sequence number came before the test and are excluded from the check.
    int64_t start = Store().LastJournalSeq();
    HKEY key = Create(HKEY_CURRENT_USER, u"SOFTWARE\\Tovrani\\VeduvZelkin");
    SetDword(key, u"Blocklistchanged", 1);
    SetDword(key, u"Blocklistchanged", 1);  // an unchanged rewrite is still a write
    RegDeleteValueW(key, u"Blocklistchanged");
    RegCloseKey(key);
    ASSERT_EQ(hostce::test::RunChild(HOSTCE_CHILD,
                                     {"setdword", "HKCU", "SOFTWARE\\Tovrani\\VeduvZelkin", "Blocklistchanged", "2"}),
              0);

    std::vector<std::string> seen;
    int64_t last = start;
    // Rows come after start in strictly increasing seq order, including the child's row.
    for (const auto& row : Store().JournalAfter(start)) {
        EXPECT_GT(row.seq, last);
        last = row.seq;
        // Key-creation rows are skipped. Only the value rows are checked.
        if (row.op == "newkey") continue;
        EXPECT_EQ(row.path, u"SOFTWARE\\Tovrani\\VeduvZelkin");
        EXPECT_EQ(row.name, u"Blocklistchanged");
        // For a 4-byte DWORD, data[0] is the low byte, here 1 or 2. The delete row has no 4 bytes
        // of data and prints "-".
        std::string value = row.data.size() == 4 ? std::to_string(row.data[0]) : "-";
        // Comparing the row's pid with this process's id tells this program's writes from the
        // child's.
        seen.push_back(row.op + ":" + value + (row.pid == hostce::ProcessId() ? ":self" : ":other"));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"set:1:self", "set:1:self", "delvalue:-:self", "set:2:other"}));
}
