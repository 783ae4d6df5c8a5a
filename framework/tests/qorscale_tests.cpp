// The quality scaler and the nearest-neighbour resizer, pixel by pixel: area averaging with cut
// cells, bilinear enlarging, the key colour, masks, and the failures they report.
#include "framework/qorscale.h"

#include <devicetest.h>

#include <cstring>
#include <string>
#include <vector>

#include "picturetext.h"

using namespace hostce::test;

namespace {

using QorScale = DeviceTest;

// A 24-bit grey picture from rows of grey levels.
void Greys(CQorSurface& s, const std::vector<std::vector<int>>& rows) {
    int h = int(rows.size()), w = int(rows[0].size());
    ASSERT_EQ(s.CreateSize(nullptr, w, h, FALSE, TRUE, FALSE, 24), S_OK);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            s.SetPixel(x, y, rows[y][x] < 0 ? kQorKeyColor : RGB(rows[y][x], rows[y][x], rows[y][x]));
}

// The grey levels of a picture, -1 for the key colour and -2 for anything not grey.
std::vector<std::vector<int>> GreysOf(const CQorSurface& s) {
    std::vector<std::vector<int>> rows(size_t(s.Height()), std::vector<int>(size_t(s.Width())));
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) {
            COLORREF c = s.GetPixel(x, y);
            int g = GetRValue(c);
            rows[y][x] = c == kQorKeyColor ? -1 : c == RGB(g, g, g) ? g : -2;
        }
    return rows;
}

std::vector<std::vector<int>> Uniform(int w, int h, int grey) {
    return std::vector<std::vector<int>>(size_t(h), std::vector<int>(size_t(w), grey));
}

}  // namespace

TEST_F(QorScale, ShrinkingBothWaysAveragesTheAreaOfEachCell) {
    struct Case {
        const char* name;
        std::vector<std::vector<int>> source;
        int width, height;
        std::vector<std::vector<int>> expected;
        int tolerance = 0;  // thousandths cut off by the shares may leave a cell one level darker
    } cases[] = {
        {"2 x 2 blocks",
         {{0, 40, 100, 100}, {80, 120, 100, 100}, {10, 10, 0, 255}, {10, 10, 255, 0}},
         2,
         2,
         {{60, 100}, {10, 127}}},
        // Ratio 1.5: the middle column and row are cut in halves, the middle pixel in quarters;
        // each cell weighs 2250 thousandths.
        {"cut cells", {{0, 90, 180}, {30, 120, 210}, {60, 150, 240}}, 2, 2, {{40, 160}, {80, 200}}},
        // 8281 x (16563 / 8281) falls a thousandth short of 16563 in single precision: the last cell
        // keeps the rest of the row rather than handing a share to a cell beyond it.
        {"last boundary short of the end", Uniform(16563, 2, 200), 8281, 1, Uniform(8281, 1, 200), 1},
        // 10000 pixels of 255 at 1000 thousandths each overflow 32 bits.
        {"sums beyond 32 bits", Uniform(1000, 1000, 255), 10, 10, Uniform(10, 10, 255)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CQorSurface source, scaled;
        Greys(source, c.source);
        ASSERT_EQ(QorScaleSurface(&source, &scaled, c.width, c.height, FALSE, 0), S_OK);
        EXPECT_EQ(scaled.Bpp(), 24);
        std::vector<std::vector<int>> got = GreysOf(scaled);
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t y = 0; y < got.size(); ++y)
            for (size_t x = 0; x < got[y].size(); ++x) {
                EXPECT_LE(got[y][x], c.expected[y][x]) << x << ", " << y;
                EXPECT_GE(got[y][x], c.expected[y][x] - c.tolerance) << x << ", " << y;
            }
        EXPECT_EQ(scaled.alpha, nullptr);
    }
}

