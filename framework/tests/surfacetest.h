// The fixture of the surface and drawing tests: a temporary device whose display depth is asked
// afresh by every test, and a row of a surface read as characters.
#pragma once

#include "framework/qorsurface.h"

#include <devicetest.h>
#include <string>

inline constexpr COLORREF kRed = RGB(0xF8, 0, 0), kBlue = RGB(0, 0, 0xF8);

class QorSurfaceTest : public hostce::test::DeviceTest {
protected:
    void SetUp() override { QorForgetDisplayBpp(); }
    void TearDown() override { QorForgetDisplayBpp(); }
};

// Which columns of a row have the colour: '#' yes, '.' no.
inline std::string Row(const CQorSurface& s, int y, COLORREF colour) {
    std::string out;
    for (int x = 0; x < s.Width(); ++x) out += s.GetPixel(x, y) == colour ? '#' : '.';
    return out;
}
