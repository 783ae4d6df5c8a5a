// The surface's blits: the four blit modes, the alpha blend by mask and global alpha, the mask
// copies, clipping, tiling and the masks made from a grey picture or from two renders.
#include "framework/qorsurface.h"
#include "framework/qorsurfacerows.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// v / 255 truncated, exact for every v up to 255 x 255.
inline unsigned Div255(unsigned v) { return (v * 0x8081u) >> 23; }

// x mod n in 0..n - 1, also for a negative x.
inline int Mod(int x, int n) {
    int m = x % n;
    return m < 0 ? m + n : m;
}

}  // namespace

HRESULT CQorSurface::BlockCopy(int x, int y, int width, int height, const CQorSurface& source, int sourceX,
                               int sourceY) {
    if (BitBlt(dc, x, y, width, height, source.dc, sourceX, sourceY, SRCCOPY)) return S_OK;
    return QorLastErrorResult();
}

HRESULT CQorSurface::Blit(int x, int y, int width, int height, const CQorSurface& source, int sourceX, int sourceY,
                          int mode, BYTE globalAlpha) {
    if (!dc || !source.dc) return E_INVALIDARG;
    bool canBlend = source.alpha && source.pixels && pixels;
    HRESULT hr;
    switch (mode) {
        case 0:
            return BlockCopy(x, y, width, height, source, sourceX, sourceY);
        case 2:
            hr = BlockCopy(x, y, width, height, source, sourceX, sourceY);
            if (FAILED(hr) || !source.alpha) return hr;
            return BlitMask(x, y, width, height, source, sourceX, sourceY, FALSE);
        case 3:
            hr = canBlend ? AlphaBlend(x, y, width, height, source, sourceX, sourceY, globalAlpha)
                          : BlockCopy(x, y, width, height, source, sourceX, sourceY);
            if (FAILED(hr) || !source.alpha) return hr;
            return BlitMask(x, y, width, height, source, sourceX, sourceY, TRUE);
        default:
            if (canBlend) return AlphaBlend(x, y, width, height, source, sourceX, sourceY, globalAlpha);
            return BlockCopy(x, y, width, height, source, sourceX, sourceY);
    }
}

HRESULT CQorSurface::BlitRect(const RECT& rect, const CQorSurface& source, int sourceX, int sourceY, int mode,
                              BYTE globalAlpha) {
    return Blit(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, source, sourceX, sourceY, mode,
                globalAlpha);
}

HRESULT CQorSurface::ClipBlit(int* x, int* y, int* width, int* height, const CQorSurface& source, int* sourceX,
                              int* sourceY) const {
    if (!x || !y || !width || !height || !sourceX || !sourceY) return E_INVALIDARG;
    // Worked in 64 bits so that no position near the ends of the int range wraps.
    int64_t dx = *x, dy = *y, w = *width, h = *height, sx = *sourceX, sy = *sourceY;
    if (dx < 0) sx -= dx, w += dx, dx = 0;
    if (dy < 0) sy -= dy, h += dy, dy = 0;
    w = std::min<int64_t>(w, Width() - dx);
    h = std::min<int64_t>(h, Height() - dy);
    w = std::min<int64_t>(w, source.Width() - sx);
    h = std::min<int64_t>(h, source.Height() - sy);
    // Nothing left to draw is refused like a bad position, so no loop ever runs on an empty area.
    if (dx >= Width() || dy >= Height() || sx < 0 || sy < 0 || w <= 0 || h <= 0) return E_INVALIDARG;
    *x = int(dx), *y = int(dy), *width = int(w), *height = int(h), *sourceX = int(sx), *sourceY = int(sy);
    return S_OK;
}

HRESULT CQorSurface::AlphaBlend(int x, int y, int width, int height, const CQorSurface& source, int sourceX,
                                int sourceY, BYTE globalAlpha) {
    if (!pixels || !source.pixels || !source.alpha || Bpp() != source.Bpp() || (Bpp() != 16 && Bpp() != 24))
        return E_INVALIDARG;
    HRESULT hr = ClipBlit(&x, &y, &width, &height, source, &sourceX, &sourceY);
    if (FAILED(hr)) return hr;
    if (Bpp() == 16) return AlphaBlend16(x, y, width, height, source, sourceX, sourceY, globalAlpha);
    return AlphaBlend24(x, y, width, height, source, sourceX, sourceY, globalAlpha);
}

