// Fonts through FreeType: font files by face name, and a face at one size with its glyph cache.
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
};

// A face at the size a LOGFONTW asks for. Glyphs are rendered once and kept. Safe from several
// threads: every call takes the font lock.
class FontInstance {
public:
    // Null when no font file can be loaded.
    static std::shared_ptr<FontInstance> For(const LOGFONTW& font);
    ~FontInstance();

    const TEXTMETRICW& Metrics() const { return metrics_; }
    int Advance(char32_t c);
    // The glyph of c, upright (cached), or rotated by the escapement (rendered each time, with the
    // advance given in 1/64 pixel in ax, ay, y pointing up).
    Glyph Render(char32_t c, int escapement, long& ax, long& ay);
    const Glyph& Upright(char32_t c);
    // The upright glyphs of a run under one lock: glyphs[i] for points[i], kept as long as the
    // instance.
    void Upright(const char32_t* points, size_t count, const Glyph** glyphs);

private:
    FontInstance() = default;
    struct Impl;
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

}  // namespace hostce
