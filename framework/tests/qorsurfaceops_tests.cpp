// The surface's pixel operations, checked pixel by pixel against their integer formulas: blits in
// every mode, clipping, masks, tiling, tint, gradients, reflection and mirror, at 16 and 24 bits.
#include "framework/qorsurface.h"

#include <devicetest.h>
#include <hostce/kernel.h>

#include <climits>
#include <string>

using namespace hostce::test;

namespace {

using QorSurfaceOps = DeviceTest;

// A DIB of one colour, with a mask of one value when alpha is 0 to 255 (none for -1).
void Make(CQorSurface& s, int bpp, int w, int h, COLORREF colour, int alpha = -1) {
    // The ASSERT here only leaves Make on failure, not the calling test, so a test goes on with a
    // surface that could not be made and its later checks fail instead.
    ASSERT_EQ(s.CreateSize(nullptr, w, h, FALSE, TRUE, FALSE, bpp), S_OK);
    s.FillRect(RECT{0, 0, w, h}, colour);
    // An alpha of -1 leaves the surface without a mask, which the blit cases use to test the paths
    // that have no mask.
    if (alpha >= 0) {
        s.EnsureAlpha(FALSE);
        s.FillAlphaRect(RECT{0, 0, w, h}, BYTE(alpha));
    }
}

// The colour as a surface of that depth stores it.
COLORREF AtDepth(COLORREF c, int bpp) {
    // Depths other than 16 store the colour unchanged. At 16 bits the surface keeps 5 bits of red,
    // 6 of green and 5 of blue, and reads them back with the low bits zero. For example, kSource
    // RGB(200, 100, 50) reads back as RGB(200, 100, 48).
    if (bpp != 16) return c;
    return RGB(GetRValue(c) & 0xF8, GetGValue(c) & 0xFC, GetBValue(c) & 0xF8);
}

// Every channel of kDest is a multiple of 8 and its green of 4, so kDest reads back unchanged at
// 16 bits. kSource loses only the low bits of its blue.
const COLORREF kSource = RGB(200, 100, 50), kDest = RGB(40, 80, 120);

}  // namespace

// The blend rows trace through the formula in the table. At 24 bits with a = 128: red is (200 x
// 128 + 40 x 127) >> 8 = 30680 >> 8 = 119, green (12800 + 10160) >> 8 = 89, blue (6400 + 15240) >>
// 8 = 84. At 16 bits the 5-bit red fields are 25 and 5: (3200 + 635) >> 8 = 14, which reads as
// 112. The rows with a = 255 and a = 0 expect kSource and kDest exactly, not what the shift would
// give.
TEST_F(QorSurfaceOps, BlitModesFollowTheMaskTheGlobalAlphaAndTheDepth) {
    struct Case {
        // A sourceMask or destMask of -1 makes that surface without a mask. The global alpha goes
        // to Blit as its last argument.
        int bpp, mode, sourceMask, global, destMask;
        COLORREF colour;  // what the destination pixel reads afterwards
        int alpha;        // the destination's mask byte afterwards, -1 for no mask
    } cases[] = {
        // mode 0 copies the colours and leaves the masks alone
        {24, 0, 128, 255, 200, kSource, 200},
        {16, 0, 128, 255, -1, AtDepth(kSource, 16), -1},
        // mode 1 blends: (s a + d (255 - a)) >> 8 a byte at 24 bits, field by field at 16
        {24, 1, 128, 255, 200, RGB(119, 89, 84), 200},
        {16, 1, 128, 255, 200, RGB(112, 88, 80), 200},
        {24, 1, 128, 128, -1, RGB(79, 84, 102), -1},  // a = 128 x 128 / 255 = 64
        {16, 1, 128, 128, -1, RGB(72, 84, 96), -1},
        {24, 1, 128, 0, -1, kDest, -1},
        {16, 1, 128, 0, -1, AtDepth(kDest, 16), -1},
        {24, 1, 255, 255, -1, kSource, -1},
        {16, 1, 255, 255, -1, AtDepth(kSource, 16), -1},
        {24, 1, 0, 255, -1, kDest, -1},
        {24, 1, -1, 255, -1, kSource, -1},  // no mask: a plain copy
        {16, 1, -1, 0, -1, AtDepth(kSource, 16), -1},
        {24, 7, 128, 255, -1, RGB(119, 89, 84), -1},  // any other mode blends like 1
        // mode 2 copies colours and mask
        {24, 2, 128, 255, 200, kSource, 128},
        {16, 2, 128, 255, -1, AtDepth(kSource, 16), 128},
        {24, 2, -1, 255, 200, kSource, 200},
        // mode 3 blends and keeps the larger alpha
        {24, 3, 128, 255, 200, RGB(119, 89, 84), 200},
        {16, 3, 128, 255, 50, RGB(112, 88, 80), 128},
        {24, 3, -1, 255, 50, kSource, 50},
        {24, 3, 128, 128, 50, RGB(79, 84, 102), 128},    // the global alpha scales the blend, not the merge
        {16, 2, 128, 0, -1, AtDepth(kSource, 16), 128},  // a copy ignores the global alpha
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.bpp << " bpp, mode " << c.mode << ", mask " << c.sourceMask
                                          << ", global " << c.global << ", dest mask " << c.destMask);
        CQorSurface source, dest;
        Make(source, c.bpp, 2, 2, kSource, c.sourceMask);
        Make(dest, c.bpp, 2, 2, kDest, c.destMask);
        EXPECT_EQ(dest.Blit(0, 0, 2, 2, source, 0, 0, c.mode, BYTE(c.global)), S_OK);
        EXPECT_EQ(dest.GetPixel(1, 1), c.colour);
        // Mode 2 gives a maskless destination a mask. The other modes leave the destination with a
        // mask only if it already had one.
        EXPECT_EQ(dest.alpha != nullptr, c.alpha >= 0);
        if (c.alpha >= 0) {
            EXPECT_EQ(dest.GetAlpha(1, 1), c.alpha);
        }
    }
}

