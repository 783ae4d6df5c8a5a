// What a frame of the screen costs: a full-screen copy, a picture blended with its alpha, a
// full-screen gradient and a line of text, each beside pixman doing the same work where it can; a
// line drawn by ExtTextOutW beside the same glyphs composited from pixman's glyph cache, with the
// ratio of the two and whether their pixels agree; and shaped Arabic and Devanagari lines.
#include <benchmark/benchmark.h>
#include <hostce/gdi.h>
#include <tempdevice.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gdi/fonts.h"
#include "gdi/gdiobjects.h"
#include "gdi/surface.h"
#include "ratioreporter.h"

#if VESK_WITH_PIXMAN
#include <pixman.h>
#endif

namespace {

constexpr int kWidth = 480, kHeight = 640;

// A memory DC with a DIB section.
struct Dib {
    // A bottom-up DIB of the screen size, since the height is positive; at 16 bpp it is
    // BI_BITFIELDS with the 5-6-5 masks placed after the header where BITMAPINFO's colour table
    // goes, at other depths BI_RGB.
    Dib(int bpp) {
        struct {
            BITMAPINFOHEADER header;
            DWORD masks[3];
        } info{{sizeof(BITMAPINFOHEADER), kWidth, kHeight, 1, WORD(bpp), DWORD(bpp == 16 ? BI_BITFIELDS : BI_RGB)},
               {0xF800, 0x07E0, 0x001F}};
        bitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
        // Rows are padded to whole 32-bit words: 480 × 16 bits gives (7680 + 31) / 32 = 240 words
        // = 960 bytes; at 32 bpp, 1920.
        stride = ((kWidth * bpp + 31) / 32) * 4;
    }
    ~Dib() {
        // The DC's first bitmap goes back in before the DC and then the section are deleted, so
        // the section is no longer selected when it is freed.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    HBITMAP bitmap;
    HDC dc;
    HGDIOBJ old;
    void* bits = nullptr;
    int stride;
};

// A picture with every alpha from 0 to 255 across it, premultiplied as blending expects.
void FillPicture(Dib& picture) {
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = static_cast<uint8_t*>(picture.bits) + size_t(y) * picture.stride;
        for (int x = 0; x < kWidth; ++x) {
            // Alpha is (x + y) mod 256, running through 0 to 255 along every row; each colour byte
            // is scaled by it so none exceeds alpha, e.g. x + y = 300 gives alpha 44 and a first
            // byte of 44 × 200 / 255 = 34.
            uint8_t a = uint8_t((x + y) & 0xFF);
            row[4 * x] = uint8_t(a * 200 / 255);
            row[4 * x + 1] = uint8_t(a * 100 / 255);
            row[4 * x + 2] = uint8_t(a * 50 / 255);
            row[4 * x + 3] = a;
        }
    }
}

void GdiFullScreenCopy16(benchmark::State& state) {
    hostce::test::TempDevice device;
    Dib src(16), dst(16);
    for (auto _ : state) BitBlt(dst.dc, 0, 0, kWidth, kHeight, src.dc, 0, 0, SRCCOPY);
}
BENCHMARK(GdiFullScreenCopy16)->Unit(benchmark::kMicrosecond);

void GdiAlphaBlendScreen(benchmark::State& state) {
    hostce::test::TempDevice device;
    Dib picture(32), screen(16);
    FillPicture(picture);
    // Per-pixel source alpha with a constant alpha of 255, so only the picture's own alpha weighs
    // the blend.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    for (auto _ : state) AlphaBlend(screen.dc, 0, 0, kWidth, kHeight, picture.dc, 0, 0, kWidth, kHeight, blend);
}
BENCHMARK(GdiAlphaBlendScreen)->Unit(benchmark::kMicrosecond);

void GdiVerticalGradientScreen(benchmark::State& state) {
    hostce::test::TempDevice device;
    Dib screen(16);
    // 16-bit channels go from 0x6600 at the top-left vertex to 0 at the bottom-right one;
    // GRADIENT_FILL_RECT_V shades row by row between them.
    TRIVERTEX v[2] = {{0, 0, 0x6600, 0x6600, 0x6600, 0}, {kWidth, kHeight, 0, 0, 0, 0}};
    GRADIENT_RECT mesh{0, 1};
    for (auto _ : state) GradientFill(screen.dc, v, 2, &mesh, 1, GRADIENT_FILL_RECT_V);
}
BENCHMARK(GdiVerticalGradientScreen)->Unit(benchmark::kMicrosecond);

void GdiDrawTextLine(benchmark::State& state) {
    hostce::test::TempDevice device;
    Dib screen(16);
    LOGFONTW log{};
    // A negative height asks for a 14-unit character height; the face copy's size includes the
    // terminator.
    log.lfHeight = -14;
    log.lfQuality = CLEARTYPE_QUALITY;
    std::memcpy(log.lfFaceName, u"Tahoma", sizeof u"Tahoma");
    HFONT font = CreateFontIndirectW(&log);
    HGDIOBJ old = SelectObject(screen.dc, font);
    SetBkMode(screen.dc, TRANSPARENT);
    SetTextColor(screen.dc, 0xFFFFFF);
    RECT row{8, 100, 472, 140};
    for (auto _ : state) DrawTextW(screen.dc, u"Missed call from +14255550123.", -1, &row, DT_VCENTER | DT_SINGLELINE);
    SelectObject(screen.dc, old);
    DeleteObject(font);
}
BENCHMARK(GdiDrawTextLine)->Unit(benchmark::kMicrosecond);

// The same 30-character text as DrawTextW's line; std::size counts 31 with the terminator, which
// TextOutLine drops.
constexpr char16_t kLine[] = u"Missed call from +14255550123.";
constexpr COLORREF kInk = 0xFFFFFF, kPaper = RGB(0x33, 0x66, 0x99);

// A 16-bit screen on paper with the line's font selected.
struct TextScene {
    // Members are built in order, so the temporary device exists before the DIB and font are made,
    // and it is destroyed after them.
    hostce::test::TempDevice device;
    Dib screen{16};
    LOGFONTW log{};
    HFONT font = nullptr;
    HGDIOBJ old = nullptr;
    TextScene() {
        log.lfHeight = -14;
        log.lfQuality = CLEARTYPE_QUALITY;
        std::memcpy(log.lfFaceName, u"Tahoma", sizeof u"Tahoma");
        font = CreateFontIndirectW(&log);
        old = SelectObject(screen.dc, font);
        SetBkMode(screen.dc, TRANSPARENT);
        SetTextColor(screen.dc, kInk);
        // Every scene starts from a screen filled with kPaper, so the two drawings being compared
        // are laid on the same pixels.
        Clear();
    }
    ~TextScene() {
        SelectObject(screen.dc, old);
        DeleteObject(font);
    }
    void Clear() {
        HBRUSH paper = CreateSolidBrush(kPaper);
        RECT all{0, 0, kWidth, kHeight};
        FillRect(screen.dc, &all, paper);
        DeleteObject(paper);
    }
    std::string Pixels() const {
        // The whole DIB, stride × 640 bytes, as a byte string for comparison.
        return std::string(static_cast<const char*>(screen.bits), size_t(screen.stride) * kHeight);
    }
};

void TextOutLine(TextScene& scene) {
    // Drawn at (8, 100) with the DC's default top alignment, which PreRendered and PixmanLine
    // follow by putting the baseline one ascent lower.
    ExtTextOutW(scene.screen.dc, 8, 100, 0, nullptr, kLine, UINT(std::size(kLine) - 1), nullptr);
}

// The line's glyphs, rendered before, each blended at its place as the text call places it.
struct PreRendered {
    std::shared_ptr<hostce::FontInstance> font;
    std::vector<std::pair<const hostce::Glyph*, POINT>> glyphs;
    std::shared_ptr<hostce::Surface> surface;
    RECT clip{};
    // The glyph pointers in glyphs come from font, which is held alongside them.
    explicit PreRendered(TextScene& scene) : font(hostce::FontInstance::For(scene.log)) {
        auto dc = hostce::LookupDc(scene.screen.dc);
        surface = dc->surface;
        clip = hostce::DrawableArea(*dc);
        // The pen starts at x 8 and the baseline at 100 plus the ascent; each glyph lands at its
        // left bearing past the pen and its top above the baseline, then the pen moves by its
        // advance: with an ascent of 12 and a glyph top of 10, that glyph starts on row 102.
        int pen = 8, baseline = 100 + font->Metrics().tmAscent;
        for (char32_t c : hostce::CodePoints(kLine)) {
            const hostce::Glyph& g = font->Upright(c);
            glyphs.push_back({&g, POINT{pen + g.left, baseline - g.top}});
            pen += g.advance;
        }
    }
    void Blend() const {
        // Only blending is timed; the glyphs, their places, the surface and the clip were all
        // fixed in the constructor.
        for (const auto& [g, at] : glyphs) hostce::BlendGlyph(*surface, *g, at.x, at.y, kInk, clip);
    }
};

void TextOut16(benchmark::State& state) {
    TextScene scene;
    for (auto _ : state) TextOutLine(scene);
}
BENCHMARK(TextOut16)->Unit(benchmark::kMicrosecond);

void PreRenderedGlyphsBlended16(benchmark::State& state) {
    TextScene scene;
    PreRendered line(scene);
    for (auto _ : state) line.Blend();
}
BENCHMARK(PreRenderedGlyphsBlended16)->Unit(benchmark::kMicrosecond);

// Lines of 30 characters that are shaped: joined Arabic, and Devanagari with its conjuncts and
// vowel signs, drawn again and again as a list row is.
constexpr char16_t kArabicLine[] = u"رسالة من محمد علي: اتصل بي غدا";
constexpr char16_t kDevanagariLine[] = u"राहुल शर्मा का फ़ोन आया था कल।";

void ShapedLine16(benchmark::State& state, const char16_t* line) {
    TextScene scene;
    // The count is in UTF-16 units up to the terminator and is reported as the characters counter.
    UINT count = UINT(std::char_traits<char16_t>::length(line));
    for (auto _ : state) ExtTextOutW(scene.screen.dc, 8, 100, 0, nullptr, line, count, nullptr);
    state.counters["characters"] = count;
}
// These register as ShapedLine16/Arabic and ShapedLine16/Devanagari, the names main looks up.
BENCHMARK_CAPTURE(ShapedLine16, Arabic, kArabicLine)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ShapedLine16, Devanagari, kDevanagariLine)->Unit(benchmark::kMicrosecond);

