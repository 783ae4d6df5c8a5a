// Text through FreeType: metrics, measuring, drawing at a point and laid out by DrawText's flags,
// exact with the test kit's fixed-metric font; the real faces load and measure as they draw.
#include <devicetest.h>
#include <pixels.h>
#include <testfont.h>
#include <filesystem>
#include <memory>
#include <string>

#include "gdi/fonts.h"
#include "gdi/surface.h"
#include "gdi_fixture.h"

using gditest::DibDc;
using namespace hostce::test;

namespace {

const COLORREF kInk = RGB(0xF8, 0, 0);

HFONT MakeFont(const char16_t* face, LONG height, LONG weight = FW_NORMAL, LONG escapement = 0) {
    LOGFONTW log{};
    log.lfHeight = height;
    log.lfWeight = weight;
    log.lfEscapement = log.lfOrientation = escapement;
    log.lfQuality = CLEARTYPE_QUALITY;
    for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) log.lfFaceName[i] = face[i];
    return CreateFontIndirectW(&log);
}

// The bounding box of the pixels in the colour; an empty rectangle when there are none.
RECT InkBox(HDC dc, int width, int height, COLORREF colour = kInk) {
    RECT box{width, height, 0, 0};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (GetPixel(dc, x, y) == colour) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    if (box.right == 0) return RECT{};
    return box;
}

// Which cells of a row of the test font hold a box: '#' a box, '.' none.
std::string Cells(HDC dc, int x, int y, int cells) {
    std::string out;
    for (int i = 0; i < cells; ++i) out += GetPixel(dc, x + i * kTestFontAdvance, y) == kInk ? '#' : '.';
    return out;
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

class GdiText : public DeviceTest {
protected:
    void SetUp() override {
        InstallTestFont();
        font = MakeFont(kTestFontFace, kTestFontHeight);
        old = SelectObject(d.dc, font);
        SetTextColor(d.dc, kInk);
        SetBkMode(d.dc, TRANSPARENT);
    }
    void TearDown() override {
        SelectObject(d.dc, old);
        DeleteObject(font);
    }
    RECT Draw(const char16_t* text, RECT r, UINT format) {
        d.Fill(0);
        DrawTextW(d.dc, text, -1, &r, format);
        return InkBox(d.dc, d.width, d.height);
    }

    DibDc d{120, 60, 16};
    HFONT font = nullptr;
    HGDIOBJ old = nullptr;
};

TEST_F(GdiText, TheTestFontHasItsFixedMetrics) {
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(d.dc, &tm));
    EXPECT_EQ(tm.tmHeight, kTestFontHeight);
    EXPECT_EQ(tm.tmAscent, kTestFontAscent);
    EXPECT_EQ(tm.tmDescent, kTestFontHeight - kTestFontAscent);
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32W(d.dc, u"Hello", 5, &size));
    EXPECT_EQ(size.cx, 5 * kTestFontAdvance);
    EXPECT_EQ(size.cy, kTestFontHeight);
    ASSERT_TRUE(GetTextExtentPoint32W(d.dc, u"", 0, &size));
    EXPECT_EQ(size.cx, 0);
}

TEST_F(GdiText, ExtTextOutPutsTheCellsTopLeftAtThePoint) {
    d.Fill(0);
    ASSERT_TRUE(ExtTextOutW(d.dc, 3, 4, 0, nullptr, u"ab c", 4, nullptr));
    RECT box = InkBox(d.dc, d.width, d.height);
    EXPECT_TRUE(SameRect(box, RECT{3, 4, 3 + 3 * kTestFontAdvance + kTestFontBoxWidth, 4 + kTestFontAscent}));
    EXPECT_EQ(Cells(d.dc, 3, 4, 5), "##.#.");
    // Opaque mode fills every cell, descent included, with the background colour.
    d.Fill(0);
    SetBkMode(d.dc, OPAQUE);
    SetBkColor(d.dc, RGB(0, 0, 0xF8));
    ExtTextOutW(d.dc, 0, 0, 0, nullptr, u"a", 1, nullptr);
    EXPECT_EQ(GetPixel(d.dc, 5, 9), RGB(0, 0, 0xF8));
    EXPECT_EQ(GetPixel(d.dc, 4, 7), kInk);
    EXPECT_EQ(GetPixel(d.dc, 6, 0), 0u);
    // Clipped to the rectangle.
    d.Fill(0);
    SetBkMode(d.dc, TRANSPARENT);
    RECT clip{0, 0, 8, 3};
    ExtTextOutW(d.dc, 0, 0, ETO_CLIPPED, &clip, u"aaa", 3, nullptr);
    EXPECT_TRUE(SameRect(InkBox(d.dc, d.width, d.height), RECT{0, 0, 8, 3}));
}

