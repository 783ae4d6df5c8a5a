// Windows-1252 and UTF-8 against UTF-16: the code page table, unmappable characters, sizes and
// destinations that are too small.
#include <gtest/gtest.h>
#include <hostce/crt.h>
#include <hostce/kernel.h>

#include <functional>
#include <string>

namespace {

// Two passes: a null destination with size 0 returns the needed unit count, then the second call
// must fill exactly that many. An explicit count means no terminator is produced.
std::u16string ToWide(UINT codePage, const std::string& bytes) {
    int n = MultiByteToWideChar(codePage, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    std::u16string wide(size_t(n), u'\0');
    EXPECT_EQ(MultiByteToWideChar(codePage, 0, bytes.data(), int(bytes.size()), wide.data(), n), n);
    return wide;
}

// Same two-pass sizing as ToWide. usedDefault is only requested on the filling call.
std::string ToNarrow(UINT codePage, const std::u16string& wide, BOOL* usedDefault = nullptr) {
    int n = WideCharToMultiByte(codePage, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(size_t(n), '\0');
    EXPECT_EQ(WideCharToMultiByte(codePage, 0, wide.data(), int(wide.size()), bytes.data(), n, nullptr, usedDefault),
              n);
    return bytes;
}

TEST(CodePage1252, EveryByteRoundTripsThroughUtf16) {
    // Reads bytes 1 to 255 through CP_ACP and writes through CP_1252, so each byte checks that the
    // default page matches 1252. usedDefault starts TRUE so it must be explicitly cleared.
    for (int b = 1; b < 256; ++b) {
        std::string byte(1, char(b));
        std::u16string wide = ToWide(CP_ACP, byte);
        ASSERT_EQ(wide.size(), 1u) << "byte " << b;
        BOOL usedDefault = TRUE;
        EXPECT_EQ(ToNarrow(CP_1252, wide, &usedDefault), byte) << "byte " << b;
        EXPECT_FALSE(usedDefault) << "byte " << b;
    }
}

TEST(CodePage1252, HighBlockFollowsTheWindowsTable) {
    struct Entry {
        unsigned char byte;
        char16_t unit;
    };
    // Besides mapped symbols, bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D map to the same-valued code
    // points, as do 0x7F and the Latin-1 bytes 0xA0, 0xE9 and 0xFF.
    const Entry table[] = {
        {0x80, 0x20AC}, {0x81, 0x0081}, {0x82, 0x201A}, {0x8A, 0x0160}, {0x8D, 0x008D}, {0x8E, 0x017D},
        {0x8F, 0x008F}, {0x90, 0x0090}, {0x93, 0x201C}, {0x96, 0x2013}, {0x99, 0x2122}, {0x9C, 0x0153},
        {0x9D, 0x009D}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF}, {0x7F, 0x007F},
    };
    for (const Entry& e : table) {
        EXPECT_EQ(ToWide(CP_1252, std::string(1, char(e.byte))), std::u16string(1, e.unit)) << "byte " << int(e.byte);
    }
}

TEST(CodePage1252, UnmappableCharactersBecomeTheDefault) {
    BOOL usedDefault = FALSE;
    // U+0080 is a C1 control the page does not hold; a surrogate pair is one character.
    EXPECT_EQ(ToNarrow(CP_ACP, u"a\u4E2D\u0080b\U0001F600\u00E9", &usedDefault), "a??b?\xE9");
    EXPECT_TRUE(usedDefault);

    char out[4] = {};
    const char hash = '#';
    // With a count of -1 the terminator is included, so three bytes are written: 'x', the supplied
    // '#' in place of U+0416, and NUL.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"x\u0416", -1, out, 4, &hash, nullptr), 3);
    EXPECT_STREQ(out, "x#");
}

TEST(CodePage1252, CountOfMinusOneIncludesTheTerminator) {
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 0), 4);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 3, nullptr, 0), 3);
    WCHAR wide[4] = {u'#', u'#', u'#', u'#'};
    // 0x80, z and NUL give 3 units; the written terminator is what ends the u16string.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\x80z", -1, wide, 4), 3);
    EXPECT_EQ(std::u16string(wide), u"\u20ACz");
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u20ACz", -1, nullptr, 0, nullptr, nullptr), 3);
}

TEST(CodePage1252, TooSmallDestinationFailsAndWritesNothingBeyondIt) {
    WCHAR wide[6] = {u'#', u'#', u'#', u'#', u'#', u'#'};
    SetLastError(0);
    // "abcd" with -1 needs 5 units; with only 3 the call returns 0, and the element just past the
    // allowed size must stay '#'. The narrow case below is the same, with 5 bytes needed and 4
    // given.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abcd", -1, wide, 3), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(wide[3], u'#');

    char narrow[6] = "#####";
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"abcd", -1, narrow, 4, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(narrow[4], '#');
}

