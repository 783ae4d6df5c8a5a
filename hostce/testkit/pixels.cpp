// Screen settings and PNG pictures for tests.
#include "pixels.h"

#include <hostce/win.h>

#include <cstdio>
#include <cstdlib>

#include "gdi/png.h"
#include "gdi/screenformat.h"
#include "gdi/surface.h"

namespace hostce::test {

// Passes the three numbers as one screen-format value to the core's SetScreenFormat.
void SetScreenFormat(int width, int height, int bpp) { hostce::SetScreenFormat({width, height, bpp}); }

// A DC with no surface behind it gives false and writes nothing.
bool SavePng(HDC dc, const std::string& path) {
    auto surface = SurfaceOfDC(dc);
    return surface && hostce::SavePng(*surface, path);
}

bool SavePng(const Surface& picture, const std::string& path) { return hostce::SavePng(picture, path); }

bool SaveScreen(const std::string& path) {
    // GetDC(nullptr) gives the screen DC, which is released whether the save succeeded or not.
    HDC screen = GetDC(nullptr);
    bool saved = SavePng(screen, path);
    ReleaseDC(nullptr, screen);
    return saved;
}

std::string CompareWithPng(HDC dc, const std::string& path) {
    auto surface = SurfaceOfDC(dc);
    if (!surface) return "no surface behind the DC";
    // With the variable set to a non-empty value the surface becomes the new reference and ""
    // comes back on a successful write, with no comparison; an empty value counts as unset.
    if (const char* update = std::getenv("VESK_UPDATE_PICTURES"); update && *update)
        return hostce::SavePng(*surface, path) ? "" : "cannot write " + path;
    auto reference = LoadPng(path);
    if (!reference) return "cannot read " + path;
    // Sizes must match before any pixel is compared; the message reads e.g. "size 480x640, picture
    // 240x320".
    if (reference->width != surface->width || reference->height != surface->height)
        return "size " + std::to_string(surface->width) + "x" + std::to_string(surface->height) + ", picture " +
               std::to_string(reference->width) + "x" + std::to_string(reference->height);
    // Scans row by row from the top left and returns at the first differing pixel, so only that
    // one is named, e.g. "pixel (3, 0) is 0x00FF00, picture 0x0000FF", with each colour printed as
    // its COLORREF number.
    for (int y = 0; y < surface->height; ++y)
        for (int x = 0; x < surface->width; ++x) {
            COLORREF got = surface->Read(x, y), want = reference->Read(x, y);
            if (got != want) {
                char text[96];
                std::snprintf(text, sizeof text, "pixel (%d, %d) is 0x%06X, picture 0x%06X", x, y, unsigned(got),
                              unsigned(want));
                return text;
            }
        }
    return "";
}

}  // namespace hostce::test
