// Parsing the picture lines of a resource manifest.
#include "picturelist.h"

#include <fstream>
#include <sstream>

namespace pictures {

namespace {

// The only words allowed after the source; ParsePictureLine rejects any other word.
const std::set<std::string> kFlags = {"nineslice", "markers", "font", "strip", "backdrop", "key", "globe"};

bool ParseId(const std::string& text, unsigned* id) {
    // At most five digits keeps stoul from overflowing or throwing. Zero is refused because an
    // IdPair uses 0 to mean no high id. For example, "65536" passes the length check but fails the
    // range check below.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    unsigned long v = std::stoul(text);
    if (v == 0 || v > 65535) return false;
    *id = unsigned(v);
    return true;
}

bool ParsePair(const std::string& text, IdPair* pair) {
    size_t slash = text.find('/');
    // With no slash, only low is set, so high stays 0 from the caller's fresh IdPair. For example,
    // "5/x" fails on its second half.
    if (slash == std::string::npos) return ParseId(text, &pair->low);
    return ParseId(text.substr(0, slash), &pair->low) && ParseId(text.substr(slash + 1), &pair->high) &&
           pair->low != pair->high;
}

bool ParseSize(const std::string& text, int* width, int* height) {
    size_t x = text.find('x');
    // The 'x' must have digits on both sides, so "x5" and "5x" fail here. The four-digit cap keeps
    // stoi in range, and "0x5" parses but then fails the positive test.
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    std::string w = text.substr(0, x), h = text.substr(x + 1);
    if (w.find_first_not_of("0123456789") != std::string::npos ||
        h.find_first_not_of("0123456789") != std::string::npos || w.size() > 4 || h.size() > 4)
        return false;
    *width = std::stoi(w);
    *height = std::stoi(h);
    return *width > 0 && *height > 0;
}

}  // namespace

// For side 5: a nineslice gives 9, a markers skin gives 8, and a plain picture gives 10. The
// markers rule keeps the one-pixel marker row and last row at one pixel.
int PictureEntry::HighSide(int side) const {
    if (Has("nineslice")) return 2 * side - 1;
    if (Has("markers")) return 2 * (side - 2) + 2;
    return 2 * side;
}

bool IsPictureLine(const std::string& line) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    return kind == "picture" || kind == "themed";
}

std::string ParsePictureLine(const std::string& line, int lineNo, PictureEntry* entry) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    *entry = PictureEntry{};
    entry->line = lineNo;
    size_t count = kind == "themed" ? 6 : 1;
    for (size_t i = 0; i < count; ++i) {
        std::string ids;
        IdPair pair;
        if (!(words >> ids) || !ParsePair(ids, &pair))
            return kind + " takes " + (count == 6 ? "six id groups" : "an id") +
                   " (LOW/HIGH or one id from 1 to 65535), then WIDTHxHEIGHT and the source";
        entry->schemes.push_back(pair);
    }
    // The schemes of one picture are all pairs or all single ids.
    for (const auto& p : entry->schemes)
        if ((p.high == 0) != (entry->schemes[0].high == 0)) return "a themed picture's ids are all pairs or all single";
    std::string size;
    if (!(words >> size) || !ParseSize(size, &entry->width, &entry->height)) return "bad size '" + size + "'";
    if (!(words >> entry->source)) return "no source";
    std::string flag;
    while (words >> flag) {
        if (!kFlags.count(flag)) return "unknown flag '" + flag + "'";
        entry->flags.insert(flag);
    }
    return "";
}

std::string ReadPictureList(const std::string& manifest, std::vector<PictureEntry>* entries) {
    std::ifstream in(manifest);
    if (!in) return "cannot read " + manifest;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // Without this, a CRLF line would leave '\r' on its last word, so a flag like "key\r"
        // would be unknown.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!IsPictureLine(line)) continue;
        PictureEntry entry;
        std::string error = ParsePictureLine(line, lineNo, &entry);
        // The first bad line stops the read, and entries pushed before it stay in the vector.
        if (!error.empty()) return manifest + ":" + std::to_string(lineNo) + ": " + error;
        entries->push_back(std::move(entry));
    }
    return "";
}

std::filesystem::path SourcePath(const std::filesystem::path& manifest, const std::string& source) {
    namespace fs = std::filesystem;
    fs::path folder = fs::absolute(manifest).parent_path();
    // An absolute source replaces the folder, because path's operator/ does so for an absolute
    // right side.
    if (source.rfind("//", 0) != 0) return folder / source;
    for (fs::path at = folder; !at.empty(); at = at.parent_path()) {
        if (fs::exists(at / "palette.txt")) return at / source.substr(2);
        // A root path is its own parent, so without this break the loop would never end.
        if (at == at.parent_path()) break;
    }
    return {};
}

}  // namespace pictures
