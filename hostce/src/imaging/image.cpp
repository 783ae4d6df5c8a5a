// The decoded picture: information, thumbnails and drawing over a device context.
#include "imaging/image.h"

#include <algorithm>
#include <new>

#include "gdi/gdiobjects.h"

namespace hostce {

Image::Image(std::shared_ptr<Surface> pixels, const GUID& format, bool hasAlpha)
    : pixels_(std::move(pixels)), format_(format), hasAlpha_(hasAlpha) {}

// Only IID_IUnknown and IID_IImage are answered, both with the same pointer; for any other id the
// out pointer stays null.
HRESULT Image::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid == IID_IUnknown || riid == IID_IImage) return Give(static_cast<IImage*>(this), object);
    return E_NOINTERFACE;
}

ULONG Image::Release() {
    ULONG left = refs_.Drop();
    if (left == 0) delete this;
    return left;
}

// The product is taken in 64 bits so a wide picture cannot overflow before the division: 300
// pixels give 300 * 2540 / 96 = 7937 after truncation.
HRESULT Image::GetPhysicalDimension(SIZE* size) {
    if (!size) return E_POINTER;
    // 0.01 mm at 96 dots per inch, as the phone reports it.
    size->cx = LONG(int64_t(pixels_->width) * 2540 / 96);
    size->cy = LONG(int64_t(pixels_->height) * 2540 / 96);
    return S_OK;
}

// The structure is zeroed first, so fields not set below read as zero; the pixel format follows
// hasAlpha_, not the surface's depth.
HRESULT Image::GetImageInfo(ImageInfo* info) {
    if (!info) return E_POINTER;
    *info = ImageInfo{};
    info->RawDataFormat = format_;
    info->PixelFormat = hasAlpha_ ? PixelFormat32bppARGB : PixelFormat24bppRGB;
    info->Width = UINT(pixels_->width);
    info->Height = UINT(pixels_->height);
    info->TileWidth = info->Width;
    info->TileHeight = 1;
    info->Xdpi = info->Ydpi = 96.0;
    info->Flags = ImageFlagsColorSpaceRGB | ImageFlagsHasRealPixelSize | (hasAlpha_ ? ImageFlagsHasAlpha : 0);
    return S_OK;
}

HRESULT Image::SetImageFlags(UINT) { return S_OK; }

// Both sides must lie in 1..HOSTCE_IMAGING_MAX_SIDE. The whole picture is stretched to exactly
// width x height, without keeping its aspect ratio, into a new Image with its own surface.
HRESULT Image::GetThumbnail(UINT width, UINT height, IImage** thumbnail) {
    if (!thumbnail) return E_POINTER;
    *thumbnail = nullptr;
    if (width == 0 || height == 0 || width > HOSTCE_IMAGING_MAX_SIDE || height > HOSTCE_IMAGING_MAX_SIDE)
        return E_INVALIDARG;
    RECT whole{0, 0, pixels_->width, pixels_->height};
    auto scaled = ScalePixels(*pixels_, whole, int(width), int(height));
    if (!scaled) return E_OUTOFMEMORY;
    auto* made = new (std::nothrow) Image(std::move(scaled), format_, hasAlpha_);
    if (!made) return E_OUTOFMEMORY;
    *thumbnail = made;
    return S_OK;
}

