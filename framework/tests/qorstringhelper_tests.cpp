// The string helper: null arguments, searching, cutting, trimming, printing, the Windows-1252
// conversions and the destination writes that never pass their buffer.
#include <gtest/gtest.h>

#include <hostce/crt.h>
#include <hostce/resource.h>
#include <string>

#include "framework/qorstringhelper.h"

namespace {

using S = CQorStringHelper;

// Turning the pointer into a std::u16string makes EXPECT_EQ compare the text rather than the
// addresses.
std::u16string Text(const WCHAR* s) { return s; }

}  // namespace

// Instance returns the same object until DestroyInstance. A second DestroyInstance does nothing,
// and the next Instance makes a new object. The final DestroyInstance leaves no instance behind
// for later tests.
TEST(QorStringHelper, InstanceIsMadeOnceAndMadeAgainAfterDestroy) {
    CQorStringHelper* first = S::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(S::Instance(), first);
    EXPECT_EQ(first->SetInstance(nullptr), E_INVALIDARG);
    S::DestroyInstance();
    S::DestroyInstance();
    EXPECT_NE(S::Instance(), nullptr);
    S::DestroyInstance();
}

// Each null is answered by a return value: HRESULT calls give E_INVALIDARG, counts give 0,
// compares and finds give -1, and IsEmpty counts null as empty. Delete and PrintInt have no result
// and just return. None of them writes to buffer.
TEST(QorStringHelper, NullArgumentsAreReportedNotFollowed) {
    WCHAR buffer[8] = u"keep";
    EXPECT_EQ(S::Copy(buffer, nullptr), E_INVALIDARG);
    // The cast picks the WCHAR overload for the null destination.
    EXPECT_EQ(S::Copy(static_cast<WCHAR*>(nullptr), u"x"), E_INVALIDARG);
    EXPECT_EQ(S::MakeEmpty(nullptr), E_INVALIDARG);
    EXPECT_EQ(S::Append(buffer, nullptr), 0);
    EXPECT_EQ(S::AppendChar(static_cast<WCHAR*>(nullptr), u'x'), 0);
    EXPECT_EQ(S::Length(nullptr), 0);
    EXPECT_EQ(S::LengthNarrow(nullptr), 0);
    EXPECT_EQ(S::IsEmpty(nullptr), 1);
    EXPECT_EQ(S::IsEmpty(u""), 1);
    EXPECT_EQ(S::IsEmpty(u"a"), 0);
    EXPECT_EQ(S::FirstChar(nullptr), 0);
    EXPECT_EQ(S::Duplicate(nullptr), nullptr);
    EXPECT_EQ(S::Compare(nullptr, u"a"), -1);
    EXPECT_EQ(S::CompareAlt(u"a", nullptr), -1);
    EXPECT_EQ(S::Find(nullptr, u"a"), -1);
    EXPECT_EQ(S::FindNarrow(u"a", nullptr), -1);
    EXPECT_EQ(S::Format(buffer, nullptr), E_INVALIDARG);
    EXPECT_EQ(S::ToInt(nullptr), -1);
    EXPECT_EQ(S::Tokenize(buffer, nullptr), nullptr);
    S::Delete(0, 1, nullptr);
    S::PrintInt(static_cast<WCHAR*>(nullptr), 5);
    EXPECT_EQ(Text(buffer), u"keep");
}

// Compare is ordinal, so "B" (0x42) sorts before "a" (0x61). CompareAlt ignores case, so "b" sorts
// after "A".
TEST(QorStringHelper, ComparesOrdinallyAndWithoutCase) {
    EXPECT_EQ(S::Compare(u"a", u"a"), 0);
    EXPECT_LT(S::Compare(u"B", u"a"), 0);
    EXPECT_EQ(S::CompareAlt(u"abc", u"ABC"), 0);
    EXPECT_GT(S::CompareAlt(u"b", u"A"), 0);
}