TEST_F(GdiText, DrawTextPlacesALineByEachFlag) {
    // A 4-character line is 24 wide (its ink 23) and 10 high (its ink 8) in a 60 x 30 rectangle at (10, 5).
    const RECT r{10, 5, 70, 35};
    struct Case {
        UINT format;
        LONG left, top;
    } cases[] = {
        {DT_LEFT | DT_TOP, 10, 5},
        {DT_CENTER, 28, 5},
        {DT_RIGHT, 46, 5},
        {DT_SINGLELINE | DT_VCENTER, 10, 15},
        {DT_SINGLELINE | DT_BOTTOM, 10, 25},
        {DT_VCENTER | DT_CENTER, 28, 15},  // one line: placed without DT_SINGLELINE too
        {DT_BOTTOM | DT_RIGHT | DT_WORDBREAK, 46, 25},
    };
    for (const auto& c : cases) {
        RECT box = Draw(u"abcd", r, c.format);
        EXPECT_EQ(box.left, c.left) << std::hex << c.format;
        EXPECT_EQ(box.top, c.top) << std::hex << c.format;
        EXPECT_EQ(box.right - box.left, 23) << std::hex << c.format;
    }
}

TEST_F(GdiText, SeveralLinesStartAtTheTopEvenWithVerticalFlags) {
    RECT r{0, 0, 60, 50};
    RECT box = Draw(u"ab\ncd", r, DT_VCENTER);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.bottom, kTestFontHeight + kTestFontAscent);
}

TEST_F(GdiText, WordBreakWrapsBetweenWords) {
    // 8 cells fit in 48 pixels: "one two" (7) fits, "three" goes to the next line.
    RECT r{0, 0, 48, 60};
    RECT calc = r;
    EXPECT_EQ(DrawTextW(d.dc, u"one two three", -1, &calc, DT_WORDBREAK | DT_CALCRECT), 2 * kTestFontHeight);
    EXPECT_EQ(calc.right, 7 * kTestFontAdvance);
    EXPECT_EQ(calc.bottom, 2 * kTestFontHeight);
    d.Fill(0);
    DrawTextW(d.dc, u"one two three", -1, &r, DT_WORDBREAK);
    EXPECT_EQ(Cells(d.dc, 0, 0, 8), "###.###.");
    EXPECT_EQ(Cells(d.dc, 0, kTestFontHeight, 8), "#####...");
    // A word wider than the rectangle keeps its own line and is clipped.
    RECT narrow{0, 0, 12, 60};
    RECT wide = Draw(u"abcdef gh", narrow, DT_WORDBREAK);
    EXPECT_EQ(wide.right, 11);  // the second box ends at 11, the cut at 12 falls in its gap
    EXPECT_EQ(wide.bottom, kTestFontHeight + kTestFontAscent);
}

TEST_F(GdiText, CalcRectMeasuresWithoutDrawing) {
    d.Fill(0);
    RECT r{5, 5, 6, 6};
    EXPECT_EQ(DrawTextW(d.dc, u"abc\ndefgh", -1, &r, DT_CALCRECT), 2 * kTestFontHeight);
    EXPECT_TRUE(SameRect(r, RECT{5, 5, 5 + 5 * kTestFontAdvance, 5 + 2 * kTestFontHeight}));
    EXPECT_TRUE(SameRect(InkBox(d.dc, d.width, d.height), RECT{}));
}