HRESULT Image::Draw(HDC dc, const RECT* dstRect, const RECT* srcRect) {
    if (!dstRect) return E_INVALIDARG;
    auto target = LookupDc(dc);
    if (!target || !target->surface) return E_INVALIDARG;
    // Clipping comes before any size is measured: srcRect {-5, 0, 50, 50} on a 40 x 40 picture
    // becomes {0, 0, 40, 40}, and any stretch works from that.
    RECT from = srcRect ? *srcRect : RECT{0, 0, pixels_->width, pixels_->height};
    from.left = std::max<LONG>(from.left, 0);
    from.top = std::max<LONG>(from.top, 0);
    from.right = std::min<LONG>(from.right, pixels_->width);
    from.bottom = std::min<LONG>(from.bottom, pixels_->height);
    int width = dstRect->right - dstRect->left;
    int height = dstRect->bottom - dstRect->top;
    if (from.right <= from.left || from.bottom <= from.top || width <= 0 || height <= 0) return E_INVALIDARG;
    if (width > HOSTCE_IMAGING_MAX_SIDE || height > HOSTCE_IMAGING_MAX_SIDE) return E_INVALIDARG;

    std::shared_ptr<Surface> scaled;
    const Surface* source = pixels_.get();
    int sx = from.left, sy = from.top;
    // Only a change of size makes a scaled copy. Otherwise pixels are read straight from the
    // picture at the source offset, while the copy starts at 0,0.
    if (width != from.right - from.left || height != from.bottom - from.top) {
        scaled = ScalePixels(*pixels_, from, width, height);
        if (!scaled) return E_OUTOFMEMORY;
        source = scaled.get();
        sx = sy = 0;
    }

    // Composite each source pixel over the target by its alpha: out = (s * a + d * (255 - a)) / 255.
    Surface& surface = *target->surface;
    // The destination, moved by the target's origin, is clipped to DrawableArea, with one column
    // range x0..x1 for every row.
    RECT area = DrawableArea(*target);
    int left = dstRect->left + target->origin.x;
    int top = dstRect->top + target->origin.y;
    // Adding 127 rounds to nearest: s = 200, d = 100, a = 128 gives (25600 + 12700 + 127) / 255 =
    // 150.
    auto mix = [](unsigned s, unsigned d, unsigned a) { return (s * a + d * (255 - a) + 127) / 255; };
    int x0 = std::max<int>(left, area.left), x1 = std::min<int>(left + width, area.right);
    for (int y = std::max<int>(top, area.top); y < std::min<int>(top + height, area.bottom); ++y) {
        const uint8_t* row = source->Row(sy + y - top);
        if (surface.bpp >= 24) {
            // Blue, green and red in place; GDI writes a 32-bit pixel's alpha byte as 0.
            int bytes = surface.BytesPerPixel();
            // Source pixels are blue, green, red, alpha. The column is the source offset plus how
            // far x0 lies past the destination's left edge.
            const uint8_t* p = row + size_t(sx + x0 - left) * 4;
            uint8_t* d = surface.Row(y) + size_t(x0) * bytes;
            for (int x = x0; x < x1; ++x, p += 4, d += bytes) {
                unsigned a = p[3];
                if (a == 0) continue;
                if (a == 255) {
                    d[0] = p[0], d[1] = p[1], d[2] = p[2];
                } else {
                    d[0] = uint8_t(mix(p[0], d[0], a)), d[1] = uint8_t(mix(p[1], d[1], a));
                    d[2] = uint8_t(mix(p[2], d[2], a));
                }
                if (bytes == 4) d[3] = 0;
            }
            continue;
        }
        // Other depths go through COLORREF, so the source bytes are swapped into RGB's red-first
        // order; the target is read only under partly transparent pixels.
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = row + size_t(sx + x - left) * 4;
            unsigned a = p[3];
            if (a == 0) continue;
            COLORREF over = RGB(p[2], p[1], p[0]);
            if (a < 255) {
                COLORREF under = surface.Read(x, y);
                over = RGB(mix(p[2], GetRValue(under), a), mix(p[1], GetGValue(under), a),
                           mix(p[0], GetBValue(under), a));
            }
            surface.Write(x, y, over);
        }
    }
    Drawn(*target, RECT{left, top, left + width, top + height}, true);
    return S_OK;
}

// Each target pixel averages the block of source pixels it covers, for shrinking and enlarging
// alike, since each block holds at least one pixel.
std::shared_ptr<Surface> ScalePixels(const Surface& source, const RECT& from, int width, int height) {
    auto out = Surface::Allocate(width, height, 32, false);
    if (!out) return nullptr;
    int64_t sw = from.right - from.left, sh = from.bottom - from.top;
    for (int y = 0; y < height; ++y) {
        // The source rows this target row covers: at least one.
        int y0 = int(from.top + y * sh / height);
        // Shrinking 10 rows to 4 takes rows 0-1, 2-4, 5-6 and 7-9; enlarging 2 rows to 5 takes row
        // 0 three times, then row 1 twice.
        int y1 = std::max(y0 + 1, int(from.top + (y + 1) * sh / height));
        uint8_t* dst = out->Row(y);
        for (int x = 0; x < width; ++x) {
            int x0 = int(from.left + x * sw / width);
            int x1 = std::max(x0 + 1, int(from.left + (x + 1) * sw / width));
            uint64_t b = 0, g = 0, r = 0, a = 0, n = 0;
            for (int yy = y0; yy < y1; ++yy) {
                const uint8_t* s = source.Row(yy) + size_t(x0) * 4;
                for (int xx = x0; xx < x1; ++xx, s += 4) {
                    // Weighting by alpha keeps fully transparent pixels out of the colour.
                    b += uint64_t(s[0]) * s[3];
                    g += uint64_t(s[1]) * s[3];
                    r += uint64_t(s[2]) * s[3];
                    a += s[3];
                    ++n;
                }
            }
            uint8_t* d = dst + size_t(x) * 4;
            // A wholly transparent block gives a zero pixel, which also keeps the divisions below
            // off zero.
            if (a == 0) {
                d[0] = d[1] = d[2] = d[3] = 0;
            } else {
                // Blue 200 at alpha 255 beside a pixel at alpha 0 gives blue 200 and alpha (255 +
                // 1) / 2 = 128.
                d[0] = uint8_t((b + a / 2) / a);
                d[1] = uint8_t((g + a / 2) / a);
                d[2] = uint8_t((r + a / 2) / a);
                d[3] = uint8_t((a + n / 2) / n);
            }
        }
    }
    return out;
}

}  // namespace hostce
