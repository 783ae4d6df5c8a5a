// The small screen of the picture tests: a 480 x 640 picture of a list page drawn with the GDI calls
// the suite uses, text in the test kit's fixed-metric font. Its reference is pictures/gdi_screen.png.
#pragma once

#include <hostce/gdi.h>
#include <testfont.h>

#include "gdi_fixture.h"

namespace gditest {

inline void Gradient(HDC dc, RECT r, COLORREF top, COLORREF bottom) {
    TRIVERTEX v[2] = {
        {r.left, r.top, COLOR16(GetRValue(top) << 8), COLOR16(GetGValue(top) << 8), COLOR16(GetBValue(top) << 8), 0},
        {r.right, r.bottom, COLOR16(GetRValue(bottom) << 8), COLOR16(GetGValue(bottom) << 8),
         COLOR16(GetBValue(bottom) << 8), 0}};
    GRADIENT_RECT mesh{0, 1};
    GradientFill(dc, v, 2, &mesh, 1, GRADIENT_FILL_RECT_V);
}

// Background, header, a list of rows with text, a rounded button, a polyline and a keyed icon.
inline void DrawSmallScreen(HDC dc) {
    Gradient(dc, RECT{0, 0, 480, 640}, 0x666666, 0x000000);
    Gradient(dc, RECT{0, 0, 480, 32}, 0xF8F5ED, 0x989896);
    LOGFONTW log{};
    log.lfHeight = hostce::test::kTestFontHeight;
    for (int i = 0; hostce::test::kTestFontFace[i]; ++i) log.lfFaceName[i] = hostce::test::kTestFontFace[i];
    HFONT font = CreateFontIndirectW(&log);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, 0x000000);
    RECT title{0, 0, 480, 32};
    DrawTextW(dc, u"Favourites", -1, &title, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    HPEN line = CreatePen(PS_SOLID, 1, 0x808080);
    HGDIOBJ oldPen = SelectObject(dc, line);
    const char16_t* names[] = {u"Ada Lovelace", u"Grace Hopper", u"Alan Turing",
                               u"A name much too long for its row of the list"};
    SetTextColor(dc, 0xFFFFFF);
    for (int i = 0; i < 4; ++i) {
        RECT row{16, 48 + i * 40, 200, 88 + i * 40};
        DrawTextW(dc, names[i], -1, &row, DT_LEFT | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
        MoveToEx(dc, 16, row.bottom - 1, nullptr);
        LineTo(dc, 464, row.bottom - 1);
    }
    HBRUSH fill = CreateSolidBrush(0x39AF77);
    HPEN edge = CreatePen(PS_SOLID, 2, 0xFFFFFF);
    HGDIOBJ oldBrush = SelectObject(dc, fill);
    SelectObject(dc, edge);
    RoundRect(dc, 140, 560, 340, 610, 20, 20);
    SetTextColor(dc, 0xFFFFFF);
    RECT button{140, 560, 340, 610};
    DrawTextW(dc, u"&Call", -1, &button, DT_CENTER | DT_VCENTER);
    SelectObject(dc, line);
    POINT zigzag[] = {{300, 300}, {340, 260}, {380, 300}, {420, 260}, {460, 300}};
    Polyline(dc, zigzag, 5);
    // A 24-bit icon with a key-coloured border, copied with the key left out.
    gditest::DibDc icon(24, 24, 24);
    icon.Fill(0xF800F8);
    HBRUSH red = CreateSolidBrush(0x0D0DA0);
    RECT inner{4, 4, 20, 20};
    FillRect(icon.dc, &inner, red);
    TransparentBlt(dc, 420, 4, 24, 24, icon.dc, 0, 0, 24, 24, 0xF800F8);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldFont);
    DeleteObject(red);
    DeleteObject(fill);
    DeleteObject(edge);
    DeleteObject(line);
    DeleteObject(font);
}

}  // namespace gditest
