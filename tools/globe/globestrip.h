// The turning-globe strip: the frames of the globe model side by side, each an orthographic view of
// the Earth map, lit from the upper left, with a thin haze at the rim and see-through outside the
// disc. Shared by the globe picture builder and its tests.
#pragma once

#include <string>

#include "pngio.h"

namespace pictures {

// Renders every frame of the globe model, side x side pixels each, from an equirectangular map
// (longitude -180 to 180 left to right, latitude 90 to -90 top to bottom) into strip. An error
// text, "" on success.
std::string RenderGlobeStrip(const Rgba& map, int side, Rgba* strip);

}  // namespace pictures
