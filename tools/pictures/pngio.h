// 8-bit RGBA pictures in memory and their PNG files, for the picture tools.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pictures {

// Rows top-down, four bytes a pixel: red, green, blue, alpha (straight, not premultiplied).
struct Rgba {
    int width = 0, height = 0;
    std::vector<uint8_t> bytes;

    Rgba() = default;
    Rgba(int w, int h) : width(w), height(h), bytes(size_t(w) * size_t(h) * 4, 0) {}
    uint8_t* At(int x, int y) { return &bytes[(size_t(y) * width + x) * 4]; }
    const uint8_t* At(int x, int y) const { return &bytes[(size_t(y) * width + x) * 4]; }
};

// What a PNG file holds, as its header says.
struct PngFormat {
    int bitDepth = 0;
    bool rgba = false;  // colour type RGB with alpha
};

// Reads any PNG as 8-bit RGBA; format (may be null) receives what the file itself stores. An
// error text on failure, "" on success.
std::string ReadPng(const std::string& path, Rgba* picture, PngFormat* format);
// Writes 8-bit RGBA; only when the file's bytes would change, so the build sees no new picture
// where none was made. An error text on failure, "" on success.
std::string WritePng(const std::string& path, const Rgba& picture);

}  // namespace pictures
