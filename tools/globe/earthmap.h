// The Earth map the turning globe is drawn from: an equirectangular picture (longitude -180 to 180
// left to right, latitude 90 to -90 top to bottom) in JPEG or PNG, brought to the map size the globe
// frames are drawn from.
#pragma once

#include <string>

#include "pngio.h"

namespace pictures {

// The size the globe frames are drawn from: 0.35 degrees a pixel, finer than a 200-pixel frame shows.
constexpr int kEarthMapWidth = 1024, kEarthMapHeight = 512;

// Reads the map at path (a JPEG or a PNG, told by its first bytes) and scales it to
// kEarthMapWidth x kEarthMapHeight, each pixel the mean of the source area it covers. An error
// text, "" on success.
std::string ReadEarthMap(const std::string& path, Rgba* map);

// Scales a picture to width x height, each pixel (all four channels) the mean of the source area it
// covers.
Rgba ScaleByArea(const Rgba& source, int width, int height);

}  // namespace pictures
