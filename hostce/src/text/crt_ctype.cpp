// The runtime's wide character classes and simple case mapping over UTF-16 code units.
#include <hostce/crt.h>

namespace {

// One run of upper-case letters: every step-th unit from first to last has its lower-case letter
// delta units away. Step 1 is a block shifted as a whole, step 2 the alternating pairs of the
// Latin, Greek and Cyrillic extensions (upper-case at the even offsets from first).
struct CaseRun {
    char16_t first;
    char16_t last;
    int delta;
    int step;
};

// Both directions are read from this one table, so a pair maps back to where it came from.
constexpr CaseRun kCaseRuns[] = {
    {0x0041, 0x005A, 0x20, 1},  // A-Z
    {0x00C0, 0x00D6, 0x20, 1},  // Latin-1 letters before the multiplication sign
    {0x00D8, 0x00DE, 0x20, 1},  // and after it
    {0x0100, 0x012E, 1, 2},     // Latin Extended-A
    {0x0132, 0x0136, 1, 2},     {0x0139, 0x0147, 1, 2},     {0x014A, 0x0176, 1, 2},
    {0x0178, 0x0178, -0x79, 1},                          // Y with diaeresis pairs with the Latin-1 U+00FF
    {0x0179, 0x017D, 1, 2},     {0x0370, 0x0372, 1, 2},  // Greek
    {0x0376, 0x0376, 1, 1},     {0x037F, 0x037F, 0x74, 1},  {0x0386, 0x0386, 0x26, 1},
    {0x0388, 0x038A, 0x25, 1},  {0x038C, 0x038C, 0x40, 1},  {0x038E, 0x038F, 0x3F, 1},
    {0x0391, 0x03A1, 0x20, 1},  {0x03A3, 0x03AB, 0x20, 1},  {0x03CF, 0x03CF, 8, 1},
    {0x03D8, 0x03EE, 1, 2},     {0x03F7, 0x03F7, 1, 1},     {0x03F9, 0x03F9, -7, 1},
    {0x03FA, 0x03FA, 1, 1},     {0x03FD, 0x03FF, -0x82, 1}, {0x0400, 0x040F, 0x50, 1},  // Cyrillic
    {0x0410, 0x042F, 0x20, 1},  {0x0460, 0x0480, 1, 2},     {0x048A, 0x04BE, 1, 2},
    {0x04C0, 0x04C0, 0x0F, 1},  {0x04C1, 0x04CD, 1, 2},     {0x04D0, 0x04FE, 1, 2},
    {0x0500, 0x052E, 1, 2},
};

// Mappings that go one way only: the second letter does not map back to the first.
struct CaseOneWay {
    char16_t from;
    char16_t to;
};

constexpr CaseOneWay kLowerOnly[] = {
    {0x0130, 0x0069},  // capital I with dot above -> i
    {0x03F4, 0x03B8},  // capital theta symbol -> theta
};

constexpr CaseOneWay kUpperOnly[] = {
    {0x00B5, 0x039C},                                                        // micro sign -> capital mu
    {0x0131, 0x0049},                                                        // dotless i -> I
    {0x017F, 0x0053},                                                        // long s -> S
    {0x03C2, 0x03A3},                                                        // final sigma -> capital sigma
    {0x03D0, 0x0392}, {0x03D1, 0x0398}, {0x03D5, 0x03A6}, {0x03D6, 0x03A0},  // Greek symbol forms
    {0x03F0, 0x039A}, {0x03F1, 0x03A1}, {0x03F5, 0x0395},
};

// Lower-case letters that have no upper-case partner in the simple mapping.
constexpr char16_t kUncasedLower[] = {0x00DF, 0x0138, 0x0149, 0x0390, 0x03B0, 0x03FC};

// Letters beyond the cased scripts: enough for the class test to know text from symbols.
struct UnitRange {
    char16_t first;
    char16_t last;
};

constexpr UnitRange kLetters[] = {
    {0x0041, 0x005A}, {0x0061, 0x007A}, {0x00AA, 0x00AA}, {0x00B5, 0x00B5},
    {0x00BA, 0x00BA}, {0x00C0, 0x00D6}, {0x00D8, 0x00F6}, {0x00F8, 0x02AF},  // Latin-1, Extended-A and -B, IPA
    {0x0370, 0x0374}, {0x0376, 0x037D}, {0x037F, 0x037F}, {0x0386, 0x0386},
    {0x0388, 0x03F5}, {0x03F7, 0x0481}, {0x048A, 0x052F},  // Greek and Cyrillic
    {0x0531, 0x0556}, {0x0561, 0x0587},                    // Armenian
    {0x05D0, 0x05EA}, {0x0620, 0x064A},                    // Hebrew and Arabic letters
    {0x1E00, 0x1FFF},                                      // Latin Extended Additional, Greek Extended
    {0x3041, 0x3096}, {0x30A1, 0x30FA}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},  // kana and ideographs
    {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFF21, 0xFF3A}, {0xFF41, 0xFF5A},  // Hangul, compatibility
};

