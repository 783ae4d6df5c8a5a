// The drawing surface and the device-context helpers, checked by reading pixels.
#include "framework/qorsurface.h"

#include <devicetest.h>
#include <hostce/kernel.h>
#include <pixels.h>
#include <testfont.h>
#include <string>

using namespace hostce::test;

namespace {

const COLORREF kRed = RGB(0xF8, 0, 0), kBlue = RGB(0, 0, 0xF8);

class QorSurfaceTest : public DeviceTest {
protected:
    void SetUp() override { QorForgetDisplayBpp(); }
    void TearDown() override { QorForgetDisplayBpp(); }
};

// Which columns of a row have the colour: '#' yes, '.' no.
std::string Row(const CQorSurface& s, int y, COLORREF colour) {
    std::string out;
    for (int x = 0; x < s.Width(); ++x) out += s.GetPixel(x, y) == colour ? '#' : '.';
    return out;
}

}  // namespace

using QorSurface = QorSurfaceTest;

TEST_F(QorSurface, CreatesDibsOfEachDepthBottomUp) {
    struct Case {
        int asked, bpp, stride;
    } cases[] = {{16, 16, 8}, {24, 24, 12}, {32, 32, 12}, {-1, 16, 8}};
    for (const auto& c : cases) {
        CQorSurface s;
        ASSERT_EQ(s.CreateSize(nullptr, 3, 2, FALSE, TRUE, TRUE, c.asked), S_OK) << c.asked;
        EXPECT_EQ(s.Bpp(), c.bpp);
        EXPECT_EQ(s.Width(), 3);
        EXPECT_EQ(s.Height(), 2);
        EXPECT_EQ(s.Stride(), c.stride);
        ASSERT_NE(s.pixels, nullptr);
        EXPECT_EQ(s.GetPixel(2, 1), kQorKeyColor) << "key fill";
        // Point (0, 0) lives in the last memory row.
        s.SetPixel(0, 0, RGB(1, 2, 3));
        EXPECT_EQ(::GetPixel(s.dc, 0, 0), s.GetPixel(0, 0));
        if (c.bpp == 24) {
            EXPECT_EQ(s.pixels[c.stride + 2], 1);
        }
    }
}

TEST_F(QorSurface, ThirtyTwoBitPixelsAreFourBytesWide) {
    CQorSurface s;
    ASSERT_EQ(s.CreateSize(nullptr, 4, 1, FALSE, TRUE, FALSE, 32), S_OK);
    s.SetPixel(1, 0, RGB(10, 20, 30));
    s.SetPixel(2, 0, RGB(40, 50, 60));
    EXPECT_EQ(s.pixels[4], 30);
    EXPECT_EQ(s.pixels[6], 10);
    EXPECT_EQ(s.pixels[8], 60);
    EXPECT_EQ(s.GetPixel(1, 0), RGB(10, 20, 30));
    EXPECT_EQ(s.GetPixel(2, 0), RGB(40, 50, 60));
    EXPECT_EQ(::GetPixel(s.dc, 2, 0), RGB(40, 50, 60));
}

TEST_F(QorSurface, SixteenBitsDropTheLowBits) {
    CQorSurface s;
    s.CreateSize(nullptr, 2, 2, FALSE, TRUE, FALSE, 16);
    s.SetPixel(1, 1, RGB(255, 255, 255));
    EXPECT_EQ(s.GetPixel(1, 1), RGB(248, 252, 248));
    EXPECT_EQ(s.pixels[2] | s.pixels[3] << 8, 0xFFFF);  // (1, 1) is in memory row 0
}

TEST_F(QorSurface, PointsOutsideReadAsKeyAndOpaqueAndAreNotWritten) {
    CQorSurface s;
    s.CreateSize(nullptr, 3, 3, FALSE, TRUE, FALSE, 24);
    s.EnsureAlpha(TRUE);
    EXPECT_EQ(s.GetPixel(3, 0), kQorKeyColor);
    EXPECT_EQ(s.GetPixel(0, -1), kQorKeyColor);
    EXPECT_EQ(s.GetAlpha(3, 0), 255);
    EXPECT_EQ(s.SetPixel(3, 0, kRed), S_OK);
    EXPECT_EQ(s.SetAlpha(3, 0, 1), E_INVALIDARG);
    for (int y = 0; y < 3; ++y) EXPECT_EQ(Row(s, y, 0), "###");
    CQorSurface empty;
    EXPECT_EQ(empty.GetPixel(0, 0), 0u);
    EXPECT_EQ(empty.SetPixel(0, 0, kRed), E_INVALIDARG);
    EXPECT_EQ(empty.GetAlpha(0, 0), 255);
}