TEST_F(GdiText, PrefixesAreDroppedUnlessNoPrefixIsSet) {
    RECT r{0, 0, 100, 20};
    RECT calc = r;
    DrawTextW(d.dc, u"&a&&b", -1, &calc, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(calc.right, 3 * kTestFontAdvance);
    calc = r;
    DrawTextW(d.dc, u"&a&&b", -1, &calc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(calc.right, 5 * kTestFontAdvance);
}

TEST_F(GdiText, EllipsisCutsTheLineToTheWidth) {
    struct Case {
        const char16_t* text;
        LONG width;
        UINT format;
        const char* cells;
    } cases[] = {
        {u"abcdefgh", 48, DT_END_ELLIPSIS, "########"},   // fits exactly: drawn whole
        {u"abcdefgh", 47, DT_END_ELLIPSIS, "#######."},   // 4 letters and "..."
        {u"ab cd ef", 42, DT_WORD_ELLIPSIS, "#####..."},  // "ab..." : "ab cd..." would need 48
        {u"ab cdefgh", 47, DT_END_ELLIPSIS, "##.####."},  // "ab c...": the space inside stays
    };
    for (const auto& c : cases) {
        RECT r{0, 0, c.width, 20};
        d.Fill(0);
        DrawTextW(d.dc, c.text, -1, &r, c.format | DT_SINGLELINE | DT_NOCLIP);
        std::string cells = Cells(d.dc, 0, 0, 8);
        EXPECT_EQ(cells, c.cells) << c.width;
    }
    RECT r{0, 0, 40, 20};
    RECT calc = r;
    DrawTextW(d.dc, u"abcdefghij", -1, &calc, DT_CALCRECT | DT_END_ELLIPSIS | DT_SINGLELINE);
    EXPECT_LE(calc.right, 40);
    EXPECT_EQ(calc.right, 6 * kTestFontAdvance);
}

// Letters the test font lacks come from the fallback faces at its size, and a line that mixes them
// with its own keeps its cells exact around them: "ab", the Hebrew word right to left, then "cd"
// ending where the line measures.
TEST_F(GdiText, AnotherScriptsLettersSitAmongTheTestFontsCells) {
    const std::u16string line = u"ab \u05E9\u05DC\u05D5\u05DD cd";
    SIZE size{}, word{};
    ASSERT_TRUE(GetTextExtentPoint32W(d.dc, line.data(), int(line.size()), &size));
    GetTextExtentPoint32W(d.dc, line.data() + 3, 4, &word);
    EXPECT_GT(word.cx, 0);
    EXPECT_EQ(size.cx, 6 * kTestFontAdvance + word.cx);
    d.Fill(0);
    ExtTextOutW(d.dc, 0, 0, 0, nullptr, line.data(), UINT(line.size()), nullptr);
    EXPECT_EQ(Cells(d.dc, 0, 0, 3), "##.");
    EXPECT_EQ(Cells(d.dc, size.cx - 3 * kTestFontAdvance, 0, 3), ".##");
    RECT ink = InkBox(d.dc, d.width, d.height);
    EXPECT_EQ(ink.right, size.cx - (kTestFontAdvance - kTestFontBoxWidth));
}

TEST_F(GdiText, ExtremeHeightsStillMakeUsableFonts) {
    for (LONG height : {LONG(INT32_MIN), LONG(INT32_MAX), LONG(0)}) {
        HFONT extreme = MakeFont(u"Tahoma", height);
        SelectObject(d.dc, extreme);
        TEXTMETRICW tm{};
        EXPECT_TRUE(GetTextMetricsW(d.dc, &tm)) << height;
        EXPECT_GT(tm.tmHeight, 0) << height;
        SelectObject(d.dc, font);
        DeleteObject(extreme);
    }
}

TEST_F(GdiText, DrawTextRefusesMissingArguments) {
    RECT r{0, 0, 10, 10};
    SetLastError(0);
    EXPECT_EQ(DrawTextW(d.dc, nullptr, -1, &r, 0), 0);
    EXPECT_NE(GetLastError(), 0u);
    EXPECT_EQ(DrawTextW(nullptr, u"a", -1, &r, 0), 0);
}

TEST_F(GdiText, RotatedTextRunsUpwardsAtNinetyDegrees) {
    HFONT rotated = MakeFont(kTestFontFace, kTestFontHeight, FW_NORMAL, 900);
    SelectObject(d.dc, rotated);
    d.Fill(0);
    ExtTextOutW(d.dc, 10, 50, 0, nullptr, u"abc", 3, nullptr);
    RECT box = InkBox(d.dc, d.width, d.height);
    // Three cells stacked upwards from y = 50, the boxes to the right of x = 10 up to the baseline.
    EXPECT_EQ(box.bottom - box.top, 2 * kTestFontAdvance + kTestFontBoxWidth);
    EXPECT_EQ(box.right - box.left, kTestFontAscent);
    EXPECT_LE(box.bottom, 50);
    EXPECT_GE(box.left, 10);
    SelectObject(d.dc, font);
    DeleteObject(rotated);
}

TEST_F(GdiText, RealFacesLoadAndDrawWhatTheyMeasure) {
    HFONT regular = MakeFont(u"Tahoma", -14), bold = MakeFont(u"Tahoma", -14, FW_BOLD);
    SelectObject(d.dc, regular);
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(d.dc, &tm));
    EXPECT_GE(tm.tmHeight, 14);
    SIZE plain{}, heavy{};
    GetTextExtentPoint32W(d.dc, u"Message", 7, &plain);
    SelectObject(d.dc, bold);
    GetTextExtentPoint32W(d.dc, u"Message", 7, &heavy);
    EXPECT_GT(heavy.cx, plain.cx);
    // Right-aligned text ends where its measured width says it does.
    SelectObject(d.dc, regular);
    SetBkMode(d.dc, OPAQUE);
    SetBkColor(d.dc, RGB(0, 0xFC, 0));
    d.Fill(0);
    RECT r{0, 0, 100, 30};
    DrawTextW(d.dc, u"Message", -1, &r, DT_RIGHT | DT_SINGLELINE);
    RECT cell = InkBox(d.dc, d.width, d.height, RGB(0, 0xFC, 0));
    EXPECT_EQ(cell.left, 100 - plain.cx);
    EXPECT_EQ(cell.right, 100);
    EXPECT_EQ(cell.bottom - cell.top, tm.tmHeight);
    SelectObject(d.dc, font);
    DeleteObject(regular);
    DeleteObject(bold);
}

TEST_F(GdiText, RealFacesBlendTheirEdgesAndTurnWithTheEscapement) {
    HFONT upright = MakeFont(u"Tahoma", -16), turned = MakeFont(u"Tahoma", -16, FW_NORMAL, 900);
    SelectObject(d.dc, upright);
    SetTextColor(d.dc, RGB(0xF8, 0xFC, 0xF8));
    d.Fill(0);
    ExtTextOutW(d.dc, 2, 2, 0, nullptr, u"Wo", 2, nullptr);
    bool between = false;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            COLORREF c = GetPixel(d.dc, x, y);
            between |= c != 0 && c != RGB(0xF8, 0xFC, 0xF8);
        }
    EXPECT_TRUE(between) << "antialiased edges mix the text colour with what lies beneath";
    SelectObject(d.dc, turned);
    d.Fill(0);
    ExtTextOutW(d.dc, 20, 55, 0, nullptr, u"Wide", 4, nullptr);
    RECT box{d.width, d.height, 0, 0};
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x)
            if (GetPixel(d.dc, x, y) != 0) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    EXPECT_GT(box.bottom - box.top, box.right - box.left) << "text at 90 degrees runs upwards";
    EXPECT_LE(box.bottom, 56);
    EXPECT_GE(box.left, 19);
    SelectObject(d.dc, font);
    DeleteObject(upright);
    DeleteObject(turned);
}

