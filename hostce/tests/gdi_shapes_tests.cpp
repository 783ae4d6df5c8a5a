// Fills, rectangles, rounded rectangles, lines and pixels by the stated rasterisation rules, and
// DCs over a surface with a clip and an origin.
#include <devicetest.h>
#include <string>

#include "gdi/surface.h"
#include "gdi_fixture.h"

using gditest::DibDc;

class GdiShapes : public hostce::test::DeviceTest {};

namespace {

// The picture as rows of '#' (the colour) and '.' (anything else).
std::string Picture(HDC dc, int width, int height, COLORREF colour) {
    std::string out;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) out += GetPixel(dc, x, y) == colour ? '#' : '.';
        out += '\n';
    }
    return out;
}

// '#' pen, 'o' brush, '.' background.
std::string Shape(HDC dc, int width, int height, COLORREF pen, COLORREF brush) {
    std::string out;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            COLORREF c = GetPixel(dc, x, y);
            out += c == pen ? '#' : c == brush ? 'o' : '.';
        }
        out += '\n';
    }
    return out;
}

const COLORREF kPen = RGB(0xF8, 0, 0), kBrush = RGB(0, 0, 0xF8);

}  // namespace

// kPen's 0xF8 is the top five bits of a channel, so it survives 16-bit packing and reads back
// unchanged. The fill covers columns 1 to 3 and rows 1 to 2: right 4 and bottom 3 stay out.
TEST_F(GdiShapes, FillRectLeavesRightAndBottomOut) {
    DibDc d(5, 4, 16);
    HBRUSH brush = CreateSolidBrush(kPen);
    RECT r{1, 1, 4, 3};
    EXPECT_TRUE(FillRect(d.dc, &r, brush));
    EXPECT_EQ(Picture(d.dc, 5, 4, kPen), ".....\n.###.\n.###.\n.....\n");
    // With left past right and top past bottom the rectangle is empty, so nothing is drawn.
    // 0xF8FCF8 is white as a 16-bit surface reads it back, five and six bits shifted up without
    // filling the low bits.
    RECT inverted{3, 3, 1, 1};
    FillRect(d.dc, &inverted, GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(Picture(d.dc, 5, 4, 0xF8FCF8), ".....\n.....\n.....\n.....\n");
    DeleteObject(brush);
}

TEST_F(GdiShapes, RectangleDrawsThePenInside) {
    DibDc d(7, 6, 24);
    HBRUSH brush = CreateSolidBrush(kBrush);
    HPEN pen1 = CreatePen(PS_SOLID, 1, kPen), pen2 = CreatePen(PS_SOLID, 2, kPen);
    HGDIOBJ oldBrush = SelectObject(d.dc, brush), oldPen = SelectObject(d.dc, pen1);
    Rectangle(d.dc, 1, 1, 6, 5);
    // A one-pixel pen takes the outermost ring of (1, 1)-(6, 5), columns 1 to 5 and rows 1 to 4;
    // the brush fills the 3 x 2 inside.
    EXPECT_EQ(Shape(d.dc, 7, 6, kPen, kBrush), ".......\n.#####.\n.#ooo#.\n.#ooo#.\n.#####.\n.......\n");
    d.Fill(0);
    SelectObject(d.dc, pen2);
    Rectangle(d.dc, 0, 0, 7, 6);
    // A two-pixel pen lies wholly inside the rectangle, taking two pixels from each edge and
    // leaving the brush a 3 x 2 block.
    EXPECT_EQ(Shape(d.dc, 7, 6, kPen, kBrush), "#######\n#######\n##ooo##\n##ooo##\n#######\n#######\n");
    // The null brush leaves the inside alone; the null pen gives the whole rectangle to the brush.
    d.Fill(0);
    SelectObject(d.dc, pen1);
    SelectObject(d.dc, GetStockObject(NULL_BRUSH));
    Rectangle(d.dc, 1, 1, 5, 4);
    // The inside stays black from the fill, which is neither pen nor brush, so it shows as '.'.
    EXPECT_EQ(Shape(d.dc, 7, 6, kPen, kBrush), ".......\n.####..\n.#..#..\n.####..\n.......\n.......\n");
    d.Fill(0);
    SelectObject(d.dc, brush);
    SelectObject(d.dc, GetStockObject(NULL_PEN));
    Rectangle(d.dc, 1, 1, 3, 3);
    EXPECT_EQ(Shape(d.dc, 7, 6, kPen, kBrush), ".......\n.oo....\n.oo....\n.......\n.......\n.......\n");
    SelectObject(d.dc, oldBrush);
    SelectObject(d.dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen1);
    DeleteObject(pen2);
}

TEST_F(GdiShapes, RoundRectCutsCornersByPixelCentres) {
    DibDc d(8, 6, 24);
    HBRUSH brush = CreateSolidBrush(kBrush);
    HPEN pen = CreatePen(PS_SOLID, 1, kPen);
    HGDIOBJ oldBrush = SelectObject(d.dc, brush), oldPen = SelectObject(d.dc, pen);
    // A corner ellipse as large as the rectangle: the pen follows the ellipse, one pixel wide.
    RoundRect(d.dc, 0, 0, 8, 6, 8, 6);
    EXPECT_EQ(Shape(d.dc, 8, 6, kPen, kBrush),
              "..####..\n"
              ".#oooo#.\n"
              "#oooooo#\n"
              "#oooooo#\n"
              ".#oooo#.\n"
              "..####..\n");
    d.Fill(0);
    RoundRect(d.dc, 0, 0, 8, 6, 4, 4);
    // A 4 x 4 corner ellipse cuts only the single corner pixel of each corner.
    EXPECT_EQ(Shape(d.dc, 8, 6, kPen, kBrush), ".######.\n#oooooo#\n#oooooo#\n#oooooo#\n#oooooo#\n.######.\n");
    // Corners of size 0 give the plain rectangle.
    d.Fill(0);
    RoundRect(d.dc, 0, 0, 4, 3, 0, 0);
    // Shape reads five columns so the untouched column 4 shows the right edge is left out, as with
    // Rectangle.
    EXPECT_EQ(Shape(d.dc, 5, 3, kPen, kBrush), "####.\n#oo#.\n####.\n");
    SelectObject(d.dc, oldBrush);
    SelectObject(d.dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
}

TEST_F(GdiShapes, LinesLeaveTheirLastPointOut) {
    DibDc d(6, 5, 16);
    HPEN pen = CreatePen(PS_SOLID, 1, kPen);
    HGDIOBJ old = SelectObject(d.dc, pen);
    POINT previous{};
    MoveToEx(d.dc, 0, 0, nullptr);
    // This draws (0, 0) to (3, 0); the next LineTo starts at (4, 0) and stops at (4, 2).
    LineTo(d.dc, 4, 0);
    LineTo(d.dc, 4, 3);
    // MoveToEx reports the position the last LineTo left, its end point (4, 3), although that
    // pixel was not drawn.
    MoveToEx(d.dc, 0, 4, &previous);
    EXPECT_EQ(previous.x, 4);
    EXPECT_EQ(previous.y, 3);
    POINT diagonal[] = {{0, 4}, {3, 1}};
    // The diagonal sets (0, 4), (1, 3) and (2, 2); its end (3, 1) stays clear.
    Polyline(d.dc, diagonal, 2);
    EXPECT_EQ(Picture(d.dc, 6, 5, kPen), "#####.\n....#.\n..#.#.\n.#....\n#.....\n");
    SelectObject(d.dc, old);
    DeleteObject(pen);
}

TEST_F(GdiShapes, WidePensStampASquareOnEachPoint) {
    DibDc d(6, 5, 16);
    HPEN pen = CreatePen(PS_SOLID, 3, kPen);
    HGDIOBJ old = SelectObject(d.dc, pen);
    MoveToEx(d.dc, 1, 2, nullptr);
    // The line's points are x = 1, 2 and 3 on row 2; each 3 x 3 square spans columns x - 1 to x +
    // 1 and rows 1 to 3, giving columns 0 to 4.
    LineTo(d.dc, 4, 2);
    EXPECT_EQ(Picture(d.dc, 6, 5, kPen), "......\n#####.\n#####.\n#####.\n......\n");
    SelectObject(d.dc, GetStockObject(NULL_PEN));
    d.Fill(0);
    // The null pen draws nothing, even though the current position still moves from (4, 2) to (0,
    // 0).
    LineTo(d.dc, 0, 0);
    EXPECT_EQ(Picture(d.dc, 6, 5, kPen), "......\n......\n......\n......\n......\n");
    SelectObject(d.dc, old);
    DeleteObject(pen);
}

TEST_F(GdiShapes, PixelsOutsideTheSurfaceAreRefused) {
    DibDc d(3, 2, 24);
    // One point past the width, one past the height and one at a negative x.
    for (POINT p : {POINT{3, 0}, POINT{0, 2}, POINT{-1, 0}}) {
        // The error is cleared first so the check below shows that the refused call itself set
        // one.
        SetLastError(0);
        EXPECT_EQ(SetPixel(d.dc, p.x, p.y, kPen), CLR_INVALID);
        EXPECT_EQ(GetPixel(d.dc, p.x, p.y), CLR_INVALID);
        EXPECT_NE(GetLastError(), 0u);
    }
    // SetPixel returns the colour it stored; at 24 bits the colour keeps every bit, so it comes
    // back exactly.
    EXPECT_EQ(SetPixel(d.dc, 2, 1, 0x123456), 0x123456u);
}

TEST_F(GdiShapes, ASurfaceDcDrawsThroughItsOriginAndStopsAtItsClip) {
    auto surface = hostce::Surface::Allocate(10, 8, 16);
    // The window's (0, 0) is the surface's (2, 3); it may draw only in (2, 3)-(6, 6).
    HDC dc = hostce::CreateSurfaceDC(surface, RECT{2, 3, 6, 6}, POINT{2, 3});
    ASSERT_NE(dc, nullptr);
    HBRUSH brush = CreateSolidBrush(kPen);
    RECT everything{-10, -10, 20, 20};
    FillRect(dc, &everything, brush);
    int inside = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) {
            bool drawn = surface->Read(x, y) == kPen;
            EXPECT_EQ(drawn, x >= 2 && x < 6 && y >= 3 && y < 6) << x << "," << y;
            inside += drawn;
        }
    EXPECT_EQ(inside, 12);
    // Window (0, 0) is surface (2, 3), inside the clip; window (4, 0) is surface (6, 3), just past
    // the clip's right edge.
    EXPECT_EQ(GetPixel(dc, 0, 0), kPen);
    EXPECT_EQ(GetPixel(dc, 4, 0), CLR_INVALID);
    // A memory DC copies out of it in its own coordinates.
    DibDc copy(4, 3, 16);
    EXPECT_TRUE(BitBlt(copy.dc, 0, 0, 4, 3, dc, 0, 0, SRCCOPY));
    // The copy's (3, 2) is window (3, 2), that is surface (5, 5), the last pixel inside the clip.
    EXPECT_EQ(GetPixel(copy.dc, 3, 2), kPen);
    EXPECT_EQ(hostce::SurfaceOfDC(dc), surface);
    RECT box{};
    // The clip box is given in window coordinates, so (2, 3)-(6, 6) on the surface reads as (0,
    // 0)-(4, 3).
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, 4);
    EXPECT_EQ(box.bottom, 3);
    // Cutting to (1, 1)-(10, 10) leaves (1, 1)-(4, 3), still one rectangle, and takes window (0,
    // 0) out of the clip.
    EXPECT_EQ(IntersectClipRect(dc, 1, 1, 10, 10), SIMPLEREGION);
    EXPECT_EQ(SetPixel(dc, 0, 0, 0), CLR_INVALID);
    // (5, 5) and beyond lies outside (1, 1)-(4, 3), so the clip becomes empty.
    EXPECT_EQ(IntersectClipRect(dc, 5, 5, 10, 10), NULLREGION);
    DeleteObject(brush);
    EXPECT_TRUE(DeleteDC(dc));
}
