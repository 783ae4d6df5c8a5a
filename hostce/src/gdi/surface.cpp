// Surface memory and the colour conversions of every depth.
#include "gdi/surface.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>

namespace hostce {

namespace {

// Surfaces past this size are refused as out of memory rather than attempted.
constexpr int64_t kMaxSurfaceBytes = int64_t(512) << 20;

// A surface of a picture's or a screen's size takes its pages in one call rather than one fault at
// a time as it is first drawn (the memory comes fresh from the system, and a surface is made to be
// drawn on); a larger one is left to its faults, so that memory never drawn is never taken.
constexpr size_t kTakePagesFrom = 64 * 1024;
constexpr size_t kTakePagesUpTo = 8 * 1024 * 1024;

void TakePages(void* memory, size_t bytes) {
    constexpr uintptr_t kPage = 4096;
    uintptr_t from = (uintptr_t(memory) + kPage - 1) & ~(kPage - 1);
    uintptr_t to = (uintptr_t(memory) + bytes) & ~(kPage - 1);
    // Only a hint: a system without it, or short of memory now, leaves the pages to the faults.
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
}

}  // namespace

std::shared_ptr<Surface> Surface::Allocate(int width, int height, int bpp, bool bottomUp) {
    if (width <= 0 || height <= 0 || (bpp != 16 && bpp != 24 && bpp != 32)) return nullptr;
    int64_t stride = (int64_t(width) * bpp + 31) / 32 * 4;
    if (stride * height > kMaxSurfaceBytes) return nullptr;
    size_t bytes = size_t(stride * height);
    void* memory = std::calloc(bytes, 1);
    if (!memory) return nullptr;
    if (bytes >= kTakePagesFrom && bytes <= kTakePagesUpTo) TakePages(memory, bytes);
    auto surface = std::make_shared<Surface>();
    surface->width = width;
    surface->height = height;
    surface->bpp = bpp;
    surface->stride = int(stride);
    surface->bits = static_cast<uint8_t*>(memory);
    surface->bottomUp = bottomUp;
    surface->keep = std::shared_ptr<void>(memory, std::free);
    return surface;
}

std::shared_ptr<Surface> Surface::Wrap(int width, int height, int bpp, int stride, uint8_t* bits, bool bottomUp,
                                       std::shared_ptr<void> keep) {
    if (width <= 0 || height <= 0 || !bits || (bpp != 16 && bpp != 24 && bpp != 32) || stride < StrideFor(width, bpp))
        return nullptr;
    auto surface = std::make_shared<Surface>();
    surface->width = width;
    surface->height = height;
    surface->bpp = bpp;
    surface->stride = stride;
    surface->bits = bits;
    surface->bottomUp = bottomUp;
    surface->keep = std::move(keep);
    return surface;
}

// 16 bits: the top five, six and five bits of red, green and blue; reading leaves the low bits 0.
// 32 bits: GDI writes the alpha byte as 0.
uint32_t PackColour(COLORREF colour, int bpp) {
    uint32_t r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    if (bpp == 16) return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
    return b | g << 8 | r << 16;
}

COLORREF UnpackColour(uint32_t pixel, int bpp) {
    if (bpp == 16) return RGB((pixel >> 8) & 0xF8, (pixel >> 3) & 0xFC, (pixel << 3) & 0xF8);
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

COLORREF Surface::Read(int x, int y) const { return UnpackColour(LoadPixel(Row(y) + x * BytesPerPixel(), bpp), bpp); }

void Surface::Write(int x, int y, COLORREF colour) {
    StorePixel(Row(y) + x * BytesPerPixel(), bpp, PackColour(colour, bpp));
}

}  // namespace hostce
