// Tests of the code table: the parse of the shipped text and of small texts that show one rule each,
// lookup by code, the place's hour, and the classification of caller and own numbers.
#include "codeatlas/shared/codetable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Wide text as UTF-8 for messages and comparisons; a missing string reads "<null>".
std::string Utf8(const WCHAR* s) {
    // A null pointer gives this marker text rather than an empty string, so a missing name stays
    // distinguishable from an empty one in comparisons such as the sort test below.
    if (!s) return "<null>";
    std::string out;
    for (; *s; s++) {
        unsigned c = *s;
        // Each UTF-16 code unit is encoded on its own; below 0x80 it is one byte, so plain ASCII
        // passes through unchanged.
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // Two bytes for units below 0x800, the top five bits then the low six: 0xE7 gives 0xC3
            // 0xA7, the pair the Windows-1252 test expects.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // Three bytes for all other units, with no surrogate-pair handling: 0x20AC gives 0xE2,
            // then 0x80 | 0x02 = 0x82, then 0x80 | 0x2C = 0xAC.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The byte count is passed explicitly, so the text needs no terminator and a trailing piece
// without a line end is parsed exactly as given.
BOOL LoadFrom(CCodeTable& table, const std::string& text) {
    return table.LoadText(text.data(), static_cast<DWORD>(text.size()));
}

// The four sample rows of the format: the North America row, an area row, a member of the plan
// without a region, and a country row.
const std::string kSampleRows =
    "1,,011,1,North America,,,25,44,19,,USD/CAD ($),English/Spanish/French,529000000,2008\r\n"
    "1,201,011,1,United States,New Jersey,-5,26,53,17,Trenton,US dollar ($)(USD),English,8682661,2008\r\n"
    "1,242,011,1,Bahamas,,-5,27,43,30,Nassau,Bahamian dollar ($) (BSD),English,330549,2007\r\n"
    "44,,00,0,United Kingdom,,0,3,46,10,London,Pound sterling (GBP),English,60975000,2007\r\n";

// The shipped text, read once, and the counts of its kinds of rows as the text itself gives them.
class ShippedText : public testing::Test {
protected:
    // Runs once for the whole suite: reads the shipped file and counts its rows with a splitter of
    // its own, independent of the parser, so the parser's counts can be checked against the text.
    static void SetUpTestSuite() {
        std::ifstream in(CODETABLE_TEXT_PATH, std::ios::binary);
        text_ = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        areaRows_ = memberRows_ = otherRows_ = 0;
        for (std::string::size_type start = 0; start < text_.size();) {
            auto end = text_.find("\r\n", start);
            std::string line = text_.substr(start, end - start);
            // A last line without CRLF runs to the end of the text; after it start equals the size
            // and the loop stops.
            start = end == std::string::npos ? text_.size() : end + 2;
            // Starts with one empty field so a line without commas still has a first field; each
            // comma opens the next one.
            std::vector<std::string> fields(1);
            for (char c : line) {
                if (c == ',')
                    fields.emplace_back();
                else
                    fields.back() += c;
            }
            // An area row is a North America row (first field 1) with an area code; among them an
            // empty sixth field, the region, marks a member of the plan, like the Bahamas sample
            // row. Everything else, the plan's own row included, counts as an other row.
            if (fields[0] == "1" && !fields[1].empty()) {
                areaRows_++;
                memberRows_ += fields[5].empty();
            } else {
                otherRows_++;
            }
        }
    }

    // Each test gets its own table loaded from the shared text, so selections and home numbers set
    // in one test never reach another.
    void SetUp() override { ASSERT_EQ(LoadFrom(table, text_), 1) << CODETABLE_TEXT_PATH; }

    static std::string text_;
    static int areaRows_, memberRows_, otherRows_;
    CCodeTable table;
};

std::string ShippedText::text_;
int ShippedText::areaRows_, ShippedText::memberRows_, ShippedText::otherRows_;

TEST_F(ShippedText, FillsBothListsSortedByName) {
    // Guards the sum below: with no member rows the extra country entries would go untested.
    ASSERT_GT(memberRows_, 0);
    // Each member row gives an area entry, and also an extra country entry, so the country count
    // is the other rows plus the member rows.
    EXPECT_EQ(table.AreaCount(), areaRows_);
    EXPECT_EQ(table.CountryCount(), otherRows_ + memberRows_);
    // UTF-8 keeps the order of the code units here: the text holds no surrogates.
    for (int i = 1; i < table.AreaCount(); i++)
        EXPECT_LE(Utf8(table.AreaAt(i - 1)->region), Utf8(table.AreaAt(i)->region));
    for (int i = 1; i < table.CountryCount(); i++)
        EXPECT_LE(Utf8(table.CountryAt(i - 1)->country), Utf8(table.CountryAt(i)->country));
    // Indexes past either end return null.
    EXPECT_EQ(table.AreaAt(table.AreaCount()), nullptr);
    EXPECT_EQ(table.CountryAt(-1), nullptr);
}

TEST_F(ShippedText, MembersWithoutRegionAreAlsoCountriesUnderAreaCodePlus1000) {
    int members = 0;
    for (int i = 0; i < table.AreaCount(); i++) {
        const CodeEntry area = *table.AreaAt(i);
        std::string country = Utf8(area.country);
        // The United States and Canada are skipped; every other area row is expected to be a
        // member whose region repeats its country.
        if (country == "United States" || country == "Canada") continue;
        SCOPED_TRACE(country);
        members++;
        EXPECT_EQ(Utf8(area.region), country);
        // The member's extra entry sits at its area code plus 1000 in the country list: for the
        // Bahamas, area 242, that is 1242.
        ASSERT_EQ(table.Find(area.regionCode + 1000, CountryList), 1);
        const CodeEntry* extra = table.GetSelected();
        EXPECT_EQ(extra->regionCode, 0);
        EXPECT_EQ(extra->region, nullptr);
        EXPECT_EQ(Utf8(extra->country), country);
        EXPECT_NE(extra->country, area.country) << "each entry owns its strings";
        EXPECT_EQ(Utf8(extra->exitCode), Utf8(area.exitCode));
        EXPECT_EQ(Utf8(extra->capital), Utf8(area.capital));
        EXPECT_EQ(Utf8(extra->language), Utf8(area.language));
        EXPECT_EQ(extra->utcOffset, area.utcOffset);
        EXPECT_EQ(extra->globeFrame, area.globeFrame);
        EXPECT_EQ(extra->globeX, area.globeX);
        EXPECT_EQ(extra->population, area.population);
    }
    // Ties the loop to the text: the rows checked here must be exactly the rows with an empty
    // region field.
    EXPECT_EQ(members, memberRows_);
}

TEST_F(ShippedText, FindLooksInTheListItIsAskedFor) {
    ASSERT_EQ(table.Find(1, CountryList), 1);
    EXPECT_EQ(Utf8(table.GetSelected()->country), "North America");
    // The plan's own row has an empty offset field, so it carries the unknown marker rather than
    // 0.
    EXPECT_EQ(table.GetSelected()->utcOffset, kUnknownUtcOffset);

    ASSERT_EQ(table.Find(238, CountryList), 1);
    EXPECT_EQ(Utf8(table.GetSelected()->country), "Cape Verde");
    EXPECT_EQ(table.GetSelected()->utcOffset, -1);
    WORD hour = 99;
    // 12 UTC with no daylight and an offset of -1 gives 11.
    ASSERT_EQ(table.GetSelectedHour(12, FALSE, &hour), 1) << "-1 is Cape Verde's offset, not an unknown one";
    EXPECT_EQ(hour, 11);

    // In the area list 1242 selects the Bahamas area row, whose stored area code is 242.
    ASSERT_EQ(table.Find(1242, AreaList), 1);
    EXPECT_EQ(table.GetSelected()->regionCode, 242);
    EXPECT_EQ(Utf8(table.GetSelected()->region), "Bahamas");

    // The same digits in the country list find another place: each list is searched on its own, so
    // 242 there is a country code, not the Bahamas area.
    ASSERT_EQ(table.Find(242, CountryList), 1);
    EXPECT_EQ(table.GetSelected()->countryCode, 242);
    EXPECT_EQ(Utf8(table.GetSelected()->country), "Republic of the Congo");

    // A miss returns 0 and clears the selection instead of keeping the previous hit.
    EXPECT_EQ(table.Find(999, CountryList), 0);
    EXPECT_EQ(table.GetSelected(), nullptr);
}

// A second load of the same text leaves both counts unchanged, so no entry is appended twice.
TEST_F(ShippedText, LoadingAgainKeepsTheLists) {
    EXPECT_EQ(LoadFrom(table, text_), 1);
    EXPECT_EQ(table.AreaCount(), areaRows_);
    EXPECT_EQ(table.CountryCount(), otherRows_ + memberRows_);
}

// The field order is country code, area code, exit prefix, trunk prefix, country, region, UTC
// offset, globe frame, globe x and y, capital, currency, language, population and its year: 15
// fields separated by 14 commas.
TEST(CodeTable, ParsesEveryFieldOfARow) {
    CCodeTable table;
    ASSERT_EQ(LoadFrom(table, kSampleRows), 1);
    ASSERT_EQ(table.Find(201, AreaList), 1);
    const CodeEntry& e = *table.GetSelected();
    EXPECT_EQ(e.countryCode, 1);
    EXPECT_EQ(e.regionCode, 201);
    EXPECT_EQ(Utf8(e.exitCode), "011");
    EXPECT_EQ(Utf8(e.trunkCode), "1");
    EXPECT_EQ(Utf8(e.country), "United States");
    EXPECT_EQ(Utf8(e.region), "New Jersey");
    EXPECT_EQ(e.utcOffset, -5);
    EXPECT_EQ(e.globeFrame, 26);
    EXPECT_EQ(e.globeX, 53);
    EXPECT_EQ(e.globeY, 17);
    EXPECT_EQ(Utf8(e.capital), "Trenton");
    EXPECT_EQ(Utf8(e.currency), "US dollar ($)(USD)");
    EXPECT_EQ(Utf8(e.language), "English");
    EXPECT_EQ(e.population, 8682661);
    EXPECT_EQ(e.populationYear, 2008);

    // The first row has no area code, so it is a country: empty text is no string, an empty offset unknown.
    EXPECT_EQ(table.AreaCount(), 2);
    // Three countries: the plan row, the Bahamas member's extra entry and the United Kingdom; two
    // areas: 201 and 242.
    EXPECT_EQ(table.CountryCount(), 3);
    ASSERT_EQ(table.Find(1, CountryList), 1);
    EXPECT_EQ(table.GetSelected()->region, nullptr);
    EXPECT_EQ(table.GetSelected()->capital, nullptr);
    EXPECT_EQ(table.GetSelected()->utcOffset, kUnknownUtcOffset);
}

// One row shows several rules: blanks before the code are skipped, bytes are Windows-1252,
// trailing blanks stay, empty numbers take defaults, and the year is read from the front of the
// rest of the line.
TEST(CodeTable, FieldsAreWindows1252AndKeepTheirBlanks) {
    CCodeTable table;
    ASSERT_EQ(LoadFrom(table,
                       "  33,,00,0,Fran\xE7"
                       "e,,,5,,,Paris ,\x80 (EUR),French,many,2020, and more\r\n"),
              1);
    ASSERT_EQ(table.Find(33, CountryList), 1);
    const CodeEntry& e = *table.GetSelected();
    EXPECT_EQ(Utf8(e.country),
              "Fran\xC3\xA7"
              "e");
    EXPECT_EQ(Utf8(e.capital), "Paris ");
    // The byte 0x80 decodes to U+20AC, which Utf8 turns into the three bytes expected here.
    EXPECT_EQ(Utf8(e.currency), "\xE2\x82\xAC (EUR)");
    EXPECT_EQ(e.utcOffset, kUnknownUtcOffset);
    EXPECT_EQ(e.globeFrame, 5);
    // The empty globe x and y read -1, while the given frame, 5, is kept.
    EXPECT_EQ(e.globeX, -1);
    EXPECT_EQ(e.globeY, -1);
    EXPECT_EQ(e.population, 0) << "a field that is not a number reads 0";
    // The year field holds "2020, and more"; only its leading digits count.
    EXPECT_EQ(e.populationYear, 2020) << "the last field is the rest of the line";
}

TEST(CodeTable, NumbersOutsideTheirFieldsRangeAreUnknown) {
    CCodeTable table;
    ASSERT_EQ(LoadFrom(table,
                       "1,2147483647,011,1,Big,,2147483647,2147483647,2147483647,-2147483648,C,M,L,"
                       "99999999999,2147483647\r\n"
                       "2147483647,,00,0,Odd,,-13,31,101,-2,C,M,L,-5,10000\r\n"
                       "38,,00,0,Edge,,14,30,100,0,C,M,L,2147483647,9999\r\n"),
              1);
    // Each row probes a bound: offset 14 is kept and -13 rejected, globe frame 30 kept and 31
    // rejected, globe x 100 kept and 101 rejected, globe y 0 kept and -2 rejected, population
    // 2147483647 kept and -5 or 99999999999 rejected, year 9999 kept and 10000 rejected. Rejected
    // codes, frames, populations and years read 0, rejected globe x and y -1, a rejected offset
    // unknown.
    struct Case {
        const char* country;
        INT countryCode, regionCode, utcOffset, globeFrame, globeX, globeY, population, populationYear;
    } const cases[] = {
        {"Big", 1, 0, kUnknownUtcOffset, 0, -1, -1, 0, 0},
        {"Odd", 0, 0, kUnknownUtcOffset, 0, -1, -1, 0, 0},
        {"Edge", 38, 0, 14, 30, 100, 0, 2147483647, 9999},
    };
    // The Big row's area code, 2147483647, is out of range, so that row becomes a country rather
    // than an area.
    ASSERT_EQ(table.AreaCount(), 0) << "an area code out of range is no area code";
    ASSERT_EQ(table.CountryCount(), 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.country);
        const CodeEntry* e = nullptr;
        // Names are unique here, so a linear search by name finds each case's entry wherever the
        // sort placed it.
        for (int i = 0; i < table.CountryCount(); i++) {
            if (Utf8(table.CountryAt(i)->country) == c.country) e = table.CountryAt(i);
        }
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->countryCode, c.countryCode);
        EXPECT_EQ(e->regionCode, c.regionCode);
        EXPECT_EQ(e->utcOffset, c.utcOffset);
        EXPECT_EQ(e->globeFrame, c.globeFrame);
        EXPECT_EQ(e->globeX, c.globeX);
        EXPECT_EQ(e->globeY, c.globeY);
        EXPECT_EQ(e->population, c.population);
        EXPECT_EQ(e->populationYear, c.populationYear);
    }
    WORD hour = 99;
    // Code 1 selects Big, whose offset was rejected, so the hour call fails and leaves its output
    // untouched.
    ASSERT_EQ(table.Find(1, CountryList), 1);
    EXPECT_EQ(table.GetSelectedHour(23, TRUE, &hour), 0);
    EXPECT_EQ(hour, 99);
}

