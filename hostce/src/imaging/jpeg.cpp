// JPEG decoding: libjpeg reports errors through a long jump, which stays inside this file.
#include "imaging/jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace hostce {

namespace {

// manager comes first, so the error manager pointer libjpeg hands to OnError can be cast back to
// the whole trap.
struct ErrorTrap {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// This replaces libjpeg's exit on error: control returns to the setjmp in Decode, which then
// returns false.
[[noreturn]] void OnError(j_common_ptr info) {
    auto* trap = reinterpret_cast<ErrorTrap*>(info->err);
    std::longjmp(trap->jump, 1);
}

// Warnings (a corrupt but decodable file) are not printed.
void OnMessage(j_common_ptr) {}

// Everything the decode writes lives outside the frame the long jump leaves: no destructor is
// skipped.
bool Decode(jpeg_decompress_struct& info, ErrorTrap& trap, const void* bytes, size_t size, int maxSide,
            std::shared_ptr<Surface>& out, std::vector<unsigned char>& row, bool& tooLarge) {
    // setjmp gives 0 on the way in and 1 when OnError jumps back from any libjpeg call below.
    if (setjmp(trap.jump)) return false;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, static_cast<const unsigned char*>(bytes), static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
    // A zero side is reported as too large too.
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > JDIMENSION(maxSide) ||
        info.image_height > JDIMENSION(maxSide)) {
        tooLarge = true;
        return false;
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    // Only three-component rows are copied below, so any other count is refused.
    if (info.output_components != 3) return false;
    out = Surface::Allocate(int(info.output_width), int(info.output_height), 32, false);
    if (!out) return false;
    row.resize(size_t(info.output_width) * 3);
    // Each scanline is read into row, then stored as blue, green, red and an opaque alpha of 255.
    while (info.output_scanline < info.output_height) {
        int y = int(info.output_scanline);
        JSAMPROW rows[1] = {row.data()};
        if (jpeg_read_scanlines(&info, rows, 1) != 1) return false;
        uint8_t* dst = out->Row(y);
        for (JDIMENSION x = 0; x < info.output_width; ++x) {
            dst[x * 4 + 0] = row[x * 3 + 2];
            dst[x * 4 + 1] = row[x * 3 + 1];
            dst[x * 4 + 2] = row[x * 3 + 0];
            dst[x * 4 + 3] = 255;
        }
    }
    jpeg_finish_decompress(&info);
    return true;
}

}  // namespace

// tooLarge may be null; when it is given, it is written even on success, as false.
std::shared_ptr<Surface> DecodeJpeg(const void* bytes, size_t size, int maxSide, bool* tooLarge) {
    bool large = false;
    if (!bytes || size == 0) return nullptr;
    jpeg_decompress_struct info{};
    ErrorTrap trap{};
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = OnError;
    trap.manager.output_message = OnMessage;
    std::shared_ptr<Surface> out;
    std::vector<unsigned char> row;
    bool ok = Decode(info, trap, bytes, size, maxSide, out, row, large);
    if (tooLarge) *tooLarge = large;
    // Destruction runs on every path, including after a long jump, because it sits outside Decode.
    jpeg_destroy_decompress(&info);
    // A partly filled surface is dropped on failure.
    return ok ? out : nullptr;
}

}  // namespace hostce