constexpr UnitRange kPunctuation[] = {
    {0x0021, 0x002F}, {0x003A, 0x0040}, {0x005B, 0x0060}, {0x007B, 0x007E}, {0x00A1, 0x00A9},
    {0x00AB, 0x00B4}, {0x00B6, 0x00B9}, {0x00BB, 0x00BF}, {0x00D7, 0x00D7}, {0x00F7, 0x00F7},
    {0x037E, 0x037E}, {0x0387, 0x0387}, {0x2010, 0x2027}, {0x2030, 0x205E}, {0x20A0, 0x20CF},
    {0x2100, 0x214F}, {0x3001, 0x3004}, {0x3008, 0x3020}, {0xFF01, 0xFF0F},
};

constexpr UnitRange kSpaces[] = {
    {0x0009, 0x000D}, {0x0020, 0x0020}, {0x0085, 0x0085}, {0x00A0, 0x00A0}, {0x1680, 0x1680},
    {0x2000, 0x200A}, {0x2028, 0x2029}, {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000},
};

template <size_t N>
bool InRanges(const UnitRange (&ranges)[N], char16_t c) {
    for (const UnitRange& r : ranges) {
        if (c >= r.first && c <= r.last) return true;
    }
    return false;
}

bool OnRun(const CaseRun& run, char16_t c) {
    return c >= run.first && c <= run.last && (c - run.first) % run.step == 0;
}

}  // namespace

WCHAR towlower(WCHAR c) {
    if (c < 0x80) return (c >= u'A' && c <= u'Z') ? WCHAR(c + 0x20) : c;
    for (const CaseOneWay& m : kLowerOnly) {
        if (m.from == c) return m.to;
    }
    for (const CaseRun& run : kCaseRuns) {
        if (OnRun(run, c)) return WCHAR(c + run.delta);
    }
    return c;
}

WCHAR towupper(WCHAR c) {
    if (c < 0x80) return (c >= u'a' && c <= u'z') ? WCHAR(c - 0x20) : c;
    for (const CaseOneWay& m : kUpperOnly) {
        if (m.from == c) return m.to;
    }
    for (const CaseRun& run : kCaseRuns) {
        int upper = int(c) - run.delta;
        if (upper >= 0 && upper <= 0xFFFF && OnRun(run, char16_t(upper))) return WCHAR(upper);
    }
    return c;
}

int iswspace(WCHAR c) { return InRanges(kSpaces, c); }
int iswdigit(WCHAR c) { return c >= u'0' && c <= u'9'; }
int iswxdigit(WCHAR c) { return iswdigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }
int iswalpha(WCHAR c) { return InRanges(kLetters, c); }
int iswalnum(WCHAR c) { return iswalpha(c) || iswdigit(c); }
int iswpunct(WCHAR c) { return InRanges(kPunctuation, c); }
int iswupper(WCHAR c) { return towlower(c) != c; }

int iswlower(WCHAR c) {
    if (towupper(c) != c) return 1;
    for (char16_t u : kUncasedLower) {
        if (u == c) return 1;
    }
    return 0;
}