TEST(CodePage, BadArgumentsFailWithInvalidParameter) {
    WCHAR wide[4];
    char narrow[4];
    BOOL used;
    struct Case {
        const char* what;
        std::function<int()> call;
    };
    // Each lambda captures the buffers by reference. Code page 932 is unsupported here, a zero
    // source count is invalid, and UTF-8 rejects a usedDefault pointer.
    const Case cases[] = {
        {"unknown code page", [&] { return MultiByteToWideChar(932, 0, "a", -1, wide, 4); }},
        {"empty source", [&] { return MultiByteToWideChar(CP_ACP, 0, "a", 0, wide, 4); }},
        {"null source", [&] { return MultiByteToWideChar(CP_ACP, 0, nullptr, -1, wide, 4); }},
        {"null destination with a size", [&] { return MultiByteToWideChar(CP_ACP, 0, "a", -1, nullptr, 4); }},
        {"count below -1", [&] { return WideCharToMultiByte(CP_ACP, 0, u"a", -2, narrow, 4, nullptr, nullptr); }},
        {"default flag asked of UTF-8",
         [&] { return WideCharToMultiByte(CP_UTF8, 0, u"a", -1, narrow, 4, nullptr, &used); }},
    };
    for (const Case& c : cases) {
        // Clearing first shows that this call set the error.
        SetLastError(0);
        EXPECT_EQ(c.call(), 0) << c.what;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER)) << c.what;
    }
}

TEST(CodePageUtf8, ConvertsSupplementaryCharactersAsSurrogatePairs) {
    // The euro sign takes 3 bytes, the emoji 4 bytes (a surrogate pair in UTF-16) and é 2 bytes.
    EXPECT_EQ(ToWide(CP_UTF8, "\xE2\x82\xAC \xF0\x9F\x98\x80 \xC3\xA9"), u"\u20AC \U0001F600 \u00E9");
    EXPECT_EQ(ToNarrow(CP_UTF8, u"\u20AC \U0001F600 \u00E9"), "\xE2\x82\xAC \xF0\x9F\x98\x80 \xC3\xA9");
}

TEST(CodePageUtf8, MalformedInputBecomesReplacementCharacters) {
    struct Case {
        const char* what;
        std::string bytes;
        std::u16string wide;
    };
    // Overlong, surrogate and out-of-range sequences give one U+FFFD per byte. A truncated but
    // valid prefix, such as E2 82 before z, gives a single U+FFFD.
    const Case cases[] = {
        {"stray continuation", "a\x80z", u"a\uFFFDz"},
        {"overlong NUL", "\xC0\x80", u"\uFFFD\uFFFD"},
        {"overlong three-byte form", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"cut before the end", "\xE2\x82z", u"\uFFFDz"},
        {"cut at the end", "z\xF0\x9F\x98", u"z\uFFFD"},
    };
    for (const Case& c : cases) EXPECT_EQ(ToWide(CP_UTF8, c.bytes), c.wide) << c.what;
    // Each lone surrogate is written as EF BF BD, the UTF-8 form of U+FFFD.
    EXPECT_EQ(ToNarrow(CP_UTF8, u"a\xD800z\xDC00"), "a\xEF\xBF\xBDz\xEF\xBF\xBD");
}

TEST(CodePageUtf8, CharacterThatDoesNotFitIsNotSplit) {
    char narrow[4] = "###";
    // "a" plus the euro sign needs 4 bytes; with 3 the whole call fails and no euro byte lands in
    // narrow[2].
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a\u20AC", 2, narrow, 3, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(narrow[2], '#');

    WCHAR wide[3] = {u'#', u'#', u'#'};
    // "a" plus the emoji needs 3 units. Size 2 fails without splitting the pair, while size 3
    // succeeds.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "a\xF0\x9F\x98\x80", 5, wide, 2), 0);
    EXPECT_EQ(wide[2], u'#');
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "a\xF0\x9F\x98\x80", 5, wide, 3), 3);
}

TEST(RuntimeConversion, WcstombsGoesThroughWindows1252WithinCount) {
    // A null destination returns the converted length: the euro sign becomes 0x80 and the CJK
    // character becomes '?'. A count of 8 also fits the terminator. A count of 2 writes only two
    // bytes, with no terminator, so out[2] stays '#'.
    EXPECT_EQ(wcstombs(nullptr, u"\u20ACab\u4E2D", 0), 4u);
    char out[8];
    std::fill(std::begin(out), std::end(out), '#');
    EXPECT_EQ(wcstombs(out, u"\u20ACab\u4E2D", 8), 4u);
    EXPECT_STREQ(out,
                 "\x80"
                 "ab?");
    std::fill(std::begin(out), std::end(out), '#');
    EXPECT_EQ(wcstombs(out, u"\u20ACab\u4E2D", 2), 2u);
    EXPECT_EQ(std::string(out, 3),
              "\x80"
              "a#");
}

TEST(RuntimeConversion, MbstowcsGoesThroughWindows1252WithinCount) {
    // Byte 0x80 becomes the euro sign and 0xE9 becomes é. A count of 2 stops after two units,
    // leaving out[2] as '#'.
    EXPECT_EQ(mbstowcs(static_cast<WCHAR*>(nullptr), "\x80\xE9x", 0), 3u);
    WCHAR out[5] = {u'#', u'#', u'#', u'#', u'#'};
    EXPECT_EQ(mbstowcs(out, "\x80\xE9x", 5), 3u);
    EXPECT_EQ(std::u16string(out), u"\u20AC\u00E9x");
    std::fill(std::begin(out), std::end(out), u'#');
    EXPECT_EQ(mbstowcs(out, "\x80\xE9x", 2), 2u);
    EXPECT_EQ(std::u16string(out, 3), u"\u20AC\u00E9#");
}

}  // namespace
