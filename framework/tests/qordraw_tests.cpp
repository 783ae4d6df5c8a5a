// The device-context drawing helpers, checked by reading pixels.
#include "framework/qordraw.h"

#include <hostce/kernel.h>
#include <pixels.h>
#include <testfont.h>
#include <string>

#include "surfacetest.h"

using namespace hostce::test;

using QorDraw = QorSurfaceTest;

// The first answer of QorDisplayBpp is kept: after the screen turns to 24 bits it still reports
// 16, and only QorForgetDisplayBpp makes it ask the display again.
TEST_F(QorDraw, DisplayDepthIsAskedOnce) {
    EXPECT_EQ(QorDisplayBpp(), 16);
    SetScreenFormat(480, 640, 24);
    EXPECT_EQ(QorDisplayBpp(), 16);
    QorForgetDisplayBpp();
    EXPECT_EQ(QorDisplayBpp(), 24);
}

TEST_F(QorDraw, AFailedCopyNeverReadsAsSuccess) {
    CQorSurface s;
    s.CreateSize(nullptr, 2, 2, FALSE, TRUE, FALSE, 16);
    // The last error is cleared first, so the value compared after the failed BitBlt is the one
    // that copy set.
    SetLastError(0);
    ASSERT_FALSE(BitBlt(s.dc, 0, 0, 2, 2, nullptr, 0, 0, SRCCOPY));
    EXPECT_EQ(QorLastErrorResult(), HRESULT_FROM_WIN32(GetLastError()));
    SetLastError(0);
    // With the last error at 0, HRESULT_FROM_WIN32 would give S_OK; QorLastErrorResult gives
    // E_FAIL instead, so a failure is never read as success.
    EXPECT_EQ(QorLastErrorResult(), E_FAIL);
}

// Right and bottom edges are exclusive: {0,0,10,10} and {10,0,20,10} share only x = 10, which
// neither covers, so they do not intersect; {-5,9,0,12} ends at x = 0 for the same reason.
TEST_F(QorDraw, RectanglesIntersectOnlyWhenTheyOverlap) {
    struct Case {
        RECT a, b;
        int result;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 15, 15}, 1}, {{0, 0, 10, 10}, {10, 0, 20, 10}, 0}, {{0, 0, 10, 10}, {0, 10, 10, 20}, 0},
        {{0, 0, 10, 10}, {2, 2, 3, 3}, 1},   {{0, 0, 10, 10}, {-5, 9, 0, 12}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QorRectsIntersect(c.a, c.b), c.result);
        // Each pair is also checked with its arguments swapped, so the answer must not depend on
        // their order.
        EXPECT_EQ(QorRectsIntersect(c.b, c.a), c.result);
    }
}

