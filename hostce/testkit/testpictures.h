// Picture files made on the spot for tests: PNG with or without transparency, and JPEG.
#pragma once

#include <hostce/types.h>
#include <cstdint>
#include <functional>
#include <string>

#include "phonefiles.h"  // WritePhoneFile puts the pictures on the phone

namespace hostce::test {

// A PNG of width x height whose pixel (x, y) is pixel(x, y) as 0xAARRGGBB; with alpha false the
// file has no alpha channel (the top byte is ignored).
std::string PngBytes(int width, int height, const std::function<uint32_t(int x, int y)>& pixel, bool alpha);
// A PNG of one colour.
std::string SolidPng(int width, int height, COLORREF colour);
// A JPEG (quality 95) of width x height whose pixel (x, y) is pixel(x, y) as a COLORREF.
std::string JpegBytes(int width, int height, const std::function<COLORREF(int x, int y)>& pixel);

}  // namespace hostce::test
