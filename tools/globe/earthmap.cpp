// Reading the Earth map: JPEG through libjpeg, whose errors end in a long jump that stays inside this
// file, or PNG; then scaled by area to the globe's map size.
#include "earthmap.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace pictures {

namespace {

// manager must stay the first member: libjpeg only holds a pointer to it in info->err, and OnError
// casts that pointer back to the whole ErrorTrap to reach jump.
struct ErrorTrap {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg's error_exit must not return, so a fatal decode error jumps back to the setjmp in
// DecodeJpeg, which then returns false.
[[noreturn]] void OnError(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorTrap*>(info->err)->jump, 1); }

// Drops libjpeg's warning and error texts, which would otherwise go to stderr; ReadJpeg reports
// failure with its own text.
void OnMessage(j_common_ptr) {}

// Everything the decode writes lives outside the frame the long jump leaves: no destructor is skipped.
bool DecodeJpeg(jpeg_decompress_struct& info, ErrorTrap& trap, FILE* file, Rgba& out, std::vector<uint8_t>& row) {
    // setjmp returns nonzero only when OnError jumps back; ReadJpeg still destroys info after
    // that.
    if (setjmp(trap.jump)) return false;
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    // Checked after jpeg_start_decompress, since output_components is only settled then; a picture
    // without three channels or with no pixels is refused.
    if (info.output_components != 3 || info.output_width == 0 || info.output_height == 0) return false;
    // Each pixel is filled from one RGB scanline, with alpha always 255.
    out = Rgba(int(info.output_width), int(info.output_height));
    row.resize(size_t(info.output_width) * 3);
    while (info.output_scanline < info.output_height) {
        int y = int(info.output_scanline);
        JSAMPROW rows[1] = {row.data()};
        if (jpeg_read_scanlines(&info, rows, 1) != 1) return false;
        for (int x = 0; x < out.width; ++x) {
            uint8_t* p = out.At(x, y);
            p[0] = row[size_t(x) * 3], p[1] = row[size_t(x) * 3 + 1], p[2] = row[size_t(x) * 3 + 2], p[3] = 255;
        }
    }
    jpeg_finish_decompress(&info);
    return true;
}

std::string ReadJpeg(const std::string& path, Rgba* picture) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return "cannot open " + path;
    jpeg_decompress_struct info{};
    ErrorTrap trap{};
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = OnError;
    trap.manager.output_message = OnMessage;
    std::vector<uint8_t> row;
    bool ok = DecodeJpeg(info, trap, file, *picture, row);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return ok ? "" : path + " is no readable JPEG";
}

// For each target cell along one axis, the source cells it covers and how much of each.
struct Span {
    int first = 0;
    std::vector<double> weights;
};

// Worked example: from 3, to 2 gives step 1.5; cell 0 covers source 0 to 1.5, so first 0 and
// weights 0.667, 0.333; cell 1 gives first 1 and weights 0.333, 0.667. When enlarging, from 2 to
// 4, cell 1 covers 0.5 to 1 and gets first 0 and weight 1. The weights of each span sum to 1.
std::vector<Span> Spans(int from, int to) {
    std::vector<Span> spans(static_cast<size_t>(to));
    double step = double(from) / to;
    for (int i = 0; i < to; ++i) {
        double begin = i * step, end = (i + 1) * step;
        Span& s = spans[size_t(i)];
        s.first = int(std::floor(begin));
        // j < end stops at the last source cell the span touches; j < from keeps rounding at the
        // far edge inside the source.
        for (int j = s.first; j < from && j < end; ++j)
            s.weights.push_back((std::min(end, j + 1.0) - std::max(begin, double(j))) / step);
    }
    return spans;
}

}  // namespace

Rgba ScaleByArea(const Rgba& source, int width, int height) {
    std::vector<Span> across = Spans(source.width, width), down = Spans(source.height, height);
    // Across first, into a picture of the source's height, kept in floating point until the end.
    std::vector<double> rows(size_t(width) * size_t(source.height) * 4);
    // rows starts zeroed, so each output cell is a plain weighted sum of the source pixels its
    // span covers.
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < width; ++x) {
            const Span& s = across[size_t(x)];
            double* out = &rows[(size_t(y) * width + x) * 4];
            for (size_t k = 0; k < s.weights.size(); ++k) {
                const uint8_t* p = source.At(s.first + int(k), y);
                for (int c = 0; c < 4; ++c) out[c] += s.weights[k] * p[c];
            }
        }
    Rgba scaled(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Span& s = down[size_t(y)];
            double sum[4] = {};
            for (size_t k = 0; k < s.weights.size(); ++k) {
                // The second pass reads the horizontally scaled rows, weighting whole rows by the
                // vertical span of y.
                const double* p = &rows[(size_t(s.first + int(k)) * width + x) * 4];
                for (int c = 0; c < 4; ++c) sum[c] += s.weights[k] * p[c];
            }
            uint8_t* out = scaled.At(x, y);
            // Rounds to the nearest integer and clamps it to 0..255 before narrowing to a byte.
            for (int c = 0; c < 4; ++c) out[c] = uint8_t(std::clamp(std::lround(sum[c]), 0L, 255L));
        }
    return scaled;
}

std::string ReadEarthMap(const std::string& path, Rgba* map) {
    unsigned char head[3] = {};
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return "cannot open " + path;
    size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    // Only a file that begins with the JPEG start bytes FF D8 FF goes to libjpeg; any other file
    // goes to ReadPng, which gives its own error.
    bool jpeg = got == 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
    // A decoded picture that already has the map size is moved into map as it is; any other size
    // is averaged by ScaleByArea.
    Rgba read;
    std::string error = jpeg ? ReadJpeg(path, &read) : ReadPng(path, &read, nullptr);
    if (!error.empty()) return error;
    *map = read.width == kEarthMapWidth && read.height == kEarthMapHeight
               ? std::move(read)
               : ScaleByArea(read, kEarthMapWidth, kEarthMapHeight);
    return "";
}

}  // namespace pictures
