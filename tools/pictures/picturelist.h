// The picture lines of a program's resource manifest, shared by the picture builder, the embedder,
// the checker and the contact sheet.
//
//   picture IDS SIZE SOURCE [FLAG...]     one picture
//   themed IDS x 6 SIZE SOURCE [FLAG...]  one source drawn in the six colour schemes, Green to Red
//
// IDS is LOW/HIGH, a low-resolution id and a high-resolution id whose picture is twice the size,
// or one id alone for a picture that serves both resolutions. SIZE is WIDTHxHEIGHT at low
// resolution. SOURCE is an SVG file (a globe's Earth map): relative to the manifest's folder; or,
// beginning with //, relative to the resources root (the nearest folder at or above the manifest's
// that holds palette.txt), where the framework's own pictures are (//shared/art/...); or an
// absolute path to a file a Debian package of ./vesk setup installs. Flags:
//   nineslice  a skin cut at its middle (no markers): odd sides, and the high-resolution picture
//              keeps corners of twice the size, so it is 2 x side - 1
//   markers    a skin cut by marker pixels in its first row and column (the high-resolution
//              picture is 2 x (side - 2) + 2: the marker row and the last row stay one pixel)
//   font       a glyph strip whose first row marks the glyphs in black; the high-resolution strip
//              keeps one marker row, so it is 2 x (height - 1) + 1 high
//   strip      square cells side by side: the width is a multiple of the height
//   backdrop   a skin backdrop laid over the page gradients: it must have real alpha
//   key        the picture means the key colour 0xF800F8 where it has it
//   globe      the turning globe: drawn by tools/globe from the Earth map the line names as its
//              source (a JPEG or PNG), not by the SVG builder
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace pictures {

// One id pair: high is 0 for a picture that serves both resolutions.
struct IdPair {
    unsigned low = 0, high = 0;
};

struct PictureEntry {
    int line = 0;
    std::vector<IdPair> schemes;  // one pair, or six for a themed picture
    int width = 0, height = 0;
    std::string source;  // as written, relative to the manifest
    std::set<std::string> flags;

    bool Has(const char* flag) const { return flags.count(flag) != 0; }
    // The size of the high-resolution picture.
    int HighWidth() const { return HighSide(width); }
    int HighHeight() const { return Has("font") ? 2 * (height - 1) + 1 : HighSide(height); }
    int HighSide(int side) const;
};

// True for a manifest line that names a picture ("picture" or "themed").
bool IsPictureLine(const std::string& line);
// Parses one such line; an error text, "" on success.
std::string ParsePictureLine(const std::string& line, int lineNo, PictureEntry* entry);
// Every picture line of a manifest; an error text ("path:line: why"), "" on success.
std::string ReadPictureList(const std::string& manifest, std::vector<PictureEntry>* entries);
// The file a source names, by the manifest that lists it; empty for a //-source under no resources
// root.
std::filesystem::path SourcePath(const std::filesystem::path& manifest, const std::string& source);

}  // namespace pictures
