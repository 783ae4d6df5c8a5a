// The rules every built picture keeps: present, 8-bit RGBA, of its size and its twin's ratio,
// skins cut at the middle of odd size, exact black markers where they belong, real alpha on skin
// backdrops, no stray key colour, and a scheme of its own in each scheme of a themed picture.
#include "picturecheck.h"

#include <map>

#include "picturelist.h"
#include "pngio.h"

namespace pictures {

namespace {

bool IsBlack(const uint8_t* p) { return p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 255; }
// Dark enough to pass for black to the eye but not black to the code that reads markers.
bool NearlyBlack(const uint8_t* p) { return !IsBlack(p) && p[3] > 0 && p[0] < 24 && p[1] < 24 && p[2] < 24; }

// The run of marker (non-black) pixels from a start, stepping by (dx, dy), while inside.
int Run(const Rgba& p, int x, int y, int dx, int dy, int stopX, int stopY) {
    int n = 0;
    while (x >= stopX && y >= stopY && x < p.width && y < p.height && !IsBlack(p.At(x, y))) ++n, x += dx, y += dy;
    return n;
}

void CheckOne(const PictureEntry& e, unsigned id, int width, int height, const std::string& path,
              std::vector<std::string>* problems) {
    auto report = [&](const std::string& why) { problems->push_back(std::to_string(id) + ": " + why); };
    Rgba p;
    PngFormat format;
    std::string error = ReadPng(path, &p, &format);
    if (!error.empty()) return report("not built: " + error);
    if (!format.rgba || format.bitDepth != 8) report("not an 8-bit RGBA PNG");
    if (p.width != width || p.height != height) {
        report("is " + std::to_string(p.width) + "x" + std::to_string(p.height) + ", should be " +
               std::to_string(width) + "x" + std::to_string(height));
        return;
    }
    if (e.Has("nineslice") && (p.width % 2 == 0 || p.height % 2 == 0))
        report("a skin cut at its middle needs odd sides, is " + std::to_string(p.width) + "x" +
               std::to_string(p.height));
    if (e.Has("strip") && p.width % p.height != 0) report("a strip of square cells: width not a multiple of height");
    if (e.Has("markers")) {
        for (int x = 1; x < p.width; ++x)
            if (NearlyBlack(p.At(x, 0)))
                return report("marker row: pixel " + std::to_string(x) + " is not exactly black");
        for (int y = 1; y < p.height; ++y)
            if (NearlyBlack(p.At(0, y)))
                return report("marker column: pixel " + std::to_string(y) + " is not exactly black");
        int l = Run(p, 1, 0, 1, 0, 1, 0), r = Run(p, p.width - 1, 0, -1, 0, 1, 0);
        int t = Run(p, 0, 1, 0, 1, 0, 1), b = Run(p, 0, p.height - 1, 0, -1, 0, 1);
        if (!l || !r || !t || !b) report("markers: a corner run is empty, the skin cannot be cut");
    }
    if (e.Has("font")) {
        int glyphs = 0;
        bool inGlyph = false;
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* m = p.At(x, 0);
            if (NearlyBlack(m) || (m[0] == 0 && m[1] == 0 && m[2] == 0 && m[3] > 0 && m[3] < 255))
                return report("font markers: pixel " + std::to_string(x) + " of row 0 is not exactly black");
            bool glyph = IsBlack(m);
            if (glyph && !inGlyph) ++glyphs;
            inGlyph = glyph;
        }
        if (!glyphs) report("font markers: no glyph in row 0");
    }
    if (e.Has("backdrop")) {
        bool clear = false, solid = false;
        for (int i = 0; i < p.width * p.height; ++i) {
            uint8_t a = p.bytes[size_t(i) * 4 + 3];
            clear |= a < 255;
            solid |= a > 0;
        }
        if (!clear || !solid) report("a skin backdrop needs real alpha: some pixels see-through, some not");
    }
    if (!e.Has("key")) {
        // On a 16-bit display anything that narrows to the key's RGB565 value is the key.
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const uint8_t* c = p.At(x, y);
                if (c[3] > 0 && c[0] >= 248 && c[1] < 4 && c[2] >= 248)
                    return report("pixel " + std::to_string(x) + "," + std::to_string(y) + " is the key colour");
            }
    }
}

}  // namespace

std::vector<std::string> CheckPictures(const std::string& manifest, const std::string& pictureDir,
                                       const std::set<unsigned>& loadedIds) {
    std::vector<std::string> problems;
    std::vector<PictureEntry> entries;
    std::string error = ReadPictureList(manifest, &entries);
    if (!error.empty()) return {error};
    std::map<unsigned, int> lines;
    for (const auto& e : entries) {
        for (const auto& ids : e.schemes) {
            for (unsigned id : {ids.low, ids.high}) {
                if (!id) continue;
                if (lines.count(id))
                    problems.push_back(std::to_string(id) + ": listed twice (lines " + std::to_string(lines[id]) +
                                       " and " + std::to_string(e.line) + ")");
                lines[id] = e.line;
            }
            CheckOne(e, ids.low, e.width, e.height, pictureDir + "/" + std::to_string(ids.low) + ".png", &problems);
            if (ids.high)
                CheckOne(e, ids.high, e.HighWidth(), e.HighHeight(),
                         pictureDir + "/" + std::to_string(ids.high) + ".png", &problems);
        }
    }
    // A themed source drawn outside the palette comes out the same in every scheme.
    for (const auto& e : entries) {
        if (e.schemes.size() < 2) continue;
        Rgba first, other;
        if (!ReadPng(pictureDir + "/" + std::to_string(e.schemes[0].low) + ".png", &first, nullptr).empty()) continue;
        for (size_t t = 1; t < e.schemes.size(); ++t) {
            unsigned id = e.schemes[t].low;
            if (ReadPng(pictureDir + "/" + std::to_string(id) + ".png", &other, nullptr).empty() &&
                other.bytes == first.bytes)
                problems.push_back(std::to_string(id) + ": themed, but the same as the first scheme's picture");
        }
    }
    for (unsigned id : loadedIds)
        if (!lines.count(id))
            problems.push_back(std::to_string(id) + ": the program loads it but the manifest lacks it");
    return problems;
}

}  // namespace pictures
