// Tests of the shipped code table text: its line format, its rows and where its globe markers land.
#include "globemodel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Fields = std::vector<std::string>;

// Field numbers of a line, counted from 0.
enum Field {
    kCountryCode,
    kRegionCode,
    kExitCode,
    kTrunkCode,
    kCountry,
    kRegion,
    kUtcOffset,
    kGlobeFrame,
    kGlobeX,
    kGlobeY,
    kCapital,
    kCurrency,
    kLanguage,
    kPopulation,
    kPopulationYear,
    kFieldCount
};

// The text as shipped, its lines without CR LF, and each line cut at every comma.
class CodeTableText : public testing::Test {
protected:
    static void SetUpTestSuite() {
        std::ifstream in(CODETABLE_TEXT_PATH, std::ios::binary);
        text_ = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        for (std::string::size_type start = 0; start < text_.size();) {
            auto end = text_.find("\r\n", start);
            if (end == std::string::npos) end = text_.size();
            lines_.push_back(text_.substr(start, end - start));
            start = end + 2;
        }
        for (const std::string& line : lines_) {
            Fields fields(1);
            for (char c : line) {
                if (c == ',')
                    fields.emplace_back();
                else
                    fields.back().push_back(c);
            }
            rows_.push_back(fields);
        }
    }

    // The row of a country code and area code (0: a row without area code); null when absent.
    static const Fields* Row(int countryCode, int regionCode) {
        for (const Fields& row : rows_) {
            if (row.size() == kFieldCount && Number(row[kCountryCode]) == countryCode &&
                Number(row[kRegionCode]) == regionCode)
                return &row;
        }
        return nullptr;
    }

    // A field read as a whole number; empty reads 0.
    static long Number(const std::string& field) { return std::strtol(field.c_str(), nullptr, 10); }

    static bool IsNumber(const std::string& field) {
        if (field.empty()) return false;
        std::string::size_type i = field[0] == '-' ? 1 : 0;
        if (i == field.size() || (field[i] == '0' && field.size() > i + 1)) return false;
        for (; i < field.size(); ++i) {
            if (field[i] < '0' || field[i] > '9') return false;
        }
        return true;
    }

    static std::string text_;
    static std::vector<std::string> lines_;
    static std::vector<Fields> rows_;
};

std::string CodeTableText::text_;
std::vector<std::string> CodeTableText::lines_;
std::vector<Fields> CodeTableText::rows_;

TEST_F(CodeTableText, LinesEndWithCrLfAndNoneIsBlank) {
    ASSERT_GE(text_.size(), 2u) << CODETABLE_TEXT_PATH;
    EXPECT_EQ(text_.substr(text_.size() - 2), "\r\n");
    for (std::string::size_type i = 0; i < text_.size(); ++i) {
        if (text_[i] == '\n') {
            ASSERT_TRUE(i > 0 && text_[i - 1] == '\r') << "bare LF at byte " << i;
        }
        if (text_[i] == '\r') {
            ASSERT_TRUE(i + 1 < text_.size() && text_[i + 1] == '\n') << "bare CR at byte " << i;
        }
    }
    for (std::size_t n = 0; n < lines_.size(); ++n) EXPECT_FALSE(lines_[n].empty()) << "line " << n + 1 << " is blank";
}

TEST_F(CodeTableText, EveryLineIsFifteenFieldsOfPrintableWindows1252) {
    for (std::size_t n = 0; n < lines_.size(); ++n) {
        const std::string& line = lines_[n];
        SCOPED_TRACE(testing::Message() << "line " << n + 1 << ": " << line);
        EXPECT_LE(line.size(), 255u);
        EXPECT_EQ(rows_[n].size(), std::size_t{kFieldCount});
        // The reader trims the line, so it must neither start nor end with a blank.
        ASSERT_FALSE(line.empty());
        EXPECT_NE(line.front(), ' ');
        EXPECT_NE(line.back(), ' ');
        for (char c : line) {
            unsigned char byte = static_cast<unsigned char>(c);
            bool undefined = byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
            EXPECT_TRUE(byte >= 0x20 && byte != 0x7F && !undefined) << "byte " << int(byte);
        }
    }
}