// A 16-bit row blends in runs of eight: whole runs opaque, clear and mixed, and a short end, at
// full and at half global alpha, give the pixels each pixel blended on its own gives.
TEST_F(QorSurfaceOps, ARowOfRunsBlendsAsEachPixelAlone) {
    // The width is 35: four whole runs of eight and a three-pixel tail.
    const int width = 8 * 4 + 3;
    CQorSurface source, whole, alone;
    // The mask is made opaque here, so SetAlpha below writes into a mask that already exists.
    Make(source, 16, width, 1, 0, 255);
    for (int x = 0; x < width; ++x) {
        source.SetPixel(x, 0, RGB(7 * x, 255 - 5 * x, 100 + x));
        int run = x / 8;
        // Runs 0 and 3 are opaque, run 1 clear and run 2 a spread of values. The three-pixel tail,
        // run 4, alternates 0 and 255.
        BYTE a = run == 0 || run == 3 ? 255 : run == 1 ? 0 : run == 2 ? BYTE(x * 37 % 256) : BYTE(x % 2 ? 255 : 0);
        source.SetAlpha(x, 0, a);
    }
    // Pixel 29 lies in run 3 (x 24 to 31), so that run is not wholly opaque.
    source.SetAlpha(8 * 3 + 5, 0, 254);  // one pixel short of opaque in the fourth run
    for (int global : {255, 128}) {
        SCOPED_TRACE(::testing::Message() << "global " << global);
        Make(whole, 16, width, 1, kDest);
        Make(alone, 16, width, 1, kDest);
        ASSERT_EQ(whole.Blit(0, 0, width, 1, source, 0, 0, 1, BYTE(global)), S_OK);
        // Each pixel goes on its own as a 1 x 1 blit from the same column. The row blit in whole
        // must match it pixel for pixel.
        for (int x = 0; x < width; ++x) ASSERT_EQ(alone.Blit(x, 0, 1, 1, source, x, 0, 1, BYTE(global)), S_OK);
        for (int x = 0; x < width; ++x) EXPECT_EQ(whole.GetPixel(x, 0), alone.GetPixel(x, 0)) << "x " << x;
    }
}

TEST_F(QorSurfaceOps, BlendsRefuseMixedDepthsAndSurfacesWithoutADc) {
    CQorSurface source, dest, empty;
    // The source is 24 bits with a mask and the destination 16 bits without one. This mismatch is
    // what the blend modes refuse.
    Make(source, 24, 2, 2, kSource, 128);
    Make(dest, 16, 2, 2, kDest);
    for (int mode : {1, 3}) {
        EXPECT_EQ(dest.Blit(0, 0, 2, 2, source, 0, 0, mode, 255), E_INVALIDARG) << mode;
        // A refused blend leaves the destination's pixels as they were and gives it no mask.
        EXPECT_EQ(dest.GetPixel(0, 0), AtDepth(kDest, 16));
        EXPECT_EQ(dest.alpha, nullptr);
    }
    // A surface that was never created is refused in both roles, even by the copy of mode 0.
    EXPECT_EQ(dest.Blit(0, 0, 2, 2, empty, 0, 0, 0, 255), E_INVALIDARG);
    EXPECT_EQ(empty.Blit(0, 0, 2, 2, source, 0, 0, 0, 255), E_INVALIDARG);
    // A surface blended onto itself is refused here because it has no mask.
    EXPECT_EQ(dest.AlphaBlend(0, 0, 2, 2, dest, 0, 0, 255), E_INVALIDARG) << "no source mask";
}

