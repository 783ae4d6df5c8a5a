// Block copies, stretched and key-colour copies, alpha blends and gradient fills.
#include <hostce/gdi.h>
#include <hostce/kernel.h>
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/boundary.h"
#include "core/rect.h"
#include "gdi/gdiobjects.h"

namespace hostce {

namespace {

// x / 255 rounded to nearest, exact for 0 <= x <= 255 * 255.
inline uint32_t Div255(uint32_t x) {
    // Adding 128 rounds the result, and adding x >> 8 corrects the shift for dividing by 256
    // rather than 255. For example, 65025 becomes 65153, then 65153 + 254 = 65407, and 65407 >> 8
    // = 255.
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// The pixel of one depth in another, by the rules of gdi.h (low bits dropped or zero-filled).
inline uint32_t ConvertPixel(uint32_t pixel, int from, int to) {
    if (from == to) return pixel;
    if (from != 16 && to != 16) return pixel & 0xFFFFFF;  // 24 <-> 32: the colour bytes as they are
    return PackColour(UnpackColour(pixel, from), to);
}

// Copies one row of count pixels between depths.
void ConvertRow(const uint8_t* src, int srcBpp, uint8_t* dst, int dstBpp, int count) {
    // memmove rather than memcpy, because BitBlt within one surface and one row can pass
    // overlapping source and destination.
    if (srcBpp == dstBpp) {
        std::memmove(dst, src, size_t(count) * (dstBpp / 8));
        return;
    }
    // A 16-bit pixel is 5-6-5, written as blue, green, red bytes with the low bits left 0. For
    // example, 0xFFFF gives 0xF8, 0xFC, 0xF8. At 32 bits the fourth byte is set to 0.
    if (srcBpp == 16) {
        const uint8_t* s = src;
        int step = dstBpp / 8;
        for (int i = 0; i < count; ++i, s += 2, dst += step) {
            uint32_t w = uint32_t(s[0]) | uint32_t(s[1]) << 8;
            dst[0] = uint8_t((w << 3) & 0xF8);
            dst[1] = uint8_t((w >> 3) & 0xFC);
            dst[2] = uint8_t((w >> 8) & 0xF8);
            if (step == 4) dst[3] = 0;
        }
        return;
    }
    int srcStep = srcBpp / 8;
    // Only the top 5, 6 and 5 bits of red, green and blue are kept. Byte 2 is red and byte 0 is
    // blue.
    if (dstBpp == 16) {
        for (int i = 0; i < count; ++i, src += srcStep, dst += 2) {
            uint32_t w = uint32_t(src[2] >> 3) << 11 | uint32_t(src[1] >> 2) << 5 | uint32_t(src[0] >> 3);
            dst[0] = uint8_t(w);
            dst[1] = uint8_t(w >> 8);
        }
        return;
    }
    int dstStep = dstBpp / 8;
    // Between 24 and 32 bits the three colour bytes are copied, and a 32-bit destination gets 0 in
    // its fourth byte.
    for (int i = 0; i < count; ++i, src += srcStep, dst += dstStep) {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
        if (dstStep == 4) dst[3] = 0;
    }
}

// Both ends of a copy, resolved: the destination area in surface coordinates is cut to both DCs'
// drawable areas, and (dx - sx, dy - sy) maps a destination point to its source point.
struct CopyPlan {
    std::shared_ptr<DcObject> dst, src;
    RECT area{};     // destination, surface coordinates
    int shiftX = 0;  // source surface x = destination surface x + shiftX
    int shiftY = 0;
};

// Both points are moved into surface coordinates through the DCs' origins. With a destination
// origin of (10, 0), x 5 and a source point of (0, 0), shiftX is 0 - 15 = -15, so destination x 15
// reads source x 0. The area is cut to the destination's drawable area and then to the source's,
// moved into destination space, so every pixel left has a source pixel. A negative width or height
// gives an empty area.
bool PlanCopy(HDC dstHandle, int x, int y, int width, int height, HDC srcHandle, int srcX, int srcY, CopyPlan& plan) {
    plan.dst = LookupDc(dstHandle);
    plan.src = LookupDc(srcHandle);
    // A missing DC, or one without a surface, fails with ERROR_INVALID_HANDLE.
    if (!plan.dst || !plan.src) return Fail(ERROR_INVALID_HANDLE, false);
    if (!plan.dst->surface || !plan.src->surface) return Fail(ERROR_INVALID_HANDLE, false);
    int dx = x + plan.dst->origin.x, dy = y + plan.dst->origin.y;
    int sx = srcX + plan.src->origin.x, sy = srcY + plan.src->origin.y;
    plan.shiftX = sx - dx;
    plan.shiftY = sy - dy;
    RECT area{dx, dy, dx + std::max(width, 0), dy + std::max(height, 0)};
    area = Intersect(area, DrawableArea(*plan.dst));
    RECT source = DrawableArea(*plan.src);
    RECT sourceInDst{source.left - plan.shiftX, source.top - plan.shiftY, source.right - plan.shiftX,
                     source.bottom - plan.shiftY};
    plan.area = Intersect(area, sourceInDst);
    return true;
}

// Stretched copies: the source column and row under each destination column and row, or -1 where
// the source lies outside its drawable area.
struct StretchPlan {
    std::shared_ptr<DcObject> dst, src;
    RECT area{};                     // destination, surface coordinates, cut to the destination's drawable area
    std::vector<int> columns, rows;  // indexed from area.left / area.top
};

// A negative size moves its start back by that size and turns the mirror. A negative destination
// and a negative source on the same axis cancel out. A zero size returns true with an empty area
// and empty tables, so callers draw nothing.
bool PlanStretch(HDC dstHandle, int x, int y, int width, int height, HDC srcHandle, int srcX, int srcY, int srcWidth,
                 int srcHeight, StretchPlan& plan) {
    plan.dst = LookupDc(dstHandle);
    plan.src = LookupDc(srcHandle);
    if (!plan.dst || !plan.src || !plan.dst->surface || !plan.src->surface) return Fail(ERROR_INVALID_HANDLE, false);
    if (width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0) return true;
    bool mirrorX = false, mirrorY = false;
    if (width < 0) x += width, width = -width, mirrorX = !mirrorX;
    if (height < 0) y += height, height = -height, mirrorY = !mirrorY;
    if (srcWidth < 0) srcX += srcWidth, srcWidth = -srcWidth, mirrorX = !mirrorX;
    if (srcHeight < 0) srcY += srcHeight, srcHeight = -srcHeight, mirrorY = !mirrorY;
    int dx = x + plan.dst->origin.x, dy = y + plan.dst->origin.y;
    int sx = srcX + plan.src->origin.x, sy = srcY + plan.src->origin.y;
    plan.area = Intersect(RECT{dx, dy, dx + width, dy + height}, DrawableArea(*plan.dst));
    RECT source = DrawableArea(*plan.src);
    auto map = [](int i, int dstSize, int srcSize, bool mirror) {
        // The source pixel under the centre of destination pixel i is floor((2i + 1) * srcSize /
        // (2 * dstSize)), computed in 64 bits. For 4 destination pixels from 2 source pixels, i =
        // 0 to 3 give 0, 0, 1, 1. Mirrored, they give 1, 1, 0, 0.
        int s = int((int64_t(2 * i + 1) * srcSize) / (int64_t(2) * dstSize));
        return mirror ? srcSize - 1 - s : s;
    };
    // Each column maps from X - dx rather than from the area's left edge. So a destination cut on
    // the left still takes the same source pixels it would have taken uncut.
    for (int X = plan.area.left; X < plan.area.right; ++X) {
        int s = sx + map(X - dx, width, srcWidth, mirrorX);
        plan.columns.push_back(s >= source.left && s < source.right ? s : -1);
    }
    for (int Y = plan.area.top; Y < plan.area.bottom; ++Y) {
        int s = sy + map(Y - dy, height, srcHeight, mirrorY);
        plan.rows.push_back(s >= source.top && s < source.bottom ? s : -1);
    }
    return true;
}

// Only the four source rops reach this; anything else gets the source itself, as SRCCOPY does.
uint32_t ApplyRop(DWORD rop, uint32_t s, uint32_t d) {
    switch (rop) {
        case SRCPAINT:
            return s | d;
        case SRCAND:
            return s & d;
        case SRCINVERT:
            return s ^ d;
        default:
            return s;
    }
}

// These rops never read a source, so callers send them to FillByRop without looking up the source
// DC.
bool SourceFree(DWORD rop) { return rop == BLACKNESS || rop == WHITENESS || rop == PATCOPY || rop == DSTINVERT; }

// Origins are applied here. FillSurfaceRect cuts the area to the drawable part, while the
// DSTINVERT branch cuts it itself.
BOOL FillByRop(HDC dstHandle, int x, int y, int width, int height, DWORD rop) {
    auto dc = LookupDc(dstHandle);
    if (!dc || !dc->surface) return Fail(ERROR_INVALID_HANDLE, FALSE);
    RECT area{x + dc->origin.x, y + dc->origin.y, x + dc->origin.x + std::max(width, 0),
              y + dc->origin.y + std::max(height, 0)};
    if (rop == DSTINVERT) {
        area = Intersect(area, DrawableArea(*dc));
        Surface& s = *dc->surface;
        // The mask flips only the colour bits, so a 32-bit pixel keeps its fourth byte.
        uint32_t mask = s.bpp == 16 ? 0xFFFF : 0xFFFFFF;
        for (int Y = area.top; Y < area.bottom; ++Y) {
            uint8_t* p = s.Row(Y) + area.left * s.BytesPerPixel();
            for (int X = area.left; X < area.right; ++X, p += s.BytesPerPixel())
                StorePixel(p, s.bpp, LoadPixel(p, s.bpp) ^ mask);
        }
        Drawn(*dc, area);
        return TRUE;
    }
    COLORREF colour = rop == WHITENESS ? 0xFFFFFF : 0;
    // PATCOPY without a brush, or with a null brush, draws nothing and still succeeds.
    if (rop == PATCOPY) {
        if (!dc->brushObject || dc->brushObject->null) return TRUE;
        colour = dc->brushObject->colour;
    }
    FillSurfaceRect(*dc, area, colour);
    Drawn(*dc, area);
    return TRUE;
}

// Per-pixel blend of one pixel, each channel 0 to 255.
struct Rgb {
    uint32_t r, g, b;
};
// Spreads 5-6-5 into 8-bit channels with the low bits 0. At 24 and 32 bits, red is bits 16 to 23
// and blue the lowest byte.
inline Rgb Expand(uint32_t pixel, int bpp) {
    if (bpp == 16) return {(pixel >> 8) & 0xF8, (pixel >> 3) & 0xFC, (pixel << 3) & 0xF8};
    return {(pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF};
}
inline uint32_t Narrow(Rgb c, int bpp) {
    if (bpp == 16) return (c.r >> 3) << 11 | (c.g >> 2) << 5 | (c.b >> 3);
    return c.b | c.g << 8 | c.r << 16;
}

// Premultiplied 32-bit pixels over a row of RGB565 at full strength: each channel becomes
// source + destination * (255 - alpha) / 255, rounded, clamped to 255, by the rules of gdi.h.
void BlendRow565(uint16_t* __restrict dst, const uint32_t* __restrict src, size_t count) {
    // Pixels are loaded through memcpy, which needs no alignment. For example, alpha 128 with
    // premultiplied red 100 over destination red 248 gives inv 127 and 248 * 127 + 128 = 31624.
    // That rounds to 124, so red is 100 + 124 = 224, stored as 224 >> 3 = 28.
    for (size_t i = 0; i < count; ++i) {
        uint32_t s4, w;
        std::memcpy(&s4, src + i, 4);
        uint16_t d;
        std::memcpy(&d, dst + i, 2);
        w = d;
        uint32_t inv = 255 - (s4 >> 24);
        uint32_t r = ((w >> 8) & 0xF8) * inv + 128, g = ((w >> 3) & 0xFC) * inv + 128,
                 b = ((w << 3) & 0xF8) * inv + 128;
        r = ((s4 >> 16) & 0xFF) + ((r + (r >> 8)) >> 8);
        g = ((s4 >> 8) & 0xFF) + ((g + (g >> 8)) >> 8);
        b = (s4 & 0xFF) + ((b + (b >> 8)) >> 8);
        r = r > 255 ? 255 : r;
        g = g > 255 ? 255 : g;
        b = b > 255 ? 255 : b;
        d = uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
        std::memcpy(dst + i, &d, 2);
    }
}

// A run of one pixel value; 16 and 32 bits as whole words, which the compiler turns into vector code.
void FillRow(uint8_t* p, int bpp, int count, uint32_t pixel) {
    // A 24-bit pixel is three bytes, not a machine word, so it is stored one pixel at a time.
    if (bpp == 16) {
        std::fill_n(reinterpret_cast<uint16_t*>(p), count, uint16_t(pixel));
    } else if (bpp == 32) {
        std::fill_n(reinterpret_cast<uint32_t*>(p), count, pixel);
    } else {
        for (int i = 0; i < count; ++i) StorePixel(p + i * 3, 24, pixel);
    }
}

}  // namespace

// The colour is packed once into the surface's depth. Nothing is written when the rect misses the
// drawable area.
void FillSurfaceRect(DcObject& dc, RECT rect, COLORREF colour) {
    if (!dc.surface) return;
    rect = Intersect(rect, DrawableArea(dc));
    if (IsEmpty(rect)) return;
    Surface& s = *dc.surface;
    uint32_t pixel = PackColour(colour, s.bpp);
    int count = rect.right - rect.left;
    int bytes = s.BytesPerPixel();
    // The first row is written pixel by pixel, the others are copies of it.
    uint8_t* first = s.Row(rect.top) + rect.left * bytes;
    FillRow(first, s.bpp, count, pixel);
    for (int y = rect.top + 1; y < rect.bottom; ++y)
        std::memcpy(s.Row(y) + rect.left * bytes, first, size_t(count) * bytes);
}

}  // namespace hostce

using namespace hostce;

// Rops that read no source never look up src. SRCCOPY converts each row straight into the
// destination. The other three rops go through a row buffer at the destination's depth and are
// combined pixel by pixel.
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        if (SourceFree(rop)) return FillByRop(dst, x, y, width, height, rop);
        if (rop != SRCCOPY && rop != SRCPAINT && rop != SRCAND && rop != SRCINVERT)
            return Fail(ERROR_INVALID_PARAMETER, FALSE);
        CopyPlan plan;
        if (!PlanCopy(dst, x, y, width, height, src, srcX, srcY, plan)) return FALSE;
        if (IsEmpty(plan.area)) return TRUE;
        Surface& d = *plan.dst->surface;
        const Surface& s = *plan.src->surface;
        int count = plan.area.right - plan.area.left;
        int rows = plan.area.bottom - plan.area.top;
        int sx = plan.area.left + plan.shiftX;
        if (rop == SRCCOPY) {
            // Within one surface, copy rows in the order that never reads a row already overwritten.
            bool upward = &d == &s && plan.shiftY < 0;
            for (int i = 0; i < rows; ++i) {
                int Y = upward ? plan.area.bottom - 1 - i : plan.area.top + i;
                ConvertRow(s.Row(Y + plan.shiftY) + sx * s.BytesPerPixel(), s.bpp,
                           d.Row(Y) + plan.area.left * d.BytesPerPixel(), d.bpp, count);
            }
            Drawn(*plan.dst, plan.area, true);
            return TRUE;
        }
        // At 4 bytes a pixel, the buffer holds a row at any destination depth. Since a whole
        // source row is read into it before any of the destination row is written, a copy within
        // one row cannot read its own output.
        std::vector<uint8_t> line(size_t(count) * 4);
        // The same rule as for SRCCOPY: when the source lies below within one surface, rows are
        // taken bottom first.
        bool upward = &d == &s && plan.shiftY < 0;
        for (int i = 0; i < rows; ++i) {
            int Y = upward ? plan.area.bottom - 1 - i : plan.area.top + i;
            ConvertRow(s.Row(Y + plan.shiftY) + sx * s.BytesPerPixel(), s.bpp, line.data(), d.bpp, count);
            uint8_t* p = d.Row(Y) + plan.area.left * d.BytesPerPixel();
            for (int X = 0; X < count; ++X, p += d.BytesPerPixel())
                StorePixel(p, d.bpp,
                           ApplyRop(rop, LoadPixel(line.data() + X * d.BytesPerPixel(), d.bpp), LoadPixel(p, d.bpp)));
        }
        Drawn(*plan.dst, plan.area, true);
        return TRUE;
    });
}

BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth, int srcHeight,
                DWORD rop) {
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        if (SourceFree(rop)) return FillByRop(dst, x, y, width, height, rop);
        if (rop != SRCCOPY && rop != SRCPAINT && rop != SRCAND && rop != SRCINVERT)
            return Fail(ERROR_INVALID_PARAMETER, FALSE);
        // Equal positive sizes are a plain copy. Negative sizes, which mirror, stay on the stretch
        // path.
        if (width == srcWidth && height == srcHeight && width > 0 && height > 0)
            return BitBlt(dst, x, y, width, height, src, srcX, srcY, rop);
        StretchPlan plan;
        if (!PlanStretch(dst, x, y, width, height, src, srcX, srcY, srcWidth, srcHeight, plan)) return FALSE;
        Surface& d = *plan.dst->surface;
        const Surface& s = *plan.src->surface;
        // Reads go through a copy when both ends are one surface, so no pixel is read after it was written.
        std::shared_ptr<Surface> copy;
        const Surface* from = &s;
        // A stretch can read any source row for any destination row, so no row order avoids
        // overlap. The whole surface is copied instead, and running out of memory fails the call.
        if (&d == &s) {
            copy = Surface::Allocate(s.width, s.height, s.bpp, s.bottomUp);
            if (!copy) return Fail(ERROR_NOT_ENOUGH_MEMORY, FALSE);
            for (int Y = 0; Y < s.height; ++Y) std::memcpy(copy->Row(Y), s.Row(Y), size_t(s.stride));
            from = copy.get();
        }
        for (size_t j = 0; j < plan.rows.size(); ++j) {
            if (plan.rows[j] < 0) continue;
            const uint8_t* srow = from->Row(plan.rows[j]);
            uint8_t* p = d.Row(plan.area.top + int(j)) + plan.area.left * d.BytesPerPixel();
            for (size_t i = 0; i < plan.columns.size(); ++i, p += d.BytesPerPixel()) {
                if (plan.columns[i] < 0) continue;
                uint32_t v = ConvertPixel(LoadPixel(srow + plan.columns[i] * from->BytesPerPixel(), from->bpp),
                                          from->bpp, d.bpp);
                // At 32 bits from another depth, only the colour bytes are kept, so the fourth
                // byte is 0 before the rop.
                if (d.bpp == 32 && from->bpp != 32) v &= 0xFFFFFF;
                StorePixel(p, d.bpp, ApplyRop(rop, v, LoadPixel(p, d.bpp)));
            }
        }
        Drawn(*plan.dst, plan.area, true);
        return TRUE;
    });
}

