// Rendering the turning-globe strip from the Earth map with the globe model.
#include "globestrip.h"

#include <algorithm>
#include <cmath>

#include "globemodel.h"

namespace pictures {

namespace {

// Samples per pixel along each axis: the rim and the coasts are smoothed over 4 x 4 samples.
constexpr int kSamples = 4;

struct Colour {
    double r = 0, g = 0, b = 0;
};

// The map's colour at a place, interpolated between its four nearest pixels; the map wraps round in
// longitude and stops at the poles.
Colour MapAt(const Rgba& map, double latitude, double longitude) {
    double u = (longitude + 180.0) / 360.0 * map.width - 0.5;
    double v = (90.0 - latitude) / 180.0 * map.height - 0.5;
    int x0 = int(std::floor(u)), y0 = int(std::floor(v));
    double fx = u - x0, fy = v - y0;
    Colour c;
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
            int x = ((x0 + dx) % map.width + map.width) % map.width;
            int y = std::clamp(y0 + dy, 0, map.height - 1);
            double w = (dx ? fx : 1 - fx) * (dy ? fy : 1 - fy);
            const uint8_t* p = map.At(x, y);
            c.r += w * p[0], c.g += w * p[1], c.b += w * p[2];
        }
    return c;
}

// The light on the sphere's point (east, up, toward) in view axes: a soft light from the upper left
// and in front, so the face turned to the viewer keeps the map's own colours and the far south and
// east dim a little; a small sheen high on the left, and a thin blue haze at the rim, where the
// view grazes the air.
void Light(double east, double up, double toward, Colour* c) {
    const double lx = -0.35, ly = 0.45, lz = 0.82;
    double diffuse = std::max(0.0, east * lx + up * ly + toward * lz);
    double shade = 0.52 + 0.52 * diffuse;
    const double sx = -0.45, sy = 0.5, sz = 0.74;
    double sheen = 60.0 * std::pow(std::max(0.0, east * sx + up * sy + toward * sz), 60.0);
    double haze = 0.6 * std::pow(1.0 - toward, 6.0);
    c->r = (c->r * shade + sheen) * (1 - haze) + 120 * haze;
    c->g = (c->g * shade + sheen) * (1 - haze) + 170 * haze;
    c->b = (c->b * shade + sheen) * (1 - haze) + 255 * haze;
}

}  // namespace

std::string RenderGlobeStrip(const Rgba& map, int side, Rgba* strip) {
    if (map.width < 2 || map.height < 2) return "the Earth map is empty";
    if (side < 8) return "a globe frame of " + std::to_string(side) + " pixels is too small";
    *strip = Rgba(side * GlobeModel::kFrameCount, side);
    const double radius = GlobeModel::kDiscRadius;
    for (int frame = 0; frame < GlobeModel::kFrameCount; ++frame) {
        for (int py = 0; py < side; ++py)
            for (int px = 0; px < side; ++px) {
                Colour sum;
                int covered = 0;
                for (int sy = 0; sy < kSamples; ++sy)
                    for (int sx = 0; sx < kSamples; ++sx) {
                        double x = (px + (sx + 0.5) / kSamples) / side, y = (py + (sy + 0.5) / kSamples) / side;
                        double latitude = 0, longitude = 0;
                        if (!GlobeModel::PlaceAt(frame, x, y, latitude, longitude)) continue;
                        double east = (x - GlobeModel::kDiscCentreX) / radius;
                        double up = (GlobeModel::kDiscCentreY - y) / radius;
                        double toward = std::sqrt(std::max(0.0, 1.0 - east * east - up * up));
                        Colour c = MapAt(map, latitude, longitude);
                        Light(east, up, toward, &c);
                        sum.r += c.r, sum.g += c.g, sum.b += c.b;
                        ++covered;
                    }
                uint8_t* out = strip->At(frame * side + px, py);
                if (!covered) continue;  // stays see-through
                auto channel = [&](double v) { return uint8_t(std::clamp(std::lround(v / covered), 0L, 255L)); };
                out[0] = channel(sum.r), out[1] = channel(sum.g), out[2] = channel(sum.b);
                out[3] = uint8_t((covered * 255 + kSamples * kSamples / 2) / (kSamples * kSamples));
            }
    }
    return "";
}

}  // namespace pictures