TEST_F(QorSurfaceOps, ModeTwoOntoAMasklessDestinationLeavesTheRestTransparent) {
    CQorSurface source, dest;
    // The 2 x 2 source has mask 90 everywhere, so every '#' is a copied mask byte. A '?' would be
    // any value that is neither 90 nor 0.
    Make(source, 16, 2, 2, kSource, 90);
    Make(dest, 16, 5, 4, kDest);
    ASSERT_EQ(dest.Blit(1, 1, 2, 2, source, 0, 0, 2, 255), S_OK);
    std::string mask;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) mask += dest.GetAlpha(x, y) == 90 ? '#' : dest.GetAlpha(x, y) == 0 ? '.' : '?';
    EXPECT_EQ(mask,
              "....."
              ".##.."
              ".##.."
              ".....");
}

// Against a 10 x 8 destination and a 6 x 5 source. The first case is x = -5, w = 6: five columns
// are cut, leaving w = 1, and sx moves from 0 to 5, the source's last column.
TEST_F(QorSurfaceOps, ClipBlitCutsToBothSurfacesAndRefusesWhatLeavesNothing) {
    struct Case {
        int x, y, w, h, sx, sy;
        HRESULT hr;
        int cx, cy, cw, ch, csx, csy;
    } cases[] = {
        {-5, 0, 6, 5, 0, 0, S_OK, 0, 0, 1, 5, 5, 0},   // negative x moves the source right
        {0, -2, 6, 5, 0, 0, S_OK, 0, 0, 6, 3, 0, 2},   // negative y
        {2, 1, 10, 10, 0, 0, S_OK, 2, 1, 6, 5, 0, 0},  // cut to the source
        {7, 6, 6, 5, 0, 0, S_OK, 7, 6, 3, 2, 0, 0},    // cut to the destination
        {0, 0, 6, 5, 4, 3, S_OK, 0, 0, 2, 2, 4, 3},    // source position near its edge
        {10, 0, 2, 2, 0, 0, E_INVALIDARG},             // beyond the destination
        {0, 8, 2, 2, 0, 0, E_INVALIDARG},
        {-6, 0, 6, 5, 0, 0, E_INVALIDARG},  // nothing left after the cut
        {0, 0, 0, 3, 0, 0, E_INVALIDARG},   // no width asked
        {0, 0, 3, -1, 0, 0, E_INVALIDARG},
        {0, 0, 3, 3, 6, 0, E_INVALIDARG},   // source x at its width
        {0, 0, 3, 3, -1, 0, E_INVALIDARG},  // negative source position
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0, E_INVALIDARG},
        {-3, 0, INT_MAX, 2, INT_MAX - 2, 0, E_INVALIDARG},
    };
    CQorSurface dest, source;
    Make(dest, 16, 10, 8, 0);
    Make(source, 16, 6, 5, 0);
    for (const auto& c : cases) {
        // ClipBlit rewrites its inputs through the pointers, so each case works on copies and the
        // table stays as it was.
        int x = c.x, y = c.y, w = c.w, h = c.h, sx = c.sx, sy = c.sy;
        SCOPED_TRACE(::testing::Message()
                     << c.x << "," << c.y << " " << c.w << "x" << c.h << " from " << c.sx << "," << c.sy);
        // On a refusal the outputs are not checked, since the case table gives no values for them.
        ASSERT_EQ(dest.ClipBlit(&x, &y, &w, &h, source, &sx, &sy), c.hr);
        if (c.hr != S_OK) {
            continue;
        }
        EXPECT_EQ(x, c.cx);
        EXPECT_EQ(y, c.cy);
        EXPECT_EQ(w, c.cw);
        EXPECT_EQ(h, c.ch);
        EXPECT_EQ(sx, c.csx);
        EXPECT_EQ(sy, c.csy);
    }
}

// The blit at -5 is cut to x = 0, w = 3, sx = 5. Destination pixel 0 takes source column 5 (red
// 40) and pixel 2 takes column 7 (red 56). The reds are multiples of 8, so the 16-bit run expects
// the same values.
TEST_F(QorSurfaceOps, ABlendAtANegativeXTakesTheSourceFromThatColumnOn) {
    for (int bpp : {16, 24}) {
        CQorSurface source, dest;
        Make(source, bpp, 8, 1, 0, 255);
        for (int x = 0; x < 8; ++x) source.SetPixel(x, 0, RGB(8 * x, 0, 0));
        Make(dest, bpp, 4, 1, kDest);
        ASSERT_EQ(dest.Blit(-5, 0, 8, 1, source, 0, 0, 1, 255), S_OK);
        EXPECT_EQ(dest.GetPixel(0, 0), RGB(40, 0, 0)) << bpp;
        EXPECT_EQ(dest.GetPixel(2, 0), RGB(56, 0, 0)) << bpp;
        EXPECT_EQ(dest.GetPixel(3, 0), AtDepth(kDest, bpp)) << "cut at the source's width";
    }
}