namespace {

// One row of the 16-bit blend, written without branches so that the compiler can work on several
// pixels at once: every pixel is blended and then a = 0 keeps the destination, a = 255 takes the
// source unchanged.
template <bool Scaled>
void BlendPixels16(uint16_t* d, const uint16_t* s, const BYTE* m, int width, unsigned globalAlpha) {
    for (int i = 0; i < width; ++i) {
        unsigned a = m[i];
        if (Scaled) a = Div255(a * globalAlpha);
        unsigned sw = s[i], dw = d[i], ia = 255 - a;
        unsigned r = ((((sw >> 11) * a) >> 3) + (((dw >> 11) * ia) >> 3)) >> 5;
        unsigned g = (((((sw >> 5) & 63) * a) >> 2) + ((((dw >> 5) & 63) * ia) >> 2)) >> 6;
        unsigned b = ((((sw & 31) * a) >> 3) + (((dw & 31) * ia) >> 3)) >> 5;
        unsigned blended = r << 11 | g << 5 | b;
        blended = a == 255 ? sw : blended;
        d[i] = uint16_t(a == 0 ? dw : blended);
    }
}

// A skin's mask is mostly whole runs of opaque or clear pixels: eight pixels at a time, a run of
// eight opaque ones is copied and a run of eight clear ones left, the rest blended as above. The
// same pixels as blending each one.
template <bool Scaled>
void BlendRow16(uint16_t* d, const uint16_t* s, const BYTE* m, int width, unsigned globalAlpha) {
    constexpr int kRun = 8;
    int i = 0;
    for (; i + kRun <= width; i += kRun) {
        uint64_t run;
        std::memcpy(&run, m + i, sizeof run);
        if (run == 0) continue;
        if (run == ~uint64_t(0) && !Scaled) {
            std::memcpy(d + i, s + i, kRun * sizeof(uint16_t));
            continue;
        }
        BlendPixels16<Scaled>(d + i, s + i, m + i, kRun, globalAlpha);
    }
    BlendPixels16<Scaled>(d + i, s + i, m + i, width - i, globalAlpha);
}

}  // namespace

HRESULT CQorSurface::AlphaBlend16(int x, int y, int width, int height, const CQorSurface& source, int sourceX,
                                  int sourceY, BYTE globalAlpha) {
    for (int j = 0; j < height; ++j) {
        uint16_t* d = reinterpret_cast<uint16_t*>(PixelRow(*this, y + j)) + x;
        const uint16_t* s = reinterpret_cast<const uint16_t*>(PixelRow(source, sourceY + j)) + sourceX;
        const BYTE* m = MaskRow(source, sourceY + j) + sourceX;
        if (globalAlpha < 255)
            BlendRow16<true>(d, s, m, width, globalAlpha);
        else
            BlendRow16<false>(d, s, m, width, 255);
    }
    return S_OK;
}

HRESULT CQorSurface::AlphaBlend24(int x, int y, int width, int height, const CQorSurface& source, int sourceX,
                                  int sourceY, BYTE globalAlpha) {
    for (int j = 0; j < height; ++j) {
        BYTE* d = PixelRow(*this, y + j) + 3 * x;
        const BYTE* s = PixelRow(source, sourceY + j) + 3 * sourceX;
        const BYTE* m = MaskRow(source, sourceY + j) + sourceX;
        for (int i = 0; i < width; ++i, d += 3, s += 3) {
            unsigned a = m[i];
            if (globalAlpha < 255) a = Div255(a * globalAlpha);
            if (a == 0) continue;
            if (a == 255) {
                d[0] = s[0], d[1] = s[1], d[2] = s[2];
                continue;
            }
            unsigned ia = 255 - a;
            for (int c = 0; c < 3; ++c) d[c] = BYTE((s[c] * a + d[c] * ia) >> 8);
        }
    }
    return S_OK;
}

