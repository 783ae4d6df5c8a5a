// The fading reflection under a picture and the left-right mirror.
#include "framework/qorsurface.h"
#include "framework/qorsurfacerows.h"

#include <cstdint>
#include <cstring>

namespace {

bool HasPicture(const CQorSurface& s) { return s.dc && s.pixels && s.Width() > 0 && s.Height() > 0; }

}  // namespace

HRESULT CQorSurface::MakeReflection(const CQorSurface& source) {
    // A source under 3 rows has no reflection: its height would be 0 and the fade divide by it.
    if (!HasPicture(source) || source.Height() < 3) return E_INVALIDARG;
    CQorSurface made;
    HRESULT hr = made.CreateSize(source.dc, source.Width(), source.Height() / 3, FALSE, TRUE, FALSE, source.Bpp());
    if (FAILED(hr)) return hr;
    hr = made.EnsureAlpha(TRUE);
    if (FAILED(hr)) return hr;
    if (made.Bpp() == 16)
        made.MakeReflection16(source);
    else
        made.MakeReflection24(source);
    // Built aside, so a surface may become the reflection of itself.
    return TakeOver(made);
}

namespace {

// Row y' of a reflection of n rows takes the source's row H - 2 - y' and the alpha
// g x (source alpha) / 255 with g = (110 x (n - 1 - y')) div n.
void ReflectRows(CQorSurface& reflection, const CQorSurface& source, size_t bytesPerPixel) {
    int n = reflection.Height(), width = source.Width();
    for (int y = 0; y < n; ++y) {
        int from = source.Height() - 2 - y;
        std::memcpy(PixelRow(reflection, y), PixelRow(source, from), size_t(width) * bytesPerPixel);
        unsigned g = unsigned(110 * (n - 1 - y)) / unsigned(n);
        BYTE* mask = MaskRow(reflection, y);
        if (!source.alpha) {
            std::memset(mask, int(g), size_t(width));
            continue;
        }
        const BYTE* a = MaskRow(source, from);
        for (int x = 0; x < width; ++x) mask[x] = BYTE(g * a[x] / 255);
    }
}

}  // namespace

void CQorSurface::MakeReflection16(const CQorSurface& source) { ReflectRows(*this, source, 2); }

void CQorSurface::MakeReflection24(const CQorSurface& source) { ReflectRows(*this, source, size_t(Bpp() / 8)); }

HRESULT CQorSurface::MirrorHorizontal() {
    if (!HasPicture(*this)) return E_INVALIDARG;
    CQorSurface mirrored;
    HRESULT hr = mirrored.CreateSize(dc, Width(), Height(), FALSE, TRUE, FALSE, Bpp());
    if (FAILED(hr)) return hr;
    if (alpha) {
        hr = mirrored.EnsureAlpha(FALSE);
        if (FAILED(hr)) return hr;
    }
    if (Bpp() == 16)
        MirrorHorizontal16(mirrored);
    else
        MirrorHorizontalDeep(mirrored);
    Destroy();
    return TakeOver(mirrored);
}

namespace {

void MirrorMask(const CQorSurface& from, CQorSurface& to) {
    if (!from.alpha) return;
    int w = from.Width();
    for (int y = 0; y < from.Height(); ++y) {
        const BYTE* s = MaskRow(from, y);
        BYTE* d = MaskRow(to, y);
        for (int x = 0; x < w; ++x) d[x] = s[w - 1 - x];
    }
}

}  // namespace

void CQorSurface::MirrorHorizontal16(CQorSurface& mirrored) const {
    int w = Width();
    for (int y = 0; y < Height(); ++y) {
        const uint16_t* s = reinterpret_cast<const uint16_t*>(PixelRow(*this, y));
        uint16_t* d = reinterpret_cast<uint16_t*>(PixelRow(mirrored, y));
        for (int x = 0; x < w; ++x) d[x] = s[w - 1 - x];
    }
    MirrorMask(*this, mirrored);
}

void CQorSurface::MirrorHorizontalDeep(CQorSurface& mirrored) const {
    int w = Width(), step = Bpp() / 8;
    for (int y = 0; y < Height(); ++y) {
        const BYTE* s = PixelRow(*this, y);
        BYTE* d = PixelRow(mirrored, y);
        for (int x = 0; x < w; ++x) std::memcpy(d + x * step, s + (w - 1 - x) * step, size_t(step));
    }
    MirrorMask(*this, mirrored);
}