// Quotes get no special treatment: the comma inside the quoted currency splits it, and every later
// field moves one place to the right.
TEST(CodeTable, QuotesDoNotProtectACommaSoLaterFieldsShift) {
    CCodeTable table;
    ASSERT_EQ(LoadFrom(table,
                       "236,,00,,Central African Republic,,1,5,52,49,Bangui,"
                       "\"C, African CFA franc (XAF)\",French/Sango,4745185,2008\r\n"),
              1);
    ASSERT_EQ(table.Find(236, CountryList), 1);
    const CodeEntry& e = *table.GetSelected();
    EXPECT_EQ(Utf8(e.currency), "\"C");
    EXPECT_EQ(Utf8(e.language), " African CFA franc (XAF)\"");
    // The population field receives "French/Sango", which is not a number.
    EXPECT_EQ(e.population, 0);
    // The year field now holds "4745185,2008"; its leading number, 4745185, is beyond 9999, so the
    // year falls back to 0.
    EXPECT_EQ(e.populationYear, 0) << "the population, shifted into the year, is no year";
}

TEST(CodeTable, ALineLongerThan255CharactersIsCutAndTheParseGoesOn) {
    std::string head = "33,,00,0,France,,1,4,50,14,Paris,Euro (EUR),";
    // The head is 45 characters, so the 205 x's end at index 249; comma, 1 and comma take 250 to
    // 252, and the year starts at index 253, the 254th character.
    std::string language(250 - head.size(), 'x');  // the year begins at character 254
    std::string text =
        head + language + ",1,2008\r\n" + "44,,00,0,United Kingdom,,0,3,46,10,London,GBP,English,1,2007\r\n";
    CCodeTable table;
    ASSERT_EQ(LoadFrom(table, text), 1);
    ASSERT_EQ(table.Find(33, CountryList), 1);
    // Keeping indexes 0 to 254 leaves the year as "20".
    EXPECT_EQ(table.GetSelected()->populationYear, 20) << "the line keeps its first 255 characters";
    // The next line is read normally, so the cut affects only the long line.
    EXPECT_EQ(table.Find(44, CountryList), 1);
}