HRESULT CQorSurface::BlitMask(int x, int y, int width, int height, const CQorSurface& source, int sourceX, int sourceY,
                              BOOL merge) {
    if (!dc || !source.dc) return E_INVALIDARG;
    if (!source.alpha) return S_OK;
    if (!alpha) {
        HRESULT made = EnsureAlpha(TRUE);
        if (FAILED(made)) return made;
    }
    HRESULT hr = ClipBlit(&x, &y, &width, &height, source, &sourceX, &sourceY);
    if (FAILED(hr)) return hr;
    for (int j = 0; j < height; ++j) {
        BYTE* d = MaskRow(*this, y + j) + x;
        const BYTE* s = MaskRow(source, sourceY + j) + sourceX;
        if (!merge) {
            std::copy(s, s + width, d);
        } else {
            for (int i = 0; i < width; ++i) d[i] = std::max(d[i], s[i]);
        }
    }
    return S_OK;
}

HRESULT CQorSurface::BlitMaskRect(const RECT& rect, const CQorSurface& source, int sourceX, int sourceY, BOOL merge) {
    return BlitMask(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, source, sourceX, sourceY,
                    merge);
}

HRESULT CQorSurface::FillAlphaRect(const RECT& rect, BYTE value) {
    if (!dc) return E_INVALIDARG;
    if (!alpha) {
        HRESULT made = EnsureAlpha(FALSE);
        if (FAILED(made)) return made;
    }
    // Only the part inside the surface is written.
    int left = std::max<LONG>(rect.left, 0), top = std::max<LONG>(rect.top, 0);
    int right = std::min<LONG>(rect.right, Width()), bottom = std::min<LONG>(rect.bottom, Height());
    for (int y = top; y < bottom; ++y) {
        BYTE* row = MaskRow(*this, y);
        std::fill(row + left, row + std::max(left, right), value);
    }
    return S_OK;
}

HRESULT CQorSurface::AlphaFromGrey(const CQorSurface& other) {
    if (!dc || !other.pixels || other.Width() != Width() || other.Height() != Height()) return E_INVALIDARG;
    if (!alpha) {
        HRESULT made = EnsureAlpha(FALSE);
        if (FAILED(made)) return made;
    }
    for (int y = 0; y < Height(); ++y) {
        BYTE* row = MaskRow(*this, y);
        for (int x = 0; x < Width(); ++x) row[x] = GetGValue(other.GetPixel(x, y));
    }
    return S_OK;
}

HRESULT CQorSurface::AlphaFromTwoRenders(const CQorSurface& onWhite) {
    if (!dc || !pixels || !onWhite.dc || !onWhite.pixels || onWhite.Width() != Width() ||
        onWhite.Height() != Height() || onWhite.Bpp() != Bpp())
        return E_INVALIDARG;
    HRESULT hr = EnsureAlpha(FALSE);
    if (FAILED(hr)) return hr;
    // A rounded render may leave the black one brighter than the white one: alpha and colour are
    // held to 0..255 rather than wrapping. The mask takes green's alpha.
    auto unmix = [](unsigned cb, unsigned cw, unsigned* a) {
        *a = std::min(cb + 255 - cw, 255u);
        return *a ? std::min(cb * 255 / *a, 255u) : cb;
    };
    int bytes = Bpp() / 8;
    if (Bpp() == 24 || Bpp() == 32) {
        // The channels read and written in place, byte by byte.
        for (int y = 0; y < Height(); ++y) {
            BYTE* mask = MaskRow(*this, y);
            BYTE* b = pixels + size_t(Height() - 1 - y) * Stride();
            const BYTE* w = onWhite.pixels + size_t(Height() - 1 - y) * onWhite.Stride();
            for (int x = 0; x < Width(); ++x, b += bytes, w += bytes) {
                if (b[0] == w[0] && b[1] == w[1] && b[2] == w[2]) continue;  // opaque, colour as it is
                unsigned blueAlpha, greenAlpha, redAlpha;
                BYTE blue = BYTE(unmix(b[0], w[0], &blueAlpha)), green = BYTE(unmix(b[1], w[1], &greenAlpha)),
                     red = BYTE(unmix(b[2], w[2], &redAlpha));
                mask[x] = BYTE(greenAlpha);
                b[0] = blue, b[1] = green, b[2] = red;
            }
        }
        return S_OK;
    }
    for (int y = 0; y < Height(); ++y) {
        BYTE* mask = MaskRow(*this, y);
        for (int x = 0; x < Width(); ++x) {
            COLORREF black = GetPixel(x, y), white = onWhite.GetPixel(x, y);
            if (black == white) continue;  // every channel the same: opaque, colour as it is
            unsigned channel[3], alphas[3];
            for (int c = 0; c < 3; ++c)
                channel[c] = unmix((black >> (8 * c)) & 0xFF, (white >> (8 * c)) & 0xFF, &alphas[c]);
            mask[x] = BYTE(alphas[1]);
            SetPixel(x, y, RGB(channel[0], channel[1], channel[2]));
        }
    }
    return S_OK;
}