TEST_F(QorSurfaceOps, MaskCopiesAndMergesStayInsideBothMasks) {
    CQorSurface source, dest;
    // The source mask is 100 except 250 at (0, 0), and the destination mask is 150. The expected
    // values tell which side each byte came from.
    Make(source, 24, 3, 3, 0, 100);
    source.SetAlpha(0, 0, 250);
    Make(dest, 24, 4, 4, 0, 150);
    // At (2, 2) only a 2 x 2 part fits the 4 x 4 destination. The merge gives (2, 2) max(250, 150)
    // and (3, 3) max(100, 150).
    EXPECT_EQ(dest.BlitMask(2, 2, 3, 3, source, 0, 0, TRUE), S_OK);
    EXPECT_EQ(dest.GetAlpha(2, 2), 250);
    EXPECT_EQ(dest.GetAlpha(3, 3), 150) << "merge keeps the larger";
    // The rectangle from (-1, -1) is cut to (0, 0)-(2, 2) and the source start moves to (1, 1).
    // Column 2 lies outside the rectangle's right edge, so (2, 0) keeps 150.
    EXPECT_EQ(dest.BlitMaskRect(RECT{-1, -1, 2, 2}, source, 0, 0, FALSE), S_OK);
    EXPECT_EQ(dest.GetAlpha(0, 0), 100) << "copy from source (1, 1)";
    EXPECT_EQ(dest.GetAlpha(2, 0), 150);
    CQorSurface maskless;
    Make(maskless, 24, 2, 2, 0);
    // A source without a mask returns S_OK and leaves the destination mask as it was.
    EXPECT_EQ(dest.BlitMask(0, 0, 2, 2, maskless, 0, 0, FALSE), S_OK);
    EXPECT_EQ(dest.GetAlpha(0, 0), 100) << "nothing to copy";
}

TEST_F(QorSurfaceOps, FillAlphaRectWritesOnlyInsideTheSurface) {
    CQorSurface s;
    // The surface has no mask before FillAlphaRect.
    Make(s, 16, 4, 3, 0);
    // The rectangle reaches past the surface and is cut to x 2 to 3 and y 1 to 2.
    EXPECT_EQ(s.FillAlphaRect(RECT{2, 1, 9, 9}, 7), S_OK);
    EXPECT_EQ(s.GetAlpha(0, 0), 255) << "the mask is made opaque first";
    EXPECT_EQ(s.GetAlpha(3, 2), 7);
    EXPECT_EQ(s.FillAlphaRect(RECT{-100, -100, 100, 100}, 3), S_OK);
    EXPECT_EQ(s.GetAlpha(0, 0), 3);
    // A rectangle whose right and bottom lie before its left and top writes nothing but still
    // returns S_OK.
    EXPECT_EQ(s.FillAlphaRect(RECT{3, 3, -3, -3}, 9), S_OK);
    EXPECT_EQ(s.GetAlpha(1, 1), 3);
    CQorSurface empty;
    EXPECT_EQ(empty.FillAlphaRect(RECT{0, 0, 1, 1}, 0), E_INVALIDARG);
}

TEST_F(QorSurfaceOps, AlphaFromGreyTakesTheWidenedGreen) {
    CQorSurface s, grey;
    Make(s, 24, 2, 1, 0);
    // The grey surface is 16 bits, so its green 0x7F is stored in 6 bits and reads as 0x7C.
    // White's green reads as 0xFC. The mask takes these values, not 0x7F and 0xFF.
    Make(grey, 16, 2, 1, RGB(0, 0x7F, 0));
    grey.SetPixel(1, 0, RGB(255, 255, 255));
    ASSERT_EQ(s.AlphaFromGrey(grey), S_OK);
    EXPECT_EQ(s.GetAlpha(0, 0), 0x7C);
    EXPECT_EQ(s.GetAlpha(1, 0), 0xFC);
    CQorSurface other;
    Make(other, 24, 3, 1, 0);
    // The source here is 3 wide against s's 2. The 16-bit grey source above was accepted though
    // its depth differed from s.
    EXPECT_EQ(s.AlphaFromGrey(other), E_INVALIDARG);
}

