// The registry value helpers on a temporary device: absent and malformed values, the cut string
// write, and deleting a key tree.
#include <devicetest.h>
#include <gtest/gtest.h>
#include <registryfaults.h>

#include <hostce/reg.h>
#include <string>
#include <vector>

#include "framework/qorregistry.h"

namespace {

// The helpers take only this path. The direct registry calls in these tests open it under
// HKEY_CURRENT_USER, which is the root the helpers' results are checked against.
constexpr WCHAR kKey[] = u"SOFTWARE\\Tovrani\\VeduvZelkin\\Test";

class QorRegistry : public hostce::test::DeviceTest {
protected:
    // Returns true only when the key opens for reading. The handle is closed straight away, so the
    // check leaves nothing open.
    bool KeyExists(HKEY root, const WCHAR* path) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
        RegCloseKey(key);
        return true;
    }
    // Creates the key, along with any missing keys above it, under HKEY_CURRENT_USER, or opens it
    // if it is already there. A failed ASSERT here returns from this helper only, not from the
    // calling test.
    void MakeKey(const WCHAR* path) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS);
        RegCloseKey(key);
    }
};

}  // namespace

// Each reader returns E_INVALIDARG for a missing value and leaves its output untouched. The key is
// created before the binary read, so that read fails on the missing value rather than on a missing
// key.
TEST_F(QorRegistry, AbsentValuesReadAsInvalidAndLeaveTheBufferAlone) {
    DWORD number = 77;
    EXPECT_EQ(QorRegReadDword(kKey, u"Missing", &number), E_INVALIDARG);
    EXPECT_EQ(number, 77u);
    WCHAR text[8] = u"keep";
    EXPECT_EQ(QorRegReadString(kKey, u"Missing", text, 8), E_INVALIDARG);
    EXPECT_EQ(std::u16string(text), u"keep");
    BYTE data[4] = {1, 2, 3, 4};
    DWORD size = sizeof data;
    MakeKey(kKey);
    EXPECT_EQ(QorRegReadValue(kKey, u"Missing", data, &size), E_INVALIDARG);
    EXPECT_EQ(data[0], 1);
}

TEST_F(QorRegistry, ValuesRoundTripByType) {
    ASSERT_EQ(QorRegWriteDword(kKey, u"Number", 0xDEADBEEF), S_OK);
    DWORD number = 0;
    EXPECT_EQ(QorRegReadDword(kKey, u"Number", &number), S_OK);
    EXPECT_EQ(number, 0xDEADBEEFu);

    const BYTE record[6] = {9, 8, 7, 6, 5, 4};
    ASSERT_EQ(QorRegWriteBinary(kKey, u"Record", record, sizeof record), S_OK);
    BYTE back[6] = {};
    DWORD size = sizeof back;
    // The read writes the value's real length, 6, back through size.
    EXPECT_EQ(QorRegReadValue(kKey, u"Record", back, &size), S_OK);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(back[5], 4);
    // A buffer smaller than the value is a failed read.
    size = 5;
    EXPECT_EQ(QorRegReadValue(kKey, u"Record", back, &size), E_INVALIDARG);

    ASSERT_EQ(QorRegWriteString(kKey, u"Name", u"Tovrani"), S_OK);
    WCHAR text[16];
    EXPECT_EQ(QorRegReadString(kKey, u"Name", text, 16), S_OK);
    EXPECT_EQ(std::u16string(text), u"Tovrani");
}

// Binary values of 1 to 5 bytes are written under one name. Only the 4-byte value reads as a
// number, with its bytes taken low first: 01 02 03 04 gives 0x04030201. Every other length fails
// and leaves 99.
TEST_F(QorRegistry, OnlyAFourByteValueReadsAsANumber) {
    const BYTE bytes[5] = {1, 2, 3, 4, 5};
    for (DWORD length = 1; length <= 5; length++) {
        ASSERT_EQ(QorRegWriteBinary(kKey, u"Short", bytes, length), S_OK);
        DWORD number = 99;
        HRESULT hr = QorRegReadDword(kKey, u"Short", &number);
        if (length == 4) {
            EXPECT_EQ(hr, S_OK);
            EXPECT_EQ(number, 0x04030201u);
        } else {
            EXPECT_EQ(hr, E_INVALIDARG) << length;
            EXPECT_EQ(number, 99u) << length;
        }
    }
}

