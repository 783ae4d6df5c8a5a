// The surface's tint and its two-colour gradients, with the system's gradient fill or computed
// pixel by pixel.
#include "framework/qorsurface.h"
#include "framework/qorsurfacerows.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

bool DeepEnough(int bpp) { return bpp == 16 || bpp == 24 || bpp == 32; }

// The rectangle cut to the surface; empty (right <= left or bottom <= top) when nothing is left.
RECT ClipToSurface(const RECT& rect, const CQorSurface& s) {
    return RECT{std::max<LONG>(rect.left, 0), std::max<LONG>(rect.top, 0), std::min<LONG>(rect.right, s.Width()),
                std::min<LONG>(rect.bottom, s.Height())};
}

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The colour sums of step i of a gradient of length n: each channel second x f + first x (255 - f)
// with f = truncate(255 x (1 - i / n)) in single precision; the 8-bit channel is the sum >> 8.
struct ChannelSums {
    unsigned r, g, b;
};
ChannelSums GradientStep(COLORREF first, COLORREF second, int i, int n) {
    unsigned f = unsigned(255.0f * (1.0f - float(i) / float(n)));
    auto mix = [f](unsigned a, unsigned b) { return b * f + a * (255 - f); };
    return {mix(GetRValue(first), GetRValue(second)), mix(GetGValue(first), GetGValue(second)),
            mix(GetBValue(first), GetBValue(second))};
}

uint16_t Pack16(const ChannelSums& s) { return uint16_t((s.r & 0xF800) | (s.g >> 10) << 5 | s.b >> 11); }

// Spreads the first `filled` bytes of a run of `total` bytes over the whole run, copying what is
// there already each time, so the run fills in about log2(total / filled) copies.
void SpreadRun(BYTE* run, size_t filled, size_t total) {
    while (filled < total) {
        size_t step = std::min(filled, total - filled);
        std::memcpy(run + filled, run, step);
        filled += step;
    }
}

}  // namespace

HRESULT CQorSurface::Tint(RECT* rect, COLORREF colour, int strength) {
    if (!rect || !pixels || !DeepEnough(Bpp())) return E_INVALIDARG;
    int s = std::clamp(strength, 0, 255);
    *rect = ClipToSurface(*rect, *this);
    if (IsEmpty(*rect)) return S_OK;
    if (Bpp() == 16)
        Tint16(*rect, colour, s);
    else
        Tint24(*rect, colour, s);
    return S_OK;
}