TEST_F(QorSurface, TheAlphaMaskRunsBottomUpLikeThePixels) {
    CQorSurface s;
    s.CreateSize(nullptr, 3, 2, FALSE, TRUE, FALSE, 16);
    EXPECT_EQ(s.FillAlpha(FALSE), E_INVALIDARG);  // no mask yet
    ASSERT_EQ(s.EnsureAlpha(FALSE), S_OK);
    EXPECT_EQ(s.GetAlpha(1, 1), 255);
    EXPECT_EQ(s.SetAlpha(2, 0, 7), S_OK);
    EXPECT_EQ(s.alpha[(2 - 1 - 0) * 3 + 2], 7);
    EXPECT_EQ(s.GetAlpha(2, 0), 7);
    s.EnsureAlpha(TRUE);
    EXPECT_EQ(s.GetAlpha(2, 0), 0);
    s.FillAlpha(FALSE);
    EXPECT_EQ(s.GetAlpha(0, 1), 255);
    CQorSurface empty;
    EXPECT_EQ(empty.EnsureAlpha(FALSE), E_INVALIDARG);
}

TEST_F(QorSurface, EmptyAndInvertedSizesLeaveTheSurfaceEmpty) {
    for (auto size : {SIZE{0, 5}, SIZE{5, 0}, SIZE{-2, 5}, SIZE{5, -2}}) {
        CQorSurface s;
        s.CreateSize(nullptr, 4, 4, FALSE, TRUE, FALSE, 16);
        EXPECT_TRUE(FAILED(s.CreateSize(nullptr, size.cx, size.cy, FALSE, TRUE, FALSE, 16)));
        EXPECT_EQ(s.dc, nullptr);
        EXPECT_EQ(s.bitmap, nullptr);
        EXPECT_EQ(s.Width(), 0);
    }
}

TEST_F(QorSurface, DisplayDepthDecidesDibsOfDepthMinusOne) {
    struct Case {
        int display, bpp;
    } cases[] = {{16, 16}, {24, 24}, {32, 24}};
    for (const auto& c : cases) {
        SetScreenFormat(480, 640, c.display);
        QorForgetDisplayBpp();
        CQorSurface s;
        ASSERT_EQ(s.CreateSize(nullptr, 2, 2, FALSE, TRUE, FALSE, -1), S_OK);
        EXPECT_EQ(s.Bpp(), c.bpp) << c.display;
    }
    SetScreenFormat(480, 640, 8);
    QorForgetDisplayBpp();
    CQorSurface s;
    EXPECT_EQ(s.CreateSize(nullptr, 2, 2, FALSE, TRUE, FALSE, -1), E_OUTOFMEMORY);
    EXPECT_EQ(s.dc, nullptr);
}

TEST_F(QorSurface, DisplayDepthIsAskedOnce) {
    EXPECT_EQ(QorDisplayBpp(), 16);
    SetScreenFormat(480, 640, 24);
    EXPECT_EQ(QorDisplayBpp(), 16);
    QorForgetDisplayBpp();
    EXPECT_EQ(QorDisplayBpp(), 24);
}

TEST_F(QorSurface, CopyTakesTheReferencePixelsAtTheRectangle) {
    CQorSurface source;
    source.CreateSize(nullptr, 6, 6, FALSE, TRUE, FALSE, 16);
    source.SetPixel(3, 4, kRed);
    CQorSurface copy;
    ASSERT_EQ(copy.Create(source.dc, RECT{2, 3, 5, 6}, TRUE, TRUE, FALSE, 16), S_OK);
    EXPECT_EQ(copy.Width(), 3);
    EXPECT_EQ(copy.GetPixel(1, 1), kRed);
    EXPECT_EQ(copy.GetPixel(0, 0), 0u);
}

TEST_F(QorSurface, CompatibleBitmapsBecomeDibsWithContentAndMask) {
    CQorSurface s;
    ASSERT_EQ(s.CreateSize(nullptr, 4, 3, FALSE, FALSE, TRUE, -1), S_OK);
    EXPECT_EQ(s.pixels, nullptr);
    EXPECT_EQ(s.GetPixel(0, 0), kQorKeyColor);  // through the system's pixel read
    s.SetPixel(3, 2, kBlue);
    s.EnsureAlpha(FALSE);
    s.SetAlpha(3, 2, 9);
    BYTE* mask = s.alpha;
    ASSERT_EQ(s.EnsureDib(), S_OK);
    ASSERT_NE(s.pixels, nullptr);
    EXPECT_EQ(s.Bpp(), 16);
    EXPECT_EQ(s.GetPixel(3, 2), kBlue);
    EXPECT_EQ(s.GetPixel(1, 1), kQorKeyColor);
    EXPECT_EQ(s.alpha, mask);
    EXPECT_EQ(s.GetAlpha(3, 2), 9);
    HBITMAP before = s.bitmap;
    EXPECT_EQ(s.EnsureDib(), S_OK);
    EXPECT_EQ(s.bitmap, before);
}

