// The wide string routines: case folding and comparison, character classes, search, copying and
// the per-thread tokenizer.
#include <gtest/gtest.h>
#include <hostce/crt.h>

#include <cstdlib>
#include <string>
#include <thread>

namespace {

// Reduces a comparison to -1, 0 or 1, since the compare routines promise only the sign of their
// result.
int Sign(int v) { return (v > 0) - (v < 0); }

TEST(WideCompare, CaseInsensitiveCompareFoldsLettersOfEveryCasedScript) {
    struct Case {
        const WCHAR* a;
        const WCHAR* b;
        int sign;
    };
    // Each pair is compared in both orders, and the reversed order must give the opposite sign.
    // This catches folds that map only one way.
    const Case cases[] = {
        {u"Hello", u"hELLO", 0},
        {u"\u00C9COLE \u00DEORN", u"\u00E9cole \u00FEorn", 0},                      // Latin-1
        {u"\u0141\u00D3D\u0179 \u0178", u"\u0142\u00F3d\u017A \u00FF", 0},          // Latin Extended-A
        {u"\u0391\u0398\u0397\u039D\u0386", u"\u03B1\u03B8\u03B7\u03BD\u03AC", 0},  // Greek
        {u"\u041C\u041E\u0421\u041A\u0412\u0410 \u0401", u"\u043C\u043E\u0441\u043A\u0432\u0430 \u0451",
         0},                              // Cyrillic
        {u"Stra\u00DFe", u"STRASSE", 1},  // one unit at a time: sharp s is no "ss"
        {u"apple", u"Banana", -1},        // folded order, though 'a' > 'B' as units
        {u"abc", u"ABCD", -1},
        {u"\u00D7", u"\u00F7", -1},  // the signs between the Latin-1 letters have no case
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sign(_wcsicmp(c.a, c.b)), c.sign) << ::testing::PrintToString(std::u16string(c.a));
        EXPECT_EQ(Sign(_wcsicmp(c.b, c.a)), -c.sign) << ::testing::PrintToString(std::u16string(c.b));
    }
    // The first 6 units match without regard to case. At 7 units, 'o' meets 'T' and they differ.
    EXPECT_EQ(_wcsnicmp(u"PREFIXone", u"prefixTWO", 6), 0);
    EXPECT_NE(_wcsnicmp(u"PREFIXone", u"prefixTWO", 7), 0);
}

TEST(WideCompare, OrdinalCompareUsesUnsignedUnits) {
    EXPECT_LT(wcscmp(u"B", u"a"), 0);
    EXPECT_GT(wcscmp(u"\uFFFF", u"a"), 0);
    EXPECT_LT(wcscmp(u"ab", u"abc"), 0);
    EXPECT_EQ(wcscmp(u"", u""), 0);
    EXPECT_EQ(wcsncmp(u"abX", u"abY", 2), 0);
    // A count of zero compares nothing, so any two strings are equal.
    EXPECT_EQ(wcsncmp(u"a", u"b", 0), 0);
}

TEST(WideCase, EveryCasePairMapsBothWays) {
    // Units whose mapping goes one way only, as in the simple case tables.
    auto oneWay = [](WCHAR c) {
        const std::u16string lowerOnly = u"\u0130\u03F4";
        const std::u16string upperOnly = u"\u00B5\u0131\u017F\u03C2\u03D0\u03D1\u03D5\u03D6\u03F0\u03F1\u03F5";
        return lowerOnly.find(c) != std::u16string::npos || upperOnly.find(c) != std::u16string::npos;
    };
    // u is unsigned, so the loop can stop after 0xFFFF. A WCHAR counter would wrap to 0 and never
    // end.
    for (unsigned u = 1; u <= 0xFFFF; ++u) {
        WCHAR c = WCHAR(u);
        if (oneWay(c)) continue;
        if (towlower(c) != c) {
            EXPECT_EQ(towupper(towlower(c)), c) << std::hex << u;
        }
        if (towupper(c) != c) {
            EXPECT_EQ(towlower(towupper(c)), c) << std::hex << u;
        }
    }
}

