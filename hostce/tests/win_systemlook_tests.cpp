// The painter of the phone's own look: what it draws, and the DC it hands back as it came.
#include <devicetest.h>
#include <hostce/systemlook.h>

#include <string>
#include <vector>

#include "gdi_fixture.h"

using gditest::DibDc;
using hostce::look::Painter;

class SystemLook : public hostce::test::DeviceTest {};

namespace {

const COLORREF kRed = RGB(0xF0, 0x10, 0x10), kBlue = RGB(0x10, 0x10, 0xF0), kWhite = RGB(0xFF, 0xFF, 0xFF);

// The DC's selections and text settings, to compare before and after a painter.
struct DcState {
    HGDIOBJ font, pen, brush;
    COLORREF ink;
    int mode;
    bool operator==(const DcState&) const = default;
};
DcState StateOf(HDC dc) {
    return {GetCurrentObject(dc, OBJ_FONT), GetCurrentObject(dc, OBJ_PEN), GetCurrentObject(dc, OBJ_BRUSH),
            GetTextColor(dc), GetBkMode(dc)};
}

}  // namespace

TEST_F(SystemLook, EachPainterHandsTheDcBackAsItCameAndFreesTheFontsItMade) {
    // The paths the system windows take: fills alone (a part without text), one font, fonts
    // changed back and forth, a font asked for again.
    const std::vector<std::vector<std::pair<int, bool>>> cases = {
        {}, {{13, true}}, {{13, true}, {10, false}, {13, false}, {13, true}}};
    for (const auto& fonts : cases) {
        SCOPED_TRACE(fonts.size());
        DibDc dib(40, 40, 32);
        LOGFONTW logical = hostce::look::SystemFont(9, false);
        HFONT own = CreateFontIndirectW(&logical);
        HGDIOBJ before = SelectObject(dib.dc, own);
        SetTextColor(dib.dc, RGB(1, 2, 3));
        SetBkMode(dib.dc, OPAQUE);
        DcState was = StateOf(dib.dc);
        std::vector<HGDIOBJ> made;
        {
            Painter paint(dib.dc);
            paint.Fill(RECT{0, 0, 40, 40}, kWhite);
            paint.Rounded(RECT{2, 2, 30, 30}, 8, kBlue, kRed, 2);
            EXPECT_EQ(GetCurrentObject(dib.dc, OBJ_PEN), was.pen);
            EXPECT_EQ(GetCurrentObject(dib.dc, OBJ_BRUSH), was.brush);
            for (auto [height, bold] : fonts) {
                paint.UseFont(height, bold);
                made.push_back(GetCurrentObject(dib.dc, OBJ_FONT));
                paint.Text(RECT{0, 0, 40, 20}, u"Ag", kRed, DT_LEFT | DT_SINGLELINE);
            }
        }
        EXPECT_TRUE(StateOf(dib.dc) == was);
        for (size_t i = 0; i < made.size(); ++i) {
            EXPECT_NE(made[i], HGDIOBJ(own));
            EXPECT_EQ(GetObjectType(made[i]), 0u) << "font " << i << " outlived its painter";
        }
        if (made.size() == 4) {
            EXPECT_EQ(made[0], made[3]) << "a height and weight asked for again was made again";
        }
        SelectObject(dib.dc, before);
        DeleteObject(own);
    }
}

TEST_F(SystemLook, ARoundedShapeHasItsEdgeOfItsWidthAroundItsFaceAndTextNoBackground) {
    DibDc dib(24, 24, 32);
    SetBkMode(dib.dc, OPAQUE);
    SetBkColor(dib.dc, kRed);
    {
        Painter paint(dib.dc);
        paint.Fill(RECT{0, 0, 24, 24}, kWhite);
        paint.Rounded(RECT{0, 0, 20, 20}, 8, kBlue, kRed, 2);
    }
    // Across the middle row: two pixels of edge, then the face; the corner outside the curve stays.
    EXPECT_EQ(GetPixel(dib.dc, 0, 10), kRed);
    EXPECT_EQ(GetPixel(dib.dc, 1, 10), kRed);
    EXPECT_EQ(GetPixel(dib.dc, 2, 10), kBlue);
    EXPECT_EQ(GetPixel(dib.dc, 19, 10), kRed);
    EXPECT_EQ(GetPixel(dib.dc, 20, 10), kWhite);
    EXPECT_EQ(GetPixel(dib.dc, 0, 0), kWhite);

    // The text leaves the paper around its glyphs: no box in the DC's background colour.
    {
        Painter paint(dib.dc);
        paint.Fill(RECT{0, 0, 24, 24}, kWhite);
        paint.UseFont(13, true);
        paint.Text(RECT{0, 0, 24, 24}, u"i", kBlue, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    int paper = 0, red = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            COLORREF c = GetPixel(dib.dc, x, y);
            paper += c == kWhite;
            red += c == kRed;
        }
    EXPECT_EQ(red, 0);
    EXPECT_GT(paper, 24 * 24 / 2);
    EXPECT_LT(paper, 24 * 24);
}