TEST_F(QorSurface, ConvertDepthKeepsColoursAndEveryMaskByte) {
    CQorSurface s;
    s.CreateSize(nullptr, 3, 2, FALSE, TRUE, FALSE, 24);
    s.SetPixel(0, 0, RGB(0x17, 0x83, 0x0F));
    s.EnsureAlpha(TRUE);
    for (int i = 0; i < 6; ++i) s.alpha[i] = BYTE(10 * i);
    HBITMAP before = s.bitmap;
    EXPECT_EQ(s.ConvertDepth(24), S_OK);
    EXPECT_EQ(s.bitmap, before);
    ASSERT_EQ(s.ConvertDepth(16), S_OK);
    EXPECT_EQ(s.Bpp(), 16);
    ASSERT_NE(s.pixels, nullptr);
    EXPECT_EQ(s.GetPixel(0, 0), RGB(0x10, 0x80, 0x08));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(s.alpha[i], 10 * i);
    CQorSurface empty;
    EXPECT_EQ(empty.ConvertDepth(16), E_INVALIDARG);
}

TEST_F(QorSurface, TakeOverMovesEverythingAndEmptiesTheSource) {
    CQorSurface a, b;
    a.CreateSize(nullptr, 5, 4, FALSE, TRUE, FALSE, 16);
    a.EnsureAlpha(FALSE);
    a.SetPixel(4, 3, kRed);
    HDC dc = a.dc;
    BYTE* mask = a.alpha;
    b.CreateSize(nullptr, 2, 2, FALSE, TRUE, FALSE, 24);  // replaced, not leaked
    ASSERT_EQ(b.TakeOver(a), S_OK);
    EXPECT_EQ(b.dc, dc);
    EXPECT_EQ(b.alpha, mask);
    EXPECT_EQ(b.Width(), 5);
    EXPECT_EQ(b.GetPixel(4, 3), kRed);
    EXPECT_EQ(a.dc, nullptr);
    EXPECT_EQ(a.alpha, nullptr);
    EXPECT_EQ(a.Width(), 0);
    EXPECT_EQ(b.TakeOver(a), E_INVALIDARG);
    a.Destroy();
    a.Destroy();
}

TEST_F(QorSurface, SelectPenRestoresTheDcsPen) {
    CQorSurface s;
    EXPECT_EQ(s.SelectPen(nullptr), 0);
    s.CreateSize(nullptr, 4, 4, FALSE, TRUE, FALSE, 16);
    HGDIOBJ original = GetCurrentObject(s.dc, OBJ_PEN);
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    EXPECT_EQ(s.SelectPen(pen), 1);
    EXPECT_EQ(GetCurrentObject(s.dc, OBJ_PEN), pen);
    MoveToEx(s.dc, 0, 0, nullptr);
    LineTo(s.dc, 4, 0);
    EXPECT_EQ(Row(s, 0, kRed), "####");
    EXPECT_EQ(s.SelectPen(nullptr), 0);
    EXPECT_EQ(GetCurrentObject(s.dc, OBJ_PEN), original);
    s.SelectPen(pen);
    s.Destroy();  // puts the original back before the DC goes; the pen stays the caller's
    EXPECT_TRUE(DeleteObject(pen));
}

TEST_F(QorSurface, AFailedCopyNeverReadsAsSuccess) {
    CQorSurface s;
    s.CreateSize(nullptr, 2, 2, FALSE, TRUE, FALSE, 16);
    SetLastError(0);
    ASSERT_FALSE(BitBlt(s.dc, 0, 0, 2, 2, nullptr, 0, 0, SRCCOPY));
    EXPECT_EQ(QorLastErrorResult(), HRESULT_FROM_WIN32(GetLastError()));
    SetLastError(0);
    EXPECT_EQ(QorLastErrorResult(), E_FAIL);
}

TEST_F(QorSurface, RectanglesIntersectOnlyWhenTheyOverlap) {
    struct Case {
        RECT a, b;
        int result;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 15, 15}, 1}, {{0, 0, 10, 10}, {10, 0, 20, 10}, 0}, {{0, 0, 10, 10}, {0, 10, 10, 20}, 0},
        {{0, 0, 10, 10}, {2, 2, 3, 3}, 1},   {{0, 0, 10, 10}, {-5, 9, 0, 12}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QorRectsIntersect(c.a, c.b), c.result);
        EXPECT_EQ(QorRectsIntersect(c.b, c.a), c.result);
    }
}