TEST(CodeTable, ALineWithoutFourteenCommasEndsTheParse) {
    struct Case {
        const char* name;
        std::string text;
        int areas, countries;
    } const cases[] = {
        {"blank line",
         "1,201,011,1,United States,New Jersey,-5,26,53,17,Trenton,USD,English,1,2008\r\n\r\n" + kSampleRows, 1, 0},
        {"thirteen commas", "44,,00,0,United Kingdom,,0,3,46,10,London,GBP,English,1\r\n" + kSampleRows, 0, 0},
        {"after the sample rows", kSampleRows + "33,,00,0,France\r\n" + kSampleRows, 2, 3},
        {"empty pieces between LFs are no lines", "\n\n" + kSampleRows + "\n\n" + "33,,00,0,F,,1,4,50,14,P,E,F,1,2008",
         2, 4},
    };
    // Blank line: only the first row is taken, an area row with a region, giving 1 area and no
    // country. Thirteen commas: the first line already stops the parse. France stub: the parse
    // stops after the four sample rows. Lone LFs: empty pieces are skipped, and a last row without
    // a line end still counts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCodeTable table;
        EXPECT_EQ(LoadFrom(table, c.text), 1);
        EXPECT_EQ(table.AreaCount(), c.areas);
        EXPECT_EQ(table.CountryCount(), c.countries);
    }
}

