// Block copies between depths and partly outside the source, stretched and key-colour copies,
// alpha blends and gradient fills, checked by reading pixels.
#include <devicetest.h>

#include "gdi_fixture.h"

using gditest::DibDc;

class GdiBlit : public hostce::test::DeviceTest {};

TEST_F(GdiBlit, CopiesConvertBetweenDepths) {
    // 24 -> 16 drops the low bits; 16 -> 24 and 16 -> 32 leave them 0; 24 <-> 32 keeps the bytes.
    struct Case {
        int from, to;
        COLORREF written, read;
    } cases[] = {
        {24, 16, RGB(0xFF, 0xFF, 0xFF), RGB(0xF8, 0xFC, 0xF8)}, {24, 16, RGB(0x17, 0x83, 0x0F), RGB(0x10, 0x80, 0x08)},
        {16, 24, RGB(0xFF, 0xFF, 0xFF), RGB(0xF8, 0xFC, 0xF8)}, {16, 32, RGB(0x17, 0x83, 0x0F), RGB(0x10, 0x80, 0x08)},
        {32, 24, RGB(0x17, 0x83, 0x0F), RGB(0x17, 0x83, 0x0F)}, {24, 32, RGB(0x01, 0x02, 0x03), RGB(0x01, 0x02, 0x03)},
        {32, 16, RGB(0x17, 0x83, 0x0F), RGB(0x10, 0x80, 0x08)},
    };
    for (const auto& c : cases) {
        DibDc src(3, 2, c.from), dst(3, 2, c.to);
        src.Fill(c.written);
        ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 3, 2, src.dc, 0, 0, SRCCOPY));
        EXPECT_EQ(GetPixel(dst.dc, 2, 1), c.read) << c.from << " -> " << c.to;
    }
    // The 16-bit word itself: white is 0xFFFF, and the bytes of 24 bits come out blue first.
    DibDc src(1, 1, 24), dst(1, 1, 16);
    src.Fill(RGB(0xFF, 0xFF, 0xFF));
    BitBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(*reinterpret_cast<uint16_t*>(dst.bits), 0xFFFF);
    src.Fill(RGB(1, 2, 3));
    EXPECT_EQ(src.At(0, 0)[0], 3);
    EXPECT_EQ(src.At(0, 0)[2], 1);
}

TEST_F(GdiBlit, PixelsWhoseSourceLiesOutsideStayUnchanged) {
    DibDc src(4, 4, 16), dst(8, 8, 16);
    src.Fill(RGB(0, 0, 0xF8));
    dst.Fill(RGB(0xF8, 0, 0));
    // The source starts at (-2, 1): only its columns 0 and 1 and rows 1 to 3 exist.
    ASSERT_TRUE(BitBlt(dst.dc, 1, 1, 4, 4, src.dc, -2, 1, SRCCOPY));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            bool copied = x >= 3 && x < 5 && y >= 1 && y < 4;
            EXPECT_EQ(GetPixel(dst.dc, x, y), copied ? RGB(0, 0, 0xF8) : RGB(0xF8, 0, 0)) << x << "," << y;
        }
    // Copies to negative destination points and past the edges are cut, not refused.
    EXPECT_TRUE(BitBlt(dst.dc, -3, -3, 20, 20, src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(dst.dc, 0, 0), RGB(0, 0, 0xF8));
    EXPECT_EQ(GetPixel(dst.dc, 1, 1), RGB(0xF8, 0, 0));
}

TEST_F(GdiBlit, OverlappingCopiesWithinOneSurfaceMoveThePicture) {
    DibDc d(1, 6, 24);
    for (int y = 0; y < 6; ++y) SetPixel(d.dc, 0, y, RGB(y, 0, 0));
    BitBlt(d.dc, 0, 1, 1, 4, d.dc, 0, 0, SRCCOPY);  // down by one
    for (int y = 1; y < 5; ++y) EXPECT_EQ(GetPixel(d.dc, 0, y), RGB(y - 1, 0, 0));
    BitBlt(d.dc, 0, 0, 1, 4, d.dc, 0, 2, SRCCOPY);  // up by two
    EXPECT_EQ(GetPixel(d.dc, 0, 0), RGB(1, 0, 0));
    EXPECT_EQ(GetPixel(d.dc, 0, 3), RGB(5, 0, 0));
}

