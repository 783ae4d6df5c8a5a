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

namespace {

void Append(png_structp png, png_bytep data, png_size_t length) {
    auto* bytes = static_cast<std::vector<char>*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + length);
}

void Flush(png_structp) {}

}  // namespace

// The programs decode their pictures at every start, so the files are written for decoding: rows
// without a filter (undoing one costs more than the larger file it saves to inflate) and deflate at
// its strongest, the longest matches being the quickest to inflate. A picture of a megabyte of
// pixels or more (the globe strips) is stored without compression: inflating it costs a program's
// start more than reading its bytes does.
constexpr size_t kStoredFromBytes = 1024 * 1024;

std::string WritePng(const std::string& path, const Rgba& picture) {
    std::vector<char> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return path + ": out of memory";
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return path + ": the picture could not be encoded";
    }
    png_set_write_fn(png, &bytes, Append, Flush);
    png_set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, picture.bytes.size() >= kStoredFromBytes ? 0 : 9);
    png_write_info(png, info);
    for (int y = 0; y < picture.height; ++y)
        png_write_row(png, const_cast<png_bytep>(picture.At(0, y)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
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