// Whether the text call and the blend alone leave the same pixels.
bool SamePixels() {
    TextScene scene;
    TextOutLine(scene);
    std::string drawn = scene.Pixels();
    // Clearing to paper between the two drawings makes a byte-for-byte comparison meaningful; the
    // new PreRendered looks up the same DC again.
    scene.Clear();
    PreRendered(scene).Blend();
    return drawn == scene.Pixels();
}

// The largest difference between two 16-bit pictures in any channel, in that channel's own levels.
int LargestDifference(const std::string& a, const std::string& b) {
    int largest = 0;
    // Pixels are read as little-endian 5-6-5 byte pairs up to the shorter string's end: 0xF800
    // against 0xF000 is red 31 against 30, a difference of 1.
    for (size_t i = 0; i + 1 < a.size() && i + 1 < b.size(); i += 2) {
        int p = uint8_t(a[i]) | uint8_t(a[i + 1]) << 8, q = uint8_t(b[i]) | uint8_t(b[i + 1]) << 8;
        largest = std::max({largest, std::abs((p >> 11) - (q >> 11)), std::abs(((p >> 5) & 63) - ((q >> 5) & 63)),
                            std::abs((p & 31) - (q & 31))});
    }
    return largest;
}

#if VESK_WITH_PIXMAN
// The DIB's rows are handed over in memory order with a positive stride in bytes, so pixman takes
// the first memory row as its top.
pixman_image_t* Wrap(Dib& dib, pixman_format_code_t format) {
    return pixman_image_create_bits(format, kWidth, kHeight, static_cast<uint32_t*>(dib.bits), dib.stride);
}