TEST_F(GdiBlit, RasterOperationsWithoutSource) {
    DibDc d(2, 1, 24);
    EXPECT_TRUE(BitBlt(d.dc, 0, 0, 2, 1, nullptr, 0, 0, WHITENESS));
    EXPECT_EQ(GetPixel(d.dc, 1, 0), 0xFFFFFFu);
    EXPECT_TRUE(BitBlt(d.dc, 1, 0, 1, 1, nullptr, 0, 0, BLACKNESS));
    EXPECT_EQ(GetPixel(d.dc, 1, 0), 0u);
    SetLastError(0);
    EXPECT_FALSE(BitBlt(d.dc, 0, 0, 2, 1, nullptr, 0, 0, SRCCOPY));
    EXPECT_NE(GetLastError(), 0u);
}

TEST_F(GdiBlit, StretchTakesThePixelUnderEachCentreAndMirrors) {
    DibDc src(2, 1, 24), dst(4, 2, 24);
    SetPixel(src.dc, 0, 0, RGB(1, 1, 1));
    SetPixel(src.dc, 1, 0, RGB(2, 2, 2));
    ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 4, 2, src.dc, 0, 0, 2, 1, SRCCOPY));
    COLORREF doubled[] = {RGB(1, 1, 1), RGB(1, 1, 1), RGB(2, 2, 2), RGB(2, 2, 2)};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(GetPixel(dst.dc, x, 0), doubled[x]);
        EXPECT_EQ(GetPixel(dst.dc, x, 1), doubled[x]);
    }
    // A negative destination width mirrors: x counts from the right edge leftwards.
    ASSERT_TRUE(StretchBlt(dst.dc, 2, 0, -2, 1, src.dc, 0, 0, 2, 1, SRCCOPY));
    EXPECT_EQ(GetPixel(dst.dc, 0, 0), RGB(2, 2, 2));
    EXPECT_EQ(GetPixel(dst.dc, 1, 0), RGB(1, 1, 1));
    // Shrinking 4 -> 2 takes source columns 1 and 3.
    DibDc wide(4, 1, 24), narrow(2, 1, 24);
    for (int x = 0; x < 4; ++x) SetPixel(wide.dc, x, 0, RGB(x, 0, 0));
    StretchBlt(narrow.dc, 0, 0, 2, 1, wide.dc, 0, 0, 4, 1, SRCCOPY);
    EXPECT_EQ(GetPixel(narrow.dc, 0, 0), RGB(1, 0, 0));
    EXPECT_EQ(GetPixel(narrow.dc, 1, 0), RGB(3, 0, 0));
    // Doubling a source area that starts one pixel left of the source: its first two columns stay.
    dst.Fill(RGB(9, 9, 9));
    StretchBlt(dst.dc, 0, 0, 4, 2, src.dc, -1, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(GetPixel(dst.dc, 1, 1), RGB(9, 9, 9));
    EXPECT_EQ(GetPixel(dst.dc, 2, 1), RGB(1, 1, 1));
}

TEST_F(GdiBlit, KeyColourIsComparedInTheSourcesDepth) {
    // 0xF800F8 and 0xFF00FF are the same 16-bit pixel, so either key hides it; 24 bits tell them apart.
    struct Case {
        int bpp;
        COLORREF pixel, key;
        bool hidden;
    } cases[] = {
        {16, 0xF800F8, 0xF800F8, true},  {16, 0xF800F8, 0xFF00FF, true},  {16, 0xFF00FF, 0xF800F8, true},
        {16, 0xF804F8, 0xF800F8, false}, {24, 0xFF00FF, 0xF800F8, false}, {24, 0xF800F8, 0xF800F8, true},
    };
    for (const auto& c : cases) {
        DibDc src(2, 1, c.bpp), dst(2, 1, 16);
        dst.Fill(RGB(0, 0xFC, 0));
        SetPixel(src.dc, 0, 0, c.pixel);
        SetPixel(src.dc, 1, 0, RGB(0, 0, 0xF8));
        ASSERT_TRUE(TransparentBlt(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, 2, 1, c.key));
        EXPECT_EQ(GetPixel(dst.dc, 0, 0) == RGB(0, 0xFC, 0), c.hidden)
            << c.bpp << " bpp pixel " << std::hex << c.pixel << " key " << c.key;
        EXPECT_EQ(GetPixel(dst.dc, 1, 0), RGB(0, 0, 0xF8));
    }
}

TEST_F(GdiBlit, AlphaBlendWithConstantAlpha) {
    DibDc src(1, 1, 24), dst(1, 1, 24);
    struct Case {
        BYTE alpha;
        BYTE result;
    } cases[] = {{0, 100}, {255, 200}, {128, 150}, {51, 120}};
    for (const auto& c : cases) {
        src.Fill(RGB(200, 200, 200));
        dst.Fill(RGB(100, 100, 100));
        ASSERT_TRUE(AlphaBlend(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 1, 1, BLENDFUNCTION{AC_SRC_OVER, 0, c.alpha, 0}));
        EXPECT_EQ(GetPixel(dst.dc, 0, 0), RGB(c.result, c.result, c.result)) << int(c.alpha);
    }
}