TEST_F(QorSurfaceOps, TileBlitRepeatsColoursAndMaskFromTheCorner) {
    CQorSurface tile, dest;
    // The tile's mask is 0 except 77 at (1, 1), and the destination starts without a mask. The
    // alpha checks below show the tile's mask carried into the destination.
    Make(tile, 24, 2, 2, 0, 0);
    const COLORREF a = RGB(1, 0, 0), b = RGB(2, 0, 0), c = RGB(3, 0, 0), d = RGB(4, 0, 0);
    tile.SetPixel(0, 0, a), tile.SetPixel(1, 0, b), tile.SetPixel(0, 1, c), tile.SetPixel(1, 1, d);
    tile.SetAlpha(1, 1, 77);
    Make(dest, 24, 6, 4, kDest);
    // The 5 x 3 rectangle at the corner repeats the 2 x 2 tile, ending on a half tile at column 4.
    // Column 5 and row 3 stay kDest, drawn as '.'.
    ASSERT_EQ(dest.TileBlit(RECT{0, 0, 5, 3}, tile, FALSE), S_OK);
    std::string out;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) {
            COLORREF p = dest.GetPixel(x, y);
            out += p == a ? 'a' : p == b ? 'b' : p == c ? 'c' : p == d ? 'd' : '.';
        }
        out += '|';
    }
    EXPECT_EQ(out, "ababa.|cdcdc.|ababa.|......|");
    EXPECT_EQ(dest.GetAlpha(3, 1), 77);
    EXPECT_EQ(dest.GetAlpha(2, 1), 0);
    // Not absolute: a rectangle at (3, 1) is drawn from the destination's corner.
    CQorSurface moved;
    Make(moved, 24, 6, 4, kDest);
    // A 2 x 2 rectangle at (3, 1) without the absolute flag is drawn at (0, 0). Its tile phase
    // still comes from (3, 1): pixel (0, 0) takes tile (3 % 2, 1 % 2) = (1, 1), which is d.
    ASSERT_EQ(moved.TileBlit(RECT{3, 1, 5, 3}, tile, FALSE), S_OK);
    EXPECT_EQ(moved.GetPixel(0, 0), d);
    EXPECT_EQ(moved.GetPixel(1, 1), a);
    // With the absolute flag the same rectangle is drawn in place, so (3, 1) is d again.
    ASSERT_EQ(moved.TileBlit(RECT{3, 1, 5, 3}, tile, TRUE), S_OK);
    EXPECT_EQ(moved.GetPixel(3, 1), d);
    CQorSurface empty;
    EXPECT_EQ(dest.TileBlit(RECT{0, 0, 5, 3}, empty, FALSE), E_INVALIDARG);
}

// A rectangle of many tiles, on the surface (filled by copies of its first tile) and reaching past
// it (walked tile by tile), from a corner that cuts into the tile: every pixel and mask byte is the
// tile's at its place, and nothing outside the rectangle changes.
TEST_F(QorSurfaceOps, TileBlitOfManyTilesHasTheTileAtEveryPixel) {
    CQorSurface tile;
    // Every tile colour is a multiple of 8, so it reads back unchanged at 16 bits. The six mask
    // bytes 10 to 60 are distinct, so any misplaced tile shows.
    Make(tile, 16, 3, 2, 0, 255);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            tile.SetPixel(x, y, RGB(8 * (1 + x), 8 * (1 + y), 0));
            tile.SetAlpha(x, y, BYTE(10 * (1 + x + 3 * y)));
        }
    struct Case {
        RECT rect;
        BOOL absolute;
    } cases[] = {{{4, 1, 37, 11}, TRUE}, {{4, 1, 37, 11}, FALSE}, {{4, 1, 45, 11}, TRUE}, {{5, 3, 9, 20}, TRUE}};
    for (const Case& c : cases) {
        CQorSurface dest;
        // A destination mask of 0 is what every pixel outside the rectangle must still read.
        Make(dest, 16, 40, 12, kDest, 0);
        ASSERT_EQ(dest.TileBlit(c.rect, tile, c.absolute), S_OK);
        // Without the absolute flag, pixel x stands for rectangle position x + left. Only the
        // first width x height pixels from the corner are drawn.
        int dx = c.absolute ? 0 : c.rect.left, dy = c.absolute ? 0 : c.rect.top;
        int bad = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 40; ++x) {
                int rx = x + dx, ry = y + dy;
                bool in = rx >= c.rect.left && rx < c.rect.right && ry >= c.rect.top && ry < c.rect.bottom &&
                          (c.absolute || (x < c.rect.right - c.rect.left && y < c.rect.bottom - c.rect.top));
                // COLORREF holds red in the low byte, so 0xF8FCF8 keeps 5, 6 and 5 bits as AtDepth
                // does.
                COLORREF colour = in ? tile.GetPixel(rx % 3, ry % 2) : kDest & 0xF8FCF8;
                BYTE alpha = in ? tile.GetAlpha(rx % 3, ry % 2) : 0;
                bad += dest.GetPixel(x, y) != colour || dest.GetAlpha(x, y) != alpha;
            }
        EXPECT_EQ(bad, 0) << c.rect.left << "," << c.rect.top << " " << c.rect.right << "," << c.rect.bottom
                          << (c.absolute ? " absolute" : "");
    }
}