TEST_F(QorDraw, FramesAndRoundRectsKnowHollowAndNone) {
    CQorSurface s;
    s.CreateSize(nullptr, 5, 4, FALSE, TRUE, FALSE, 16);
    s.FillRect(RECT{0, 0, 5, 4}, kBlue);
    // A hollow fill draws only the red outline and leaves the blue inside as it was.
    EXPECT_EQ(QorDrawFrame(s.dc, RECT{0, 0, 5, 4}, kQorHollowColor, kRed), S_OK);
    EXPECT_EQ(Row(s, 0, kRed), "#####");
    EXPECT_EQ(Row(s, 1, kRed), "#...#");
    EXPECT_EQ(Row(s, 1, kBlue), ".###.");
    // Colour 0 is a real black fill, not "no fill": the inside of row 2 turns black.
    QorDrawFrame(s.dc, RECT{0, 0, 5, 4}, 0, kRed);
    EXPECT_EQ(Row(s, 2, 0), ".###.");
    // None as the pen: the fill reaches the edge; none as the fill: only the outline.
    s.FillRect(RECT{0, 0, 5, 4}, kBlue);
    // QorRoundRect returns 1 rather than S_OK; with both corner sizes at 0 it draws a plain
    // rectangle.
    EXPECT_EQ(QorRoundRect(s.dc, RECT{0, 0, 5, 4}, kRed, kQorNoneColor, 0, 0), 1);
    EXPECT_EQ(Row(s, 0, kRed), "#####");
    s.FillRect(RECT{0, 0, 5, 4}, kBlue);
    QorRoundRect(s.dc, RECT{0, 0, 5, 4}, kQorNoneColor, kRed, 0, 0);
    EXPECT_EQ(Row(s, 1, kBlue), ".###.");
    EXPECT_EQ(Row(s, 1, kRed), "#...#");
    // The DC keeps its own pen and brush afterwards.
    EXPECT_EQ(GetCurrentObject(s.dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetCurrentObject(s.dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
}

TEST_F(QorDraw, LinesAndFillsDrawOnTheDc) {
    CQorSurface s;
    s.CreateSize(nullptr, 6, 3, FALSE, TRUE, FALSE, 24);
    EXPECT_EQ(QorDrawLine(nullptr, 0, 0, 1, 1, kRed, 1), E_INVALIDARG);
    // The end point is left out: a line from x = 1 to x = 5 colours columns 1 to 4.
    EXPECT_EQ(QorDrawLine(s.dc, 1, 1, 5, 1, kRed, 1), S_OK);
    EXPECT_EQ(Row(s, 1, kRed), ".####.");
    // The right edge is exclusive, so {4,0,6,3} fills columns 4 and 5 only.
    EXPECT_EQ(QorFillRectColor(s.dc, RECT{4, 0, 6, 3}, kBlue), S_OK);
    EXPECT_EQ(Row(s, 2, kBlue), "....##");
}

TEST_F(QorDraw, FontsAndPensAreMadeAsAsked) {
    // An angle of 90 is stored in tenths of a degree (900) as both escapement and orientation; the
    // third argument TRUE asks for ClearType quality.
    HFONT font = QorCreateFont(20, FW_BOLD, TRUE, u"Tahoma", 90, 0, FALSE);
    ASSERT_NE(font, nullptr);
    LOGFONTW log{};
    GetObjectW(font, sizeof log, &log);
    EXPECT_EQ(log.lfHeight, 20);
    EXPECT_EQ(log.lfEscapement, 900);
    EXPECT_EQ(log.lfOrientation, 900);
    EXPECT_EQ(log.lfWeight, FW_BOLD);
    EXPECT_EQ(log.lfQuality, CLEARTYPE_QUALITY);
    EXPECT_EQ(log.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(std::u16string(log.lfFaceName), u"Tahoma");
    HGDIOBJ object = font;
    // The handle is set to null after deletion, and a second call on the null handle still returns
    // 1.
    EXPECT_EQ(QorDeleteGdiObject(&object), 1);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(QorDeleteGdiObject(&object), 1);
    std::u16string longFace(40, u'x');
    HFONT truncated = QorCreateFont(10, 0, FALSE, longFace.c_str(), 0, 0, TRUE);
    GetObjectW(truncated, sizeof log, &log);
    // A 40-character face is cut to 31 characters, leaving room for the terminator in the
    // 32-character face field.
    EXPECT_EQ(std::u16string(log.lfFaceName).size(), 31u);
    EXPECT_EQ(log.lfQuality, DEFAULT_QUALITY);
    EXPECT_EQ(log.lfItalic, 1);
    DeleteObject(truncated);
    // A negative height, a negative weight, a null face or a negative pen width each yield no
    // object.
    EXPECT_EQ(QorCreateFont(-1, 0, FALSE, u"Tahoma", 0, 0, FALSE), nullptr);
    EXPECT_EQ(QorCreateFont(10, -1, FALSE, u"Tahoma", 0, 0, FALSE), nullptr);
    EXPECT_EQ(QorCreateFont(10, 0, FALSE, nullptr, 0, 0, FALSE), nullptr);
    EXPECT_EQ(QorCreatePen(0, PS_SOLID, -1), nullptr);
    HPEN pen = QorCreatePen(kRed, PS_SOLID, 2);
    LOGPEN logPen{};
    GetObjectW(pen, sizeof logPen, &logPen);
    EXPECT_EQ(logPen.lopnWidth.x, 2);
    DeleteObject(pen);
}

// Text in the test kit's font: every character a 5 x 8 box in a 6 x 10 cell.
class QorText : public QorSurfaceTest {
protected:
    void SetUp() override {
        QorSurfaceTest::SetUp();
        InstallTestFont();
        font = QorCreateFont(kTestFontHeight, FW_NORMAL, FALSE, kTestFontFace, 0, 0, FALSE);
        // 60 pixels of 6-pixel cells give ten cells, matching the ten characters of each expected
        // cell string.
        s.CreateSize(nullptr, 60, 12, FALSE, TRUE, FALSE, 16);
    }
    void TearDown() override {
        s.Destroy();
        DeleteObject(font);
        QorSurfaceTest::TearDown();
    }
    // The cells of the first text row: '#' a box, '.' an empty cell.
    std::string Cells() {
        std::string out;
        // Only the top-left pixel of each cell is sampled; a glyph box starts there, while an
        // empty cell keeps the black fill.
        for (int x = 0; x < s.Width(); x += kTestFontAdvance) out += s.GetPixel(x, 0) == kRed ? '#' : '.';
        return out;
    }
    HFONT font = nullptr;
    CQorSurface s;
};

TEST_F(QorText, TheEndEllipsisShortensToTheWidth) {
    struct Case {
        const char16_t* text;
        LONG width;
        const char* cells;
    } cases[] = {
        {u"abcdef", 36, "######...."},     // exactly as wide: whole, no "..."
        {u"abcdef", 35, "#####....."},     // "ab..."
        {u"abcd", 23, "###......."},       // four characters become "..." and stop there
        {u"abc", 5, "###......."},         // three are never shortened (and not clipped by NOCLIP)
        {u"a b c d e", 40, "#.####...."},  // "a b..." fits in 36
    };
    for (const auto& c : cases) {
        // The surface is cleared to black before each case so cells from the previous case do not
        // carry over.
        s.FillRect(RECT{0, 0, 60, 12}, 0);
        EXPECT_EQ(QorDrawText(s.dc, c.text, RECT{0, 0, c.width, 12}, kQorEndEllipsis | DT_NOCLIP | DT_SINGLELINE, font,
                              kRed, TRANSPARENT),
                  S_OK);
        EXPECT_EQ(Cells(), c.cells) << c.width;
    }
}

TEST_F(QorText, KeyColourKeepsTheTextColourAndEverythingIsPutBack) {
    HGDIOBJ oldFont = GetCurrentObject(s.dc, OBJ_FONT);
    SetTextColor(s.dc, kBlue);
    SetBkMode(s.dc, OPAQUE);
    // Passing the key colour as the text colour makes the text take the DC's current colour, blue
    // here.
    ASSERT_EQ(QorDrawText(s.dc, u"ab", RECT{0, 0, 60, 12}, DT_SINGLELINE, font, kQorKeyColor, TRANSPARENT), S_OK);
    EXPECT_EQ(s.GetPixel(0, 0), kBlue);
    EXPECT_EQ(s.GetPixel(5, 0), 0u);  // transparent: the cell gap kept the background
    EXPECT_EQ(GetTextColor(s.dc), kBlue);
    EXPECT_EQ(GetBkMode(s.dc), OPAQUE);
    EXPECT_EQ(GetCurrentObject(s.dc, OBJ_FONT), oldFont);
    // The ellipsis path must also put back the DC's colour and font.
    QorDrawText(s.dc, u"abcdefgh", RECT{0, 0, 20, 12}, kQorEndEllipsis, font, kRed, TRANSPARENT);
    EXPECT_EQ(GetTextColor(s.dc), kBlue);
    EXPECT_EQ(GetCurrentObject(s.dc, OBJ_FONT), oldFont);
}

TEST_F(QorText, RefusesMissingDcTextOrInvertedRectangles) {
    EXPECT_EQ(QorDrawText(nullptr, u"a", RECT{0, 0, 5, 5}, 0, font, kRed, TRANSPARENT), E_INVALIDARG);
    EXPECT_EQ(QorDrawText(s.dc, nullptr, RECT{0, 0, 5, 5}, 0, font, kRed, TRANSPARENT), E_INVALIDARG);
    EXPECT_EQ(QorDrawText(s.dc, u"a", RECT{5, 0, 4, 5}, 0, font, kRed, TRANSPARENT), E_INVALIDARG);
    EXPECT_EQ(QorDrawText(s.dc, u"a", RECT{0, 5, 5, 4}, 0, font, kRed, TRANSPARENT), E_INVALIDARG);
    // None of the refused calls touched the DC: its text colour is still the default black.
    EXPECT_EQ(GetTextColor(s.dc), 0u);
}

TEST_F(QorText, ShadowIsDrawnFirstOnePixelDownAndRight) {
    ASSERT_EQ(QorDrawTextShadow(s.dc, u"a", RECT{0, 0, 30, 12}, DT_SINGLELINE, font, kRed, kBlue, TRANSPARENT), S_OK);
    EXPECT_EQ(s.GetPixel(0, 0), kRed);
    // The text box covers x 0-4 and y 0-7 and the shadow x 1-5 and y 1-8, so (5,8) is shadow
    // alone; at (4,7) both overlap and red shows because the text is drawn after the shadow.
    EXPECT_EQ(s.GetPixel(5, 8), kBlue);  // the shadow's corner, past the text's box
    EXPECT_EQ(s.GetPixel(4, 7), kRed);   // the text covers the shadow inside its own box
    EXPECT_EQ(QorDrawTextShadow(s.dc, nullptr, RECT{0, 0, 5, 5}, 0, font, kRed, kBlue, TRANSPARENT), E_INVALIDARG);
}