HRESULT CQorSurface::TileBlit(const RECT& rect, const CQorSurface& source, BOOL absolute) {
    if (!dc || !source.dc) return E_INVALIDARG;
    int tileW = source.Width(), tileH = source.Height();
    // An empty source would never advance the walk.
    if (tileW <= 0 || tileH <= 0) return E_INVALIDARG;
    int64_t width = int64_t(rect.right) - rect.left, height = int64_t(rect.bottom) - rect.top;
    int64_t left = absolute ? rect.left : 0, top = absolute ? rect.top : 0;
    if (pixels && (width > tileW || height > tileH) && width > 0 && height > 0 && left >= 0 && top >= 0 &&
        left + width <= Width() && top + height <= Height()) {
        // All of it on this surface: the first tile is walked, then what is done is copied beside
        // and below itself, a whole number of tiles each time, until the rectangle is full.
        RECT first{rect.left, rect.top, LONG(rect.left + std::min<int64_t>(width, tileW)),
                   LONG(rect.top + std::min<int64_t>(height, tileH))};
        HRESULT result = TileBlit(first, source, absolute);
        bool mask = source.alpha && alpha;
        auto copy = [&](int toX, int toY, int w, int h) {
            HRESULT hr = BlockCopy(toX, toY, w, h, *this, int(left), int(top));
            if (FAILED(hr) && SUCCEEDED(result)) result = hr;
            for (int j = 0; mask && j < h; ++j)
                std::memcpy(MaskRow(*this, toY + j) + toX, MaskRow(*this, int(top) + j) + left, size_t(w));
        };
        int across = int(width), down = int(height), band = int(std::min<int64_t>(height, tileH));
        for (int done = int(std::min<int64_t>(width, tileW)); done < across;) {
            int more = std::min(done, across - done);
            copy(int(left) + done, int(top), more, band);
            done += more;
        }
        for (int done = band; done < down;) {
            int more = std::min(done, down - done);
            copy(int(left), int(top) + done, across, more);
            done += more;
        }
        return result;
    }
    HRESULT result = S_OK;
    for (int y = rect.top; y < rect.bottom;) {
        int pieceY = Mod(y, tileH);
        int pieceH = std::min<int64_t>(tileH - pieceY, int64_t(rect.bottom) - y);
        for (int x = rect.left; x < rect.right;) {
            int pieceX = Mod(x, tileW);
            int pieceW = std::min<int64_t>(tileW - pieceX, int64_t(rect.right) - x);
            int toX = absolute ? x : x - rect.left, toY = absolute ? y : y - rect.top;
            HRESULT hr = BlockCopy(toX, toY, pieceW, pieceH, source, pieceX, pieceY);
            if (FAILED(hr) && SUCCEEDED(result)) result = hr;
            // A piece that falls outside this surface has no mask to copy; that is no failure.
            if (source.alpha) BlitMask(toX, toY, pieceW, pieceH, source, pieceX, pieceY, FALSE);
            x += pieceW;
        }
        y += pieceH;
    }
    return result;
}
