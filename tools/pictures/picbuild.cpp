// picbuild: renders the pictures a resource manifest lists from their SVG sources into PNG, at
// both resolutions and, for a themed picture, in all six colour schemes.
//
// Usage: picbuild PALETTE MANIFEST OUTDIR [DEPFILE]
// Writes OUTDIR/<id>.png for every id (8-bit RGBA) and OUTDIR/pictures.stamp; a line flagged
// "globe" is left to the globe builder (tools/globe), which the build runs first. The palette names
// the colours of each scheme; a themed source is drawn in the first scheme's colours, and each
// other scheme's picture is the same source with every palette colour swapped for that scheme's.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "picturelist.h"
#include "pngio.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace pictures;

namespace {

// name -> the six schemes' colours, "#rrggbb" in lower case.
using Palette = std::vector<std::pair<std::string, std::vector<std::string>>>;

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool IsColour(const std::string& s) {
    return s.size() == 7 && s[0] == '#' && s.find_first_not_of("0123456789abcdef", 1) == std::string::npos;
}

std::string ReadPalette(const std::string& path, Palette* palette) {
    std::ifstream in(path);
    if (!in) return "cannot read " + path;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        std::istringstream words(line);
        std::string name;
        if (!(words >> name) || name[0] == '#') continue;
        std::vector<std::string> colours;
        std::string c;
        while (words >> c) colours.push_back(Lower(c));
        if (colours.size() != 6 || !std::all_of(colours.begin(), colours.end(), IsColour))
            return path + ":" + std::to_string(lineNo) + ": a name and six colours #rrggbb";
        palette->push_back({name, colours});
    }
    return "";
}

// The source's text with every first-scheme colour of the palette swapped for the scheme's.
std::string InScheme(const std::string& svg, const Palette& palette, int scheme) {
    if (scheme == 0) return svg;
    std::string out;
    for (size_t i = 0; i < svg.size();) {
        bool swapped = false;
        if (svg[i] == '#' && i + 7 <= svg.size()) {
            std::string here = Lower(svg.substr(i, 7));
            for (const auto& [name, colours] : palette) {
                if (here == colours[0]) {
                    out += colours[size_t(scheme)];
                    i += 7;
                    swapped = true;
                    break;
                }
            }
        }
        if (!swapped) out += svg[i++];
    }
    return out;
}

// rsvg-convert renders the SVG at exactly width x height.
std::string Render(const std::string& svg, int width, int height, const std::string& png) {
    std::string w = std::to_string(width), h = std::to_string(height);
    std::vector<std::string> args = {"rsvg-convert", "-w", w, "-h", h, "-f", "png", "-o", png, svg};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "rsvg-convert", nullptr, nullptr, argv.data(), environ) != 0)
        return "cannot start rsvg-convert (./vesk setup installs librsvg2-bin)";
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "rsvg-convert failed on " + svg;
    return "";
}

// A nine-slice at high resolution keeps corners of twice the size: one of its two middle columns
// and one of its two middle rows go.
Rgba DropMiddle(const Rgba& in) {
    int cx = in.width / 2, cy = in.height / 2;
    Rgba out(in.width - 1, in.height - 1);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const uint8_t* p = in.At(x < cx ? x : x + 1, y < cy ? y : y + 1);
            std::copy(p, p + 4, out.At(x, y));
        }
    return out;
}

// A glyph strip at high resolution keeps one marker row: the second row, the marker doubled by the
// render, goes, so no glyph starts with a black line.
Rgba DropSecondRow(const Rgba& in) {
    Rgba out(in.width, in.height - 1);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const uint8_t* p = in.At(x, y == 0 ? 0 : y + 1);
            std::copy(p, p + 4, out.At(x, y));
        }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: picbuild PALETTE MANIFEST OUTDIR [DEPFILE]\n";
        return 2;
    }
    fs::path manifest = fs::absolute(argv[2]), outDir = fs::absolute(argv[3]);
    Palette palette;
    std::vector<PictureEntry> entries;
    std::string error = ReadPalette(argv[1], &palette);
    if (error.empty()) error = ReadPictureList(manifest.string(), &entries);
    if (!error.empty()) {
        std::cerr << "picbuild: " << error << "\n";
        return 1;
    }
    std::error_code ec;
    fs::create_directories(outDir / "src", ec);
    std::vector<std::string> inputs{manifest.string(), fs::absolute(argv[1]).string()};
    for (const auto& e : entries) {
        fs::path source = SourcePath(manifest, e.source);
        std::ifstream in(source, std::ios::binary);
        if (!in) {
            std::cerr << manifest.string() << ":" << e.line << ": cannot read "
                      << (source.empty() ? e.source + " (no palette.txt at or above the manifest)" : source.string()) << "\n";
            return 1;
        }
        inputs.push_back(fs::absolute(source).lexically_normal().string());
        // The globe builder draws the globe from its map; the map still counts as an input.
        if (e.Has("globe")) continue;
        std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (size_t s = 0; s < e.schemes.size(); ++s) {
            const IdPair& ids = e.schemes[s];
            fs::path themed = outDir / "src" / (std::to_string(ids.low) + ".svg");
            {
                std::ofstream out(themed, std::ios::binary | std::ios::trunc);
                out << InScheme(svg, palette, int(s));
            }
            struct Job {
                unsigned id;
                int width, height;
                bool high;
            };
            std::vector<Job> jobs{{ids.low, e.width, e.height, false}};
            // Rendered at exactly twice the size; a nine-slice then loses its doubled middle, a glyph
            // strip its doubled marker row.
            if (ids.high) jobs.push_back({ids.high, 2 * e.width, 2 * e.height, true});
            for (const Job& job : jobs) {
                fs::path rendered = outDir / "src" / (std::to_string(job.id) + ".rendered.png");
                fs::path final = outDir / (std::to_string(job.id) + ".png");
                error = Render(themed.string(), job.width, job.height, rendered.string());
                Rgba picture;
                if (error.empty()) error = ReadPng(rendered.string(), &picture, nullptr);
                if (error.empty() && job.high && e.Has("nineslice")) picture = DropMiddle(picture);
                if (error.empty() && job.high && e.Has("font")) picture = DropSecondRow(picture);
                if (error.empty()) error = WritePng(final.string(), picture);
                if (!error.empty()) {
                    std::cerr << manifest.string() << ":" << e.line << ": picture " << job.id << ": " << error << "\n";
                    return 1;
                }
            }
        }
    }
    fs::path stamp = outDir / "pictures.stamp";
    { std::ofstream(stamp) << entries.size() << " pictures\n"; }
    if (argc > 4) {
        std::ofstream dep(argv[4]);
        dep << stamp.string() << ":";
        for (const auto& f : inputs) dep << " \\\n  " << f;
        dep << "\n";
    }
    return 0;
}
