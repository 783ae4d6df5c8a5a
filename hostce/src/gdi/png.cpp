// PNG writing and reading through libpng's simplified interface.
#include "gdi/png.h"

#include <png.h>
#include <cstdio>
#include <cstring>
#include <vector>

namespace hostce {

// Packs every pixel, read as a COLORREF, into a tightly packed RGB buffer, three bytes per pixel;
// a 100 x 50 surface takes 15000 bytes.
bool SavePng(const Surface& surface, const std::string& path) {
    std::vector<uint8_t> rgb(size_t(surface.width) * surface.height * 3);
    for (int y = 0; y < surface.height; ++y)
        for (int x = 0; x < surface.width; ++x) {
            COLORREF c = surface.Read(x, y);
            uint8_t* p = &rgb[(size_t(y) * surface.width + x) * 3];
            p[0] = GetRValue(c);
            p[1] = GetGValue(c);
            p[2] = GetBValue(c);
        }
    png_image image;
    // The simplified interface needs the structure zeroed before its version is set.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(surface.width);
    image.height = png_uint_32(surface.height);
    image.format = PNG_FORMAT_RGB;
    // A row stride of 0 lets libpng take rows as width x 3 bytes; for standard output a failed
    // flush also counts as failure.
    bool ok = path == "-" ? png_image_write_to_stdio(&image, stdout, 0, rgb.data(), 0, nullptr) != 0 &&
                                std::fflush(stdout) == 0
                          : png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

std::shared_ptr<Surface> LoadPng(const std::string& path) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return nullptr;
    // Set after the header is read, so libpng converts grey, palette or alpha images to plain RGB.
    image.format = PNG_FORMAT_RGB;
    // Sized from the format just set: a 10 x 4 image takes 120 bytes.
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return nullptr;
    }
    auto surface = Surface::Allocate(int(image.width), int(image.height), 24);
    if (!surface) return nullptr;
    for (int y = 0; y < surface->height; ++y)
        for (int x = 0; x < surface->width; ++x) {
            const uint8_t* p = &rgb[(size_t(y) * surface->width + x) * 3];
            surface->Write(x, y, RGB(p[0], p[1], p[2]));
        }
    return surface;
}

std::shared_ptr<Surface> DecodePng(const void* bytes, size_t size, int maxSide, bool* hasAlpha) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes, size)) return nullptr;
    // Checked before any allocation: with maxSide 4096 an image of 5000 x 10 is refused.
    if (image.width == 0 || image.height == 0 || image.width > png_uint_32(maxSide) ||
        image.height > png_uint_32(maxSide)) {
        png_image_free(&image);
        return nullptr;
    }
    // Taken from the file's own format, before it is replaced below.
    if (hasAlpha) *hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // BGRA is the byte order of a 32-bit surface, so the rows land in place.
    image.format = PNG_FORMAT_BGRA;
    auto surface = Surface::Allocate(int(image.width), int(image.height), 32, false);
    if (!surface) {
        png_image_free(&image);
        return nullptr;
    }
    // The surface's stride is passed so that each row starts where the surface keeps it, padding
    // included.
    if (!png_image_finish_read(&image, nullptr, surface->bits, surface->stride, nullptr)) {
        png_image_free(&image);
        return nullptr;
    }
    return surface;
}

}  // namespace hostce