void PixmanFullScreenCopy16(benchmark::State& state) {
    hostce::test::TempDevice device;
    Dib src(16), dst(16);
    pixman_image_t *s = Wrap(src, PIXMAN_r5g6b5), *d = Wrap(dst, PIXMAN_r5g6b5);
    for (auto _ : state) pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    pixman_image_unref(s);
    pixman_image_unref(d);
}
BENCHMARK(PixmanFullScreenCopy16)->Unit(benchmark::kMicrosecond);

void PixmanAlphaBlendScreen(benchmark::State& state) {
    hostce::test::TempDevice device;
    Dib picture(32), screen(16);
    FillPicture(picture);
    pixman_image_t *s = Wrap(picture, PIXMAN_a8r8g8b8), *d = Wrap(screen, PIXMAN_r5g6b5);
    // OVER from the premultiplied a8r8g8b8 picture onto the 5-6-5 screen, the same work AlphaBlend
    // does above.
    for (auto _ : state) pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    pixman_image_unref(s);
    pixman_image_unref(d);
}
BENCHMARK(PixmanAlphaBlendScreen)->Unit(benchmark::kMicrosecond);

void PixmanVerticalGradientScreen(benchmark::State& state) {
    hostce::test::TempDevice device;
    Dib screen(16);
    pixman_image_t* d = Wrap(screen, PIXMAN_r5g6b5);
    // A vertical line from y 0 to y 639 in 16.16 fixed point; the stops, at 0 and 1.0, run from
    // 0x6666 grey to black, both opaque.
    pixman_point_fixed_t p1{0, 0}, p2{0, pixman_int_to_fixed(kHeight - 1)};
    pixman_gradient_stop_t stops[2] = {{0, {0x6666, 0x6666, 0x6666, 0xFFFF}}, {pixman_fixed_1, {0, 0, 0, 0xFFFF}}};
    pixman_image_t* gradient = pixman_image_create_linear_gradient(&p1, &p2, stops, 2);
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_SRC, gradient, nullptr, d, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    pixman_image_unref(gradient);
    pixman_image_unref(d);
}
BENCHMARK(PixmanVerticalGradientScreen)->Unit(benchmark::kMicrosecond);