TEST_F(QorScale, EnlargingOrShrinkingOneWayIsBilinearAndKeyColourStaysInside) {
    struct Case {
        const char* name;
        std::vector<std::vector<int>> source;  // -1 is the key colour
        int width, height;
        BOOL useKey;
        std::vector<std::vector<int>> expected;
    } cases[] = {
        {"enlarge", {{0, 200}}, 4, 1, FALSE, {{0, 100, 200, 200}}},
        {"enlarge both ways", {{0, 100}, {100, 200}}, 4, 2, FALSE, {{0, 50, 100, 100}, {100, 150, 200, 200}}},
        {"narrower but taller", {{10, 20, 30, 40}}, 2, 2, FALSE, {{10, 30}, {10, 30}}},
        // The key pixel counts as black in the mix and stays key-coloured; the last column's
        // nearest pixel is taken inside the source, so no key-coloured seam appears there.
        {"key colour", {{-1, 100}}, 4, 1, TRUE, {{-1, 50, 100, 100}}},
        {"key colour shrinking", {{-1, -1, 100, 100}, {-1, -1, 100, 100}}, 2, 1, TRUE, {{-1, 100}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CQorSurface source, scaled;
        Greys(source, c.source);
        ASSERT_EQ(QorScaleSurface(&source, &scaled, c.width, c.height, c.useKey, kQorKeyColor), S_OK);
        EXPECT_EQ(GreysOf(scaled), c.expected);
    }
}

TEST_F(QorScale, TheMaskIsScaledWithThePictureAtTheSourcesDepth) {
    CQorSurface source, scaled;
    ASSERT_EQ(PaintRows(source, {"ab", "cd"}, 16, {"#.", "h#"}), S_OK);
    ASSERT_EQ(QorScaleSurface(&source, &scaled, 4, 4, FALSE, 0), S_OK);
    EXPECT_EQ(scaled.Bpp(), 16);
    EXPECT_EQ(ReadMask(scaled), (PictureRows{"##..", "##..", "hh##", "hh##"}));
    // The destination may be the source itself.
    ASSERT_EQ(QorScaleSurface(&scaled, &scaled, 2, 2, FALSE, 0), S_OK);
    EXPECT_EQ(scaled.Width(), 2);
    EXPECT_EQ(ReadMask(scaled), (PictureRows{"#.", "h#"}));
}

TEST_F(QorScale, AScreenBitmapIsMadeADibFirst) {
    CQorSurface reference, source, scaled;
    ASSERT_EQ(PaintRows(reference, {"ab", "cd"}), S_OK);
    ASSERT_EQ(source.CreateSize(reference.dc, 2, 2, TRUE, FALSE, FALSE, -1), S_OK);
    ASSERT_EQ(source.pixels, nullptr);
    ASSERT_EQ(QorScaleSurface(&source, &scaled, 2, 2, FALSE, 0), S_OK);
    EXPECT_NE(source.pixels, nullptr);
    EXPECT_EQ(ReadRows(scaled), (PictureRows{"ab", "cd"}));
}

TEST_F(QorScale, FailuresAreReportedAndLeaveTheDestinationAlone) {
    CQorSurface source, empty, destination;
    ASSERT_EQ(PaintRows(source, {"ab", "cd"}), S_OK);
    ASSERT_EQ(PaintRows(destination, {"z"}), S_OK);
    struct Case {
        const char* name;
        CQorSurface* source;
        int width, height;
    } cases[] = {
        {"no source", nullptr, 2, 2},
        {"source without a DC", &empty, 2, 2},
        {"width 0", &source, 0, 2},
        {"negative height", &source, 2, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QorScaleSurface(c.source, &destination, c.width, c.height, FALSE, 0), E_INVALIDARG);
        EXPECT_EQ(QorResizeSurfaceNearest(c.source, &destination, c.width, c.height, FALSE, 0), E_INVALIDARG);
        EXPECT_EQ(ReadRows(destination), (PictureRows{"z"}));
    }
}

TEST_F(QorScale, TheNearestResizeDoublesEveryPixelAndItsAlpha) {
    CQorSurface source, resized;
    ASSERT_EQ(source.CreateSize(nullptr, 3100, 100, FALSE, TRUE, FALSE, 16), S_OK);
    ASSERT_EQ(source.EnsureAlpha(FALSE), S_OK);
    const std::string inks = "abcdefg";
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 3100; ++x) {
            source.SetPixel(x, y, InkColour(inks[size_t((x + y) % 7)]));
            source.SetAlpha(x, y, BYTE((x * 3 + y) % 256));
        }
    ASSERT_EQ(QorResizeSurfaceNearest(&source, &resized, 6200, 200, FALSE, 0), S_OK);
    ASSERT_EQ(resized.Width(), 6200);
    EXPECT_EQ(resized.Bpp(), 16);
    int wrong = 0;
    for (int y = 0; y < 200; y += 33)
        for (int x = 0; x < 6200; ++x)
            if (resized.GetPixel(x, y) != source.GetPixel(x / 2, y / 2) ||
                resized.GetAlpha(x, y) != source.GetAlpha(x / 2, y / 2))
                ++wrong;
    EXPECT_EQ(wrong, 0);
}

TEST_F(QorScale, TheNearestResizeWithTheKeyMakesKeyPixelsBlackWithoutAMask) {
    CQorSurface source, resized;
    ASSERT_EQ(PaintRows(source, {"a*", "*b"}, 24, {"#.", ".#"}), S_OK);
    ASSERT_EQ(QorResizeSurfaceNearest(&source, &resized, 4, 2, TRUE, kQorKeyColor), S_OK);
    EXPECT_EQ(ReadRows(resized), (PictureRows{"aa..", "..bb"}));
    EXPECT_EQ(resized.alpha, nullptr);
}

// A 16- or 32-bit picture is scaled as its 24-bit copy is, then brought to its own depth: the same
// bytes, mask and key-coloured pixels, enlarging and shrinking, with and without the key.
TEST_F(QorScale, EveryDepthScalesAsItsTwentyFourBitCopyDoes) {
    struct Size {
        int width, height;
    } sizes[] = {{23, 11}, {4, 3}, {13, 3}, {5, 9}};
    for (int depth : {16, 32})
        for (BOOL useKey : {FALSE, TRUE})
            for (const Size& size : sizes) {
                SCOPED_TRACE(::testing::Message() << depth << " bits, key " << useKey << ", to " << size.width << " x "
                                                  << size.height);
                CQorSurface source;
                ASSERT_EQ(source.CreateSize(nullptr, 9, 6, FALSE, TRUE, FALSE, 24), S_OK);
                for (int y = 0; y < 6; ++y)
                    for (int x = 0; x < 9; ++x)
                        source.SetPixel(x, y, (x + y) % 5 == 0 ? kQorKeyColor : RGB(29 * x + 7, 41 * y + 3, 17 * x * y));
                ASSERT_EQ(source.ConvertDepth(depth), S_OK);
                ASSERT_EQ(source.EnsureAlpha(FALSE), S_OK);
                for (int i = 0; i < 9 * 6; ++i) source.alpha[i] = BYTE(i * 37);

                CQorSurface wide;
                ASSERT_EQ(wide.CreateSize(source.dc, 9, 6, TRUE, TRUE, FALSE, 24), S_OK);
                ASSERT_EQ(wide.EnsureAlpha(FALSE), S_OK);
                std::memcpy(wide.alpha, source.alpha, 9 * 6);
                CQorSurface expected, scaled;
                ASSERT_EQ(QorScaleSurface(&wide, &expected, size.width, size.height, useKey, kQorKeyColor), S_OK);
                ASSERT_EQ(expected.ConvertDepth(depth), S_OK);
                ASSERT_EQ(QorScaleSurface(&source, &scaled, size.width, size.height, useKey, kQorKeyColor), S_OK);

                ASSERT_EQ(scaled.Bpp(), depth);
                ASSERT_EQ(scaled.Width(), size.width);
                ASSERT_EQ(scaled.Height(), size.height);
                size_t rowBytes = size_t(size.width) * size_t(depth / 8);
                for (int y = 0; y < size.height; ++y) {
                    size_t at = size_t(y) * size_t(scaled.Stride());
                    EXPECT_EQ(std::memcmp(scaled.pixels + at, expected.pixels + at, rowBytes), 0) << "row " << y;
                }
                EXPECT_EQ(std::memcmp(scaled.alpha, expected.alpha, size_t(size.width) * size_t(size.height)), 0);
            }
}
