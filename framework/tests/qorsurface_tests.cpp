// The drawing surface, checked by reading pixels.
#include "framework/qorsurface.h"

#include <hostce/kernel.h>
#include <pixels.h>

#include "surfacetest.h"

using namespace hostce::test;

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
        // With the last flag TRUE the new surface is filled with kQorKeyColor.
        EXPECT_EQ(s.GetPixel(2, 1), kQorKeyColor) << "key fill";
        // Point (0, 0) lives in the last memory row.
        s.SetPixel(0, 0, RGB(1, 2, 3));
        // The system's read through the DC must agree with the direct read.
        EXPECT_EQ(::GetPixel(s.dc, 0, 0), s.GetPixel(0, 0));
        // In a 2-row bottom-up DIB, point (0, 0) starts at byte stride. The bytes run blue, green,
        // red, so red (1) is at stride + 2.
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
    // At 32 bits, x = 1 starts at byte 4: blue 30 at byte 4 and red 10 at byte 6. x = 2 starts at
    // byte 8, where its blue 60 sits.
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
    // At 16 bits red and blue keep 5 bits and green keeps 6, so 255 reads back as 248 and 252.
    // White sets all 16 bits; x = 1 takes bytes 2 and 3, low byte first.
    EXPECT_EQ(s.GetPixel(1, 1), RGB(248, 252, 248));
    EXPECT_EQ(s.pixels[2] | s.pixels[3] << 8, 0xFFFF);  // (1, 1) is in memory row 0
}

TEST_F(QorSurface, PointsOutsideReadAsKeyAndOpaqueAndAreNotWritten) {
    CQorSurface s;
    s.CreateSize(nullptr, 3, 3, FALSE, TRUE, FALSE, 24);
    s.EnsureAlpha(TRUE);
    // Outside points read as the key colour with full alpha. SetPixel outside still reports S_OK
    // but writes nothing, while SetAlpha outside is refused.
    EXPECT_EQ(s.GetPixel(3, 0), kQorKeyColor);
    EXPECT_EQ(s.GetPixel(0, -1), kQorKeyColor);
    EXPECT_EQ(s.GetAlpha(3, 0), 255);
    EXPECT_EQ(s.SetPixel(3, 0, kRed), S_OK);
    EXPECT_EQ(s.SetAlpha(3, 0, 1), E_INVALIDARG);
    // Every pixel still holds colour 0, so the outside write landed nowhere.
    for (int y = 0; y < 3; ++y) EXPECT_EQ(Row(s, y, 0), "###");
    CQorSurface empty;
    // A surface that was never created reads 0 and alpha 255, and refuses writes.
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
    // The mask keeps one byte per pixel with rows bottom-up. In a 3 by 2 mask, (2, 0) sits at (2 -
    // 1 - 0) * 3 + 2 = 5.
    EXPECT_EQ(s.alpha[(2 - 1 - 0) * 3 + 2], 7);
    EXPECT_EQ(s.GetAlpha(2, 0), 7);
    // EnsureAlpha(TRUE) on an existing mask sets it to 0, and FillAlpha(FALSE) sets it back to
    // 255.
    s.EnsureAlpha(TRUE);
    EXPECT_EQ(s.GetAlpha(2, 0), 0);
    s.FillAlpha(FALSE);
    EXPECT_EQ(s.GetAlpha(0, 1), 255);
    CQorSurface empty;
    EXPECT_EQ(empty.EnsureAlpha(FALSE), E_INVALIDARG);
}

TEST_F(QorSurface, EmptyAndInvertedSizesLeaveTheSurfaceEmpty) {
    // A zero or negative size fails, and it also empties a surface that already held a 4 by 4 DIB.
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
    // An 8-bit display has no DIB depth to offer, so creation fails and leaves no DC.
    EXPECT_EQ(s.CreateSize(nullptr, 2, 2, FALSE, TRUE, FALSE, -1), E_OUTOFMEMORY);
    EXPECT_EQ(s.dc, nullptr);
}

TEST_F(QorSurface, CopyTakesTheReferencePixelsAtTheRectangle) {
    CQorSurface source;
    source.CreateSize(nullptr, 6, 6, FALSE, TRUE, FALSE, 16);
    source.SetPixel(3, 4, kRed);
    CQorSurface copy;
    // The 3 by 3 copy starts at source (2, 3), so source (3, 4) shows up at copy (1, 1). Copy (0,
    // 0) is source (2, 3), never written and without key fill, so it reads 0.
    ASSERT_EQ(copy.Create(source.dc, RECT{2, 3, 5, 6}, TRUE, TRUE, FALSE, 16), S_OK);
    EXPECT_EQ(copy.Width(), 3);
    EXPECT_EQ(copy.GetPixel(1, 1), kRed);
    EXPECT_EQ(copy.GetPixel(0, 0), 0u);
}