TEST_F(QorSurfaceOps, TintBlendsTheColourBesidesTheKeyAndClipsTheRectangle) {
    struct Case {
        // The strength is clamped to 0 to 255. The 300 and -5 rows expect the same as 255 and 0.
        int bpp, strength;
        COLORREF expected;
    } cases[] = {
        {24, 128, RGB(104, 9, 14)},
        {16, 128, RGB(96, 8, 8)},
        // strength 255 keeps to the formula: (200 x 255) >> 8 is 199, not quite the colour
        {24, 255, RGB(199, 0, 0)},
        {24, 300, RGB(199, 0, 0)},
        {16, 300, RGB(192, 0, 0)},
        {24, 0, RGB(9, 19, 29)},
        {24, -5, RGB(9, 19, 29)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.bpp << " bpp, strength " << c.strength);
        CQorSurface s;
        Make(s, c.bpp, 4, 3, RGB(10, 20, 30));
        // The key colour is expected to stay as it is where the tint covers it.
        s.SetPixel(1, 1, kQorKeyColor);
        // Tint cuts the rectangle to the surface in place: (-2, -1, 10, 10) becomes (0, 0, 4, 3).
        RECT rect{-2, -1, 10, 10};
        ASSERT_EQ(s.Tint(&rect, RGB(200, 0, 0), c.strength), S_OK);
        EXPECT_EQ(rect.left, 0);
        EXPECT_EQ(rect.top, 0);
        EXPECT_EQ(rect.right, 4);
        EXPECT_EQ(rect.bottom, 3);
        EXPECT_EQ(s.GetPixel(0, 0), c.expected);
        EXPECT_EQ(s.GetPixel(3, 2), c.expected);
        EXPECT_EQ(s.GetPixel(1, 1), kQorKeyColor);
    }
    CQorSurface compatible;
    // This surface is made with depth -1 and CreateSize's fifth argument FALSE. Tint refuses it
    // below.
    compatible.CreateSize(nullptr, 2, 2, FALSE, FALSE, FALSE, -1);
    RECT rect{0, 0, 2, 2};
    EXPECT_EQ(compatible.Tint(&rect, 0, 10), E_INVALIDARG);
}

TEST_F(QorSurfaceOps, PixelGradientsPutTheSecondColourAtTheStartingEdge) {
    // White first, black second over 4 pixels: step 0 is black, step 3 has f = 63 and reads 191.
    struct Case {
        int bpp;
        bool vertical;
        COLORREF start, end;
    } cases[] = {
        {24, false, 0, RGB(191, 191, 191)},
        {24, true, 0, RGB(191, 191, 191)},
        {16, false, 0, RGB(184, 188, 184)},
        {16, true, 0, RGB(184, 188, 184)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.bpp << (c.vertical ? " vertical" : " horizontal"));
        CQorSurface s;
        Make(s, c.bpp, 6, 6, kDest);
        RECT rect{1, 1, 5, 5};
        HRESULT hr = c.vertical ? s.VerticalGradient(rect, RGB(255, 255, 255), 0, TRUE)
                                : s.HorizontalGradient(rect, RGB(255, 255, 255), 0, TRUE);
        ASSERT_EQ(hr, S_OK);
        for (int k = 1; k < 5; ++k) {
            // The starting edge: the left column or the bottom row; the end: the right or the top.
            POINT start = c.vertical ? POINT{k, 4} : POINT{1, k};
            POINT end = c.vertical ? POINT{k, 1} : POINT{4, k};
            EXPECT_EQ(s.GetPixel(start.x, start.y), c.start);
            EXPECT_EQ(s.GetPixel(end.x, end.y), c.end);
        }
        EXPECT_EQ(s.GetPixel(1, 0), AtDepth(kDest, c.bpp)) << "outside the rectangle";
        EXPECT_EQ(s.GetPixel(5, 4), AtDepth(kDest, c.bpp));
    }
}