TEST(WideCase, MapsTheLettersOfEachCoveredBlock) {
    struct Pair {
        WCHAR upper;
        WCHAR lower;
    };
    // The pairs sit at the ends of ranges in ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic,
    // so an off-by-one in any range shows.
    const Pair pairs[] = {
        {u'A', u'a'},           {u'Z', u'z'},           {u'\u00C0', u'\u00E0'}, {u'\u00DE', u'\u00FE'},
        {u'\u0178', u'\u00FF'}, {u'\u0100', u'\u0101'}, {u'\u0139', u'\u013A'}, {u'\u017D', u'\u017E'},
        {u'\u0391', u'\u03B1'}, {u'\u03A3', u'\u03C3'}, {u'\u038F', u'\u03CE'}, {u'\u0400', u'\u0450'},
        {u'\u042F', u'\u044F'}, {u'\u0462', u'\u0463'}, {u'\u04C1', u'\u04C2'},
    };
    for (const Pair& p : pairs) {
        EXPECT_EQ(towlower(p.upper), p.lower) << std::hex << int(p.upper);
        EXPECT_EQ(towupper(p.lower), p.upper) << std::hex << int(p.lower);
        EXPECT_TRUE(iswupper(p.upper) && iswlower(p.lower) && iswalpha(p.upper)) << std::hex << int(p.upper);
    }
    EXPECT_EQ(towupper(u'\u03C2'), u'\u03A3');  // final sigma
    EXPECT_EQ(towlower(u'\u0130'), u'i');
    // None of these has a simple case mapping: two signs, a digit, the euro sign, a CJK ideograph,
    // and sharp s, which has no single-unit capital.
    for (WCHAR c : {u'\u00D7', u'\u00F7', u'1', u'\u20AC', u'\u4E2D', u'\u00DF'}) {
        EXPECT_EQ(towlower(c), c) << std::hex << int(c);
        EXPECT_EQ(towupper(c), c) << std::hex << int(c);
    }
    // _wcsupr and _wcslwr change the buffer in place and return it, so _wcslwr works on the
    // already uppered text. Sharp s stays as it is both times.
    WCHAR text[] = u"Gr\u00FC\u00DFe \u0434\u043E\u043C";
    EXPECT_EQ(std::u16string(_wcsupr(text)), u"GR\u00DC\u00DFE \u0414\u041E\u041C");
    EXPECT_EQ(std::u16string(_wcslwr(text)), u"gr\u00FC\u00DFe \u0434\u043E\u043C");
}

TEST(WideClass, SpaceIsTheUtf16WhiteSpaceAndDigitsAreAsciiOnly) {
    for (WCHAR c : {u'\t', u'\n', u'\v', u'\f', u'\r', u' ', u'\u00A0', u'\u2003', u'\u2028', u'\u3000'}) {
        EXPECT_TRUE(iswspace(c)) << std::hex << int(c);
    }
    for (WCHAR c : {u'a', u'\0', u'\u200B', u'_', u'\u00AD'}) EXPECT_FALSE(iswspace(c)) << std::hex << int(c);
    for (WCHAR c = u'0'; c <= u'9'; ++c) EXPECT_TRUE(iswdigit(c));
    // Arabic-Indic and full-width digits are not decimal digits to the runtime.
    for (WCHAR c : {u'/', u':', u'\u0663', u'\uFF11', u'\u00B2'}) EXPECT_FALSE(iswdigit(c)) << std::hex << int(c);
    EXPECT_TRUE(iswxdigit(u'f') && iswxdigit(u'F') && !iswxdigit(u'g'));
    EXPECT_TRUE(iswpunct(u',') && iswpunct(u'\u00BF') && !iswpunct(u'a') && !iswpunct(u' '));
    EXPECT_TRUE(iswalnum(u'7') && iswalnum(u'\u0416') && !iswalnum(u'-'));
}

TEST(WideSearch, FindsCharactersAndSubstrings) {
    const WCHAR* s = u"abcabc";
    EXPECT_EQ(wcschr(s, u'c'), s + 2);
    EXPECT_EQ(wcsrchr(s, u'c'), s + 5);
    // The terminator counts as a character of the string, so both searches find it at the end.
    EXPECT_EQ(wcschr(s, u'\0'), s + 6);  // the terminator is part of the string
    EXPECT_EQ(wcsrchr(s, u'\0'), s + 6);
    EXPECT_EQ(wcschr(s, u'z'), nullptr);
    EXPECT_EQ(wcsstr(s, u"cab"), s + 2);
    // In "aaab", matching "aab" at 0 fails on the third unit. The search must resume at 1 and not
    // skip past the partial match.
    EXPECT_EQ(wcsstr(u"aaab", u"aab") - u"aaab", 0 + 1);
    // An empty needle matches at the start.
    EXPECT_EQ(wcsstr(s, u""), s);
    EXPECT_EQ(wcsstr(s, u"abcabcd"), nullptr);
    // wcsspn counts the leading units found in the set: two spaces, a tab and a space make 4.
    // wcscspn counts up to the first unit in the set, or the whole length if none occurs.
    EXPECT_EQ(wcsspn(u"  \t x", u" \t"), 4u);
    EXPECT_EQ(wcscspn(u"name=value", u"=;"), 4u);
    EXPECT_EQ(wcscspn(u"name", u"=;"), 4u);
}

