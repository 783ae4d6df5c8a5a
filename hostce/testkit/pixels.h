// Pixel tools for tests: the screen's format as a device setting, and pictures of surfaces saved
// as PNG and compared with reference pictures kept beside the tests.
#pragma once

#include <hostce/gdi.h>
#include <string>

namespace hostce {
struct Surface;
}

namespace hostce::test {

// Sets the current device's screen (480 x 640 at 16 bits on a fresh device).
void SetScreenFormat(int width, int height, int bpp);
// Writes the whole surface the DC draws into, or the picture, as PNG.
bool SavePng(HDC dc, const std::string& path);
bool SavePng(const Surface& picture, const std::string& path);
// Writes the composed screen (GetDC(NULL)) as PNG.
bool SaveScreen(const std::string& path);
// Compares the DC's whole surface with a PNG picture: "" when every pixel matches, otherwise what
// differs first. With VESK_UPDATE_PICTURES set in the environment the picture is (re)written
// instead, and the comparison passes.
std::string CompareWithPng(HDC dc, const std::string& path);

}  // namespace hostce::test