TEST(QorStringHelper, FindFromHonoursTheStart) {
    struct Case {
        const WCHAR* s;
        const WCHAR* sub;
        int start;
        int expected;
    };
    // Starting at 2 in "abcabc" skips the "bc" at 1 and finds the one at 4. A start equal to the
    // length still finds the empty string there, at 3. A start past the end, or a negative one,
    // gives -1.
    const Case cases[] = {
        {u"abcabc", u"bc", 2, 4}, {u"abc", u"c", 3, -1},  {u"abc", u"", 3, 3},
        {u"abc", u"a", 4, -1},    {u"abc", u"a", -1, -1}, {u"abcabc", u"bc", 0, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(S::FindFrom(c.s, c.sub, c.start), c.expected) << c.start;
    EXPECT_EQ(S::FindNarrowFrom("abcabc", "bc", 2), 4);
}

TEST(QorStringHelper, NarrowFindTriesOnlyTheLastOccurrenceOfTheFirstCharacter) {
    // Only the last occurrence of the first character is tried. "b" in "abcabc" gives 4, not 1.
    EXPECT_EQ(S::FindInNarrow("abcabc", "b"), 4);
    EXPECT_EQ(S::FindInNarrow("abcabc", "bc"), 4);
    // The last 'a' is not followed by "ab", so the earlier match is not found.
    EXPECT_EQ(S::FindInNarrow("aba", "ab"), -1);
    // The € outside ASCII is still matched, at index 1.
    EXPECT_EQ(S::FindNarrow(u"x\u20ACy", u"\u20ACy"), 1);
}

TEST(QorStringHelper, MidLeftAndRightCutTheSource) {
    WCHAR d[16];
    // Mid takes count characters from start. From 3, three characters of "hello" would pass its
    // end (3 + 3 > 5), so the call is refused, as is a negative start.
    EXPECT_EQ(S::Mid(d, u"hello", 1, 3), S_OK);
    EXPECT_EQ(Text(d), u"ell");
    EXPECT_EQ(S::Mid(d, u"hello", 3, 3), E_INVALIDARG);
    EXPECT_EQ(S::Mid(d, u"hello", -1, 1), E_INVALIDARG);
    WCHAR same[] = u"hello";
    // Source and destination may be the same buffer.
    EXPECT_EQ(S::Mid(same, same, 1, 2), S_OK);
    EXPECT_EQ(Text(same), u"el");

    // Left and Right cut the count to the source length. A count of 10 gives all of "hello", and a
    // negative count gives an empty result. Both still return 1.
    EXPECT_EQ(S::Left(d, u"hello", 10), 1);
    EXPECT_EQ(Text(d), u"hello");
    EXPECT_EQ(S::Right(d, u"hello", 10), 1);
    EXPECT_EQ(Text(d), u"hello");
    EXPECT_EQ(S::Right(d, u"hello", 2), 1);
    EXPECT_EQ(Text(d), u"lo");
    EXPECT_EQ(S::Left(d, u"hello", -3), 1);
    EXPECT_EQ(Text(d), u"");

    // SubString returns a heap copy that the caller frees with Free. Free nulls the pointer and
    // returns 1, and a second Free on the now null pointer returns 0.
    WCHAR* sub = S::SubString(u"hello", 1, 3);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(Text(sub), u"ell");
    EXPECT_EQ(S::Free(&sub), 1);
    EXPECT_EQ(sub, nullptr);
    EXPECT_EQ(S::Free(&sub), 0);
    EXPECT_EQ(S::SubString(u"hello", 3, 3), nullptr);
}

TEST(QorStringHelper, InsertPutsTheTextBeforeThePosition) {
    struct Case {
        int position;
        const WCHAR* expected;
    };
    // A position past the end, 7 in "abc", appends at the end. A negative position is refused.
    const Case cases[] = {{0, u"Xabc"}, {1, u"aXbc"}, {3, u"abcX"}, {7, u"abcX"}};
    for (const Case& c : cases) {
        WCHAR d[16] = u"abc";
        EXPECT_EQ(S::Insert(d, u"X", c.position), S_OK);
        EXPECT_EQ(Text(d), c.expected) << c.position;
    }
    WCHAR d[16] = u"abc";
    EXPECT_EQ(S::Insert(d, u"X", -1), E_INVALIDARG);
}

TEST(QorStringHelper, DeleteRemovesWhatLiesBehindThePosition) {
    struct Case {
        int position, count;
        const WCHAR* expected;
    };
    // {1, 2} removes "bc". A count past the end stops at the end, so {4, 5} leaves "abcd". A
    // position past the end, or a count of 0, changes nothing. A negative position removes count
    // characters from the start, so {-2, 2} leaves "cde".
    const Case cases[] = {
        {1, 2, u"ade"}, {4, 5, u"abcd"}, {9, 1, u"abcde"}, {1, 0, u"abcde"}, {-2, 2, u"cde"},
    };
    for (const Case& c : cases) {
        WCHAR s[] = u"abcde";
        S::Delete(c.position, c.count, s);
        EXPECT_EQ(Text(s), c.expected) << c.position << "," << c.count;
    }
}

TEST(QorStringHelper, TrimRemovesWhiteSpaceOnBothSides) {
    // Spaces, tab, CR and LF are trimmed, and an all-space string becomes empty.
    WCHAR a[] = u"  a b \t\r\n";
    S::Trim(a);
    EXPECT_EQ(Text(a), u"a b");
    WCHAR b[] = u"   ";
    S::Trim(b);
    EXPECT_EQ(Text(b), u"");
    WCHAR empty[] = u"";
    // TrimLeft and TrimRight refuse an empty string instead of leaving it as it is.
    EXPECT_EQ(S::TrimLeft(empty), E_INVALIDARG);
    EXPECT_EQ(S::TrimRight(empty), E_INVALIDARG);
    // The ideographic space U+3000 and the no-break space U+00A0 count as white space too.
    WCHAR wide[] = u"\u3000x\u00A0";
    S::Trim(wide);
    EXPECT_EQ(Text(wide), u"x");
}

TEST(QorStringHelper, ToUpperAsciiChangesOnlyAsciiLetters) {
    // Only 'a' to 'z' change, so the hyphen and 'ä' stay as they are.
    WCHAR s[] = u"aZ-\u00E4";
    EXPECT_EQ(S::ToUpperAscii(s), S_OK);
    EXPECT_EQ(Text(s), u"AZ-\u00E4");
}

TEST(QorStringHelper, NumbersPrintAndParse) {
    WCHAR b[16];
    S::PrintInt(b, -7);
    EXPECT_EQ(Text(b), u"-7");
    // ToInt skips leading spaces and stops at the first non-digit. A string with no digits gives
    // 0, unlike null, which gives -1.
    EXPECT_EQ(S::ToInt(u"  42x"), 42);
    EXPECT_EQ(S::ToInt(u"x"), 0);
    EXPECT_EQ(S::ToInt(u"-12"), -12);
    // %s takes a wide string here.
    EXPECT_EQ(S::Format(b, u"%s=%d", u"n", 5), S_OK);
    EXPECT_EQ(Text(b), u"n=5");
}

TEST(QorStringHelper, HeapCopiesAreOwnedByTheCaller) {
    WCHAR* copy = S::Duplicate(u"abc");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Text(copy), u"abc");
    EXPECT_EQ(S::Free(&copy), 1);
    char* narrow = S::DuplicateA("xy");
    ASSERT_NE(narrow, nullptr);
    EXPECT_STREQ(narrow, "xy");
    EXPECT_EQ(S::Free(&narrow), 1);
    EXPECT_EQ(narrow, nullptr);
}

// Tokenize keeps its place between calls: the first call takes the string, and later calls pass
// nullptr to go on. Runs of delimiters yield no empty tokens, so ",," gives nothing between b and
// c.
TEST(QorStringHelper, TokenizeWalksTheTokens) {
    WCHAR s[] = u" a, b,,c ";
    std::u16string seen;
    for (WCHAR* t = S::Tokenize(s, u" ,"); t; t = S::Tokenize(nullptr, u" ,")) seen += Text(t) + u"|";
    EXPECT_EQ(seen, u"a|b|c|");
    char n[] = "1;2";
    EXPECT_STREQ(S::TokenizeNarrow(n, ";"), "1");
    EXPECT_STREQ(S::TokenizeNarrow(nullptr, ";"), "2");
}

TEST(QorStringHelper, EightBitTextGoesThroughWindows1252) {
    char narrow[8];
    // € (U+20AC) becomes 0x80 and é becomes 0xE9 under Windows-1252. U+4E00 has no Windows-1252
    // byte, so it becomes '?'. CopyFromA maps the bytes back.
    EXPECT_EQ(S::ToNarrow(narrow, u"\u20AC\u00E9\u4E00"), S_OK);
    EXPECT_STREQ(narrow, "\x80\xE9?");
    WCHAR wide[8];
    EXPECT_EQ(S::CopyFromA(wide, "\x80\xE9z"), S_OK);
    EXPECT_EQ(Text(wide), u"\u20AC\u00E9z");
    EXPECT_EQ(S::CopyFromA(wide, ""), S_OK);
    EXPECT_EQ(Text(wide), u"");
}

// Outside text of any length never writes past a fixed buffer: every write is cut and terminated.
TEST(QorStringHelper, DestinationWritesAreCutToTheirBuffer) {
    // four is followed in memory by after, which is filled with '#'. Any write past four's 4
    // characters lands in after, and the loop at the end checks for it.
    struct {
        WCHAR four[4];
        WCHAR after[8];
    } guarded;
    for (WCHAR& c : guarded.after) c = u'#';
    // A reference to the array, not a pointer, keeps the capacity of 4 with it, and every write
    // below is cut to 3 characters plus the terminator.
    WCHAR(&four)[4] = guarded.four;

    // Copy cuts "hello" to "hel" and still reports S_OK. Append and AppendChar report 1 even when
    // nothing fits, leaving the text as it was.
    EXPECT_EQ(S::Copy(four, u"hello"), S_OK);
    EXPECT_EQ(Text(four), u"hel");
    EXPECT_EQ(S::Append(four, u"more"), 1);
    EXPECT_EQ(Text(four), u"hel");
    S::Copy(four, u"ab");
    EXPECT_EQ(S::AppendChar(four, u'c'), 1);
    EXPECT_EQ(S::AppendChar(four, u'd'), 1);
    EXPECT_EQ(Text(four), u"abc");
    S::Copy(four, u"ab");
    // Inserting "XY" at 1 into "ab" gives "aXYb", which is cut to "aXY".
    EXPECT_EQ(S::Insert(four, u"XY", 1), S_OK);
    EXPECT_EQ(Text(four), u"aXY");
    // Mid's 1, 5 of "abcdef" is "bcdef", cut to "bcd". Left and Right cut their five characters
    // the same way.
    EXPECT_EQ(S::Mid(four, u"abcdef", 1, 5), S_OK);
    EXPECT_EQ(Text(four), u"bcd");
    EXPECT_EQ(S::Left(four, u"abcdef", 5), 1);
    EXPECT_EQ(Text(four), u"abc");
    EXPECT_EQ(S::Right(four, u"abcdef", 5), 1);
    EXPECT_EQ(Text(four), u"bcd");
    // A cut print is a failed one, and the destination still ends within its capacity.
    EXPECT_EQ(S::Format(four, u"%d", 123456), E_INVALIDARG);
    EXPECT_EQ(Text(four), u"123");
    // 1234 needs 4 characters plus the terminator, one more than the capacity, so it is refused.
    // 123 fits exactly.
    EXPECT_EQ(S::Format(four, u"%d", 1234), E_INVALIDARG);
    EXPECT_EQ(Text(four), u"123");
    EXPECT_EQ(S::Format(four, u"%d", 123), S_OK);
    EXPECT_EQ(Text(four), u"123");
    // -12345 is cut to "-12" without any status.
    S::PrintInt(four, -12345);
    EXPECT_EQ(Text(four), u"-12");
    EXPECT_EQ(S::CopyFromA(four, "abcdef"), S_OK);
    EXPECT_EQ(Text(four), u"abc");
    for (WCHAR c : guarded.after) EXPECT_EQ(c, u'#');

    char narrow[4];
    // The narrow copies are cut to their 4-char buffer the same way.
    EXPECT_EQ(S::CopyNarrow(narrow, "abcdef"), S_OK);
    EXPECT_STREQ(narrow, "abc");
    EXPECT_EQ(S::ToNarrow(narrow, u"abcdef"), S_OK);
    EXPECT_STREQ(narrow, "abc");

    // A buffer with no terminator in its capacity is refused, not extended.
    WCHAR full[3] = {u'a', u'b', u'c'};
    EXPECT_EQ(S::Append(full, u"x"), 0);
    EXPECT_EQ(S::Insert(full, u"x", 1), E_INVALIDARG);
    // An explicit capacity of 0 leaves no room even for the terminator, so the copy is refused.
    EXPECT_EQ(S::Copy(full, 0, u"x"), E_INVALIDARG);
}

TEST(QorStringHelper, LoadTextCopiesAStringTableTextIntoItsLength) {
    // The entry has type 6 and id 60001, and its 10 bytes are the 5 UTF-16 characters of "Hello"
    // with no terminator.
    static const char16_t kHello[] = u"Hello";
    static const HostceEmbeddedResource kTexts[] = {
        {nullptr, 6, nullptr, 60001, reinterpret_cast<const unsigned char*>(kHello), 10},
    };
    HostceRegisterResources(kTexts, 1);
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WCHAR buffer[16] = u"keep";
    // A capacity of 0 or a null instance loads nothing and leaves "keep" in place.
    EXPECT_EQ(S::LoadText(buffer, 60001, 0, instance), 0);
    EXPECT_EQ(S::LoadText(buffer, 60001, 16, nullptr), 0);
    EXPECT_EQ(Text(buffer), u"keep");
    EXPECT_EQ(S::LoadText(buffer, 60001, 16, instance), 5);
    EXPECT_EQ(Text(buffer), u"Hello");
    // A capacity of 3 holds 2 characters plus the terminator, so the count returned is 2. An id
    // with no entry gives 0.
    EXPECT_EQ(S::LoadText(buffer, 60001, 3, instance), 2);
    EXPECT_EQ(Text(buffer), u"He");
    EXPECT_EQ(S::LoadText(buffer, 60002, 16, instance), 0);
}
