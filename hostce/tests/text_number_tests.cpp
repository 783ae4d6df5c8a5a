// Text to number: bases, the end pointer and clamping at the 32-bit limits of LONG and ULONG.
#include <gtest/gtest.h>
#include <hostce/crt.h>

#include <cerrno>
#include <cstdint>
#include <string>

namespace {

TEST(WideToLong, ParsesBasesSignsAndSetsTheEndPointer) {
    struct Case {
        const WCHAR* text;
        int base;
        LONG value;
        ptrdiff_t end;  // units consumed
    };
    const Case cases[] = {
        {u"  42xyz", 10, 42, 4}, {u"-17", 10, -17, 3},
        {u"+5", 10, 5, 2},       {u"\u00A0\u3000 7", 10, 7, 4},  // the wide white space is skipped too
        {u"0x1A", 0, 26, 4},     {u"-0X1a", 16, -26, 5},
        {u"0x", 16, 0, 1},  // no hex digit: the number is the 0
        {u"0xg", 0, 0, 1},       {u"012", 0, 10, 3},
        {u"089", 0, 0, 1},  // octal stops at 8
        {u"ff", 16, 255, 2},     {u"zZ", 36, 35 * 36 + 35, 2},
        {u"777", 8, 511, 3},     {u"1010", 2, 10, 4},
        {u"", 10, 0, 0},         {u"abc", 10, 0, 0},
        {u"  -", 10, 0, 0},     // no digits: end is the start, even past white space
        {u"\u0663", 10, 0, 0},  // only ASCII digits count
        {u"12", 1, 0, 0},       // no such base
        {u"12", 37, 0, 0},
    };
    for (const Case& c : cases) {
        WCHAR* end = nullptr;
        EXPECT_EQ(wcstol(c.text, &end, c.base), c.value)
            << ::testing::PrintToString(std::u16string(c.text)) << " base " << c.base;
        EXPECT_EQ(end - c.text, c.end) << ::testing::PrintToString(std::u16string(c.text)) << " base " << c.base;
    }
}

TEST(WideToLong, ClampsAtThe32BitLimits) {
    struct Case {
        const WCHAR* text;
        LONG value;
        bool range;
    };
    const Case cases[] = {
        {u"2147483647", INT32_MAX, false},
        {u"2147483648", INT32_MAX, true},
        {u"-2147483648", INT32_MIN, false},
        {u"-2147483649", INT32_MIN, true},
        {u"99999999999999999999999", INT32_MAX, true},
        {u"18446744073709551617", INT32_MAX, true},  // 2^64 + 1 must not wrap to 1
        {u"0x80000000", INT32_MAX, true},
    };
    for (const Case& c : cases) {
        errno = 0;
        WCHAR* end = nullptr;
        EXPECT_EQ(wcstol(c.text, &end, 0), c.value) << ::testing::PrintToString(std::u16string(c.text));
        EXPECT_EQ(*end, u'\0') << "all digits are consumed";
        EXPECT_EQ(errno == ERANGE, c.range) << ::testing::PrintToString(std::u16string(c.text));
    }
}

TEST(WideToUnsignedLong, WrapsNegativesAndClampsAtUlongMax) {
    EXPECT_EQ(wcstoul(u"4294967295", nullptr, 10), UINT32_MAX);
    EXPECT_EQ(wcstoul(u"4294967296", nullptr, 10), UINT32_MAX);
    EXPECT_EQ(wcstoul(u"-1", nullptr, 10), UINT32_MAX);
    EXPECT_EQ(wcstoul(u"-4294967295", nullptr, 10), 1u);
    EXPECT_EQ(wcstoul(u"0xFFFFFFFF", nullptr, 0), UINT32_MAX);
}

TEST(WideToInt, ReadsLeadingDecimalOnly) {
    EXPECT_EQ(_wtoi(u" -12abc"), -12);
    EXPECT_EQ(_wtoi(u"0x10"), 0);
    EXPECT_EQ(_wtoi(u"010"), 10);
    EXPECT_EQ(_wtoi(u"x"), 0);
    EXPECT_EQ(_wtol(u"99999999999"), INT32_MAX);
}

}  // namespace