// Pixels equal to the key leave the destination as it was. Negative sizes mirror through
// PlanStretch. One surface as both ends is refused, because no copy is made to read from.
BOOL TransparentBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                    int srcHeight, UINT keyColour) {
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        StretchPlan plan;
        if (!PlanStretch(dst, x, y, width, height, src, srcX, srcY, srcWidth, srcHeight, plan)) return FALSE;
        if (plan.dst->surface == plan.src->surface) return Fail(ERROR_INVALID_PARAMETER, FALSE);
        Surface& d = *plan.dst->surface;
        const Surface& s = *plan.src->surface;
        // The key in the source's own form: at 16 bits its low bits are gone, as they are from the pixels.
        uint32_t key = PackColour(keyColour, s.bpp);
        // The mask drops a 32-bit source's fourth byte, so that byte cannot stop a pixel from
        // matching the key.
        uint32_t colourMask = s.bpp == 16 ? 0xFFFF : 0xFFFFFF;
        for (size_t j = 0; j < plan.rows.size(); ++j) {
            if (plan.rows[j] < 0) continue;
            const uint8_t* srow = s.Row(plan.rows[j]);
            uint8_t* p = d.Row(plan.area.top + int(j)) + plan.area.left * d.BytesPerPixel();
            for (size_t i = 0; i < plan.columns.size(); ++i, p += d.BytesPerPixel()) {
                if (plan.columns[i] < 0) continue;
                uint32_t v = LoadPixel(srow + plan.columns[i] * s.BytesPerPixel(), s.bpp) & colourMask;
                if (v == key) continue;
                StorePixel(p, d.bpp, ConvertPixel(v, s.bpp, d.bpp));
            }
        }
        Drawn(*plan.dst, plan.area, true);
        return TRUE;
    });
}

