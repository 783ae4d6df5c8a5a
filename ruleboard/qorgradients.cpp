// Rounded and diagonal gradients, per pixel at 16 and at 24 or 32 bits.
#include "ruleboard/qorgradients.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "framework/qordraw.h"
#include "framework/qorsurfacerows.h"

namespace {

// A surface is drawable only with a DC, a pixel buffer and a depth of 16, 24 or 32 bits, because
// those are the only pixel layouts ReplaceHollow and DiagonalGradient write.
bool Drawable(const CQorSurface& s) { return s.dc && s.pixels && (s.Bpp() == 16 || s.Bpp() == 24 || s.Bpp() == 32); }

// Intersects the rectangle with the surface bounds. A rectangle wholly outside gives right <= left
// or bottom <= top, and the callers' loops then do nothing.
RECT ClipToSurface(const RECT& rect, const CQorSurface& s) {
    return RECT{std::max<LONG>(rect.left, 0), std::max<LONG>(rect.top, 0), std::min<LONG>(rect.right, s.Width()),
                std::min<LONG>(rect.bottom, s.Height())};
}

// Each channel (x x (255 - u) + y x u) >> 8.
COLORREF Blend(COLORREF x, COLORREF y, unsigned u) {
    // The weights add to 255 but the sum is shifted by 8, so an end colour comes out one step
    // darker. For example, mix(255, 0) with u = 0 gives 255 * 255 >> 8 = 254.
    auto mix = [u](unsigned a, unsigned b) { return (a * (255 - u) + b * u) >> 8; };
    return RGB(mix(GetRValue(x), GetRValue(y)), mix(GetGValue(x), GetGValue(y)), mix(GetBValue(x), GetBValue(y)));
}

// Keeps the top 5 bits of red, the top 6 of green and the top 5 of blue, in RGB565 order; white
// packs to 0xFFFF.
uint16_t Pack16(COLORREF c) {
    return uint16_t((GetRValue(c) >> 3) << 11 | (GetGValue(c) >> 2) << 5 | GetBValue(c) >> 3);
}

// Replaces the hollow pixels of the rectangle, row by row, with the colour the row function gives
// for row i counted from the bottom (0) of n rows.
template <typename RowColour>
void ReplaceHollow(CQorSurface& s, const RECT& rect, RowColour colourOf) {
    RECT c = ClipToSurface(rect, s);
    // n comes from the unclipped rectangle, so a partly off-surface rectangle keeps the same blend
    // as a whole one.
    int n = rect.bottom - rect.top;
    if (c.right <= c.left || c.bottom <= c.top || n <= 0) return;
    if (s.Bpp() == 16) {
        const uint16_t hollow = 0xF83F;  // 0xF804F8 narrowed to RGB565
        for (int y = c.top; y < c.bottom; ++y) {
            uint16_t* row = reinterpret_cast<uint16_t*>(PixelRow(s, y));
            // The row index counts up from the unclipped bottom. With top 10 and bottom 14 (n =
            // 4), y = 13 gives i = 0 and y = 10 gives i = 3. The colour is worked out once per
            // row.
            uint16_t word = Pack16(colourOf(rect.bottom - 1 - y, n));
            for (int x = c.left; x < c.right; ++x)
                if (row[x] == hollow) row[x] = word;
        }
    } else {
        // Pixels are 3 or 4 bytes in blue, green, red order. Only the first three bytes are
        // compared and written, so a fourth byte is left as it was.
        int step = s.Bpp() / 8;
        for (int y = c.top; y < c.bottom; ++y) {
            BYTE* p = PixelRow(s, y) + c.left * step;
            COLORREF colour = colourOf(rect.bottom - 1 - y, n);
            for (int x = c.left; x < c.right; ++x, p += step)
                if (p[0] == 0xF8 && p[1] == 0x04 && p[2] == 0xF8)
                    p[0] = GetBValue(colour), p[1] = GetGValue(colour), p[2] = GetRValue(colour);
        }
    }
}

}  // namespace

int RoundedGradient(CQorSurface& surface, const RECT& rect, COLORREF outline, int cornerWidth, int cornerHeight,
                    COLORREF top, COLORREF bottom) {
    if (!Drawable(surface)) return E_INVALIDARG;
    // The interior is filled with the hollow colour so that ReplaceHollow can find it. Any pixel
    // in the rectangle holding that exact colour is replaced as well, even one the rounded
    // rectangle did not draw.
    int result = QorRoundRect(surface.dc, rect, kQorHollowColor, outline, cornerWidth, cornerHeight);
    ReplaceHollow(surface, rect, [&](int i, int n) {
        // u grows towards the bottom. With n = 4, the top row (i = 3) gives u = 63, mostly the top
        // colour, and the bottom row (i = 0) gives u = 255, the bottom colour.
        unsigned u = unsigned(int(255.0f * (1.0f - float(i) / float(n))));
        return Blend(top, bottom, u);
    });
    return result;
}

int RoundedGradient4(CQorSurface& surface, const RECT& rect, COLORREF outline, int cornerWidth, int cornerHeight,
                     COLORREF a, COLORREF b, COLORREF c, COLORREF d) {
    if (!Drawable(surface)) return E_INVALIDARG;
    int result = QorRoundRect(surface.dc, rect, kQorHollowColor, outline, cornerWidth, cornerHeight);
    ReplaceHollow(surface, rect, [&](int i, int n) {
        // The lower blend takes rows i <= n/2, the middle included. With n = 10: i = 0 gives u =
        // 255 (d), i = 5 gives u = 0 (c), i = 6 gives u = 204 towards b, and i = 9 gives u = 51
        // towards a.
        bool lower = i <= n / 2;
        float t = 1.0f - float(i) / float(n);
        if (lower) t -= 0.5f;
        unsigned u = unsigned(std::clamp(int(t * 2.0f * 255.0f), 0, 255));
        return lower ? Blend(c, d, u) : Blend(a, b, u);
    });
    return result;
}

HRESULT DiagonalGradient(CQorSurface& surface, const RECT& rect, COLORREF first, COLORREF second) {
    if (!Drawable(surface)) return E_INVALIDARG;
    int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (w <= 0 || h <= 0) return S_OK;
    // One column as high as the rectangle and its width together holds every step.
    CQorSurface strip;
    // The strip is built in the target's depth so its pixels can be copied byte for byte. Row j +
    // k reaches at most (w - 1) + (h - 1), inside its h + w rows.
    HRESULT hr = strip.CreateSize(surface.dc, 1, h + w, FALSE, TRUE, FALSE, surface.Bpp());
    if (FAILED(hr)) return hr;
    strip.VerticalGradient(RECT{0, 0, 1, h + w}, first, second, TRUE);
    // j and k are measured from the unclipped rectangle, so clipping does not shift the pattern.
    RECT c = ClipToSurface(rect, surface);
    int step = surface.Bpp() / 8;
    for (int y = c.top; y < c.bottom; ++y) {
        BYTE* out = PixelRow(surface, y);
        for (int x = c.left; x < c.right; ++x) {
            int j = x - rect.left, k = y - rect.top;
            // Pixels with the same j + k share a strip row: (2, 3) and (5, 0) both read row 5.
            // Colour is therefore constant along each anti-diagonal and moves from the first
            // colour at the top-left to the second at the bottom-right.
            std::memcpy(out + x * step, PixelRow(strip, j + k), size_t(step));
        }
    }
    return S_OK;
}