TEST_F(CodeTableText, AccentedLettersAreSingleWindows1252Bytes) {
    struct Case {
        int countryCode, regionCode;
        Field field;
        const char* bytes;
    } const cases[] = {
        {225, 0, kCountry, "C\xF4te d'Ivoire"},
        {239, 0, kCountry, "S\xE3o Tom\xE9 and Pr\xEDncipe"},
        {1, 671, kCapital,
         "Hag\xE5t\xF1"
         "a"},
        {354, 0, kCurrency, "Icelandic kr\xF3na (ISK)"},
    };
    for (const Case& c : cases) {
        const Fields* row = Row(c.countryCode, c.regionCode);
        ASSERT_NE(row, nullptr) << c.bytes;
        EXPECT_EQ((*row)[c.field], c.bytes);
    }
}

TEST_F(CodeTableText, FieldsHoldWhatTheProgramsExpect) {
    for (std::size_t n = 0; n < rows_.size(); ++n) {
        const Fields& row = rows_[n];
        SCOPED_TRACE(testing::Message() << "line " << n + 1 << ": " << lines_[n]);
        ASSERT_EQ(row.size(), std::size_t{kFieldCount});

        struct Range {
            Field field;
            long low, high;
        } const ranges[] = {
            {kCountryCode, 1, 999},
            {kGlobeFrame, 0, GlobeModel::kFrameCount - 1},
            {kGlobeX, 1, 99},
            {kGlobeY, 1, 99},
            {kPopulation, 1, 2147483647},
            {kPopulationYear, 1990, 2030},
        };
        for (const Range& r : ranges) {
            EXPECT_TRUE(IsNumber(row[r.field])) << "field " << r.field + 1 << " \"" << row[r.field] << "\"";
            EXPECT_GE(Number(row[r.field]), r.low) << "field " << r.field + 1;
            EXPECT_LE(Number(row[r.field]), r.high) << "field " << r.field + 1;
        }
        if (!row[kRegionCode].empty()) {
            EXPECT_EQ(row[kCountryCode], "1");
            EXPECT_TRUE(IsNumber(row[kRegionCode]) && row[kRegionCode].size() == 3) << row[kRegionCode];
        }
        if (n > 0) {
            EXPECT_TRUE(IsNumber(row[kUtcOffset]));
            EXPECT_GE(Number(row[kUtcOffset]), -11);
            EXPECT_LE(Number(row[kUtcOffset]), 14);
        }
        for (Field f : {kExitCode, kCountry, kCurrency, kLanguage}) EXPECT_FALSE(row[f].empty()) << "field " << f + 1;

        // The marker lies on the disc, near the meridian its frame faces.
        double latitude = 0, longitude = 0;
        int frame = static_cast<int>(Number(row[kGlobeFrame]));
        ASSERT_TRUE(GlobeModel::PlaceAt(frame, Number(row[kGlobeX]) / 100.0, Number(row[kGlobeY]) / 100.0, latitude,
                                        longitude));
        double gap = std::fabs(std::fmod(longitude - GlobeModel::FrameLongitude(frame) + 540.0, 360.0) - 180.0);
        EXPECT_LE(gap, 180.0 / GlobeModel::kFrameCount + 2.0);
    }
}

TEST_F(CodeTableText, FirstLineIsTheNorthAmericaRowOfCodeOne) {
    ASSERT_FALSE(rows_.empty());
    GlobeMarker centre = GlobeModel::Marker(39.83, -98.58);
    Fields expected = {"1",
                       "",
                       "011",
                       "1",
                       "North America",
                       "",
                       "",
                       std::to_string(centre.frame),
                       std::to_string(centre.x),
                       std::to_string(centre.y),
                       "",
                       "USD/CAD ($)",
                       "English/Spanish/French",
                       rows_[0][kPopulation],
                       rows_[0][kPopulationYear]};
    EXPECT_EQ(rows_[0], expected);

    // Its population is that of the places its area rows stand for, each state, province and member
    // counted once however many area codes it has, as of the latest of their years.
    std::map<std::pair<std::string, std::string>, long> places;
    long year = 0;
    for (std::size_t n = 1; n < rows_.size(); ++n) {
        const Fields& row = rows_[n];
        if (row.size() != kFieldCount || row[kCountryCode] != "1") continue;
        places[{row[kCountry], row[kRegion]}] = Number(row[kPopulation]);
        year = std::max(year, Number(row[kPopulationYear]));
    }
    long sum = 0;
    for (const auto& place : places) sum += place.second;
    EXPECT_GT(places.size(), 60u);
    EXPECT_EQ(rows_[0][kPopulation], std::to_string(sum));
    EXPECT_EQ(rows_[0][kPopulationYear], std::to_string(year));
}