// Negative sizes are refused here, so AlphaBlend never mirrors. A constant alpha of 0 returns
// early without drawing or reporting anything drawn.
BOOL AlphaBlend(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth, int srcHeight,
                BLENDFUNCTION blend) {
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        if (blend.BlendOp != AC_SRC_OVER || width < 0 || height < 0 || srcWidth < 0 || srcHeight < 0)
            return Fail(ERROR_INVALID_PARAMETER, FALSE);
        StretchPlan plan;
        if (!PlanStretch(dst, x, y, width, height, src, srcX, srcY, srcWidth, srcHeight, plan)) return FALSE;
        if (plan.dst->surface == plan.src->surface) return Fail(ERROR_INVALID_PARAMETER, FALSE);
        Surface& d = *plan.dst->surface;
        const Surface& s = *plan.src->surface;
        bool perPixel = (blend.AlphaFormat & AC_SRC_ALPHA) != 0;
        if (perPixel && s.bpp != 32) return Fail(ERROR_INVALID_PARAMETER, FALSE);
        const uint32_t a = blend.SourceConstantAlpha;
        if (a == 0) return TRUE;
        // With equal sizes the column table counts up by one from its first entry. So when its
        // first and last entries lie inside the source, every entry does, which the fast path
        // below relies on.
        bool straight = srcWidth == width && srcHeight == height;
        int db = d.BytesPerPixel(), sb = s.BytesPerPixel();
        for (size_t j = 0; j < plan.rows.size(); ++j) {
            if (plan.rows[j] < 0) continue;
            const uint8_t* srow = s.Row(plan.rows[j]);
            uint8_t* p = d.Row(plan.area.top + int(j)) + plan.area.left * db;
            // The common case, a 32-bit picture with its alpha over a 16-bit surface at full strength.
            if (straight && perPixel && a == 255 && d.bpp == 16 && plan.columns.size() && plan.columns.front() >= 0 &&
                plan.columns.back() >= 0) {
                // Branch-free integer arithmetic the compiler turns into vector code.
                const uint8_t* q = srow + plan.columns.front() * 4;
                // At constant alpha 255, the source alpha is used as it is. This gives the same
                // sum as the general per-pixel branch, done for a whole row at once.
                BlendRow565(reinterpret_cast<uint16_t*>(p), reinterpret_cast<const uint32_t*>(q), plan.columns.size());
                continue;
            }
            for (size_t i = 0; i < plan.columns.size(); ++i, p += db) {
                if (plan.columns[i] < 0) continue;
                const uint8_t* q = srow + plan.columns[i] * sb;
                Rgb sc = Expand(LoadPixel(q, s.bpp), s.bpp);
                Rgb dc = Expand(LoadPixel(p, d.bpp), d.bpp);
                Rgb out;
                if (perPixel) {
                    // The source channels are already premultiplied, so they are only scaled by
                    // the constant alpha. The destination keeps 255 minus the combined alpha. For
                    // a = 255 and q[3] = 128, sa is 128 and inv is 127.
                    uint32_t sa = Div255(q[3] * a);
                    uint32_t inv = 255 - sa;
                    out = {std::min<uint32_t>(255, Div255(sc.r * a) + Div255(dc.r * inv)),
                           std::min<uint32_t>(255, Div255(sc.g * a) + Div255(dc.g * inv)),
                           std::min<uint32_t>(255, Div255(sc.b * a) + Div255(dc.b * inv))};
                } else {
                    // Without per-pixel alpha, out = (s * a + d * (255 - a)) / 255, rounded. For a
                    // = 128, s = 255 and d = 0, that is 32640 / 255 = 128.
                    uint32_t inv = 255 - a;
                    out = {Div255(sc.r * a + dc.r * inv), Div255(sc.g * a + dc.g * inv), Div255(sc.b * a + dc.b * inv)};
                }
                // A 32-bit destination keeps its own fourth byte.
                StorePixel(p, d.bpp, Narrow(out, d.bpp) | (d.bpp == 32 ? uint32_t(p[3]) << 24 : 0));
            }
        }
        Drawn(*plan.dst, plan.area, true);
        return TRUE;
    });
}

