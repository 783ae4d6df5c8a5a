// The wide formatted print: the conversions, and how each entry point bounds and terminates.
#include <gtest/gtest.h>
#include <hostce/crt.h>

#include <climits>
#include <cstdint>
#include <string>

namespace {

// Prints through _vsnwprintf and checks on the way that the measuring and the system entry points
// agree with it, so every row of the table below tests all of them.
std::u16string Print(const WCHAR* format, ...) {
    // The bounded print stops at 512 units. The system entry takes no count, and this one is given
    // 1024 units to match its own limit, tested further below.
    WCHAR bounded[512];
    WCHAR system[1024];
    va_list args, measure, again;
    va_start(args, format);
    // Each of the three calls walks its own va_list. The copies are therefore taken before the
    // first call reads args, because a list that has already been walked cannot be read again.
    va_copy(measure, args);
    va_copy(again, args);
    int n = _vsnwprintf(bounded, 512, format, args);
    int needed = _vscwprintf(format, measure);
    int stored = wvsprintfW(system, format, again);
    va_end(again);
    va_end(measure);
    va_end(args);
    // A negative count means the text did not fit in 512 units. The cross-checks would then
    // compare against a cut result, so they are skipped.
    if (n < 0) return u"<cut>";
    EXPECT_EQ(needed, n) << "measured length of the same print";
    // wvsprintfW returns the count of units stored, so its text is compared by length and not by
    // its terminator.
    EXPECT_EQ(std::u16string(system, stored), std::u16string(bounded, n)) << "wvsprintfW of the same print";
    return std::u16string(bounded, n);
}

// One expected print: the label shown on a mismatch, the text produced and the text wanted.
struct Row {
    const char* what;
    std::u16string got;
    std::u16string want;
};

TEST(WideFormat, ConversionsPrintAsTheRuntimeDoes) {
    const WCHAR* nullWide = nullptr;
    const char* nullNarrow = nullptr;
    // %p prints uppercase hex at two digits per byte. 0x12AB fills 4 digits, so 8-byte pointers
    // need 12 leading zeros and 4-byte pointers need 4.
    std::u16string pointerZeros(2 * sizeof(void*) - 4, u'0');
    // Every Print runs while the array is built. Failures of Print's own cross-checks are
    // therefore reported before any row is compared.
    const Row rows[] = {
        {"signed decimal", Print(u"%d|%i", -42, 7), u"-42|7"},
        {"int extremes", Print(u"%d %d", INT_MIN, INT_MAX), u"-2147483648 2147483647"},
        {"unsigned", Print(u"%u", 4294967295u), u"4294967295"},
        {"negative as unsigned", Print(u"%u", -1), u"4294967295"},
        {"hex lower and upper", Print(u"%x %X", 255, 0xBEEF), u"ff BEEF"},
        {"negative hex is 8 digits", Print(u"c%X", -2), u"cFFFFFFFE"},
        {"octal", Print(u"%o", 8), u"10"},
        {"width pads left", Print(u"[%5d]", 42), u"[   42]"},
        {"minus aligns left", Print(u"[%-5d]", 42), u"[42   ]"},
        {"zero pads after the sign", Print(u"[%05d]", -42), u"[-0042]"},
        {"plus and space", Print(u"%+d % d %+d", 5, 5, -5), u"+5  5 -5"},
        {"precision gives digits", Print(u"%.2i:%.2i", 3, 7), u"03:07"},
        {"precision beats zero flag", Print(u"[%08.3d]", 5), u"[     005]"},
        {"zero at precision 0", Print(u"[%.0d]", 0), u"[]"},
        {"alternate hex", Print(u"%#x %#X %#x", 255, 255, 0), u"0xff 0XFF 0"},
        {"alternate octal", Print(u"%#o %#o %#.2o", 8, 0, 8), u"010 0 010"},
        {"width from argument", Print(u"[%*d]", 6, 42), u"[    42]"},
        {"negative width aligns left", Print(u"[%*d]", -4, 42), u"[42  ]"},
        {"precision from argument", Print(u"%.*d", 3, 7), u"007"},
        {"negative precision is none", Print(u"[%.*s]", -1, u"abc"), u"[abc]"},
        {"long is 32 bits", Print(u"%ld %lu %lx", LONG(-1), DWORD(4000000000u), DWORD(0xCAFE)), u"-1 4000000000 cafe"},
        {"long long", Print(u"%lld %llu", LLONG_MIN, ULLONG_MAX), u"-9223372036854775808 18446744073709551615"},
        {"I64", Print(u"%I64d %I64x", LONGLONG(-1234567890123), ULONGLONG(0x123456789AB)),
         u"-1234567890123 123456789ab"},
        {"I32 and pointer size", Print(u"%I32d %Id %zu", -3, INT_PTR(-5), size_t(1) << 40), u"-3 -5 1099511627776"},
        {"short", Print(u"%hd %hu", 70000, 70000), u"4464 4464"},
        {"wide char", Print(u"%c%lc%wc", u'\u00E9', u'\u20AC', u'x'), u"\u00E9\u20ACx"},
        {"narrow char through 1252", Print(u"%C%hc", '\x80', 'A'), u"\u20ACA"},
        {"char width", Print(u"[%3c]", u'x'), u"[  x]"},
        {"wide string", Print(u"%s|%ls|%ws", u"\u0416ar", u"b", u"c"), u"\u0416ar|b|c"},
        {"narrow string through 1252", Print(u"%S|%hs", "caf\xE9 \x80", "x"), u"caf\u00E9 \u20AC|x"},
        {"wide S", Print(u"%lS", u"w"), u"w"},
        {"null strings", Print(u"%s %S", nullWide, nullNarrow), u"(null) (null)"},
        {"string precision", Print(u"[%.3s][%.*S]", u"abcdef", 2, "xyz"), u"[abc][xy]"},
        {"string width", Print(u"[%6s][%-4s][%5.2s]", u"ab", u"ab", u"abc"), u"[    ab][ab  ][   ab]"},
        {"percent", Print(u"100%% %d", 1), u"100% 1"},
        {"pointer", Print(u"%p", reinterpret_cast<void*>(0x12AB)), pointerZeros + u"12AB"},
        {"unknown copied, takes no argument", Print(u"%y %5q %d", 3), u"%y %5q 3"},
        {"cut conversion at the end", Print(u"abc%-0"), u"abc%-0"},
        {"lone percent at the end", Print(u"abc%"), u"abc%"},
        {"clock line", Print(u"%d:%02d%s %02d/%02d", 3, 5, u"p", 12, 24), u"3:05p 12/24"},
    };
    // The label names the failing row, since the texts alone may not show which conversion went
    // wrong.
    for (const Row& row : rows) EXPECT_EQ(row.got, row.want) << row.what;
}

// Fills a buffer with a marker so a test sees every unit that was written.
constexpr WCHAR kMark = u'#';

// A count of 7 leaves room for "12-ab" and its terminator at buf[5]. buf[6] must keep the marker,
// which proves no padding is written.
TEST(WideFormat, BoundedPrintReturnsLengthWhenOutputAndTerminatorFit) {
    WCHAR buf[8];
    std::fill(std::begin(buf), std::end(buf), kMark);
    EXPECT_EQ(_snwprintf(buf, 7, u"%d-%s", 12, u"ab"), 5);
    EXPECT_EQ(std::u16string(buf), u"12-ab");
    EXPECT_EQ(buf[6], kMark);
}

// Both bounded entries must cut the same way. They keep count - 1 units and put the terminator in
// the last one: count 3 keeps "12", with the terminator at buf[2].
TEST(WideFormat, BoundedPrintCutsTerminatesAndNeverWritesPastCount) {
    struct Case {
        const char* what;
        size_t count;
        const WCHAR* kept;
    };
    // "12-ab" is 5 units: with count 5 the terminator no longer fits, so that is cut too.
    const Case cases[] = {
        {"exact fit without terminator", 5, u"12-a"}, {"shorter buffer", 3, u"12"}, {"one unit", 1, u""}};
    for (const Case& c : cases) {
        WCHAR buf[8];
        std::fill(std::begin(buf), std::end(buf), kMark);
        // -1 reports the cut even though a terminated prefix was still stored.
        EXPECT_EQ(_snwprintf(buf, c.count, u"%d-%s", 12, u"ab"), -1) << c.what;
        EXPECT_EQ(std::u16string(buf), c.kept) << c.what;
        // Every unit from count on must still hold the marker, which proves nothing is written
        // past count.
        for (size_t i = c.count; i < 8; ++i) EXPECT_EQ(buf[i], kMark) << c.what << " unit " << i;

        std::fill(std::begin(buf), std::end(buf), kMark);
        EXPECT_EQ(swprintf(buf, c.count, u"%d-%s", 12, u"ab"), -1) << c.what;
        EXPECT_EQ(std::u16string(buf), c.kept) << c.what;
        for (size_t i = c.count; i < 8; ++i) EXPECT_EQ(buf[i], kMark) << c.what << " unit " << i;
    }
}

TEST(WideFormat, BoundedPrintWithCountZeroWritesNothing) {
    WCHAR buf[2] = {kMark, kMark};
    // With count zero not even a terminator is stored, so buf[0] keeps the marker and a null
    // buffer is accepted.
    EXPECT_EQ(_snwprintf(buf, 0, u"x"), -1);
    EXPECT_EQ(buf[0], kMark);
    EXPECT_EQ(_snwprintf(nullptr, 0, u"x"), -1);
}

TEST(WideFormat, NullFormatFailsWithoutOutput) {
    WCHAR buf[4] = {kMark, kMark, kMark, kMark};
    EXPECT_EQ(_snwprintf(buf, 4, nullptr), -1);
    EXPECT_EQ(buf[1], kMark);
    // The va_list is empty; the call is expected to fail on the null format alone.
    va_list none{};
    EXPECT_EQ(_vscwprintf(nullptr, none), -1);
}

// A variadic wrapper so _vscwprintf can be called with plain arguments.
int Measure(const WCHAR* format, ...) {
    va_list args;
    va_start(args, format);
    int n = _vscwprintf(format, args);
    va_end(args);
    return n;
}

TEST(WideFormat, MeasureCountsOutputBeyondAnyBuffer) {
    std::u16string longText(5000, u'z');
    // 5000 units, then '!', then the 1 padded to width 3000: 8001 in all, far past any buffer used
    // here, so measuring has no length limit.
    EXPECT_EQ(Measure(u"%s!%3000d", longText.c_str(), 1), 5000 + 1 + 3000);
}

TEST(WideFormat, SystemPrintStopsAt1024UnitsWithTerminator) {
    std::u16string longText(2000, u'z');
    std::u16string buf(1100, kMark);
    // wsprintfW takes no count and stops at 1024 units: 1023 units of text and the terminator at
    // buf[1023]. buf is 1100 units long so a stray write to buf[1024] would show.
    EXPECT_EQ(wsprintfW(buf.data(), u"%s", longText.c_str()), 1023);
    EXPECT_EQ(buf.substr(0, 1023), longText.substr(0, 1023));
    EXPECT_EQ(buf[1023], 0);
    EXPECT_EQ(buf[1024], kMark);

    // The return leaves out the terminator: "n=5" gives 3.
    EXPECT_EQ(wsprintfW(buf.data(), u"%s=%d", u"n", 5), 3);
    EXPECT_EQ(std::u16string(buf.c_str()), u"n=5");
}

}  // namespace