TEST_F(CodeTableText, EveryCodeHasOneRow) {
    std::set<long> areaCodes, countryCodes;
    int areaRows = 0, memberRows = 0, countryRows = 0;
    for (std::size_t n = 1; n < rows_.size(); ++n) {
        const Fields& row = rows_[n];
        SCOPED_TRACE(lines_[n]);
        ASSERT_EQ(row.size(), std::size_t{kFieldCount});
        if (row[kCountryCode] == "1") {
            ASSERT_FALSE(row[kRegionCode].empty()) << "only the first row of code 1 has no area code";
            EXPECT_TRUE(areaCodes.insert(Number(row[kRegionCode])).second) << "area code twice";
            ++areaRows;
            // The USA and Canada name the state or province; the other members are their own region.
            bool stateOrProvince = row[kCountry] == "United States" || row[kCountry] == "Canada";
            EXPECT_EQ(row[kRegion].empty(), !stateOrProvince);
            EXPECT_FALSE(row[kCapital].empty());
            memberRows += !stateOrProvince;
        } else {
            EXPECT_TRUE(row[kRegionCode].empty() && row[kRegion].empty());
            EXPECT_TRUE(countryCodes.insert(Number(row[kCountryCode])).second) << "country code twice";
            ++countryRows;
        }
    }
    // The rows as shipped: area codes in service, the members of the plan among them, and the
    // country calling codes other than 1 (one row each; territories sharing a code have none).
    EXPECT_EQ(areaRows, 451);
    EXPECT_EQ(memberRows, 27);
    EXPECT_EQ(countryRows, 205);
}

// The markers of four places on the pictures the programs used to carry, and where those places are.
// Those markers do not follow one rule of frame choice (New Jersey lies east of the Bahamas, yet was
// shown in the earlier frame), so the model is held to their positions within the frames they named,
// and the text to the model's own choice of frame.
TEST_F(CodeTableText, MarkersFollowTheModelAndMatchTheOldPictures) {
    constexpr double kTolerance = 2.5;  // percent of the frame
    struct Sample {
        const char* place;
        int countryCode, regionCode;
        double latitude, longitude;
        int frame, x, y;
    } const samples[] = {
        {"North America", 1, 0, 39.83, -98.58, 25, 44, 19},
        {"New Jersey", 1, 201, 40.84, -74.05, 26, 53, 17},
        {"Bahamas", 1, 242, 25.08, -77.35, 27, 43, 30},
        {"United Kingdom", 44, 0, 51.51, -0.13, 3, 46, 10},
    };
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.place);
        const Fields* row = Row(s.countryCode, s.regionCode);
        ASSERT_NE(row, nullptr);
        GlobeMarker marker = GlobeModel::Marker(s.latitude, s.longitude);
        EXPECT_EQ(Number((*row)[kGlobeFrame]), marker.frame);
        EXPECT_EQ(Number((*row)[kGlobeX]), marker.x);
        EXPECT_EQ(Number((*row)[kGlobeY]), marker.y);

        double x = 0, y = 0;
        ASSERT_TRUE(GlobeModel::Project(s.frame, s.latitude, s.longitude, x, y));
        EXPECT_NEAR(x * 100.0, s.x, kTolerance);
        EXPECT_NEAR(y * 100.0, s.y, kTolerance);
    }
}

}  // namespace