TEST(CodeTable, ListsSortByNameCaseSensitiveWithMissingNamesFirst) {
    CCodeTable table;
    ASSERT_EQ(LoadFrom(table,
                       "45,,00,0,Denmark,,1,4,50,14,C,K,D,1,2008\r\n"
                       "381,,00,0,Serbia,,1,4,48,16,B,D,S,1,2008\r\n"
                       "243,,00,0,DR Congo,,1,4,50,50,K,F,F,1,2008\r\n"
                       "999,,00,0,,,1,4,50,50,,,,1,2008\r\n"
                       "381,,00,0,Montenegro,,1,4,47,17,P,E,M,1,2008\r\n"
                       "998,,00,0,,,1,4,50,50,,,,1,2008\r\n"),
              1);
    std::vector<std::string> names;
    for (int i = 0; i < table.CountryCount(); i++) names.push_back(Utf8(table.CountryAt(i)->country));
    // Missing names sort first, and the comparison is case-sensitive: "DR Congo" precedes
    // "Denmark" because 'R' is below 'e'.
    EXPECT_EQ(names, (std::vector<std::string>{"<null>", "<null>", "DR Congo", "Denmark", "Montenegro", "Serbia"}));

    // A code that appears twice finds the entry that sorts first.
    ASSERT_EQ(table.Find(381, CountryList), 1);
    // Montenegro and Serbia share 381; the hit depends on sort order, not on the order of rows in
    // the text.
    EXPECT_EQ(Utf8(table.GetSelected()->country), "Montenegro");
}

