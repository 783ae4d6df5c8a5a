// Fonts through FreeType: font files by face name, a face at one size with the chain of faces that
// draw what it lacks, and lines laid out as they are drawn (shaped and in visual order).
#pragma once

#include <hostce/gdi.h>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hostce {

// Makes a face name resolve to a font file (regular or bold), ahead of the built-in faces. Later
// registrations of the same name replace earlier ones.
void RegisterFontFile(std::u16string_view face, bool bold, const std::string& path);
// The file a logical font is drawn from: the registered face, else "Tahoma" from the system's font
// folders, else DejaVu Sans; "" when none is there.
std::string FontFileFor(std::u16string_view face, bool bold);

struct Glyph {
    int left = 0;  // from the pen position to the bitmap's first column
    int top = 0;   // from the baseline up to the bitmap's first row
    int width = 0;
    int rows = 0;
    int advance = 0;                // whole pixels
    std::vector<uint8_t> coverage;  // width x rows, 0 to 255
    int face = 0;                   // the face of the chain that drew it: 0 the requested one
    unsigned index = 0;             // its glyph index in that face; 0 is the face's box
};

// One glyph of a laid-out line.
struct PlacedGlyph {
    const Glyph* glyph = nullptr;
    int x = 0;  // the glyph's pen position from the line's left end
    int y = 0;  // its baseline below the line's (a mark raised by the font is negative)
};

// A line as it is drawn: its glyphs in visual order, left to right, and the width it measures.
struct TextLayout {
    std::vector<PlacedGlyph> glyphs;
    int width = 0;
};

// A face at the size a LOGFONTW asks for, with its fallback chain: a character the face lacks is
// drawn by the first of DejaVu Sans, the Noto Sans faces and Droid Sans Fallback that has it, at
// the same size and weight; one no face has is the face's box. Glyphs are rendered once and kept.
// Safe from several threads: every call takes the font lock.
class FontInstance {
public:
    // Null when no font file can be loaded.
    static std::shared_ptr<FontInstance> For(const LOGFONTW& font);
    ~FontInstance();

    // Whether a text is drawn one glyph per code point, left to right (Latin, Greek, Cyrillic and
    // the common signs): no shaping and no reordering, the cached fast path.
    static bool IsSimple(std::u16string_view text);

    const TEXTMETRICW& Metrics() const { return metrics_; }
    int Advance(char32_t c);
    // The glyph of c, upright (cached), or rotated by the escapement (rendered each time, with the
    // advance given in 1/64 pixel in ax, ay, y pointing up).
    Glyph Render(char32_t c, int escapement, long& ax, long& ay);
    const Glyph& Upright(char32_t c);
    // The upright glyphs of a run under one lock: glyphs[i] for points[i], kept as long as the
    // instance.
    void Upright(const char32_t* points, size_t count, const Glyph** glyphs);
    // A line laid out: simple text glyph by glyph, other text in runs of one direction, script and
    // face, shaped with HarfBuzz and ordered by the bidirectional algorithm (the paragraph's
    // direction is its first strong character's). Kept for the next drawing of the same text; the
    // glyphs live as long as the instance.
    std::shared_ptr<const TextLayout> Layout(std::u16string_view text);
    // The file a face of the chain is read from; "" past the chain's end.
    std::string FaceFile(int face) const;

    struct Impl;

private:
    FontInstance() = default;
    std::unique_ptr<Impl> impl_;
    TEXTMETRICW metrics_{};
};

struct Surface;
// Blends a glyph's coverage in the colour over the surface, its bitmap's top-left at (x, y) in
// surface coordinates, inside clip.
void BlendGlyph(Surface& s, const Glyph& g, int x, int y, COLORREF colour, const RECT& clip);

// UTF-16 to code points; an unpaired surrogate stands for itself.
std::u32string CodePoints(std::u16string_view text);
// The same into out, which has room for one per UTF-16 unit; how many code points there are.
size_t CodePointsInto(std::u16string_view text, char32_t* out);

// Whether a line may be cut before the UTF-16 unit at i without splitting a character or taking
// the marks off a letter.
bool IsCharacterStart(std::u16string_view text, size_t i);
// Whether a line may break between the units before and at i without a blank between them: beside
// a Han character, kana or a CJK sign.
bool BreaksWithoutBlank(std::u16string_view text, size_t i);

}  // namespace hostce