// The blank columns between neighbouring glyphs of a word are the ones the font leaves: each pair's
// gap as drawn is within a pixel of its gap in the font's own layout (unhinted, fractional pen), and
// the word ends inside the width it measures. At the size of Codeatlas's Location rows on a 480 x 640
// screen the bold Tahoma file draws its regular outlines on its wider bold advances, so its gaps are
// wide ("w n" in "Kingstown"); the pictures of both weights are kept with the build's screenshots.
TEST_F(GdiText, RealFacesLeaveTheFontsOwnGapsBetweenGlyphs) {
    const std::u16string word = u"Kingstown";
    DibDc wide(200, 40, 16);
    SetTextColor(wide.dc, RGB(0xF8, 0xFC, 0xF8));
    SetBkMode(wide.dc, TRANSPARENT);
    // The columns holding any ink of text drawn at x: [first, second).
    auto ink = [&](std::u16string_view text, int x) {
        wide.Fill(0);
        ExtTextOutW(wide.dc, x, 0, 0, nullptr, text.data(), UINT(text.size()), nullptr);
        std::pair<int, int> columns{wide.width, 0};
        for (int y = 0; y < wide.height; ++y)
            for (int X = 0; X < wide.width; ++X)
                if (GetPixel(wide.dc, X, y) != 0)
                    columns = {std::min(columns.first, X), std::max(columns.second, X + 1)};
        return columns;
    };
    std::filesystem::create_directories(VESK_SCREENSHOT_DIR);
    for (LONG weight : {FW_NORMAL, FW_BOLD}) {
        SCOPED_TRACE(weight);
        HFONT real = MakeFont(u"Tahoma", 27, weight);
        HGDIOBJ before = SelectObject(wide.dc, real);
        auto extent = [&](size_t count) {
            SIZE size{};
            GetTextExtentPoint32W(wide.dc, word.data(), int(count), &size);
            return int(size.cx);
        };
        LOGFONTW log{};
        GetObjectW(real, sizeof log, &log);
        std::shared_ptr<hostce::FontInstance> instance = hostce::FontInstance::For(log);
        ASSERT_TRUE(instance);
        double pen = 0, previousRight = 0;
        for (size_t i = 0; i < word.size(); ++i) {
            long ax = 0, ay = 0;
            hostce::Glyph g = instance->Render(word[i], 0, ax, ay);
            double left = pen + g.left;
            if (i > 0) {
                int drawn = ink(word.substr(i, 1), 2 + extent(i)).first - ink(word.substr(0, i), 2).second;
                EXPECT_NEAR(drawn, left - previousRight, 1.0) << char(word[i - 1]) << char(word[i]);
            }
            previousRight = left + g.width;
            pen += ax / 64.0;
        }
        EXPECT_LE(ink(word, 2).second, 2 + extent(word.size()));
        SavePng(wide.dc,
                std::string(VESK_SCREENSHOT_DIR) + (weight == FW_BOLD ? "/kingstown-bold.png" : "/kingstown.png"));
        SelectObject(wide.dc, before);
        DeleteObject(real);
    }
}

