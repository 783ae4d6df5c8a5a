// The bitmap font: a strip cut into glyphs by its marker row, a rescale, the three alignments and
// the cut at the rectangle's left by pixel probes, and strips that are refused.
#include "framework/qorgiffont.h"

#include <devicetest.h>
#include <hostce/resource.h>
#include <pixels.h>
#include <testpictures.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "framework/qordraw.h"

using namespace hostce::test;

namespace {

// Picture 920: a strip of 12 x 5. Its marker row has three runs: columns 0-1 (the space), 3-5
// ("!") and 7-11 ("\"", up to the last column), split by a transparent black column and by an
// opaque red one. The glyph rows give every column its own opaque colour.
// 921: the same strip without a black marker; 922: a strip of the marker row alone.
uint32_t StripPixel(int x, int y) {
    if (y > 0) return 0xFF000000 | uint32_t(8 * x + 16) << 16 | uint32_t(40 * y) << 8 | 200;
    if (x == 2) return 0x00000000;
    if (x == 6) return 0xFFFF0000;
    return 0xFF000000;
}

void RegisterStrips() {
    static const std::string strip = PngBytes(12, 5, StripPixel, true);
    static const std::string unmarked = PngBytes(
        12, 5, [](int x, int y) { return y == 0 ? (x % 2 ? 0x00000000u : 0xFF202020u) : StripPixel(x, y); }, true);
    static const std::string markersOnly = PngBytes(12, 1, StripPixel, true);
    static const HostceEmbeddedResource table[] = {
        {u"GIF", 0, nullptr, 920, reinterpret_cast<const unsigned char*>(strip.data()), DWORD(strip.size())},
        {u"GIF", 0, nullptr, 921, reinterpret_cast<const unsigned char*>(unmarked.data()), DWORD(unmarked.size())},
        {u"GIF", 0, nullptr, 922, reinterpret_cast<const unsigned char*>(markersOnly.data()),
         DWORD(markersOnly.size())},
    };
    static bool registered = false;
    if (!registered) HostceRegisterResources(table, 3);
    registered = true;
}

constexpr COLORREF kBackground = 0x800000;

class GifFont : public DeviceTest {
protected:
    void SetUp() override {
        QorForgetDisplayBpp();
        RegisterStrips();
        ASSERT_EQ(canvas.CreateSize(nullptr, 40, 10, FALSE, TRUE, FALSE, -1), S_OK);
        canvas.FillRect(RECT{0, 0, 40, 10}, kBackground);
    }
    void TearDown() override { QorForgetDisplayBpp(); }

    bool Load(CQorGifFont& font, UINT id, int height) {
        return font.Load(id, GetDesktopWindow(), GetModuleHandleW(nullptr), height);
    }
    // What the strip's column x shows in the canvas (its first glyph row), and the background.
    COLORREF Column(const CQorGifFont& font, int x) const { return font.Surface().GetPixel(x, 0); }
    COLORREF Background() const { return kBackground & 0xF8FCF8; }

