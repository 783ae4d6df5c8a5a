// A small screen drawn into a 480 x 640 16-bit window surface and compared with its reference
// picture, kept beside the tests (VESK_UPDATE_PICTURES=1 rewrites it).
#include <devicetest.h>
#include <pixels.h>
#include <screenink.h>
#include <testfont.h>
#include <string>

#include "gdi/surface.h"
#include "gdi_fixture.h"
#include "gdi_smallscreen.h"

using namespace hostce::test;

namespace {

// The reference pictures beside the tests (a compiler cache may make __FILE__ relative).
std::string PicturePath(const char* name) { return std::string(HOSTCE_TEST_PICTURES) + "/" + name; }

}  // namespace

class GdiScreen : public DeviceTest {};

TEST_F(GdiScreen, ASmallScreenMatchesItsReferencePicture) {
    InstallTestFont();
    auto surface = hostce::Surface::Allocate(480, 640, 16);
    HDC dc = hostce::CreateSurfaceDC(surface, RECT{0, 0, 480, 640}, POINT{0, 0});
    gditest::DrawSmallScreen(dc);
    EXPECT_EQ(CompareWithPng(dc, PicturePath("gdi_screen.png")), "");
    // A saved picture reads back as the same pixels.
    std::string saved = device.Root() + "/screen.png";
    ASSERT_TRUE(SavePng(dc, saved));
    EXPECT_EQ(CompareWithPng(dc, saved), "");
    DeleteDC(dc);
}

// The test kit's ink checks see a line of text on a shaded band, tell it from a plain fill and from
// nothing, and compare regions of two pictures.
TEST_F(GdiScreen, InkChecksTellTextFromAFillAndFromNothing) {
    InstallTestFont();
    gditest::DibDc a(120, 40, 32), b(120, 40, 32);
    for (gditest::DibDc* pic : {&a, &b}) {
        // A band that shades from row to row, as the title bands do.
        for (int y = 0; y < 40; ++y) {
            HBRUSH brush = CreateSolidBrush(RGB(40 + y * 4, 80, 160));
            RECT row{0, y, 120, y + 1};
            FillRect(pic->dc, &row, brush);
            DeleteObject(brush);
        }
    }
    SetBkMode(a.dc, TRANSPARENT);
    SetTextColor(a.dc, RGB(255, 255, 255));
    RECT textBox{4, 4, 80, 36};
    DrawTextW(a.dc, u"Title", -1, &textBox, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT block{90, 0, 120, 40};
    FillRect(a.dc, &block, red);
    DeleteObject(red);

    auto pa = PictureOf(a.dc), pb = PictureOf(b.dc);
    ASSERT_TRUE(pa && pb);
    EXPECT_TRUE(HoldsText(*pa, RECT{0, 0, 85, 40}));
    EXPECT_FALSE(HoldsText(*pb, RECT{0, 0, 85, 40})) << "a shaded band alone";
    EXPECT_FALSE(HoldsText(*pa, RECT{90, 0, 120, 40})) << "a plain fill";
    EXPECT_FALSE(HoldsInk(*pa, RECT{92, 2, 118, 38}));
    EXPECT_EQ(ColourAt(*pa, 100, 10), RGB(255, 0, 0));
    EXPECT_EQ(ColourAt(*pa, 120, 10), CLR_INVALID);
    EXPECT_EQ(BackgroundOf(*pa, RECT{80, 0, 200, 40}), RGB(255, 0, 0)) << "cut to the picture";
    EXPECT_EQ(PixelsOfColour(*pa, RECT{0, 0, 120, 40}, RGB(255, 0, 0)), 30 * 40);
    // The text's extent along its middle row, against that row's band colour.
    RECT ink = InkBounds(*pa, RECT{0, 20, 85, 21}, ColourAt(*pb, 0, 20));
    EXPECT_GE(ink.left, 4);
    EXPECT_GT(ink.right, ink.left + 10);
    EXPECT_LT(ink.right, 80);
    RECT none = InkBounds(*pb, RECT{0, 20, 85, 21});
    EXPECT_TRUE(none.left == 0 && none.right == 0 && none.top == 0 && none.bottom == 0);
    // The text's region differs from the bare band; the band below the text's rows does not.
    EXPECT_EQ(CompareRegions(*pa, *pb, RECT{0, 38, 85, 40}), "");
    EXPECT_NE(CompareRegions(*pa, *pb, RECT{0, 0, 85, 40}), "");
    EXPECT_EQ(DifferingPixels(*pa, RECT{90, 0, 120, 40}, *pb, POINT{90, 0}), 30 * 40);
    EXPECT_EQ(DifferingPixels(*pa, RECT{110, 0, 130, 1}, *pa, POINT{110, 0}), 10) << "outside counts as differing";
}
