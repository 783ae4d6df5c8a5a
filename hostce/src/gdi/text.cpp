// Logical fonts, text colours and modes, and the text calls: measuring, drawing at a point and
// drawing laid out in a rectangle.
#include <hostce/gdi.h>
#include <hostce/kernel.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/boundary.h"
#include "core/rect.h"
#include "gdi/fonts.h"
#include "gdi/gdiobjects.h"

namespace hostce {

namespace {

// The three channels of a colour in 16-bit lanes of one word, red on top, so one multiplication
// mixes all three: a lane holds at most 255 x 255.
constexpr uint64_t kLaneBytes = 0x000000FF00FF00FFull;

inline uint64_t Lanes(uint32_t r, uint32_t g, uint32_t b) { return uint64_t(r) << 32 | uint64_t(g) << 16 | b; }

// Each lane divided by 255, rounded: (x + 128 + (x + 128) / 256) / 256.
inline uint64_t Div255Lanes(uint64_t x) {
    x += 0x0000008000800080ull;
    return ((x + ((x >> 8) & kLaneBytes)) >> 8) & kLaneBytes;
}

// A 16-bit pixel's channels as its 8-bit colour reads them (the low bits zero).
inline uint64_t Lanes565(uint32_t p) {
    return uint64_t(p & 0xF800) << 24 | uint64_t(p & 0x07E0) << 13 | uint64_t(p & 0x001F) << 3;
}

inline uint32_t Pack565(uint64_t lanes) {
    return uint32_t((lanes >> 24) & 0xF800) | uint32_t((lanes >> 13) & 0x07E0) | uint32_t((lanes >> 3) & 0x001F);
}

// Mixes the ink over the pixels of one row, coverage by coverage: full coverage stores the ink,
// none leaves the pixel, the rest (ink x a + pixel x (255 - a)) / 255 in each channel, rounded.
template <int Bpp>
void BlendRow(uint8_t* p, const uint8_t* cov, int count, uint64_t ink, uint32_t solid) {
    constexpr int kBytes = Bpp / 8;
    for (int i = 0; i < count; ++i, p += kBytes) {
        uint32_t a = cov[i];
        if (a == 0) continue;
        if (a == 255) {
            StorePixel(p, Bpp, solid);
            continue;
        }
        uint32_t d = LoadPixel(p, Bpp);
        uint64_t under = Bpp == 16 ? Lanes565(d) : Lanes((d >> 16) & 0xFF, (d >> 8) & 0xFF, d & 0xFF);
        uint64_t mixed = Div255Lanes(ink * a + under * (255 - a));
        if constexpr (Bpp == 16) {
            uint16_t v = uint16_t(Pack565(mixed));
            std::memcpy(p, &v, 2);
        } else {
            StorePixel(p, Bpp,
                       uint32_t(mixed & 0xFF) | uint32_t((mixed >> 16) & 0xFF) << 8 | uint32_t(mixed >> 32) << 16);
        }
    }
}

}  // namespace

void BlendGlyph(Surface& s, const Glyph& g, int x, int y, COLORREF colour, const RECT& clip) {
    int x0 = std::max<int>(x, clip.left), x1 = std::min<int>(x + g.width, clip.right);
    int y0 = std::max<int>(y, clip.top), y1 = std::min<int>(y + g.rows, clip.bottom);
    if (x0 >= x1) return;
    uint64_t ink = Lanes(GetRValue(colour), GetGValue(colour), GetBValue(colour));
    uint32_t solid = PackColour(colour, s.bpp);
    int bytes = s.BytesPerPixel();
    for (int Y = y0; Y < y1; ++Y) {
        const uint8_t* cov = g.coverage.data() + size_t(Y - y) * g.width + (x0 - x);
        uint8_t* p = s.Row(Y) + x0 * bytes;
        switch (s.bpp) {
            case 16:
                BlendRow<16>(p, cov, x1 - x0, ink, solid);
                break;
            case 24:
                BlendRow<24>(p, cov, x1 - x0, ink, solid);
                break;
            default:
                BlendRow<32>(p, cov, x1 - x0, ink, solid);
                break;
        }
    }
}

namespace {

std::shared_ptr<FontInstance> FontOf(DcObject& dc) {
    if (!dc.fontObject) return nullptr;
    if (!dc.fontObject->instance) dc.fontObject->instance = FontInstance::For(dc.fontObject->log);
    return dc.fontObject->instance;
}

// The upright glyphs of a run of text, fetched under one lock; a short run's code points and
// glyphs stay on the stack.
class RunGlyphs {
public:
    RunGlyphs(FontInstance& font, std::u16string_view text) {
        if (text.size() <= kShort) {
            count_ = CodePointsInto(text, shortPoints_);
        } else {
            longPoints_ = CodePoints(text);
            longGlyphs_.resize(longPoints_.size());
            points_ = longPoints_.data();
            glyphs_ = longGlyphs_.data();
            count_ = longPoints_.size();
        }
        font.Upright(points_, count_, glyphs_);
    }
    RunGlyphs(const RunGlyphs&) = delete;
    RunGlyphs& operator=(const RunGlyphs&) = delete;
    size_t Count() const { return count_; }
    const Glyph& operator[](size_t i) const { return *glyphs_[i]; }
    int Width() const {
        int width = 0;
        for (size_t i = 0; i < count_; ++i) width += glyphs_[i]->advance;
        return width;
    }

private:
    static constexpr size_t kShort = 128;
    char32_t shortPoints_[kShort];
    const Glyph* shortGlyphs_[kShort];
    std::u32string longPoints_;
    std::vector<const Glyph*> longGlyphs_;
    const char32_t* points_ = shortPoints_;
    const Glyph** glyphs_ = shortGlyphs_;
    size_t count_ = 0;
};

// What a run measures: the sum of its glyphs' advances, simple text's glyph by glyph, other text's
// as laid out.
int RunWidth(FontInstance& font, std::u16string_view text) {
    if (FontInstance::IsSimple(text)) return RunGlyphs(font, text).Width();
    return font.Layout(text)->width;
}

// Draws one run with its top-left cell corner at (x, y) in DC coordinates, clipped to clip (surface
// coordinates). In opaque mode the run's cells are filled with the background colour first.
void DrawRun(DcObject& dc, FontInstance& font, int x, int y, std::u16string_view text, const INT* dx, RECT clip) {
    Surface& s = *dc.surface;
    clip = Intersect(clip, DrawableArea(dc));
    const TEXTMETRICW& tm = font.Metrics();
    int escapement = dc.fontObject ? dc.fontObject->log.lfEscapement : 0;
    int X = x + dc.origin.x, Y = y + dc.origin.y;
    if (escapement % 3600 == 0 && !FontInstance::IsSimple(text)) {
        // Shaped text is drawn as laid out; per-character advances have no place among glyphs
        // that joined, split or moved, so dx counts only for the width of opaque cells.
        auto layout = font.Layout(text);
        if (dc.bkMode == OPAQUE) {
            int width = layout->width;
            if (dx) {
                width = 0;
                for (size_t i = 0; i < text.size(); ++i) width += dx[i];
            }
            FillSurfaceRect(dc, Intersect(RECT{X, Y, X + width, Y + tm.tmHeight}, clip), dc.bkColour);
        }
        int baseline = Y + tm.tmAscent;
        for (const PlacedGlyph& placed : layout->glyphs) {
            const Glyph& g = *placed.glyph;
            BlendGlyph(s, g, X + placed.x + g.left, baseline + placed.y - g.top, dc.textColour, clip);
        }
        return;
    }
    if (escapement % 3600 == 0) {
        RunGlyphs glyphs(font, text);
        size_t count = glyphs.Count();
        if (dc.bkMode == OPAQUE) {
            int width = 0;
            for (size_t i = 0; i < count; ++i) width += dx ? dx[i] : glyphs[i].advance;
            FillSurfaceRect(dc, Intersect(RECT{X, Y, X + width, Y + tm.tmHeight}, clip), dc.bkColour);
        }
        int pen = X, baseline = Y + tm.tmAscent;
        for (size_t i = 0; i < count; ++i) {
            const Glyph& g = glyphs[i];
            BlendGlyph(s, g, pen + g.left, baseline - g.top, dc.textColour, clip);
            pen += dx ? dx[i] : g.advance;
        }
        return;
    }
    std::u32string points = CodePoints(text);
    // Rotated text turns about the run's top-left corner: the baseline lies the ascent away from it,
    // across the writing direction.
    double angle = escapement / 10.0 * M_PI / 180.0;
    double penX = X + tm.tmAscent * std::sin(angle), penY = Y + tm.tmAscent * std::cos(angle);
    for (size_t i = 0; i < points.size(); ++i) {
        long ax = 0, ay = 0;
        Glyph g = font.Render(points[i], escapement, ax, ay);
        BlendGlyph(s, g, int(std::lround(penX)) + g.left, int(std::lround(penY)) - g.top, dc.textColour, clip);
        if (dx) {
            penX += dx[i] * std::cos(angle);
            penY -= dx[i] * std::sin(angle);
        } else {
            penX += ax / 64.0;
            penY -= ay / 64.0;
        }
    }
}

// Text without its prefix marks: "&x" shows x, "&&" shows '&'.
std::u16string StripPrefixes(std::u16string_view text) {
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            if (i + 1 < text.size()) out.push_back(text[++i]);
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

// Breaks a paragraph into lines no wider than width, between words (and beside Han characters and
// kana, which take no blanks between them); a word wider than the width keeps a line of its own.
void BreakWords(FontInstance& font, std::u16string_view paragraph, int width, std::vector<std::u16string>& lines) {
    std::u16string line;
    size_t i = 0;
    bool any = false;
    while (i < paragraph.size()) {
        size_t spaceEnd = i;
        while (spaceEnd < paragraph.size() && paragraph[spaceEnd] == u' ') ++spaceEnd;
        size_t wordEnd = spaceEnd;
        while (wordEnd < paragraph.size() && paragraph[wordEnd] != u' ' &&
               (wordEnd == spaceEnd || !BreaksWithoutBlank(paragraph, wordEnd)))
            ++wordEnd;
        std::u16string candidate = line + std::u16string(paragraph.substr(i, wordEnd - i));
        if (!line.empty() && RunWidth(font, candidate) > width) {
            lines.push_back(line);
            any = true;
            line = std::u16string(paragraph.substr(spaceEnd, wordEnd - spaceEnd));
        } else {
            line = candidate;
        }
        i = wordEnd;
    }
    if (!line.empty() || !any) lines.push_back(line);
}

// Cuts a line wider than width and ends it with "...": at any character, or after a whole word.
// In a right-to-left line the dots end it too, on its left.
std::u16string Ellipsised(FontInstance& font, const std::u16string& line, int width, bool wholeWords) {
    if (RunWidth(font, line) <= width) return line;
    const std::u16string dots = u"...";
    if (wholeWords) {
        for (size_t end = line.size(); end > 0; --end) {
            if (line[end - 1] == u' ' || (end < line.size() && line[end] != u' ')) continue;
            std::u16string cut = line.substr(0, end) + dots;
            if (RunWidth(font, cut) <= width) return cut;
        }
    }
    for (size_t keep = line.size(); keep > 0; --keep) {
        // A cut never splits a character or takes the marks off a letter.
        if (!IsCharacterStart(line, keep - 1)) continue;
        std::u16string cut = line.substr(0, keep - 1);
        while (!cut.empty() && cut.back() == u' ') cut.pop_back();
        cut += dots;
        if (RunWidth(font, cut) <= width) return cut;
    }
    return dots;
}

}  // namespace

}  // namespace hostce

using namespace hostce;

HFONT CreateFontIndirectW(const LOGFONTW* font) {
    return Guarded<HFONT>(nullptr, [&]() -> HFONT {
        if (!font) return Fail(ERROR_INVALID_PARAMETER, HFONT(nullptr));
        auto object = std::make_shared<FontObject>();
        object->log = *font;
        object->log.lfFaceName[LF_FACESIZE - 1] = 0;
        return static_cast<HFONT>(GdiTable().Insert(object));
    });
}

COLORREF SetTextColor(HDC handle, COLORREF colour) {
    auto dc = LookupDcFormat(handle);
    if (!dc) return Fail(ERROR_INVALID_HANDLE, COLORREF(CLR_INVALID));
    return std::exchange(dc->textColour, colour & 0xFFFFFF);
}

COLORREF GetTextColor(HDC handle) {
    auto dc = LookupDcFormat(handle);
    return dc ? dc->textColour : Fail(ERROR_INVALID_HANDLE, COLORREF(CLR_INVALID));
}

COLORREF SetBkColor(HDC handle, COLORREF colour) {
    auto dc = LookupDcFormat(handle);
    if (!dc) return Fail(ERROR_INVALID_HANDLE, COLORREF(CLR_INVALID));
    return std::exchange(dc->bkColour, colour & 0xFFFFFF);
}

COLORREF GetBkColor(HDC handle) {
    auto dc = LookupDcFormat(handle);
    return dc ? dc->bkColour : Fail(ERROR_INVALID_HANDLE, COLORREF(CLR_INVALID));
}

int SetBkMode(HDC handle, int mode) {
    auto dc = LookupDcFormat(handle);
    if (!dc) return Fail(ERROR_INVALID_HANDLE, 0);
    if (mode != OPAQUE && mode != TRANSPARENT) return Fail(ERROR_INVALID_PARAMETER, 0);
    return std::exchange(dc->bkMode, mode);
}

int GetBkMode(HDC handle) {
    auto dc = LookupDcFormat(handle);
    return dc ? dc->bkMode : Fail(ERROR_INVALID_HANDLE, 0);
}

BOOL GetTextMetricsW(HDC handle, TEXTMETRICW* metrics) {
    auto dc = LookupDcFormat(handle);
    if (!dc) return Fail(ERROR_INVALID_HANDLE, FALSE);
    if (!metrics) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    auto font = FontOf(*dc);
    if (!font) return Fail(ERROR_FILE_NOT_FOUND, FALSE);
    *metrics = font->Metrics();
    return TRUE;
}

BOOL GetTextExtentPoint32W(HDC handle, LPCWSTR text, int count, SIZE* size) {
    auto dc = LookupDcFormat(handle);
    if (!dc) return Fail(ERROR_INVALID_HANDLE, FALSE);
    if ((!text && count) || count < 0 || !size) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    auto font = FontOf(*dc);
    if (!font) return Fail(ERROR_FILE_NOT_FOUND, FALSE);
    size->cx = RunWidth(*font, std::u16string_view(text ? text : u"", size_t(count)));
    size->cy = font->Metrics().tmHeight;
    return TRUE;
}

BOOL ExtTextOutW(HDC handle, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx) {
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        auto dc = LookupDc(handle);
        if (!dc || !dc->surface) return Fail(ERROR_INVALID_HANDLE, FALSE);
        if (!text && count) return Fail(ERROR_INVALID_PARAMETER, FALSE);
        auto font = FontOf(*dc);
        if (!font) return Fail(ERROR_FILE_NOT_FOUND, FALSE);
        RECT clip = DrawableArea(*dc), filled{};
        if (rect) {
            RECT r{rect->left + dc->origin.x, rect->top + dc->origin.y, rect->right + dc->origin.x,
                   rect->bottom + dc->origin.y};
            if (options & ETO_OPAQUE) {
                FillSurfaceRect(*dc, r, dc->bkColour);
                filled = r;
            }
            if (options & ETO_CLIPPED) clip = Intersect(clip, r);
        }
        if (count) DrawRun(*dc, *font, x, y, std::u16string_view(text, count), dx, clip);
        Drawn(*dc, count ? Union(filled, clip) : filled);
        return TRUE;
    });
}

