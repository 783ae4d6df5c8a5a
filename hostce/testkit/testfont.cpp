// Writes the fixed-metric test font as a BDF bitmap font, which FreeType reads as plain text.
#include "testfont.h"

#include <cstdio>
#include <string>

#include "device/device.h"
#include "gdi/fonts.h"

namespace hostce::test {

namespace {

// Writes a BDF font of solid boxes on the current device and registers it. Every glyph except the
// space is a block kTestFontBoxWidth wide and kTestFontAscent tall, sitting on the baseline, and
// all share one advance, so text widths follow from character counts. InstallTestFont writes the
// header, then each glyph through WriteGlyph, then the end marker, and registers the file.
void WriteGlyph(FILE* file, unsigned code) {
    std::fprintf(file, "STARTCHAR u%04X\nENCODING %u\nSWIDTH 600 0\nDWIDTH %d 0\n", code, code, kTestFontAdvance);
    if (code == 0x20) {
        std::fprintf(file, "BBX 1 1 0 0\nBITMAP\n00\nENDCHAR\n");
        return;
    }
    std::fprintf(file, "BBX %d %d 0 0\nBITMAP\n", kTestFontBoxWidth, kTestFontAscent);
    for (int row = 0; row < kTestFontAscent; ++row) std::fprintf(file, "F8\n");
    std::fprintf(file, "ENDCHAR\n");
}

}  // namespace

void InstallTestFont() {
    std::string path = Device::Current()->Root() + "/testfont.bdf";
    FILE* file = std::fopen(path.c_str(), "we");
    if (!file) return;
    // Printable ASCII, the Latin-1 letters and the ellipsis character.
    int count = 0;
    // CHARS must equal the number of glyphs written below, so the count repeats their ranges: 95
    // printable ASCII characters, 96 Latin-1 characters and the ellipsis, 192 in all.
    for (unsigned c = 0x20; c <= 0x7E; ++c) ++count;
    for (unsigned c = 0xA0; c <= 0xFF; ++c) ++count;
    ++count;
    std::fprintf(file,
                 "STARTFONT 2.1\nFONT -vesk-box-medium-r-normal--10-100-75-75-c-60-iso10646-1\nSIZE 10 75 75\n"
                 "FONTBOUNDINGBOX %d %d 0 %d\nSTARTPROPERTIES 8\nFAMILY_NAME \"Vesk Box\"\nWEIGHT_NAME \"Medium\"\n"
                 "PIXEL_SIZE %d\nPOINT_SIZE 100\nFONT_ASCENT %d\nFONT_DESCENT %d\nCHARSET_REGISTRY \"ISO10646\"\n"
                 "CHARSET_ENCODING \"1\"\nENDPROPERTIES\nCHARS %d\n",
                 kTestFontAdvance, kTestFontHeight, kTestFontAscent - kTestFontHeight, kTestFontHeight, kTestFontAscent,
                 kTestFontHeight - kTestFontAscent, count);
    for (unsigned c = 0x20; c <= 0x7E; ++c) WriteGlyph(file, c);
    for (unsigned c = 0xA0; c <= 0xFF; ++c) WriteGlyph(file, c);
    WriteGlyph(file, 0x2026);
    std::fprintf(file, "ENDFONT\n");
    std::fclose(file);
    // The same file is registered under both values of the flag.
    RegisterFontFile(kTestFontFace, false, path);
    RegisterFontFile(kTestFontFace, true, path);
}

}  // namespace hostce::test