TEST_F(QorSurface, FramesAndRoundRectsKnowHollowAndNone) {
    CQorSurface s;
    s.CreateSize(nullptr, 5, 4, FALSE, TRUE, FALSE, 16);
    s.FillRect(RECT{0, 0, 5, 4}, kBlue);
    EXPECT_EQ(QorDrawFrame(s.dc, RECT{0, 0, 5, 4}, kQorHollowColor, kRed), S_OK);
    EXPECT_EQ(Row(s, 0, kRed), "#####");
    EXPECT_EQ(Row(s, 1, kRed), "#...#");
    EXPECT_EQ(Row(s, 1, kBlue), ".###.");
    QorDrawFrame(s.dc, RECT{0, 0, 5, 4}, 0, kRed);
    EXPECT_EQ(Row(s, 2, 0), ".###.");
    // None as the pen: the fill reaches the edge; none as the fill: only the outline.
    s.FillRect(RECT{0, 0, 5, 4}, kBlue);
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

TEST_F(QorSurface, LinesAndFillsDrawOnTheDc) {
    CQorSurface s;
    s.CreateSize(nullptr, 6, 3, FALSE, TRUE, FALSE, 24);
    EXPECT_EQ(QorDrawLine(nullptr, 0, 0, 1, 1, kRed, 1), E_INVALIDARG);
    EXPECT_EQ(QorDrawLine(s.dc, 1, 1, 5, 1, kRed, 1), S_OK);
    EXPECT_EQ(Row(s, 1, kRed), ".####.");
    EXPECT_EQ(QorFillRectColor(s.dc, RECT{4, 0, 6, 3}, kBlue), S_OK);
    EXPECT_EQ(Row(s, 2, kBlue), "....##");
}

TEST_F(QorSurface, FontsAndPensAreMadeAsAsked) {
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
    EXPECT_EQ(QorDeleteGdiObject(&object), 1);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(QorDeleteGdiObject(&object), 1);
    std::u16string longFace(40, u'x');
    HFONT truncated = QorCreateFont(10, 0, FALSE, longFace.c_str(), 0, 0, TRUE);
    GetObjectW(truncated, sizeof log, &log);
    EXPECT_EQ(std::u16string(log.lfFaceName).size(), 31u);
    EXPECT_EQ(log.lfQuality, DEFAULT_QUALITY);
    EXPECT_EQ(log.lfItalic, 1);
    DeleteObject(truncated);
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
    ASSERT_EQ(QorDrawText(s.dc, u"ab", RECT{0, 0, 60, 12}, DT_SINGLELINE, font, kQorKeyColor, TRANSPARENT), S_OK);
    EXPECT_EQ(s.GetPixel(0, 0), kBlue);
    EXPECT_EQ(s.GetPixel(5, 0), 0u);  // transparent: the cell gap kept the background
    EXPECT_EQ(GetTextColor(s.dc), kBlue);
    EXPECT_EQ(GetBkMode(s.dc), OPAQUE);
    EXPECT_EQ(GetCurrentObject(s.dc, OBJ_FONT), oldFont);
    QorDrawText(s.dc, u"abcdefgh", RECT{0, 0, 20, 12}, kQorEndEllipsis, font, kRed, TRANSPARENT);
    EXPECT_EQ(GetTextColor(s.dc), kBlue);
    EXPECT_EQ(GetCurrentObject(s.dc, OBJ_FONT), oldFont);
}

TEST_F(QorText, RefusesMissingDcTextOrInvertedRectangles) {
    EXPECT_EQ(QorDrawText(nullptr, u"a", RECT{0, 0, 5, 5}, 0, font, kRed, TRANSPARENT), E_INVALIDARG);
    EXPECT_EQ(QorDrawText(s.dc, nullptr, RECT{0, 0, 5, 5}, 0, font, kRed, TRANSPARENT), E_INVALIDARG);
    EXPECT_EQ(QorDrawText(s.dc, u"a", RECT{5, 0, 4, 5}, 0, font, kRed, TRANSPARENT), E_INVALIDARG);
    EXPECT_EQ(QorDrawText(s.dc, u"a", RECT{0, 5, 5, 4}, 0, font, kRed, TRANSPARENT), E_INVALIDARG);
    EXPECT_EQ(GetTextColor(s.dc), 0u);
}

TEST_F(QorText, ShadowIsDrawnFirstOnePixelDownAndRight) {
    ASSERT_EQ(QorDrawTextShadow(s.dc, u"a", RECT{0, 0, 30, 12}, DT_SINGLELINE, font, kRed, kBlue, TRANSPARENT), S_OK);
    EXPECT_EQ(s.GetPixel(0, 0), kRed);
    EXPECT_EQ(s.GetPixel(5, 8), kBlue);  // the shadow's corner, past the text's box
    EXPECT_EQ(s.GetPixel(4, 7), kRed);   // the text covers the shadow inside its own box
    EXPECT_EQ(QorDrawTextShadow(s.dc, nullptr, RECT{0, 0, 5, 5}, 0, font, kRed, kBlue, TRANSPARENT), E_INVALIDARG);
}
