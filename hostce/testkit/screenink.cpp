// Ink, colours and regions of pictures for tests.
#include "screenink.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "gdi/png.h"
#include "gdi/surface.h"

namespace hostce::test {
namespace {

// Measures what a picture shows inside a region. Each measure first cuts the region to the picture
// with CutTo, then walks its pixels row by row through Surface::Read. BackgroundOf picks the
// region's most common colour, and the short InkPixels and InkBounds overloads measure ink against
// it, where a pixel is ink when IsInk finds a channel beyond tolerance. HoldsText reuses IsInk
// with the left neighbour in place of a background, so it counts sharp steps along a row.
// Comparisons go through Differ, which does not cut regions and reads through ColourAt, so pixels
// outside either picture count as differing.
RECT CutTo(const Surface& picture, const RECT& region) {
    RECT r{std::max(region.left, LONG(0)), std::max(region.top, LONG(0)), std::min(region.right, LONG(picture.width)),
           std::min(region.bottom, LONG(picture.height))};
    // Example: in a 40 by 30 picture, {-5, 0, 60, 10} becomes {0, 0, 40, 10}. A region wholly to
    // the right, say left 50, has its right clamped to 40 and then raised back to 50, so the
    // rectangle has zero width and the callers' loops never run.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

bool IsInk(COLORREF colour, COLORREF background, int tolerance) {
    // Only the three low bytes, red, green and blue, are compared, and one channel beyond
    // tolerance is enough. Example: 0x0000FF10 against 0x0000FF00 differs by 16 in the red byte,
    // so it is ink with tolerance 0 and not ink with tolerance 16.
    for (int shift : {0, 8, 16}) {
        int a = int(colour >> shift & 0xFF), b = int(background >> shift & 0xFF);
        if (std::abs(a - b) > tolerance) return true;
    }
    return false;
}

COLORREF MostCommon(const Surface& picture, const RECT& r) {
    std::unordered_map<COLORREF, int> counts;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) ++counts[picture.Read(x, y)];
    // Starting at CLR_INVALID makes an empty region, where nothing was counted, return it. On
    // equal counts the smaller COLORREF wins, so the map's order never decides.
    COLORREF best = CLR_INVALID;
    int bestCount = 0;
    for (auto [colour, count] : counts)
        if (count > bestCount || (count == bestCount && colour < best)) {
            best = colour;
            bestCount = count;
        }
    return best;
}

}  // namespace

std::shared_ptr<Surface> PictureOf(HDC dc) { return SurfaceOfDC(dc); }
std::shared_ptr<Surface> PictureFromPng(const std::string& path) { return LoadPng(path); }

COLORREF ColourAt(const Surface& picture, int x, int y) {
    return picture.Contains(x, y) ? picture.Read(x, y) : CLR_INVALID;
}

std::string DescribeColour(COLORREF colour) {
    if (colour == CLR_INVALID) return "no colour";
    char text[16];
    std::snprintf(text, sizeof text, "0x%02X%02X%02X", unsigned(GetRValue(colour)), unsigned(GetGValue(colour)),
                  unsigned(GetBValue(colour)));
    return text;
}

COLORREF BackgroundOf(const Surface& picture, const RECT& region) { return MostCommon(picture, CutTo(picture, region)); }

int PixelsOfColour(const Surface& picture, const RECT& region, COLORREF colour) {
    RECT r = CutTo(picture, region);
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += picture.Read(x, y) == colour;
    return n;
}

int InkPixels(const Surface& picture, const RECT& region, COLORREF background, int tolerance) {
    RECT r = CutTo(picture, region);
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += IsInk(picture.Read(x, y), background, tolerance);
    return n;
}

int InkPixels(const Surface& picture, const RECT& region) {
    return InkPixels(picture, region, BackgroundOf(picture, region));
}

RECT InkBounds(const Surface& picture, const RECT& region, COLORREF background, int tolerance) {
    RECT r = CutTo(picture, region), bounds{};
    bool any = false;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            if (!IsInk(picture.Read(x, y), background, tolerance)) continue;
            // Rows run top to bottom, so the first ink pixel fixes top for good, and later ones
            // can only widen left and right or move bottom down. With no ink, the all-zero
            // rectangle is returned.
            if (!any) {
                bounds = RECT{x, y, x + 1, y + 1};
                any = true;
            }
            bounds.left = std::min(bounds.left, LONG(x));
            bounds.right = std::max(bounds.right, LONG(x + 1));
            bounds.bottom = y + 1;
        }
    return bounds;
}

RECT InkBounds(const Surface& picture, const RECT& region) {
    return InkBounds(picture, region, BackgroundOf(picture, region));
}

bool HoldsInk(const Surface& picture, const RECT& region, int minPixels) {
    return InkPixels(picture, region) >= minPixels;
}

bool HoldsText(const Surface& picture, const RECT& region) {
    constexpr int kSharp = 40, kChangesInARow = 4, kRows = 3;
    RECT r = CutTo(picture, region);
    int rows = 0;
    // The rows need not be adjacent, and the walk stops as soon as kRows of them qualify. Example:
    // a row crossing two vertical strokes jumps four times, into and out of each stroke.
    for (int y = r.top; y < r.bottom && rows < kRows; ++y) {
        int changes = 0;
        for (int x = r.left + 1; x < r.right; ++x)
            changes += IsInk(picture.Read(x, y), picture.Read(x - 1, y), kSharp);
        rows += changes >= kChangesInARow;
    }
    return rows >= kRows;
}

namespace {

// Walks region a against the region of the same size at bAt in b: how many pixels differ, and the
// first one's description.
int Differ(const Surface& a, const RECT& regionA, const Surface& b, POINT bAt, std::string* first) {
    int differ = 0;
    for (int y = regionA.top; y < regionA.bottom; ++y)
        for (int x = regionA.left; x < regionA.right; ++x) {
            int bx = bAt.x + (x - regionA.left), by = bAt.y + (y - regionA.top);
            COLORREF ca = ColourAt(a, x, y), cb = ColourAt(b, bx, by);
            // A pixel matches only when both reads are valid and equal, so CLR_INVALID never
            // matches, not even another CLR_INVALID.
            if (ca != CLR_INVALID && ca == cb) continue;
            if (differ++ == 0 && first) {
                char text[160];
                std::snprintf(text, sizeof text, "; first at (%d, %d): %s, the other's (%d, %d): %s", x, y,
                              DescribeColour(ca).c_str(), bx, by, DescribeColour(cb).c_str());
                *first = text;
            }
        }
    return differ;
}

}  // namespace

int DifferingPixels(const Surface& a, const RECT& regionA, const Surface& b, POINT bAt) {
    return Differ(a, regionA, b, bAt, nullptr);
}

std::string CompareRegions(const Surface& a, const RECT& regionA, const Surface& b, POINT bAt) {
    std::string first;
    int differ = Differ(a, regionA, b, bAt, &first);
    // The count comes first, then the description of the first differing pixel that Differ wrote.
    return differ == 0 ? "" : std::to_string(differ) + " pixels differ" + first;
}

}  // namespace hostce::test