// Only the two rect modes are drawn. A rect whose vertex index is out of range fails the call, but
// the rects before it stay drawn.
BOOL GradientFill(HDC handle, TRIVERTEX* vertices, ULONG vertexCount, void* mesh, ULONG meshCount, ULONG mode) {
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        auto dc = LookupDc(handle);
        if (!dc || !dc->surface) return Fail(ERROR_INVALID_HANDLE, FALSE);
        if (mode != GRADIENT_FILL_RECT_H && mode != GRADIENT_FILL_RECT_V) return Fail(ERROR_NOT_SUPPORTED, FALSE);
        if (!vertices || !mesh) return Fail(ERROR_INVALID_PARAMETER, FALSE);
        Surface& s = *dc->surface;
        RECT drawable = DrawableArea(*dc);
        const auto* rects = static_cast<const GRADIENT_RECT*>(mesh);
        for (ULONG m = 0; m < meshCount; ++m) {
            if (rects[m].UpperLeft >= vertexCount || rects[m].LowerRight >= vertexCount)
                return Fail(ERROR_INVALID_PARAMETER, FALSE);
            const TRIVERTEX* v1 = &vertices[rects[m].UpperLeft];
            const TRIVERTEX* v2 = &vertices[rects[m].LowerRight];
            // The rect spans the two vertices whichever corner each is, with right and bottom
            // exclusive.
            RECT r{std::min(v1->x, v2->x), std::min(v1->y, v2->y), std::max(v1->x, v2->x), std::max(v1->y, v2->y)};
            bool vertical = mode == GRADIENT_FILL_RECT_V;
            // The vertex nearer the start (top or left) gives the first colour.
            if (vertical ? v1->y > v2->y : v1->x > v2->x) std::swap(v1, v2);
            int n = vertical ? r.bottom - r.top : r.right - r.left;
            RECT area{r.left + dc->origin.x, r.top + dc->origin.y, r.right + dc->origin.x, r.bottom + dc->origin.y};
            RECT cut = Intersect(area, drawable);
            if (IsEmpty(cut)) continue;
            // Each 16-bit channel is interpolated linearly, and its top 8 bits are kept. With n =
            // 3 from 0 to 0xFF00, i = 1 gives 0x7F80, which becomes 0x7F. A rect one pixel across,
            // or none, takes only the first colour.
            auto channel = [n](COLOR16 a, COLOR16 b, int i) {
                if (n <= 1) return uint32_t(a >> 8);
                int64_t v = int64_t(a) + (int64_t(b) - int64_t(a)) * i / (n - 1);
                return uint32_t(v >> 8);
            };
            auto colourAt = [&](int i) {
                return PackColour(
                    RGB(channel(v1->Red, v2->Red, i), channel(v1->Green, v2->Green, i), channel(v1->Blue, v2->Blue, i)),
                    s.bpp);
            };
            int bytes = s.BytesPerPixel();
            // Steps are measured from the uncut rect, so clipping does not shift the gradient.
            // Vertically, each row is one colour. Horizontally, the first row is built pixel by
            // pixel and the others copy it.
            if (vertical) {
                for (int Y = cut.top; Y < cut.bottom; ++Y)
                    FillRow(s.Row(Y) + cut.left * bytes, s.bpp, cut.right - cut.left, colourAt(Y - area.top));
            } else {
                uint8_t* first = s.Row(cut.top) + cut.left * bytes;
                for (int X = cut.left; X < cut.right; ++X)
                    StorePixel(first + (X - cut.left) * bytes, s.bpp, colourAt(X - area.left));
                for (int Y = cut.top + 1; Y < cut.bottom; ++Y)
                    std::memcpy(s.Row(Y) + cut.left * bytes, first, size_t(cut.right - cut.left) * bytes);
            }
            Drawn(*dc, cut);
        }
        return TRUE;
    });
}