// The line's FreeType glyphs in pixman's glyph cache, composited by one call over the same screen
// (pixman reads its rows top-down, so it is given the last memory row and a negative stride).
struct PixmanLine {
    pixman_image_t* dest = nullptr;
    pixman_image_t* ink = nullptr;
    pixman_glyph_cache_t* cache = pixman_glyph_cache_create();
    std::vector<pixman_glyph_t> glyphs;
    explicit PixmanLine(TextScene& scene) {
        auto font = hostce::FontInstance::For(scene.log);
        // The DIB is bottom-up, so its last memory row is the screen's top; starting there with a
        // negative stride lets glyph positions use the same y as the text call.
        auto* top = static_cast<uint8_t*>(scene.screen.bits) + size_t(kHeight - 1) * scene.screen.stride;
        dest = pixman_image_create_bits(PIXMAN_r5g6b5, kWidth, kHeight, reinterpret_cast<uint32_t*>(top),
                                        -scene.screen.stride);
        pixman_color_t white{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
        ink = pixman_image_create_solid_fill(&white);
        // Lookups and inserts are done between freezing and thawing the cache.
        pixman_glyph_cache_freeze(cache);
        int pen = 8, baseline = 100 + font->Metrics().tmAscent;
        for (char32_t c : hostce::CodePoints(kLine)) {
            const hostce::Glyph& g = font->Upright(c);
            // Glyphs with no pixels, such as the space, are neither cached nor drawn but still
            // move the pen.
            if (g.width > 0 && g.rows > 0) {
                const void* glyph = pixman_glyph_cache_lookup(cache, font.get(), const_cast<hostce::Glyph*>(&g));
                if (!glyph) {
                    pixman_image_t* mask = pixman_image_create_bits(PIXMAN_a8, g.width, g.rows, nullptr, 0);
                    auto* rows = reinterpret_cast<uint8_t*>(pixman_image_get_data(mask));
                    int stride = pixman_image_get_stride(mask);
                    // The coverage is packed at width bytes per row while the mask's rows use
                    // pixman's own stride, so it is copied row by row.
                    for (int y = 0; y < g.rows; ++y)
                        std::memcpy(rows + ptrdiff_t(y) * stride, g.coverage.data() + size_t(y) * g.width, g.width);
                    // Keyed by font and glyph pointer; the origin (−left, top) makes a glyph
                    // placed at (pen, baseline) start at (pen + left, baseline − top), as in
                    // PreRendered.
                    glyph = pixman_glyph_cache_insert(cache, font.get(), const_cast<hostce::Glyph*>(&g), -g.left, g.top,
                                                      mask);
                    pixman_image_unref(mask);
                }
                glyphs.push_back({pen, baseline, glyph});
            }
            pen += g.advance;
        }
        pixman_glyph_cache_thaw(cache);
    }
    ~PixmanLine() {
        pixman_glyph_cache_destroy(cache);
        pixman_image_unref(ink);
        pixman_image_unref(dest);
    }
    void Composite() const {
        // One call composites every cached glyph with solid white ink straight onto the screen.
        pixman_composite_glyphs_no_mask(PIXMAN_OP_OVER, ink, dest, 0, 0, 0, 0, cache, int(glyphs.size()),
                                        glyphs.data());
    }
};

void PixmanGlyphs16(benchmark::State& state) {
    TextScene scene;
    PixmanLine line(scene);
    for (auto _ : state) line.Composite();
}
BENCHMARK(PixmanGlyphs16)->Unit(benchmark::kMicrosecond);

// How far the text call's pixels and pixman's lie apart, in levels of a channel.
int PixmanDifference() {
    TextScene scene;
    TextOutLine(scene);
    std::string drawn = scene.Pixels();
    scene.Clear();
    // The same draw, clear and redraw as SamePixels, with pixman's composite as the second drawing
    // and the largest channel difference as the result.
    PixmanLine(scene).Composite();
    return LargestDifference(drawn, scene.Pixels());
}
#endif

}  // namespace