// A glyph far wider in the bold file than in the regular one ("/") is drawn wider, not in a gap of
// its own: "English/Irish" in bold reads without a blank after the slash.
TEST_F(GdiText, WidenedBoldLeavesNoGapAfterASlash) {
    if (hostce::FontFileFor(u"Tahoma", true).find("tahomabd.ttf") == std::string::npos)
        GTEST_SKIP() << "no Tahoma bold file";
    DibDc wide(200, 40, 16);
    SetTextColor(wide.dc, RGB(0xF8, 0xFC, 0xF8));
    SetBkMode(wide.dc, TRANSPARENT);
    // The blank columns between the ink of the first part and the ink of the second, drawn on.
    auto gap = [&](std::u16string_view first, std::u16string_view second) {
        SIZE size{};
        GetTextExtentPoint32W(wide.dc, first.data(), int(first.size()), &size);
        auto columns = [&](std::u16string_view text, int x) {
            wide.Fill(0);
            ExtTextOutW(wide.dc, x, 0, 0, nullptr, text.data(), UINT(text.size()), nullptr);
            std::pair<int, int> ink{wide.width, 0};
            for (int y = 0; y < wide.height; ++y)
                for (int X = 0; X < wide.width; ++X)
                    if (GetPixel(wide.dc, X, y) != 0) ink = {std::min(ink.first, X), std::max(ink.second, X + 1)};
            return ink;
        };
        return columns(second, 4 + int(size.cx)).first - columns(first, 4).second;
    };
    for (LONG height : {20, 27}) {
        SCOPED_TRACE(height);
        HFONT bold = MakeFont(u"Tahoma", height, FW_BOLD);
        HGDIOBJ before = SelectObject(wide.dc, bold);
        int afterSlash = gap(u"h/", u"I"), beforeSlash = gap(u"h", u"/");
        EXPECT_LE(afterSlash, beforeSlash + 1) << "before the slash " << beforeSlash << ", after it " << afterSlash;
        EXPECT_LE(afterSlash, gap(u"hl", u"I") + 1) << "no wider than after a letter";
        SelectObject(wide.dc, before);
        DeleteObject(bold);
    }
}

