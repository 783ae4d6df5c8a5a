// Test pictures through libpng's simplified writer and libjpeg's compressor.
#include "testpictures.h"

#include <png.h>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace hostce::test {

// Each pixel is unpacked from 0xAARRGGBB into tightly packed R, G, B (and A when alpha is set)
// bytes. For example, 0x80FF2010 becomes FF 20 10 80 with alpha, or FF 20 10 without it.
std::string PngBytes(int width, int height, const std::function<uint32_t(int x, int y)>& pixel, bool alpha) {
    int channels = alpha ? 4 : 3;
    std::vector<uint8_t> rows(size_t(width) * height * channels);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t v = pixel(x, y);
            // The offset is computed in size_t so large pictures don't overflow int. For example,
            // pixel (2, 1) of a 4-wide RGB picture starts at byte (1*4+2)*3 = 18.
            uint8_t* p = &rows[(size_t(y) * width + x) * channels];
            p[0] = uint8_t(v >> 16);
            p[1] = uint8_t(v >> 8);
            p[2] = uint8_t(v);
            if (alpha) p[3] = uint8_t(v >> 24);
        }
    png_image image;
    // libpng's simplified API wants every field of png_image zero apart from the ones set below.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // With a null buffer this first call only reports the encoded size in size. A row stride of 0
    // lets libpng derive the stride from width and format. Either call failing gives an empty
    // string.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rows.data(), 0, nullptr)) return {};
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rows.data(), 0, nullptr)) return {};
    // Trims the string to the byte count the second call actually wrote.
    bytes.resize(size);
    return bytes;
}

std::string SolidPng(int width, int height, COLORREF colour) {
    // A COLORREF keeps red in its low byte, so the channels are repacked as 0xRRGGBB; the full
    // alpha byte is ignored because alpha is false.
    uint32_t rgb = uint32_t(GetRValue(colour)) << 16 | uint32_t(GetGValue(colour)) << 8 | GetBValue(colour);
    return PngBytes(
        width, height, [rgb](int, int) { return 0xFF000000u | rgb; }, false);
}

std::string JpegBytes(int width, int height, const std::function<COLORREF(int x, int y)>& pixel) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer and grows it as it writes. It is copied into the string
    // and then freed with free.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so the colour space has to be set before this call.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(size_t(width) * 3);
    // One scanline goes in per write, and next_scanline advances after each one, so it doubles as
    // the row number.
    while (info.next_scanline < info.image_height) {
        int y = int(info.next_scanline);
        for (int x = 0; x < width; ++x) {
            COLORREF c = pixel(x, y);
            row[x * 3] = GetRValue(c);
            row[x * 3 + 1] = GetGValue(c);
            row[x * 3 + 2] = GetBValue(c);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    std::string bytes(reinterpret_cast<char*>(out), size);
    jpeg_destroy_compress(&info);
    free(out);
    return bytes;
}

}  // namespace hostce::test
