// The size a picture is scaled to for a box, and the picture-file picker.
#include "pimdata/contactpicture.h"

#include <hostce/kernel.h>
#include <hostce/picker.h>
#include <algorithm>
#include <cstdint>

namespace {

// Rounds a / b to the nearest integer for positive a and b.
int64_t RoundDiv(int64_t a, int64_t b) { return (a + b / 2) / b; }

int Bounded(int64_t side) { return int(std::clamp<int64_t>(side, 1, kPictureMaxSide)); }

}  // namespace

void FitPictureSize(int boxWidth, int boxHeight, int* width, int* height, int fill) {
    if (!width || !height) return;
    // 64-bit products: a large picture in a large box cannot overflow, and a side never reaches 0.
    int64_t bw = std::max(boxWidth, 1), bh = std::max(boxHeight, 1);
    int64_t w = std::max(*width, 1), h = std::max(*height, 1);
    int64_t nw, nh;
    if (fill) {
        // Scaled by the larger of the two ratios, so the picture covers a box of any shape (a
        // square box as before: the shorter side meets it).
        if (w * bh < h * bw) {
            nw = bw;
            nh = h * bw / w;
        } else {
            nh = bh;
            nw = w * bh / h;
        }
    } else if (w * bh <= h * bw) {
        // Relatively taller than the box: the height meets the box, the width follows within it.
        nh = bh;
        nw = RoundDiv(w * bh, h);
    } else {
        nw = bw;
        nh = RoundDiv(h * bw, w);
    }
    *width = Bounded(nw);
    *height = Bounded(nh);
}

HRESULT PickPictureFile(WCHAR* path) {
    if (!path) return E_OUTOFMEMORY;
    OPENFILENAMEEX request{};
    request.lStructSize = sizeof request;
    request.lpstrFile = path;
    request.nMaxFile = MAX_PATH;
    request.ExFlags = OFN_EXFLAG_THUMBNAILVIEW;
    if (GetOpenFileNameEx(&request)) return S_OK;
    // A cancel that leaves no error is still a failure, never a success.
    LONG error = LONG(GetLastError());
    if (error > 0) return HRESULT(0x80070000u | DWORD(error & 0xFFFF));
    if (error < 0) return HRESULT(error);
    return E_FAIL;
}
