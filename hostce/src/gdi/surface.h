// Surfaces: the pixel memory every device context draws into (bitmaps, window surfaces, the
// composed screen), and the DC the window manager makes over one.
//
// The window manager's use: give each top-level window a Surface at the screen's depth (its own
// memory, or memory in a shared mapping through Surface::Wrap), and hand out a DC over it with
// CreateSurfaceDC: the clip rectangle is the window's area on the surface (for a child, the child's
// area, already cut by its parents), and the origin is where the window's (0, 0) lies on the
// surface. The DC is released with DeleteDC; the surface stays alive while any DC uses it.
// GetDC(NULL) is a DC over the composed screen's surface in the same way. For a request in window
// client coordinates (origin of the client inside the top-level window, clip in client
// coordinates), the DC's origin is that origin plus the top-level window's place on its surface,
// and its clip is the client clip moved by the same amount.
#pragma once

#include <hostce/types.h>
#include <cstdint>
#include <functional>
#include <memory>

namespace hostce {

struct Surface {
    int width = 0;
    int height = 0;
    int bpp = 16;                // 16 (RGB565), 24 (blue, green, red) or 32 (blue, green, red, alpha)
    int stride = 0;              // bytes from one memory row to the next, a multiple of 4
    uint8_t* bits = nullptr;     // memory row 0
    bool bottomUp = true;        // memory row 0 holds the picture's last row
    std::shared_ptr<void> keep;  // owner of the memory

    // A zeroed surface with its own memory; null for a size of 0 or less or a depth other than 16,
    // 24 or 32, or when the memory cannot be had.
    static std::shared_ptr<Surface> Allocate(int width, int height, int bpp, bool bottomUp = true);
    // A surface over memory someone else owns; keep holds it alive.
    static std::shared_ptr<Surface> Wrap(int width, int height, int bpp, int stride, uint8_t* bits, bool bottomUp,
                                         std::shared_ptr<void> keep);
    static int StrideFor(int width, int bpp) { return ((width * bpp + 31) / 32) * 4; }

    uint8_t* Row(int y) const { return bits + static_cast<ptrdiff_t>(bottomUp ? height - 1 - y : y) * stride; }
    int BytesPerPixel() const { return bpp / 8; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }

    // Colour access by the rules of gdi.h (no bounds check).
    COLORREF Read(int x, int y) const;
    void Write(int x, int y, COLORREF colour);
};

// A pixel value in a depth's own form and back; the conversions every copy and fill uses.
uint32_t PackColour(COLORREF colour, int bpp);
COLORREF UnpackColour(uint32_t pixel, int bpp);
inline uint32_t LoadPixel(const uint8_t* p, int bpp) {
    switch (bpp) {
        case 16:
            return uint32_t(p[0]) | uint32_t(p[1]) << 8;
        case 24:
            return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
        default:
            return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
}
inline void StorePixel(uint8_t* p, int bpp, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    if (bpp >= 24) p[2] = uint8_t(v >> 16);
    if (bpp == 32) p[3] = uint8_t(v >> 24);
}

// Told what a drawing call wrote on a DC's surface (surface coordinates) and whether it was a
// finished picture: a block copy over the DC's whole drawable area.
using DrawnWatch = std::function<void(const RECT& area, bool picture)>;

// A DC over the surface: drawing is clipped to clip (surface coordinates, cut to the surface) and
// the DC's point (0, 0) is the surface's point origin. Null when the surface is null. A fill given
// here puts the surface's pixels in place when a call first uses them; a watch given here hears of
// every call's drawing once it is done.
HDC CreateSurfaceDC(std::shared_ptr<Surface> surface, const RECT& clip, POINT origin,
                    std::function<void(Surface&)> fillOnFirstUse = {}, DrawnWatch drawn = {});
// The surface a DC draws into (the selected bitmap's for a memory DC); null for a bad handle.
std::shared_ptr<Surface> SurfaceOfDC(HDC dc);
// The surface of a bitmap handle; null for a bad handle.
std::shared_ptr<Surface> SurfaceOfBitmap(HBITMAP bitmap);

}  // namespace hostce