TEST(CodeTable, ATextWithoutAreaRowsIsParsedOnce) {
    const std::string countries =
        "44,,00,0,United Kingdom,,0,3,46,10,London,GBP,English,1,2007\r\n"
        "33,,00,0,France,,1,4,50,14,Paris,EUR,French,1,2008\r\n";
    CCodeTable table;
    ASSERT_EQ(LoadFrom(table, countries), 1);
    // With the country list already filled, the second load adds nothing even though the area list
    // is empty.
    ASSERT_EQ(LoadFrom(table, countries), 1);
    EXPECT_EQ(table.CountryCount(), 2);
    EXPECT_EQ(table.AreaCount(), 0);
}

TEST(CodeTable, ClearingBothListsLetsTheTextBeParsedAgain) {
    CCodeTable table;
    ASSERT_EQ(LoadFrom(table, kSampleRows), 1);
    ASSERT_EQ(table.Find(201, AreaList), 1);
    // Clearing the area list also drops the selection, which was an area entry.
    table.ClearAreaList();
    EXPECT_EQ(table.GetSelected(), nullptr);
    EXPECT_EQ(table.AreaCount(), 0);
    // This load adds nothing: the country list still holds entries, so the area list stays empty
    // as well.
    EXPECT_EQ(LoadFrom(table, kSampleRows), 1);
    EXPECT_EQ(table.CountryCount(), 3) << "the country list alone is never parsed twice";
    EXPECT_EQ(table.AreaCount(), 0);

    // Emptying both lists lets the next load fill them as it did at first.
    table.Clear();
    EXPECT_EQ(LoadFrom(table, kSampleRows), 1);
    EXPECT_EQ(table.AreaCount(), 2);
    EXPECT_EQ(table.CountryCount(), 3);
}