// The value is 8 bytes of characters with no terminator. A 4-character buffer matches its size, so
// the last character is dropped to make room for the terminator, leaving "abc". The 8-character
// buffer is filled with '#' first, so "abcd" shows a terminator was placed right after the data.
TEST_F(QorRegistry, AStringReadIsAlwaysTerminatedInsideTheBuffer) {
    // Written by another program without its terminator, exactly filling the reader's buffer.
    const WCHAR raw[4] = {u'a', u'b', u'c', u'd'};
    ASSERT_EQ(QorRegWriteBinary(kKey, u"Raw", raw, sizeof raw), S_OK);
    WCHAR text[4];
    EXPECT_EQ(QorRegReadString(kKey, u"Raw", text, 4), S_OK);
    EXPECT_EQ(std::u16string(text), u"abc");
    WCHAR roomy[8];
    for (WCHAR& c : roomy) c = u'#';
    EXPECT_EQ(QorRegReadString(kKey, u"Raw", roomy, 8), S_OK);
    EXPECT_EQ(std::u16string(roomy), u"abcd");
    // Too long for the buffer at all: a failed read.
    WCHAR small[3];
    // Three characters (6 bytes) are less than the 8-byte value, so the read fails instead of
    // cutting it.
    EXPECT_EQ(QorRegReadString(kKey, u"Raw", small, 3), E_INVALIDARG);
}

// 300 characters are written, but the stored size is 512 bytes: 255 two-byte characters plus the
// terminator. The read gets back those 255 characters.
TEST_F(QorRegistry, AStringWriteStoresAtMost255CharactersWithTheirTerminator) {
    std::u16string longText(300, u'x');
    ASSERT_EQ(QorRegWriteString(kKey, u"Long", longText.c_str()), S_OK);
    DWORD size = 0;
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExW(key, u"Long", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(size, 256u * 2);
    WCHAR text[300];
    ASSERT_EQ(QorRegReadString(kKey, u"Long", text, 300), S_OK);
    EXPECT_EQ(std::u16string(text), std::u16string(255, u'x'));
}

// A deletes while B stays readable. Deleting A a second time fails, as does deleting from a key
// that does not exist.
TEST_F(QorRegistry, DeleteValueRemovesOnlyThatValue) {
    QorRegWriteDword(kKey, u"A", 1);
    QorRegWriteDword(kKey, u"B", 2);
    EXPECT_EQ(QorRegDeleteValue(kKey, u"A"), S_OK);
    DWORD number = 0;
    EXPECT_EQ(QorRegReadDword(kKey, u"A", &number), E_INVALIDARG);
    EXPECT_EQ(QorRegReadDword(kKey, u"B", &number), S_OK);
    EXPECT_EQ(QorRegDeleteValue(kKey, u"A"), E_INVALIDARG);
    EXPECT_EQ(QorRegDeleteValue(u"SOFTWARE\\Nowhere", u"A"), E_INVALIDARG);
}

// With the fault set, the device registry refuses to delete any key with subkeys, and the plain
// RegDeleteKeyW on Favs shows the refusal is active. QorRegDeleteTree still succeeds, it leaves
// the sibling Contacts in place, and a second call reports ERROR_FILE_NOT_FOUND. These results are
// Win32 codes, not HRESULTs.
TEST_F(QorRegistry, DeleteTreeRemovesEveryLevelAndKeepsItsSiblings) {
    // The walk itself removes each level: the registry here deletes only keys without subkeys.
    hostce::test::RefuseDeletingKeysWithSubkeys();
    MakeKey(u"SOFTWARE\\Tovrani\\VeduvZelkin\\Favs\\Personal\\Deep");
    MakeKey(u"SOFTWARE\\Tovrani\\VeduvZelkin\\Favs\\Business");
    QorRegWriteDword(u"SOFTWARE\\Tovrani\\VeduvZelkin\\Favs\\Personal\\Deep", u"Tile", 3);
    MakeKey(u"SOFTWARE\\Tovrani\\VeduvZelkin\\Contacts");
    ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"SOFTWARE\\Tovrani\\VeduvZelkin\\Favs"), ERROR_ACCESS_DENIED);

    EXPECT_EQ(QorRegDeleteTree(HKEY_CURRENT_USER, u"SOFTWARE\\Tovrani\\VeduvZelkin\\Favs"), ERROR_SUCCESS);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"SOFTWARE\\Tovrani\\VeduvZelkin\\Favs"));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"SOFTWARE\\Tovrani\\VeduvZelkin\\Contacts"));
    EXPECT_EQ(QorRegDeleteTree(HKEY_CURRENT_USER, u"SOFTWARE\\Tovrani\\VeduvZelkin\\Favs"), ERROR_FILE_NOT_FOUND);
}

// A null root, a null name and an empty name are each refused with E_INVALIDARG. The key made
// beforehand is still there afterwards.
TEST_F(QorRegistry, DeleteTreeOfAnEmptyNameNeverTouchesTheHive) {
    MakeKey(u"SOFTWARE\\Tovrani\\VeduvZelkin");
    EXPECT_EQ(QorRegDeleteTree(HKEY_CURRENT_USER, u""), E_INVALIDARG);
    EXPECT_EQ(QorRegDeleteTree(HKEY_CURRENT_USER, nullptr), E_INVALIDARG);
    EXPECT_EQ(QorRegDeleteTree(nullptr, u"SOFTWARE"), E_INVALIDARG);
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"SOFTWARE\\Tovrani\\VeduvZelkin"));
}

