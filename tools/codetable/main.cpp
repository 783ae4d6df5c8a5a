// codetable_gen: builds the code table text (Windows-1252, CR LF, 15 comma-separated fields a line)
// from the tab-separated facts on calling codes and North-American area codes.
//
//   codetable_gen DATA-DIR OUTPUT-FILE
//
// DATA-DIR holds countries.tsv and nanp.tsv. The text starts with the North America row of code 1,
// then one row per area code in service (ascending), then one row per country calling code
// (ascending). Globe columns come from the globe model, so the pictures and the markers agree.
#include "globemodel.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using Record = std::map<std::string, std::string>;
using Row = std::vector<std::string>;  // the 15 fields of one line, in UTF-8

constexpr std::size_t kFieldCount = 15;
constexpr std::size_t kMaxLineLength = 255;

// The marker of the North America row stands on the geographic centre of the contiguous United
// States (near Lebanon, Kansas); its population is the sum of its places (PutNorthAmericaPopulation);
// its other fields are the row the programs have always carried.
constexpr double kNorthAmericaLatitude = 39.83;
constexpr double kNorthAmericaLongitude = -98.58;
const Row kNorthAmericaRow = {"1", "", "011", "1",           "North America",          "", "", "",
                              "",  "", "",    "USD/CAD ($)", "English/Spanish/French", "", ""};

// Every North-American row dials out with 011 and has the trunk prefix 1.
constexpr const char* kNanpExitPrefix = "011";
constexpr const char* kNanpTrunkPrefix = "1";

struct Failure {
    std::string message;
};

// Reads a tab-separated file with one header line into records keyed by column name.
std::vector<Record> ReadTable(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Failure{"cannot open " + path};
    auto split = [](const std::string& line) {
        std::vector<std::string> cells;
        std::string::size_type start = 0;
        for (;;) {
            auto tab = line.find('\t', start);
            cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos) return cells;
            start = tab + 1;
        }
    };
    std::string line;
    std::vector<std::string> header;
    std::vector<Record> records;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        auto cells = split(line);
        if (header.empty()) {
            header = cells;
            continue;
        }
        if (cells.size() != header.size())
            throw Failure{path + ":" + std::to_string(lineNumber) + ": " + std::to_string(cells.size()) +
                          " cells, header has " + std::to_string(header.size())};
        Record record;
        for (std::size_t i = 0; i < header.size(); ++i) record[header[i]] = cells[i];
        records.push_back(std::move(record));
    }
    return records;
}

std::string Column(const Record& record, const std::string& name, bool required) {
    auto it = record.find(name);
    if (it == record.end()) throw Failure{"column " + name + " is missing"};
    if (required && it->second.empty())
        throw Failure{"empty " + name + " in a row of " + record.begin()->first + " " + record.begin()->second};
    return it->second;
}

long Integer(const Record& record, const std::string& name) {
    std::string text = Column(record, name, true);
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != '\0') throw Failure{"not a whole number in " + name + ": " + text};
    return value;
}

double Degrees(const Record& record, const std::string& name) {
    std::string text = Column(record, name, true);
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0') throw Failure{"not a number in " + name + ": " + text};
    return value;
}

void PutMarker(Row& row, double latitude, double longitude) {
    GlobeMarker marker = GlobeModel::Marker(latitude, longitude);
    row[7] = std::to_string(marker.frame);
    row[8] = std::to_string(marker.x);
    row[9] = std::to_string(marker.y);
}

// One area row; members of the plan outside the USA and Canada carry no region.
Row AreaRow(const Record& r) {
    std::string country = Column(r, "country", true);
    bool stateOrProvince = country == "United States" || country == "Canada";
    Row row(kFieldCount);
    row[0] = "1";
    row[1] = std::to_string(Integer(r, "area_code"));
    row[2] = kNanpExitPrefix;
    row[3] = kNanpTrunkPrefix;
    row[4] = country;
    row[5] = stateOrProvince ? Column(r, "region", true) : "";
    row[6] = std::to_string(Integer(r, "utc_offset"));
    PutMarker(row, Degrees(r, "lat"), Degrees(r, "lon"));
    row[10] = Column(r, "region_capital", true);
    row[11] = Column(r, "currency", true);
    row[12] = Column(r, "languages", true);
    row[13] = std::to_string(Integer(r, "region_population"));
    row[14] = std::to_string(Integer(r, "population_year"));
    if (row[1].size() != 3) throw Failure{"area code " + row[1] + " is not three digits"};
    return row;
}