// Each channel c becomes (colour x s + c x (255 - s)) >> 8, so even strength 255 leaves a channel
// of 255 at 254: the formula is kept as it is, exactly.
void CQorSurface::Tint16(const RECT& rect, COLORREF colour, int s) {
    unsigned cr = GetRValue(colour) * s, cg = GetGValue(colour) * s, cb = GetBValue(colour) * s, is = 255 - s;
    const uint16_t key = 0xF81F;  // the key colour 0xF800F8 in RGB565
    for (int y = rect.top; y < rect.bottom; ++y) {
        uint16_t* row = reinterpret_cast<uint16_t*>(PixelRow(*this, y));
        for (int x = rect.left; x < rect.right; ++x) {
            // Without a branch, so that several pixels go at once; the key colour stays.
            unsigned w = row[x];
            unsigned r = (cr + ((w >> 8) & 0xF8) * is) >> 8;
            unsigned g = (cg + ((w >> 3) & 0xFC) * is) >> 8;
            unsigned b = (cb + ((w & 0x1F) << 3) * is) >> 8;
            unsigned tinted = (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
            row[x] = uint16_t(w == key ? w : tinted);
        }
    }
}

void CQorSurface::Tint24(const RECT& rect, COLORREF colour, int s) {
    unsigned add[3] = {GetBValue(colour) * unsigned(s), GetGValue(colour) * unsigned(s),
                       GetRValue(colour) * unsigned(s)};
    unsigned is = 255 - s;
    int step = Bpp() / 8;
    for (int y = rect.top; y < rect.bottom; ++y) {
        BYTE* p = PixelRow(*this, y) + rect.left * step;
        for (int x = rect.left; x < rect.right; ++x, p += step) {
            if (p[0] == 0xF8 && p[1] == 0 && p[2] == 0xF8) continue;  // the key colour
            for (int c = 0; c < 3; ++c) p[c] = BYTE((add[c] + p[c] * is) >> 8);
        }
    }
}

namespace {

HRESULT SystemGradient(HDC dc, const RECT& rect, COLORREF first, COLORREF second, ULONG mode) {
    if (!dc) return E_INVALIDARG;
    TRIVERTEX v[2] = {
        {rect.left, rect.top, COLOR16(GetRValue(first) << 8), COLOR16(GetGValue(first) << 8),
         COLOR16(GetBValue(first) << 8), 0},
        {rect.right, rect.bottom, COLOR16(GetRValue(second) << 8), COLOR16(GetGValue(second) << 8),
         COLOR16(GetBValue(second) << 8), 0},
    };
    GRADIENT_RECT mesh{0, 1};
    GradientFill(dc, v, 2, &mesh, 1, mode);
    return S_OK;
}

}  // namespace

HRESULT CQorSurface::VerticalGradient(const RECT& rect, COLORREF first, COLORREF second, BOOL perPixel) {
    if (!perPixel) return SystemGradient(dc, rect, first, second, GRADIENT_FILL_RECT_V);
    return PixelGradient(rect, first, second, true);
}

HRESULT CQorSurface::HorizontalGradient(const RECT& rect, COLORREF first, COLORREF second, BOOL perPixel) {
    if (!perPixel) return SystemGradient(dc, rect, first, second, GRADIENT_FILL_RECT_H);
    return PixelGradient(rect, first, second, false);
}

HRESULT CQorSurface::PixelGradient(const RECT& rect, COLORREF first, COLORREF second, bool vertical) {
    if (!dc || !pixels || !DeepEnough(Bpp())) return E_INVALIDARG;
    // The colours follow the whole rectangle; only its part inside the surface is written.
    RECT clipped = ClipToSurface(rect, *this);
    if (IsEmpty(clipped)) return S_OK;
    if (vertical) {
        if (Bpp() == 16)
            VerticalGradient16(rect, clipped, first, second);
        else
            VerticalGradient24(rect, clipped, first, second);
    } else {
        if (Bpp() == 16)
            HorizontalGradient16(rect, clipped, first, second);
        else
            HorizontalGradient24(rect, clipped, first, second);
    }
    return S_OK;
}

// Vertical: step i = 0 is the bottom row, so the bottom row has the second colour. Each row is one
// colour, written at the row's left and spread to its right by doubling copies.
void CQorSurface::VerticalGradient16(const RECT& rect, const RECT& clipped, COLORREF first, COLORREF second) {
    int n = rect.bottom - rect.top;
    size_t bytes = size_t(clipped.right - clipped.left) * 2;
    for (int y = clipped.top; y < clipped.bottom; ++y) {
        uint16_t word = Pack16(GradientStep(first, second, rect.bottom - 1 - y, n));
        BYTE* run = PixelRow(*this, y) + clipped.left * 2;
        std::memcpy(run, &word, 2);
        SpreadRun(run, 2, bytes);
    }
}

void CQorSurface::VerticalGradient24(const RECT& rect, const RECT& clipped, COLORREF first, COLORREF second) {
    int n = rect.bottom - rect.top, step = Bpp() / 8;
    size_t bytes = size_t(clipped.right - clipped.left) * step;
    for (int y = clipped.top; y < clipped.bottom; ++y) {
        ChannelSums s = GradientStep(first, second, rect.bottom - 1 - y, n);
        BYTE* run = PixelRow(*this, y) + clipped.left * step;
        run[0] = BYTE(s.b >> 8), run[1] = BYTE(s.g >> 8), run[2] = BYTE(s.r >> 8);
        if (step == 4) run[3] = 0;
        SpreadRun(run, step, bytes);
    }
}

// Horizontal: step i = 0 is the left column, so the left edge has the second colour. The top row
// of the clipped area is computed and copied to every row below it.
void CQorSurface::HorizontalGradient16(const RECT& rect, const RECT& clipped, COLORREF first, COLORREF second) {
    int n = rect.right - rect.left;
    uint16_t* top = reinterpret_cast<uint16_t*>(PixelRow(*this, clipped.top));
    for (int x = clipped.left; x < clipped.right; ++x) top[x] = Pack16(GradientStep(first, second, x - rect.left, n));
    size_t bytes = size_t(clipped.right - clipped.left) * 2;
    for (int y = clipped.top + 1; y < clipped.bottom; ++y)
        std::memcpy(PixelRow(*this, y) + clipped.left * 2, top + clipped.left, bytes);
}

void CQorSurface::HorizontalGradient24(const RECT& rect, const RECT& clipped, COLORREF first, COLORREF second) {
    int n = rect.right - rect.left, step = Bpp() / 8;
    BYTE* top = PixelRow(*this, clipped.top);
    for (int x = clipped.left; x < clipped.right; ++x) {
        ChannelSums s = GradientStep(first, second, x - rect.left, n);
        BYTE* p = top + x * step;
        p[0] = BYTE(s.b >> 8), p[1] = BYTE(s.g >> 8), p[2] = BYTE(s.r >> 8);
        if (step == 4) p[3] = 0;
    }
    size_t bytes = size_t(clipped.right - clipped.left) * step;
    for (int y = clipped.top + 1; y < clipped.bottom; ++y)
        std::memcpy(PixelRow(*this, y) + clipped.left * step, top + clipped.left * step, bytes);
}