int main(int argc, char** argv) {
    return RunAndReport(argc, argv, [](const RatioReporter& reporter) {
        double text = reporter.Time("TextOut16"), blend = reporter.Time("PreRenderedGlyphsBlended16");
        // SamePixels runs after all timing, so its drawing is never timed.
        if (text > 0 && blend > 0)
            std::printf(
                "ExtTextOutW of a line: %.2f us, %.2fx the blend of its glyphs rendered before (%.2f us); pixels %s\n",
                text, text / blend, blend, SamePixels() ? "the same" : "DIFFER");
#if VESK_WITH_PIXMAN
        double pixman = reporter.Time("PixmanGlyphs16");
        if (text > 0 && pixman > 0) {
            int difference = PixmanDifference();
            std::printf(
                "ExtTextOutW of a line: %.2fx pixman's glyphs from its glyph cache (%.2f us; goal: at most 1.2x%s); "
                "pixels within %d level%s (goal: 2%s)\n",
                text / pixman, pixman, text / pixman <= 1.2 ? ", met" : ", NOT met", difference,
                difference == 1 ? "" : "s", difference <= 2 ? ", met" : ", NOT met");
        }
#endif
        for (const char* script : {"Arabic", "Devanagari"}) {
            // Names match the BENCHMARK_CAPTURE registrations; a script with no reported time is
            // left out.
            double shaped = reporter.Time(std::string("ShapedLine16/") + script);
            if (shaped > 0)
                std::printf("A shaped %s line of 30 characters: %.2f us (goal: under 50 us%s)\n", script, shaped,
                            shaped < 50 ? ", met" : ", NOT met");
        }
    });
}