// The population of the plan: every state, province and member once (its area rows repeat its
// figure), as of the latest year among them.
void PutNorthAmericaPopulation(Row& northAmerica, const std::vector<Row>& areas) {
    std::map<std::pair<std::string, std::string>, long> places;
    long year = 0;
    for (const Row& row : areas) {
        long population = std::strtol(row[13].c_str(), nullptr, 10);
        auto [place, added] = places.emplace(std::make_pair(row[4], row[5]), population);
        if (!added && place->second != population) throw Failure{"two populations for " + row[4] + " " + row[5]};
        year = std::max(year, std::strtol(row[14].c_str(), nullptr, 10));
    }
    long sum = 0;
    for (const auto& place : places) sum += place.second;
    northAmerica[13] = std::to_string(sum);
    northAmerica[14] = std::to_string(year);
}

Row CountryRow(const Record& r) {
    Row row(kFieldCount);
    row[0] = std::to_string(Integer(r, "calling_code"));
    row[2] = Column(r, "exit_prefix", true);
    row[3] = Column(r, "trunk_prefix", false);
    row[4] = Column(r, "name", true);
    row[6] = std::to_string(Integer(r, "utc_offset"));
    PutMarker(row, Degrees(r, "lat"), Degrees(r, "lon"));
    row[10] = Column(r, "capital", true);
    row[11] = Column(r, "currency", true);
    row[12] = Column(r, "languages", true);
    row[13] = std::to_string(Integer(r, "population"));
    row[14] = std::to_string(Integer(r, "population_year"));
    if (row[0] == "1") throw Failure{"code 1 belongs in nanp.tsv, not countries.tsv"};
    return row;
}

// The Windows-1252 byte of a Unicode character, where it has one.
std::optional<unsigned char> Windows1252(char32_t c) {
    static const std::map<char32_t, unsigned char> kHighPage = {
        {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86}, {0x2021, 0x87},
        {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C}, {0x017D, 0x8E}, {0x2018, 0x91},
        {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95}, {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98},
        {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B}, {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F}};
    if ((c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
    auto it = kHighPage.find(c);
    if (it != kHighPage.end()) return it->second;
    return std::nullopt;
}

// Re-encodes one UTF-8 field as Windows-1252; control characters and commas are refused, since
// the line has no quoting and a comma always separates fields.
std::string EncodeField(const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        unsigned char lead = static_cast<unsigned char>(utf8[i]);
        int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
        if (extra < 0 || i + extra >= utf8.size()) throw Failure{"bad UTF-8 in \"" + utf8 + "\""};
        char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            unsigned char next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) throw Failure{"bad UTF-8 in \"" + utf8 + "\""};
            c = (c << 6) | (next & 0x3F);
        }
        i += extra + 1;
        if (c == ',') throw Failure{"comma in the field \"" + utf8 + "\""};
        auto byte = Windows1252(c);
        if (!byte) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
            throw Failure{std::string("no Windows-1252 character for ") + code + " in \"" + utf8 + "\""};
        }
        out.push_back(static_cast<char>(*byte));
    }
    return out;
}

std::string EncodeLine(const Row& row) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (i) line.push_back(',');
        line += EncodeField(row[i]);
    }
    // The reader trims the whole line, so blanks at either end would be lost.
    if (line.empty() || line.front() == ' ' || line.back() == ' ')
        throw Failure{"blank at an end of the line \"" + line + "\""};
    if (line.size() > kMaxLineLength)
        throw Failure{"line longer than " + std::to_string(kMaxLineLength) + " characters: " + line};
    return line + "\r\n";
}

long Key(const Row& row, std::size_t field) { return std::strtol(row[field].c_str(), nullptr, 10); }

std::string BuildText(const std::string& dataDir) {
    std::vector<Row> areas;
    for (const Record& r : ReadTable(dataDir + "/nanp.tsv")) areas.push_back(AreaRow(r));
    std::vector<Row> countries;
    for (const Record& r : ReadTable(dataDir + "/countries.tsv")) countries.push_back(CountryRow(r));
    std::stable_sort(areas.begin(), areas.end(), [](const Row& a, const Row& b) { return Key(a, 1) < Key(b, 1); });
    std::stable_sort(countries.begin(), countries.end(),
                     [](const Row& a, const Row& b) { return Key(a, 0) < Key(b, 0); });

    Row northAmerica = kNorthAmericaRow;
    PutMarker(northAmerica, kNorthAmericaLatitude, kNorthAmericaLongitude);
    PutNorthAmericaPopulation(northAmerica, areas);

    std::string text = EncodeLine(northAmerica);
    for (const Row& row : areas) text += EncodeLine(row);
    for (const Row& row : countries) text += EncodeLine(row);
    std::fprintf(stderr, "codetable_gen: %zu area rows, %zu country rows and the North America row\n", areas.size(),
                 countries.size());
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: codetable_gen DATA-DIR OUTPUT-FILE\n");
        return 2;
    }
    try {
        std::string text = BuildText(argv[1]);
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) throw Failure{std::string("cannot write ") + argv[2]};
    } catch (const Failure& failure) {
        std::fprintf(stderr, "codetable_gen: %s\n", failure.message.c_str());
        return 1;
    }
    return 0;
}