TEST(WideCopy, BoundedCopiesPadAndNeverWritePastCount) {
    WCHAR buf[6] = {u'#', u'#', u'#', u'#', u'#', u'#'};
    // wcsncpy pads with zeros up to count: "ab" and then two zeros in four units. buf[4] and
    // buf[5] keep their markers.
    wcsncpy(buf, u"ab", 4);
    EXPECT_EQ(std::u16string(buf, 6), std::u16string(u"ab\0\0##", 6));
    // Three units are copied and no terminator is written. buf[3] is still zero only because of
    // the earlier padding.
    wcsncpy(buf, u"abcdefgh", 3);  // a source as long as count stays unterminated
    EXPECT_EQ(std::u16string(buf, 4), std::u16string(u"abc\0", 4));

    WCHAR cat[8] = u"ab";
    cat[6] = cat[7] = u'#';
    // wcsncat appends at most 3 units and then a terminator: "ab" + "cde" + 0 fill cat[0..5], so
    // cat[6] keeps its marker.
    wcsncat(cat, u"cdefgh", 3);
    EXPECT_EQ(std::u16string(cat), u"abcde");
    EXPECT_EQ(cat[6], u'#');
    wcscat(cat, u"f");
    EXPECT_EQ(std::u16string(cat), u"abcdef");
    // wcsnlen stops at the bound even though the string is longer.
    EXPECT_EQ(wcsnlen(cat, 3), 3u);
    EXPECT_EQ(wcsnlen(cat, 10), 6u);

    // The copy comes from the C heap, which is why it is released with std::free.
    WCHAR* copy = _wcsdup(u"dup\u00E9");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::u16string(copy), u"dup\u00E9");
    std::free(copy);
}

TEST(WideTokens, TokenizerSkipsRunsOfDelimitersAndEndsWithNull) {
    WCHAR text[] = u";;alpha, beta;;;gamma;";
    // Leading delimiters are skipped. The run ", " after "alpha" ends the token, and its first
    // unit is overwritten with the terminator.
    EXPECT_EQ(std::u16string(wcstok(text, u";, ")), u"alpha");
    EXPECT_EQ(std::u16string(wcstok(nullptr, u";, ")), u"beta");
    // After "beta", scanning resumes past the ';' that was cut. The remaining ";;" are skipped
    // with the new delimiter set, giving "gamma".
    EXPECT_EQ(std::u16string(wcstok(nullptr, u";")), u"gamma");  // delimiters may change per call
    EXPECT_EQ(wcstok(nullptr, u";, "), nullptr);
    // Once the string is used up, every later call keeps returning null.
    EXPECT_EQ(wcstok(nullptr, u";, "), nullptr);
    // text[7] held the ',' after "alpha": ";;alpha" takes indices 0 to 6.
    EXPECT_EQ(text[7], u'\0');  // the string itself is cut

    WCHAR onlyDelimiters[] = u" ,, ";
    EXPECT_EQ(wcstok(onlyDelimiters, u", "), nullptr);
    WCHAR any[] = u"x";
    // A null delimiter set gives null.
    EXPECT_EQ(wcstok(any, nullptr), nullptr);
}

// The other thread tokenizes its own string to the end. This thread must then continue from "b",
// so the saved position cannot be shared between threads.
TEST(WideTokens, EachThreadKeepsItsOwnPosition) {
    WCHAR mine[] = u"a b c";
    EXPECT_EQ(std::u16string(wcstok(mine, u" ")), u"a");
    std::u16string theirs;
    std::thread other([&] {
        WCHAR text[] = u"x y";
        wcstok(text, u" ");
        theirs = wcstok(nullptr, u" ");
        // A third token would add '!' and fail the check below.
        if (wcstok(nullptr, u" ") != nullptr) theirs += u"!";
    });
    other.join();
    EXPECT_EQ(theirs, u"y");
    EXPECT_EQ(std::u16string(wcstok(nullptr, u" ")), u"b");
    EXPECT_EQ(std::u16string(wcstok(nullptr, u" ")), u"c");
}

}  // namespace
