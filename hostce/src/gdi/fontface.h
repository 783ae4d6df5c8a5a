// What a font instance holds: its chain of FreeType faces at one size, each with its glyphs and
// its HarfBuzz font, and the lines laid out with them. Shared by the glyph code (fonts.cpp) and the
// layout of shaped text (textlayout.cpp); every member is used with the font lock held.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>
#include <array>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "gdi/fonts.h"

namespace hostce {

// One lock for FreeType and HarfBuzz: the library, every face, every cache.
std::mutex& FontLock();

// One face of an instance's chain, opened at the instance's size when first asked for.
struct ChainFace {
    std::string path;
    hb_script_t script = HB_SCRIPT_INVALID;  // the one script the face is asked for; invalid: any
    bool opened = false;                     // opening was tried (face stays null when it failed)
    FT_Face face = nullptr;
    FT_Pos embolden = 0;     // strokes widened by this much (1/64 pixel) for bold
    bool synthetic = false;  // bold asked of a face without a bold file: its advances grow too
    hb_font_t* shaper = nullptr;
    std::unordered_map<FT_UInt, Glyph> byIndex;  // glyphs by index, for shaped text
};

struct FontInstance::Impl {
    bool mono = false;
    bool bold = false;
    FT_UInt ppem = 0;  // the size the fallback faces are drawn at: the requested face's
    // The family's regular file of a widened bold face, whose advances tell how much wider each
    // bold glyph stands.
    FT_Face regular = nullptr;
    std::vector<ChainFace> faces;  // [0] the requested face, then the fallback chain
    std::unordered_map<char32_t, Glyph> cache;
    // The cached glyphs of the first code points, looked up without hashing.
    std::array<const Glyph*, 256> first{};
    std::unordered_map<std::u16string, std::shared_ptr<const TextLayout>> layouts;

    ~Impl();
    // The face, opened on first use; null when it cannot be.
    FT_Face Face(int i);
    bool Has(int i, char32_t c) {
        FT_Face f = Face(i);
        return f && FT_Get_Char_Index(f, c) != 0;
    }
    // Whether face i may draw a character of the script: a face made for one script draws only it
    // and the signs every script shares.
    bool Serves(int i, hb_script_t script) const;
    // The first face of the chain that has c; 0 (the requested face's box) when none has.
    int FaceFor(char32_t c);
    // The glyph of c from its face, rendered on first use.
    const Glyph& Cached(char32_t c);
    // The glyph at an index of face i, rendered on first use.
    const Glyph& ByIndex(int i, FT_UInt index);
    // Face i's HarfBuzz font, made on first use; null when the face cannot be opened.
    hb_font_t* Shaper(int i);
    FT_Int32 LoadFlags(int i, bool hinted) const;
    // Renders glyph index of face i into the face's slot; c is its character when known (0 when
    // not). False when FreeType fails.
    bool Load(int i, FT_UInt index, char32_t c, bool hinted, bool upright = true);
    void Stretch(FT_Face face, FT_UInt regularIndex);
    Glyph FromSlot(int i) const;
    // Lays out text that needs shaping or reordering.
    void Shape(std::u16string_view text, TextLayout& layout);
};

}  // namespace hostce