    CQorSurface canvas;
};

std::string Glyphs(const CQorGifFont& font) {
    std::string out;
    for (int i = 0; i < font.GlyphCount(); i++)
        out += std::to_string(font.GlyphAt(i)->width) + "@" + std::to_string(font.GlyphAt(i)->x) + " ";
    return out;
}

TEST_F(GifFont, TheMarkerRowCutsTheStripIntoGlyphs) {
    CQorGifFont font;
    ASSERT_TRUE(Load(font, 920, -1));
    EXPECT_TRUE(font.IsLoaded());
    EXPECT_EQ(Glyphs(font), "2@0 3@3 5@7 ");
    // The glyph surface is the strip without its marker row.
    EXPECT_EQ(font.Surface().Width(), 12);
    EXPECT_EQ(font.Surface().Height(), 4);
    EXPECT_EQ(font.Surface().GetPixel(3, 0), RGB(8 * 3 + 16, 40, 200) & 0xF8FCF8);
    EXPECT_EQ(font.Surface().GetPixel(11, 3), RGB(8 * 11 + 16, 160, 200) & 0xF8FCF8);
    EXPECT_EQ(font.Surface().GetAlpha(11, 3), 255);

    // The glyph height asked for as it is keeps the strip unscaled.
    CQorGifFont same;
    ASSERT_TRUE(Load(same, 920, 4));
    EXPECT_EQ(Glyphs(same), "2@0 3@3 5@7 ");
    EXPECT_EQ(same.Surface().Height(), 4);
}

TEST_F(GifFont, ARescaleScalesTheStripAndItsGlyphsByTheFullHeight) {
    CQorGifFont font;
    ASSERT_TRUE(Load(font, 920, 8));
    // 8 / 5: widths truncated, positions rounded.
    EXPECT_EQ(Glyphs(font), "3@0 4@5 8@11 ");
    EXPECT_EQ(font.Surface().Width(), 12 * 8 / 5);
    EXPECT_EQ(font.Surface().Height(), 8);
    EXPECT_NE(font.Surface().alpha, nullptr);
}

TEST_F(GifFont, TextIsPlacedByItsAlignment) {
    CQorGifFont font;
    ASSERT_TRUE(Load(font, 920, -1));
    // "!\"" is 3 + 5 pixels wide, drawn in (10, 2, 30, 8); the glyphs are 4 rows high.
    struct Case {
        UINT alignment;
        int left, top;
    } cases[] = {
        {0, 10, 2},
        {kQorGifAlignCentre, 16, 2},
        {kQorGifAlignRight, 22, 2},
        {kQorGifAlignCentre | kQorGifAlignRight, 16, 2},
        {kQorGifAlignRight | kQorGifAlignMiddle, 22, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alignment);
        canvas.FillRect(RECT{0, 0, 40, 10}, kBackground);
        font.DrawText(&canvas, u"!\"", RECT{10, 2, 30, 8}, c.alignment, 255);
        EXPECT_EQ(canvas.GetPixel(c.left - 1, c.top), Background());
        EXPECT_EQ(canvas.GetPixel(c.left, c.top), Column(font, 3));
        EXPECT_EQ(canvas.GetPixel(c.left + 2, c.top), Column(font, 5));
        EXPECT_EQ(canvas.GetPixel(c.left + 3, c.top), Column(font, 7));
        EXPECT_EQ(canvas.GetPixel(c.left + 7, c.top + 3), font.Surface().GetPixel(11, 3));
        EXPECT_EQ(canvas.GetPixel(c.left + 8, c.top), Background());
        EXPECT_EQ(canvas.GetPixel(c.left, c.top - 1), Background());
        EXPECT_EQ(canvas.GetPixel(c.left, c.top + 4), Background());
    }
}

TEST_F(GifFont, CharactersWithoutAGlyphTakeNoRoom) {
    CQorGifFont font;
    ASSERT_TRUE(Load(font, 920, -1));
    // Code 31 and "#" (the fourth glyph, which the strip lacks) are skipped; "!" is centred alone.
    font.DrawText(&canvas, u"\x1F!#", RECT{10, 0, 30, 10}, kQorGifAlignCentre, 255);
    EXPECT_EQ(canvas.GetPixel(18, 0), Background());
    EXPECT_EQ(canvas.GetPixel(19, 0), Column(font, 3));
    EXPECT_EQ(canvas.GetPixel(21, 0), Column(font, 5));
    EXPECT_EQ(canvas.GetPixel(22, 0), Background());
    canvas.FillRect(RECT{0, 0, 40, 10}, kBackground);
    font.DrawText(&canvas, u"#", RECT{0, 0, 40, 10}, 0, 255);
    font.DrawText(&canvas, u"", RECT{0, 0, 40, 10}, 0, 255);
    font.DrawText(&canvas, nullptr, RECT{0, 0, 40, 10}, 0, 255);
    for (int x = 0; x < 40; x++) ASSERT_EQ(canvas.GetPixel(x, 0), Background()) << x;
}

TEST_F(GifFont, CentredTextWiderThanItsRectangleIsCutOnlyAtTheLeft) {
    CQorGifFont font;
    ASSERT_TRUE(Load(font, 920, -1));
    // Centred in (18, 0, 22, 10) the text starts at 16: "!" loses its first two columns, and
    // the "\"" reaches past the right edge.
    font.DrawText(&canvas, u"!\"", RECT{18, 0, 22, 10}, kQorGifAlignCentre, 255);
    EXPECT_EQ(canvas.GetPixel(16, 0), Background());
    EXPECT_EQ(canvas.GetPixel(17, 0), Background());
    EXPECT_EQ(canvas.GetPixel(18, 0), Column(font, 5));
    EXPECT_EQ(canvas.GetPixel(19, 0), Column(font, 7));
    EXPECT_EQ(canvas.GetPixel(23, 0), Column(font, 11));
    EXPECT_EQ(canvas.GetPixel(24, 0), Background());
}

TEST_F(GifFont, StripsThatAreNoFontAreRefusedAndLeaveTheFontEmpty) {
    struct Case {
        const char* name;
        UINT id;
        int height;
    } cases[] = {
        {"no black marker", 921, -1},
        {"no glyph rows", 922, -1},
        {"no such picture", 929, -1},
        {"a height of 0", 920, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CQorGifFont font;
        ASSERT_TRUE(Load(font, 920, -1));
        EXPECT_FALSE(Load(font, c.id, c.height));
        EXPECT_FALSE(font.IsLoaded());
        EXPECT_EQ(font.GlyphCount(), 0);
        font.DrawText(&canvas, u"!", RECT{0, 0, 40, 10}, 0, 255);
        EXPECT_EQ(canvas.GetPixel(0, 0), Background());
    }
}

TEST_F(GifFont, TheLetterBubbleStripCutsIntoTheSameGlyphsAtBothResolutions) {
    // The contacts program's built strips, registered here under ids of their own.
    static std::string strips[2];
    static HostceEmbeddedResource table[2];
    static bool registered = false;
    for (int i = 0; i < 2 && !registered; i++) {
        std::ifstream in(std::string(VESK_PICTURES) + "/contacts/" + (i ? "174" : "173") + ".png", std::ios::binary);
        strips[i].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ASSERT_FALSE(strips[i].empty());
        table[i] = {u"GIF",
                    0,
                    nullptr,
                    WORD(930 + i),
                    reinterpret_cast<const unsigned char*>(strips[i].data()),
                    DWORD(strips[i].size())};
    }
    if (!registered) HostceRegisterResources(table, 2);
    registered = true;

    CQorGifFont low, high;
    ASSERT_TRUE(Load(low, 930, -1));
    ASSERT_TRUE(Load(high, 931, -1));
    // The space to "Z": "A" is glyph 33.
    ASSERT_EQ(low.GlyphCount(), 'Z' - ' ' + 1);
    ASSERT_EQ(high.GlyphCount(), low.GlyphCount());
    EXPECT_EQ(low.Surface().Height(), 38);
    EXPECT_EQ(high.Surface().Height(), 76);
    for (int i = 0; i < low.GlyphCount(); i++) {
        EXPECT_EQ(high.GlyphAt(i)->width, 2 * low.GlyphAt(i)->width) << i;
        EXPECT_EQ(high.GlyphAt(i)->x, 2 * low.GlyphAt(i)->x) << i;
    }
    // The high-resolution glyphs carry no marker row: nothing in their top row is opaque.
    const CQorGifFont::Glyph* a = high.GlyphAt('A' - ' ');
    for (int x = a->x; x < a->x + a->width; x++) EXPECT_EQ(high.Surface().GetAlpha(x, 0), 0) << x;

    // A screenshot of both sizes, blended over a dark bubble colour, for a person to look at.
    CQorSurface shot;
    ASSERT_EQ(shot.CreateSize(nullptr, 480, 130, FALSE, TRUE, FALSE, -1), S_OK);
    shot.VerticalGradient(RECT{0, 0, 480, 130}, 0x6A4A2A, 0x2A1A0A, FALSE);
    low.DrawText(&shot, u"A B C XYZ 0123456789", RECT{0, 0, 480, 45}, kQorGifAlignCentre | kQorGifAlignMiddle, 255);
    high.DrawText(&shot, u"QUIRKY #42!", RECT{0, 45, 480, 130}, kQorGifAlignCentre | kQorGifAlignMiddle, 255);
    std::filesystem::create_directories(VESK_SCREENSHOT_DIR);
    EXPECT_TRUE(SavePng(shot.dc, std::string(VESK_SCREENSHOT_DIR) + "/framework_bubblefont.png"));
}

}  // namespace