TEST(CodeTable, LoadFailsWithoutText) {
    CCodeTable table;
    table.SetModule(reinterpret_cast<HMODULE>(uintptr_t(0x10)));  // a module that carries no table text
    // A module without the text and, on the next line, a null buffer both return 0 and add no
    // entries.
    EXPECT_EQ(table.Load(), 0);
    EXPECT_EQ(table.LoadText(nullptr, 0), 0);
    EXPECT_EQ(table.AreaCount() + table.CountryCount(), 0);
    EXPECT_EQ(LoadFrom(table, kSampleRows), 1) << "a failed load leaves the table loadable";
}

TEST(CodeTable, PlaceHourMovesOnlyTheHourAndWrapsAtBothEnds) {
    // Worked through: -5 at 2 gives -3, wrapped to 21; 13 at 11 with daylight gives 25, wrapped to
    // 1; 14 at 23 with daylight gives 38, wrapped to 14. Daylight adds one hour to the place's
    // hour.
    struct Case {
        int utcOffset;
        WORD utcHour;
        BOOL daylight;
        WORD hour;
    } const cases[] = {
        {-5, 2, FALSE, 21},  {13, 11, TRUE, 1},  {1, 23, FALSE, 0},  {0, 23, TRUE, 0},
        {-11, 0, FALSE, 13}, {-11, 0, TRUE, 14}, {14, 23, TRUE, 14}, {3, 10, TRUE, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.utcOffset << " at " << c.utcHour << " daylight "
                                        << c.daylight);
        CCodeTable table;
        // A single country row whose offset is the only field that changes between cases.
        ASSERT_EQ(LoadFrom(table, "33,,00,0,Place,," + std::to_string(c.utcOffset) + ",4,50,14,P,E,F,1,2008\r\n"), 1);
        ASSERT_EQ(table.Find(33, CountryList), 1);
        WORD hour = 99;
        ASSERT_EQ(table.GetSelectedHour(c.utcHour, c.daylight, &hour), 1);
        EXPECT_EQ(hour, c.hour);
    }
}

TEST(CodeTable, PlaceHourIsUnknownWithoutSelectionOrOffset) {
    CCodeTable table;
    ASSERT_EQ(LoadFrom(table, kSampleRows), 1);
    WORD hour = 99;
    // Nothing is selected yet after a load, so this call fails.
    EXPECT_EQ(table.GetSelectedHour(12, FALSE, &hour), 0);
    ASSERT_EQ(table.Find(1, CountryList), 1);
    EXPECT_EQ(table.GetSelectedHour(12, FALSE, &hour), 0) << "the North America row has no offset";
    EXPECT_EQ(hour, 99);
}

TEST(CodeTable, DigitsOnlyKeepsTheDigitsInOrder) {
    WCHAR written[] = u"+1 (425) 555-0100";
    // The string is compacted in place; a nonempty input returns 1 even when no digit remains.
    EXPECT_EQ(DigitsOnly(written), 1);
    EXPECT_EQ(Utf8(written), "14255550100");
    WCHAR letters[] = u"abc";
    EXPECT_EQ(DigitsOnly(letters), 1);
    EXPECT_EQ(Utf8(letters), "");
    WCHAR empty[] = u"";
    // An empty string and null both return 0.
    EXPECT_EQ(DigitsOnly(empty), 0);
    EXPECT_EQ(DigitsOnly(nullptr), 0);
}

