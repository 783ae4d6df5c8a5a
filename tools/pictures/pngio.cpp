// PNG reading and writing for the picture tools, through libpng.
#include "pngio.h"

#include <png.h>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace pictures {

std::string ReadPng(const std::string& path, Rgba* picture, PngFormat* format) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return "cannot open " + path;
    unsigned char signature[8] = {};
    bool isPng = std::fread(signature, 1, 8, file) == 8 && png_sig_cmp(signature, 0, 8) == 0;
    std::fclose(file);
    if (!isPng) return path + " is no PNG";

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return path + ": " + image.message;
    if (format) {
        // The simplified interface tells the stored format through its flags and colour map.
        format->rgba = (image.format & PNG_FORMAT_FLAG_ALPHA) && (image.format & PNG_FORMAT_FLAG_COLOR) &&
                       !(image.format & PNG_FORMAT_FLAG_COLORMAP);
        format->bitDepth = (image.format & PNG_FORMAT_FLAG_LINEAR) ? 16 : 8;
    }
    image.format = PNG_FORMAT_RGBA;
    *picture = Rgba(int(image.width), int(image.height));
    if (!png_image_finish_read(&image, nullptr, picture->bytes.data(), 0, nullptr)) {
        std::string why = image.message;
        png_image_free(&image);
        return path + ": " + why;
    }
    return "";
}

std::string WritePng(const std::string& path, const Rgba& picture) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(picture.width);
    image.height = png_uint_32(picture.height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, picture.bytes.data(), 0, nullptr))
        return path + ": " + image.message;
    std::vector<char> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, picture.bytes.data(), 0, nullptr))
        return path + ": " + image.message;
    bytes.resize(size);
    {
        std::ifstream old(path, std::ios::binary);
        std::vector<char> previous((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
        if (previous == bytes) return "";
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return out ? "" : "cannot write " + path;
}

}  // namespace pictures
