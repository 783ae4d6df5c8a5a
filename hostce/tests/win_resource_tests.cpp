// Resources registered by an embedded table: finding them by number or name, their bytes, and
// string tables.
#include <gtest/gtest.h>

#include <hostce/kernel.h>
#include <hostce/resource.h>

namespace {

// These bytes are only compared by address and size.
const unsigned char picture[] = {0x89, 'P', 'N', 'G', 1, 2, 3};
const unsigned char table[] = {'1', ';', 'U', 'S', 'A'};
const char16_t hello[] = u"Hello phone";

// A global of this type registers the table during static initialization, before any test runs.
// The table is static, so its pointers outlive the call.
struct Registered {
    Registered() {
        static const HostceEmbeddedResource resources[] = {
            {u"GIF", 0, nullptr, 9300, picture, sizeof picture},
            {u"TXT", 0, u"IDR_CSV_TEST", 0, table, sizeof table},
            {nullptr, 6, nullptr, 9100, reinterpret_cast<const unsigned char*>(hello), sizeof hello - 2},
        };
        // The third entry's size leaves out the final char16_t, so the text carries no terminator.
        HostceRegisterResources(resources, 3);
    }
};
const Registered registered;

TEST(Resources, FoundByNumberOrNameWithTheirBytes) {
    // The type is matched regardless of case, as is the name on the next lookup. The "#9300" form
    // finds the number given as text.
    HRSRC r = FindResourceW(nullptr, MAKEINTRESOURCEW(9300), u"gif");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(SizeofResource(nullptr, r), sizeof picture);
    // LockResource gives the registered array's own address.
    EXPECT_EQ(LockResource(LoadResource(nullptr, r)), static_cast<const void*>(picture));
    HRSRC byName = FindResourceW(GetModuleHandleW(nullptr), u"idr_csv_test", u"TXT");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(SizeofResource(nullptr, byName), sizeof table);
    EXPECT_NE(FindResourceW(nullptr, u"#9300", u"GIF"), nullptr);
}

TEST(Resources, MissingOnesSayWhatIsMissing) {
    EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(9301), u"GIF"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(9300), u"PNG"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_TYPE_NOT_FOUND));
}

TEST(Resources, LoadStringCopiesWhatFitsAndCountsIt) {
    WCHAR buffer[32];
    // The count leaves out the terminator. A buffer of 6 holds 5 characters plus one. A missing id
    // returns 0 and an empty buffer. With a length of 0, the buffer receives a pointer to the
    // unterminated text instead.
    EXPECT_EQ(LoadStringW(nullptr, 9100, buffer, 32), 11);
    EXPECT_EQ(std::u16string(buffer), u"Hello phone");
    EXPECT_EQ(LoadStringW(nullptr, 9100, buffer, 6), 5);
    EXPECT_EQ(std::u16string(buffer), u"Hello");
    EXPECT_EQ(LoadStringW(nullptr, 9101, buffer, 32), 0);
    EXPECT_EQ(buffer[0], 0);
    const WCHAR* direct = nullptr;
    EXPECT_EQ(LoadStringW(nullptr, 9100, reinterpret_cast<LPWSTR>(&direct), 0), 11);
    EXPECT_EQ(std::u16string(direct, 11), u"Hello phone");
}

TEST(Resources, TheProgramsModuleHasAPhonePath) {
    WCHAR path[MAX_PATH];
    DWORD n = GetModuleFileNameW(GetModuleHandleW(nullptr), path, MAX_PATH);
    ASSERT_GT(n, 4u);
    // The module path begins with a backslash and ends in ".exe".
    EXPECT_EQ(std::u16string(path + n - 4), u".exe");
    EXPECT_EQ(path[0], u'\\');
}

}  // namespace