// The device's own number of each case (null: a table whose home was never set, which is
// North America) and a number to classify.
TEST_F(ShippedText, SplitCountryCodeFindsTheCountryOrArea) {
    // Home numbers shared by several cases; a null home leaves the table's default home, the North
    // America plan.
    const WCHAR* const uk = u"+447911123456";
    const WCHAR* const russia = u"+79161234567";  // trunk prefix 8
    const WCHAR* const seattle = u"14255550100";  // area 425
    struct Case {
        const WCHAR* home;
        const WCHAR* number;
        BOOL result;
        INT code;
        CodeListKind list;
    } const cases[] = {
        {nullptr, u"441234567890", 1, 44, CountryList},
        {uk, u"00441234567890", 1, 44, CountryList},
        {u"+14255550100", u"01144123456789", 1, 44, CountryList},
        {nullptr, u"79161234567", 1, 7, CountryList},
        {nullptr, u"12425551234", 1, 1242, CountryList},
        // An area code the table does not hold is still North America.
        {nullptr, u"18005551234", 1, 1, CountryList},
        {seattle, u"18665551234", 1, 1, CountryList},
        {seattle, u"8005551234", 1, 1, CountryList},
        {seattle, u"8445551234", 1, 1, CountryList},
        {seattle, u"8665551234", 1, 1, CountryList},
        {seattle, u"9005551234", 1, 1, CountryList},
        {seattle, u"2015550123", 1, 201, AreaList},
        {seattle, u"2425551234", 1, 1242, CountryList},
        {nullptr, u"12015550123", 1, 201, AreaList},
        {nullptr, u"5550100", 1, 1, CountryList},
        {uk, u"5550100", 1, 44, CountryList},
        // A national number dialled with the own trunk prefix stays at home, not in Russia's 7.
        {uk, u"07911123456", 1, 44, CountryList},
        {russia, u"89161234567", 1, 7, CountryList},
        // Longer than a national number after the trunk prefix: a country dialled without exit.
        {russia, u"8613812345678", 1, 86, CountryList},
        {russia, u"819012345678", 1, 81, CountryList},
        {russia, u"821012345678", 1, 82, CountryList},
        // Away from the plan a leading 1 is the plan's only after the exit prefix.
        {uk, u"0012015550123", 1, 201, AreaList},
        {uk, u"13912345678", 0, 0, CountryList},
        {uk, u"289123456789", 0, 0, CountryList},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.home) + " calls " + Utf8(c.number));
        // A fresh table per case keeps one case's home number from affecting the next.
        CCodeTable own;
        ASSERT_EQ(LoadFrom(own, text_), 1);
        if (c.home) {
            ASSERT_EQ(own.SetHomeNumber(c.home), 1);
        }
        // -2 marks an untouched output: the failing numbers write 0, while the empty and null
        // inputs below leave it at -2.
        INT code = -2;
        CodeListKind list = CountryList;
        // Inside the plan a ten-digit number is read as area plus local number: 201 is an area
        // row, 242 a member reported as 1242 in the country list, and area codes without a row
        // fall back to 1.
        EXPECT_EQ(own.SplitCountryCode(c.number, code, list), c.result);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(list, c.list);
    }

    INT code = -2;
    CodeListKind list = AreaList;
    // Empty and null numbers fail without writing either output.
    EXPECT_EQ(table.SplitCountryCode(u"", code, list), 0);
    EXPECT_EQ(table.SplitCountryCode(nullptr, code, list), 0);
    EXPECT_EQ(code, -2);
    EXPECT_EQ(list, AreaList);
}

// The exit prefix follows the home, 011 in the plan and 00 for the United Kingdom and France, so
// country 44 is found behind each one.
TEST_F(ShippedText, SetHomeNumberSelectsTheOwnEntryAndKeepsItsExitPrefix) {
    struct Case {
        const WCHAR* own;
        const char* place;     // the selected entry's region, or its country
        const WCHAR* dialled;  // 44 and ten digits behind the own exit prefix
    } const cases[] = {
        {u"4255550100", "North America", u"01144123456789"},
        {u"14255550100", "Washington", u"01144123456789"},
        {u"+447911123456", "United Kingdom", u"00441234567890"},
        {u"+33612345678", "France", u"00441234567890"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.own));
        // A ten-digit own number without the leading 1 selects only the plan row, while
        // 14255550100 reaches the Washington area entry.
        ASSERT_EQ(table.SetHomeNumber(c.own), 1);
        const CodeEntry* entry = table.GetSelected();
        ASSERT_NE(entry, nullptr);
        // Area entries are named by their region, country entries by their country.
        EXPECT_EQ(Utf8(entry->region ? entry->region : entry->country), c.place);
        INT code = 0;
        CodeListKind list = AreaList;
        EXPECT_EQ(table.SplitCountryCode(c.dialled, code, list), 1);
        EXPECT_EQ(code, 44);
        EXPECT_EQ(list, CountryList);
    }

    // Without an own number the home is North America again.
    EXPECT_EQ(table.SetHomeNumber(nullptr), 0);
    INT code = 0;
    CodeListKind list = AreaList;
    // After clearing, a seven-digit local number is again placed in the plan, code 1.
    EXPECT_EQ(table.SplitCountryCode(u"5550100", code, list), 1);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(list, CountryList);
}

}  // namespace