TEST_F(QorSurfaceOps, PixelGradientsClipButFollowTheWholeRectangle) {
    // Rows 0 to 5 of a rectangle from y = -4 to 6: row y is step 5 - y of 10.
    CQorSurface s, whole;
    // The rectangle below starts 4 rows above the surface. Surface row y must therefore equal row
    // y + 4 of a whole 10-row gradient on a surface tall enough to hold it.
    Make(s, 24, 3, 6, 0);
    Make(whole, 24, 3, 10, 0);
    ASSERT_EQ(s.VerticalGradient(RECT{-2, -4, 5, 6}, RGB(0, 0, 255), RGB(255, 0, 0), TRUE), S_OK);
    ASSERT_EQ(whole.VerticalGradient(RECT{0, 0, 3, 10}, RGB(0, 0, 255), RGB(255, 0, 0), TRUE), S_OK);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(s.GetPixel(x, y), whole.GetPixel(x, y + 4)) << x << "," << y;
    CQorSurface h;
    Make(h, 16, 4, 2, 0);
    // The rectangle starts 4 columns left of the surface, so column 0 is step 4 of 8. At 16 bits
    // the 127 reads back as 120 and 124.
    ASSERT_EQ(h.HorizontalGradient(RECT{-4, -1, 4, 9}, RGB(255, 255, 255), 0, TRUE), S_OK);
    EXPECT_EQ(h.GetPixel(0, 1), RGB(120, 124, 120)) << "step 4 of 8: f = 127";
    EXPECT_EQ(h.HorizontalGradient(RECT{5, 0, 9, 2}, 0, 0, TRUE), S_OK) << "wholly outside: nothing to do";
    CQorSurface compatible;
    compatible.CreateSize(nullptr, 2, 2, FALSE, FALSE, FALSE, -1);
    EXPECT_EQ(compatible.VerticalGradient(RECT{0, 0, 2, 2}, 0, 0, TRUE), E_INVALIDARG);
    // The pixel path (TRUE) needs the surface's pixels and is refused on a compatible surface. The
    // system fill (FALSE) works on it.
    EXPECT_EQ(compatible.VerticalGradient(RECT{0, 0, 2, 2}, 0, 0, FALSE), S_OK) << "the system fill needs no pixels";
}

TEST_F(QorSurfaceOps, SystemGradientsPutTheFirstColourFirst) {
    CQorSurface s;
    Make(s, 24, 4, 4, 0);
    // The system fill (FALSE) puts the first colour at the top or left, whereas the pixel path
    // puts the second colour at the starting edge.
    ASSERT_EQ(s.VerticalGradient(RECT{0, 0, 4, 4}, RGB(255, 0, 0), RGB(0, 0, 255), FALSE), S_OK);
    EXPECT_EQ(s.GetPixel(2, 0), RGB(255, 0, 0));
    EXPECT_EQ(s.GetPixel(2, 3), RGB(0, 0, 255));
    ASSERT_EQ(s.HorizontalGradient(RECT{0, 0, 4, 4}, RGB(255, 0, 0), RGB(0, 0, 255), FALSE), S_OK);
    EXPECT_EQ(s.GetPixel(0, 2), RGB(255, 0, 0));
    EXPECT_EQ(s.GetPixel(3, 2), RGB(0, 0, 255));
    CQorSurface empty;
    // Even the system fill is refused on a surface never created.
    EXPECT_EQ(empty.VerticalGradient(RECT{0, 0, 4, 4}, 0, 0, FALSE), E_INVALIDARG);
}

TEST_F(QorSurfaceOps, ReflectionTurnsTheLowerBandUpsideDownAndFadesIt) {
    for (int bpp : {16, 24}) {
        SCOPED_TRACE(bpp);
        // 3 x 7: rows of distinct reds, one pixel with alpha 200; the reflection has 2 rows.
        CQorSurface picture, reflection;
        // Each row's red is 8 x (y + 1) and the odd pixel's blue is 248, so both depths read the
        // values back exactly.
        Make(picture, bpp, 3, 7, 0, 255);
        for (int y = 0; y < 7; ++y) picture.FillRect(RECT{0, y, 3, y + 1}, RGB(8 * (y + 1), 0, 0));
        picture.SetPixel(2, 5, RGB(0, 0, 248));
        picture.SetAlpha(2, 5, 200);
        ASSERT_EQ(reflection.MakeReflection(picture), S_OK);
        ASSERT_EQ(reflection.Width(), 3);
        ASSERT_EQ(reflection.Height(), 2);
        EXPECT_EQ(reflection.Bpp(), bpp);
        EXPECT_EQ(reflection.GetPixel(0, 0), RGB(48, 0, 0)) << "row 0 takes row 5";
        EXPECT_EQ(reflection.GetPixel(2, 0), RGB(0, 0, 248));
        EXPECT_EQ(reflection.GetPixel(0, 1), RGB(40, 0, 0)) << "row 1 takes row 4";
        // These match 110 x (H - 1 - r) / H for reflection height H: row 0 of 2 is 55, row 1 is 0.
        // The source mask scales it, so 55 x 200 / 255 = 43 at (2, 0).
        EXPECT_EQ(reflection.GetAlpha(0, 0), 55);
        EXPECT_EQ(reflection.GetAlpha(2, 0), 55 * 200 / 255);
        EXPECT_EQ(reflection.GetAlpha(0, 1), 0);
    }
    CQorSurface tall, reflection;
    Make(tall, 24, 2, 90, 0);
    ASSERT_EQ(reflection.MakeReflection(tall), S_OK);
    // 90 rows give a reflection of 30. The 7-row picture above gave 2.
    EXPECT_EQ(reflection.Height(), 30);
    // With no source mask the mask is the fade alone: 110 x 29 / 30 = 106 for row 0.
    EXPECT_EQ(reflection.GetAlpha(0, 0), 110 * 29 / 30) << "no source mask: the fade alone";
    EXPECT_EQ(reflection.GetAlpha(1, 29), 0);
    ASSERT_EQ(tall.MakeReflection(tall), S_OK) << "a surface may reflect itself";
    EXPECT_EQ(tall.Height(), 30);
}

