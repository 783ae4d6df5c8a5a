// Checks of what a picture shows, for tests that assert what they draw: whether a region holds ink
// (text, strokes, an icon) against its background, the colour at a point, and whether a region of
// one picture is the same as a region of another. A picture is any surface: a DC's (GetDC(NULL) is
// the composed screen), the device's screen (devicesteps.h), a PNG file read back. Regions are in
// the picture's own pixel coordinates; the measures cut them to the picture, the comparisons do not.
#pragma once

#include <hostce/gdi.h>

#include <memory>
#include <string>

namespace hostce {
struct Surface;
}

namespace hostce::test {

// The surface a DC draws into (the composed screen for GetDC(NULL)); null for a bad handle.
std::shared_ptr<Surface> PictureOf(HDC dc);
// A PNG file read back (a screenshot the device wrote); null when it cannot be read.
std::shared_ptr<Surface> PictureFromPng(const std::string& path);

// The colour at a point; CLR_INVALID outside the picture.
COLORREF ColourAt(const Surface& picture, int x, int y);
inline COLORREF ColourAt(const Surface& picture, POINT p) { return ColourAt(picture, p.x, p.y); }
// A colour as "0xRRGGBB" for a failure's message.
std::string DescribeColour(COLORREF colour);

// The colour most pixels of the region have (the lowest such value on a tie); CLR_INVALID for a
// region with no pixel in the picture.
COLORREF BackgroundOf(const Surface& picture, const RECT& region);
// How many pixels of the region have exactly that colour.
int PixelsOfColour(const Surface& picture, const RECT& region, COLORREF colour);

// How many pixels of the region are ink: a pixel is ink when one of its channels differs from the
// background's by more than tolerance (0: any other colour).
int InkPixels(const Surface& picture, const RECT& region, COLORREF background, int tolerance = 0);
// The same against the region's own background (BackgroundOf).
int InkPixels(const Surface& picture, const RECT& region);
// The smallest rectangle that holds the region's ink; empty (all zero) when there is none.
RECT InkBounds(const Surface& picture, const RECT& region, COLORREF background, int tolerance = 0);
RECT InkBounds(const Surface& picture, const RECT& region);

// Whether the region holds at least minPixels of ink against its own background.
bool HoldsInk(const Surface& picture, const RECT& region, int minPixels = 1);
// Whether the region holds text (or strokes like it) on a background that may shade from row to
// row and step from one flat area to another, as the pages' bands and backdrops do: text is a run
// of sharp changes along a row (from one pixel to the next, a channel moving by more than 40), at
// least four of them in each of at least three rows, where a shade changes nothing sharply and a
// step or a plain fill of another colour makes one or two changes a row.
bool HoldsText(const Surface& picture, const RECT& region);

// How many pixels of region a of picture a differ from the region of the same size at bAt in
// picture b; a pixel of the region outside either picture counts as differing.
int DifferingPixels(const Surface& a, const RECT& regionA, const Surface& b, POINT bAt);
// "" when region a of picture a equals the region of the same size at bAt in picture b; otherwise
// how many pixels differ and where the first one is, with its two colours.
std::string CompareRegions(const Surface& a, const RECT& regionA, const Surface& b, POINT bAt);
// The same region of both pictures.
inline std::string CompareRegions(const Surface& a, const Surface& b, const RECT& region) {
    return CompareRegions(a, region, b, POINT{region.left, region.top});
}

}  // namespace hostce::test