int DrawTextW(HDC handle, LPCWSTR text, int count, RECT* rect, UINT format) {
    return Guarded<int>(0, [&]() -> int {
        auto dc = LookupDc(handle);
        if (!dc || !dc->surface) return Fail(ERROR_INVALID_HANDLE, 0);
        if (!text || !rect) return Fail(ERROR_INVALID_PARAMETER, 0);
        auto font = FontOf(*dc);
        if (!font) return Fail(ERROR_FILE_NOT_FOUND, 0);
        std::u16string all = count < 0 ? std::u16string(text) : std::u16string(text, size_t(count));
        if (!(format & DT_NOPREFIX)) all = StripPrefixes(all);
        const int width = rect->right - rect->left, lineHeight = font->Metrics().tmHeight;

        // Lay out the lines.
        std::vector<std::u16string> lines;
        if (format & DT_SINGLELINE) {
            std::u16string line;
            for (char16_t c : all)
                if (c != u'\r' && c != u'\n') line.push_back(c);
            lines.push_back(line);
        } else {
            size_t start = 0;
            while (true) {
                size_t end = all.find(u'\n', start);
                std::u16string paragraph =
                    all.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
                if (!paragraph.empty() && paragraph.back() == u'\r') paragraph.pop_back();
                if (format & DT_WORDBREAK)
                    BreakWords(*font, paragraph, width, lines);
                else
                    lines.push_back(paragraph);
                if (end == std::u16string::npos) break;
                start = end + 1;
            }
        }
        if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS))
            for (auto& line : lines) line = Ellipsised(*font, line, width, (format & DT_WORD_ELLIPSIS) != 0);

        int widest = 0;
        for (const auto& line : lines) widest = std::max(widest, RunWidth(*font, line));
        int total = int(lines.size()) * lineHeight;
        if (format & DT_CALCRECT) {
            rect->right = rect->left + widest;
            rect->bottom = rect->top + total;
            return total;
        }

        // Text that is one line is placed by DT_VCENTER and DT_BOTTOM, also without DT_SINGLELINE;
        // text of several lines starts at the top.
        int top = rect->top;
        if (lines.size() == 1) {
            if (format & DT_VCENTER)
                top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
            else if (format & DT_BOTTOM)
                top = rect->bottom - lineHeight;
        }
        RECT clip = (format & DT_NOCLIP) ? DrawableArea(*dc)
                                         : RECT{rect->left + dc->origin.x, rect->top + dc->origin.y,
                                                rect->right + dc->origin.x, rect->bottom + dc->origin.y};
        int y = top;
        for (const auto& line : lines) {
            int lineWidth = RunWidth(*font, line);
            int x = rect->left;
            if (format & DT_CENTER)
                x = rect->left + (width - lineWidth) / 2;
            else if (format & DT_RIGHT)
                x = rect->right - lineWidth;
            DrawRun(*dc, *font, x, y, line, nullptr, clip);
            y += lineHeight;
        }
        Drawn(*dc, clip);
        return top - rect->top + total;
    });
}
