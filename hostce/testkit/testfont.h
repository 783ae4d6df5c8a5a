// The test kit's font with fixed metrics, so text layout can be checked to the pixel on any
// FreeType version: every printable character is a solid 5 x 8 box standing on the baseline in a
// cell 6 wide and 10 high (ascent 8, descent 2); the space is an empty cell.
#pragma once

namespace hostce::test {

inline constexpr char16_t kTestFontFace[] = u"Vesk Box";
inline constexpr int kTestFontAdvance = 6;
inline constexpr int kTestFontBoxWidth = 5;
inline constexpr int kTestFontAscent = 8;
inline constexpr int kTestFontHeight = 10;

// Writes the font into the current device and makes kTestFontFace (regular and bold) resolve to it.
void InstallTestFont();

}  // namespace hostce::test