TEST_F(QorSurfaceOps, ReflectionAndMirrorRefuseWhatTheyCannotTurn) {
    CQorSurface low, empty, compatible, out;
    Make(low, 16, 4, 2, 0);
    // Two rows give no reflection, and the failed call leaves out without a dc.
    EXPECT_EQ(out.MakeReflection(low), E_INVALIDARG) << "under 3 rows";
    EXPECT_EQ(out.dc, nullptr);
    EXPECT_EQ(out.MakeReflection(empty), E_INVALIDARG);
    compatible.CreateSize(nullptr, 4, 4, FALSE, FALSE, FALSE, -1);
    EXPECT_EQ(out.MakeReflection(compatible), E_INVALIDARG);
    EXPECT_EQ(compatible.MirrorHorizontal(), E_INVALIDARG);
    EXPECT_EQ(empty.MirrorHorizontal(), E_INVALIDARG);
}

TEST_F(QorSurfaceOps, MirrorTurnsRowsAndMaskAndTwiceRestores) {
    // The colours 8 and 248 read back exactly at 16 bits, so every depth expects the same values.
    for (int bpp : {16, 24, 32}) {
        SCOPED_TRACE(bpp);
        CQorSurface s;
        Make(s, bpp, 3, 2, RGB(8, 8, 8), 255);
        s.SetPixel(0, 0, RGB(248, 0, 0));
        s.SetPixel(1, 1, RGB(0, 248, 0));
        s.SetAlpha(0, 1, 17);
        // Mirroring swaps column x with column 2 - x: column 1 stays, and the mask byte at (0, 1)
        // moves to (2, 1).
        ASSERT_EQ(s.MirrorHorizontal(), S_OK);
        EXPECT_EQ(s.Bpp(), bpp);
        EXPECT_EQ(s.GetPixel(2, 0), RGB(248, 0, 0));
        EXPECT_EQ(s.GetPixel(0, 0), RGB(8, 8, 8));
        EXPECT_EQ(s.GetPixel(1, 1), RGB(0, 248, 0));
        EXPECT_EQ(s.GetAlpha(2, 1), 17);
        EXPECT_EQ(s.GetAlpha(0, 1), 255);
        // A second mirror returns both pixels and mask to where they started.
        ASSERT_EQ(s.MirrorHorizontal(), S_OK);
        EXPECT_EQ(s.GetPixel(0, 0), RGB(248, 0, 0));
        EXPECT_EQ(s.GetAlpha(0, 1), 17);
    }
}

TEST_F(QorSurfaceOps, AFailedCopyReportsTheSystemsErrorAsAFailure) {
    CQorSurface dest, gone, stale;
    Make(dest, 16, 2, 2, kDest);
    Make(gone, 16, 2, 2, kSource);
    // The handle is kept after gone destroys its surface, so stale holds a context the system no
    // longer knows.
    HDC closed = gone.dc;
    gone.Destroy();
    stale.dc = closed;  // a surface whose context the system no longer knows
    for (int mode : {0, 1, 2, 3}) {
        HRESULT hr = dest.Blit(0, 0, 2, 2, stale, 0, 0, mode, 255);
        EXPECT_TRUE(FAILED(hr)) << mode;
        // Each mode is expected to return the system's last error as an HRESULT.
        EXPECT_EQ(hr, HRESULT_FROM_WIN32(GetLastError())) << mode;
    }
    // The borrowed handle is cleared, so stale no longer holds it when it goes out of scope.
    stale.dc = nullptr;
    // None of the failed blits changed the destination.
    EXPECT_EQ(dest.GetPixel(0, 0), AtDepth(kDest, 16));
}
