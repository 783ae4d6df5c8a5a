// A small screen drawn into a 480 x 640 16-bit window surface and compared with its reference
// picture, kept beside the tests (VESK_UPDATE_PICTURES=1 rewrites it).
#include <devicetest.h>
#include <pixels.h>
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