// The size limit passed is 8 bytes. The 9-byte value is passed over, and so is the value with a
// 256-character name, even though writing it succeeded. Only First and Last reach the visitor, in
// the order they were written.
TEST_F(QorRegistry, EnumValuesWalksInCreationOrderPassingOverWhatDoesNotFit) {
    const BYTE small[3] = {1, 2, 3}, large[9] = {};
    QorRegWriteBinary(kKey, u"First", small, sizeof small);
    QorRegWriteBinary(kKey, u"Large", large, sizeof large);
    ASSERT_EQ(QorRegWriteBinary(kKey, std::u16string(256, u'n').c_str(), small, sizeof small), S_OK);
    QorRegWriteDword(kKey, u"Last", 7);
    std::vector<std::u16string> seen;
    EXPECT_EQ(QorRegEnumValues(kKey, 8,
                               [&](const QorRegValue& v) {
                                   // '0' plus the size gives one digit, which is enough for the
                                   // sizes the visitor can receive here.
                                   seen.push_back(v.name + std::u16string(u":") + char16_t(u'0' + v.size));
                                   if (v.size == 3) {
                                       EXPECT_EQ(v.data[2], 3);
                                   }
                                   if (v.size == 4) {
                                       EXPECT_EQ(v.type, DWORD(REG_DWORD));
                                   }
                                   return true;
                               }),
              S_OK);
    EXPECT_EQ(seen, (std::vector<std::u16string>{u"First:3", u"Last:4"}));

    seen.clear();
    // A visitor that returns false stops the walk after the first value.
    QorRegEnumValues(kKey, 8, [&](const QorRegValue& v) {
        seen.push_back(v.name);
        return false;
    });
    EXPECT_EQ(seen, (std::vector<std::u16string>{u"First"})) << "the walk ends when the visitor says so";
    EXPECT_EQ(QorRegEnumValues(u"SOFTWARE\\Nowhere", 8, [](const QorRegValue&) { return true; }), E_INVALIDARG);
}

// Every subkey of kKey is removed, including the nested One\Deep, while the fault refuses deleting
// keys with subkeys. kKey itself and its Kept value remain. An empty path is refused.
TEST_F(QorRegistry, DeleteSubKeysKeepsTheKeyAndItsValues) {
    hostce::test::RefuseDeletingKeysWithSubkeys();
    MakeKey(u"SOFTWARE\\Tovrani\\VeduvZelkin\\Test\\One\\Deep");
    MakeKey(u"SOFTWARE\\Tovrani\\VeduvZelkin\\Test\\Two");
    QorRegWriteDword(kKey, u"Kept", 1);
    EXPECT_EQ(QorRegDeleteSubKeys(HKEY_CURRENT_USER, kKey), ERROR_SUCCESS);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"SOFTWARE\\Tovrani\\VeduvZelkin\\Test\\One"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"SOFTWARE\\Tovrani\\VeduvZelkin\\Test\\Two"));
    DWORD kept = 0;
    EXPECT_EQ(QorRegReadDword(kKey, u"Kept", &kept), S_OK);
    EXPECT_EQ(kept, 1u);
    EXPECT_EQ(QorRegDeleteSubKeys(HKEY_CURRENT_USER, u""), E_INVALIDARG);
}

// The first call creates both A and B along the path. Calling it again on an existing key also
// returns S_OK.
TEST_F(QorRegistry, CreateKeyMakesTheWholePathAndSaysWhenItCannot) {
    EXPECT_EQ(QorRegCreateKey(u"SOFTWARE\\Tovrani\\VeduvZelkin\\Test\\A\\B"), S_OK);
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"SOFTWARE\\Tovrani\\VeduvZelkin\\Test\\A\\B"));
    EXPECT_EQ(QorRegCreateKey(u"SOFTWARE\\Tovrani\\VeduvZelkin\\Test\\A\\B"), S_OK) << "one that is there";
    hostce::test::RefuseCreatingKeys();
    // A already exists from the first call, yet with creation refused the call still reports
    // E_INVALIDARG.
    EXPECT_EQ(QorRegCreateKey(u"SOFTWARE\\Tovrani\\VeduvZelkin\\Test\\A"), E_INVALIDARG);
    hostce::test::ClearRegistryFaults();
    // The faults are cleared first, so this refusal comes from the null path alone.
    EXPECT_EQ(QorRegCreateKey(nullptr), E_INVALIDARG);
}