TEST_F(GdiText, BoldFromAFileWithRegularOutlinesIsWidenedOnItsOwnAdvances) {
    const std::string boldFile = hostce::FontFileFor(u"Tahoma", true);
    if (boldFile.find("tahomabd.ttf") == std::string::npos ||
        hostce::FontFileFor(u"Tahoma", false).find("tahoma.ttf") == std::string::npos)
        GTEST_SKIP() << "the Tahoma pair from the wine fonts is not installed";
    // The same bold file as a face of its own, with no regular file to tell it apart from.
    hostce::RegisterFontFile(u"Tahoma Bold File", false, boldFile);
    hostce::RegisterFontFile(u"Tahoma Bold File", true, boldFile);
    const std::u16string word = u"Kingstown";
    DibDc wide(200, 40, 16);
    SetTextColor(wide.dc, RGB(0xF8, 0xFC, 0xF8));
    SetBkMode(wide.dc, TRANSPARENT);
    struct Drawn {
        long ink = 0;
        int extent = 0;
    };
    auto draw = [&](const char16_t* face, LONG weight, const char* png) {
        HFONT made = MakeFont(face, -22, weight);
        HGDIOBJ before = SelectObject(wide.dc, made);
        wide.Fill(0);
        ExtTextOutW(wide.dc, 2, 4, 0, nullptr, word.data(), UINT(word.size()), nullptr);
        Drawn drawn;
        SIZE size{};
        GetTextExtentPoint32W(wide.dc, word.data(), int(word.size()), &size);
        drawn.extent = int(size.cx);
        for (int y = 0; y < wide.height; ++y)
            for (int x = 0; x < wide.width; ++x) drawn.ink += GetGValue(GetPixel(wide.dc, x, y));
        std::filesystem::create_directories(VESK_SCREENSHOT_DIR);
        SavePng(wide.dc, std::string(VESK_SCREENSHOT_DIR) + png);
        SelectObject(wide.dc, before);
        DeleteObject(made);
        return drawn;
    };
    Drawn regular = draw(u"Tahoma", FW_NORMAL, "/kingstown-22.png");
    Drawn thin = draw(u"Tahoma Bold File", FW_BOLD, "/kingstown-22-bold-file.png");
    Drawn bold = draw(u"Tahoma", FW_BOLD, "/kingstown-22-bold.png");
    EXPECT_LT(thin.ink, regular.ink * 6 / 5) << "the file's bold outlines are the regular ones";
    EXPECT_GT(bold.ink, regular.ink * 5 / 4);
    EXPECT_EQ(bold.extent, thin.extent) << "widening keeps the file's advances";
    EXPECT_GT(bold.extent, regular.extent);
}

// A line of a real face, antialiased over a coloured background, gives the pixels of its glyphs
// blended one by one at their pen positions: the first drawing (rendering every glyph), a second
// one from the kept glyphs, a font made again for the same face and size, and a line longer than a
// short run all agree; so does opaque mode with its cells filled first.
TEST_F(GdiText, ALineShowsItsGlyphsBlendedOneByOneHoweverItsGlyphsWereFound) {
    DibDc line{480, 40, 16}, blended{480, 40, 16};
    const COLORREF paper = RGB(0x30, 0x60, 0x90);
    std::u16string text = u"Missed call from +14255550123. \u00e9\u00fc";
    while (text.size() < 150) text += u" more words";
    for (int pass = 0; pass < 3; ++pass) {
        HFONT tahoma = MakeFont(u"Tahoma", -14);
        HGDIOBJ before = SelectObject(line.dc, tahoma);
        SetTextColor(line.dc, 0xFFFFFF);
        SetBkMode(line.dc, pass == 2 ? OPAQUE : TRANSPARENT);
        SetBkColor(line.dc, RGB(0x10, 0x20, 0x30));
        line.Fill(paper);
        ASSERT_TRUE(ExtTextOutW(line.dc, 4, 10, 0, nullptr, text.c_str(), UINT(text.size()), nullptr));

        LOGFONTW log{};
        log.lfHeight = -14;
        log.lfWeight = FW_NORMAL;
        log.lfQuality = CLEARTYPE_QUALITY;
        std::char_traits<char16_t>::copy(log.lfFaceName, u"Tahoma", 7);
        auto font = hostce::FontInstance::For(log);
        ASSERT_TRUE(font);
        blended.Fill(paper);
        auto surface = hostce::SurfaceOfDC(blended.dc);
        RECT all{0, 0, 480, 40};
        int pen = 4, baseline = 10 + font->Metrics().tmAscent, width = 0;
        for (char32_t c : hostce::CodePoints(text)) width += font->Upright(c).advance;
        if (pass == 2) {
            HBRUSH cells = CreateSolidBrush(RGB(0x10, 0x20, 0x30));
            RECT r{4, 10, 4 + width, 10 + font->Metrics().tmHeight};
            FillRect(blended.dc, &r, cells);
            DeleteObject(cells);
        }
        for (char32_t c : hostce::CodePoints(text)) {
            const hostce::Glyph& g = font->Upright(c);
            hostce::BlendGlyph(*surface, g, pen + g.left, baseline - g.top, 0xFFFFFF, all);
            pen += g.advance;
        }
        int differing = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 480; ++x) differing += GetPixel(line.dc, x, y) != GetPixel(blended.dc, x, y);
        EXPECT_EQ(differing, 0) << "pass " << pass;
        SelectObject(line.dc, before);
        DeleteObject(tahoma);
    }
}
