// Composition: surfaces placed on the screen and drawn bottom first over a background colour, into
// the composed screen or into another surface. Only the pixels are touched, so the same code serves
// surfaces in a program's own memory and surfaces in a shared mapping.
#pragma once

#include <hostce/types.h>
#include <vector>

#include "gdi/surface.h"

namespace hostce {

// One surface on the screen: its point (0, 0) lies at rect's top left corner, and only the part
// inside both rect and the surface shows.
struct Layer {
    const Surface* surface = nullptr;
    RECT rect{};
};

// Draws the screen area (screen coordinates) into target, whose point (0, 0) lies at screen point
// at: the background colour first, then each layer bottom first, converted to target's depth by the
// rules of every copy. The area is cut to target; each pixel is written once, from the topmost layer
// over it or the background.
void Compose(Surface& target, POINT at, RECT area, const std::vector<Layer>& bottomFirst, COLORREF background);

// Copies the overlap of two surfaces placed at the same point: from's (x, y) becomes to's (x, y).
void CopyOverlap(Surface& to, const Surface& from);

}  // namespace hostce