TEST_F(GdiBlit, AlphaBlendWithPerPixelAlphaOverSixteenBits) {
    DibDc src(3, 1, 32), dst(3, 1, 16);
    dst.Fill(RGB(0, 0, 0xF8));
    // Premultiplied pixels: opaque red, half-transparent green, fully transparent.
    uint8_t pixels[3][4] = {{0, 0, 255, 255}, {0, 128, 0, 128}, {0, 0, 0, 0}};
    for (int x = 0; x < 3; ++x) std::memcpy(src.At(x, 0), pixels[x], 4);
    ASSERT_TRUE(AlphaBlend(dst.dc, 0, 0, 3, 1, src.dc, 0, 0, 3, 1, BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA}));
    EXPECT_EQ(GetPixel(dst.dc, 0, 0), RGB(0xF8, 0, 0));
    // green 128 + 0, blue 0 + 248 * 127 / 255 = 124 -> 120 after dropping the low bits
    EXPECT_EQ(GetPixel(dst.dc, 1, 0), RGB(0, 128, 120));
    EXPECT_EQ(GetPixel(dst.dc, 2, 0), RGB(0, 0, 0xF8));
    // Per-pixel alpha needs a 32-bit source.
    DibDc flat(1, 1, 24);
    SetLastError(0);
    EXPECT_FALSE(AlphaBlend(dst.dc, 0, 0, 1, 1, flat.dc, 0, 0, 1, 1, BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA}));
    EXPECT_NE(GetLastError(), 0u);
}

TEST_F(GdiBlit, GradientsPutTheirColoursOnTheFirstAndLastLine) {
    // At 16 bits a colour keeps its top five, six and five bits.
    auto stored = [](COLORREF c, int bpp) {
        return bpp == 16 ? RGB(GetRValue(c) & 0xF8, GetGValue(c) & 0xFC, GetBValue(c) & 0xF8) : c;
    };
    for (int bpp : {16, 24, 32}) {
        for (ULONG mode : {ULONG(GRADIENT_FILL_RECT_V), ULONG(GRADIENT_FILL_RECT_H)}) {
            DibDc d(6, 6, bpp);
            d.Fill(RGB(1, 2, 3));
            TRIVERTEX v[2] = {{1, 1, 0xFF00, 0x1000, 0x0000, 0}, {5, 5, 0x0000, 0x1000, 0xC800, 0}};
            GRADIENT_RECT r{0, 1};
            ASSERT_TRUE(GradientFill(d.dc, v, 2, &r, 1, mode));
            bool vertical = mode == GRADIENT_FILL_RECT_V;
            auto at = [&](int i, int j) { return vertical ? GetPixel(d.dc, j, i) : GetPixel(d.dc, i, j); };
            for (int j = 1; j < 5; ++j) {
                SCOPED_TRACE(testing::Message() << bpp << " bits, mode " << mode << ", line " << j);
                EXPECT_EQ(at(1, j), stored(RGB(255, 16, 0), bpp));
                EXPECT_EQ(at(2, j), stored(RGB(170, 16, 66), bpp));  // 255 - 255 / 3, 200 / 3
                EXPECT_EQ(at(4, j), stored(RGB(0, 16, 200), bpp));
                EXPECT_EQ(at(5, j), stored(RGB(1, 2, 3), bpp));  // right and bottom are exclusive
                EXPECT_EQ(at(0, j), stored(RGB(1, 2, 3), bpp));
            }
        }
    }
}

TEST_F(GdiBlit, GradientFailuresSetTheLastError) {
    DibDc d(2, 2, 16);
    TRIVERTEX v[2] = {{0, 0, 0, 0, 0, 0}, {2, 2, 0, 0, 0, 0}};
    GRADIENT_RECT bad{0, 2};
    SetLastError(0);
    EXPECT_FALSE(GradientFill(d.dc, v, 2, &bad, 1, GRADIENT_FILL_RECT_V));
    EXPECT_NE(GetLastError(), 0u);
    GRADIENT_RECT good{0, 1};
    SetLastError(0);
    EXPECT_FALSE(GradientFill(d.dc, v, 2, &good, 1, 2 /* triangles */));
    EXPECT_NE(GetLastError(), 0u);
}