TEST_F(QorSurface, CompatibleBitmapsBecomeDibsWithContentAndMask) {
    CQorSurface s;
    // With the DIB flag FALSE the surface is a compatible bitmap with no pixel pointer.
    ASSERT_EQ(s.CreateSize(nullptr, 4, 3, FALSE, FALSE, TRUE, -1), S_OK);
    EXPECT_EQ(s.pixels, nullptr);
    EXPECT_EQ(s.GetPixel(0, 0), kQorKeyColor);  // through the system's pixel read
    s.SetPixel(3, 2, kBlue);
    s.EnsureAlpha(FALSE);
    s.SetAlpha(3, 2, 9);
    BYTE* mask = s.alpha;
    // EnsureDib turns the surface into a 16-bit DIB that keeps its content and the same mask
    // buffer. A second call leaves the bitmap as it is.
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
    // Converting to the current depth keeps the same bitmap.
    EXPECT_EQ(s.ConvertDepth(24), S_OK);
    EXPECT_EQ(s.bitmap, before);
    ASSERT_EQ(s.ConvertDepth(16), S_OK);
    EXPECT_EQ(s.Bpp(), 16);
    ASSERT_NE(s.pixels, nullptr);
    // From 24 to 16 bits the low bits are dropped: 0x17 becomes 0x10, 0x83 becomes 0x80 (green
    // keeps 6 bits), and 0x0F becomes 0x08.
    EXPECT_EQ(s.GetPixel(0, 0), RGB(0x10, 0x80, 0x08));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(s.alpha[i], 10 * i);
    CQorSurface empty;
    EXPECT_EQ(empty.ConvertDepth(16), E_INVALIDARG);
}

TEST_F(QorSurface, ConvertDepthOfAScreenSurfaceGoesThroughADibOrFails) {
    CQorSurface s;
    // With the DIB flag FALSE at display depth, the surface has no pixel pointer until
    // ConvertDepth turns it into a DIB.
    ASSERT_EQ(s.CreateSize(nullptr, 3, 2, FALSE, FALSE, FALSE, -1), S_OK);
    ASSERT_EQ(s.pixels, nullptr);
    ASSERT_EQ(s.Bpp(), 16);
    s.SetPixel(2, 1, kBlue);
    s.EnsureAlpha(FALSE);
    s.SetAlpha(2, 1, 77);
    for (int depth : {24, 32}) {
        ASSERT_EQ(s.ConvertDepth(depth), S_OK) << depth;
        EXPECT_EQ(s.Bpp(), depth);
        EXPECT_NE(s.pixels, nullptr);
        EXPECT_EQ(s.GetPixel(2, 1), kBlue) << depth;
        EXPECT_EQ(s.GetAlpha(2, 1), 77) << depth;
    }
    // No DIB has 8 bits: refused, the surface untouched.
    HBITMAP before = s.bitmap;
    EXPECT_EQ(s.ConvertDepth(8), E_INVALIDARG);
    EXPECT_EQ(s.bitmap, before);
    // The failed call left the 32 bits of the last loop step in place.
    EXPECT_EQ(s.Bpp(), 32);
}

TEST_F(QorSurface, TakeOverMovesEverythingAndEmptiesTheSource) {
    CQorSurface a, b;
    a.CreateSize(nullptr, 5, 4, FALSE, TRUE, FALSE, 16);
    a.EnsureAlpha(FALSE);
    a.SetPixel(4, 3, kRed);
    HDC dc = a.dc;
    BYTE* mask = a.alpha;
    // b already holds its own 2 by 2 surface, which TakeOver replaces.
    b.CreateSize(nullptr, 2, 2, FALSE, TRUE, FALSE, 24);  // replaced, not leaked
    ASSERT_EQ(b.TakeOver(a), S_OK);
    EXPECT_EQ(b.dc, dc);
    EXPECT_EQ(b.alpha, mask);
    EXPECT_EQ(b.Width(), 5);
    EXPECT_EQ(b.GetPixel(4, 3), kRed);
    EXPECT_EQ(a.dc, nullptr);
    EXPECT_EQ(a.alpha, nullptr);
    EXPECT_EQ(a.Width(), 0);
    // An emptied source has nothing to hand over, so the second TakeOver is refused. Destroy on it
    // may be called twice.
    EXPECT_EQ(b.TakeOver(a), E_INVALIDARG);
    a.Destroy();
    a.Destroy();
}

TEST_F(QorSurface, SelectPenRestoresTheDcsPen) {
    CQorSurface s;
    // With no DC, SelectPen reports 0.
    EXPECT_EQ(s.SelectPen(nullptr), 0);
    s.CreateSize(nullptr, 4, 4, FALSE, TRUE, FALSE, 16);
    HGDIOBJ original = GetCurrentObject(s.dc, OBJ_PEN);
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    EXPECT_EQ(s.SelectPen(pen), 1);
    EXPECT_EQ(GetCurrentObject(s.dc, OBJ_PEN), pen);
    MoveToEx(s.dc, 0, 0, nullptr);
    LineTo(s.dc, 4, 0);
    EXPECT_EQ(Row(s, 0, kRed), "####");
    // Selecting nullptr puts back the pen the DC had at creation.
    EXPECT_EQ(s.SelectPen(nullptr), 0);
    EXPECT_EQ(GetCurrentObject(s.dc, OBJ_PEN), original);
    s.SelectPen(pen);
    s.Destroy();  // puts the original back before the DC goes; the pen stays the caller's
    // DeleteObject succeeding shows the pen was no longer selected and still belonged to the
    // caller.
    EXPECT_TRUE(DeleteObject(pen));
}
