// The turning globe as the programs carry it: each place's marker, placed by the globe model as the
// code table places it, lies on that place in the built picture; the frames turn east; the disc is
// see-through outside its rim.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "earthmap.h"
#include "globemodel.h"
#include "globestrip.h"
#include "picturelist.h"
#include "pngio.h"

using namespace pictures;

namespace {

constexpr int kSide = 100;

struct Mean {
    double r = 0, g = 0, b = 0, a = 0;
};

// The mean colour of the 3 x 3 pixels round (x, y).
Mean Around(const Rgba& p, int x, int y) {
    Mean m;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const uint8_t* c = p.At(std::clamp(x + dx, 0, p.width - 1), std::clamp(y + dy, 0, p.height - 1));
            m.r += c[0] / 9.0, m.g += c[1] / 9.0, m.b += c[2] / 9.0, m.a += c[3] / 9.0;
        }
    return m;
}

// The map's colour at a place.
Mean MapAround(const Rgba& map, double latitude, double longitude) {
    int x = int((longitude + 180.0) / 360.0 * map.width), y = int((90.0 - latitude) / 180.0 * map.height);
    return Around(map, x, y);
}

// Colour apart from brightness: the shading of the globe changes how bright a place is, not its hue.
double HueGap(const Mean& a, const Mean& b) {
    double sa = a.r + a.g + a.b + 1, sb = b.r + b.g + b.b + 1;
    return std::fabs(a.r / sa - b.r / sb) + std::fabs(a.g / sa - b.g / sb) + std::fabs(a.b / sa - b.b / sb);
}

bool LooksLikeSea(const Mean& m) { return m.b > m.r + 25 && m.b > m.g + 10; }

// The Earth map as the globe builder reads it: the source of the program's globe line.
std::string ReadProgramsMap(Rgba* map) {
    const std::string manifest = std::string(VESK_RESOURCES) + "/codeatlas/resources.manifest";
    std::vector<PictureEntry> entries;
    std::string error = ReadPictureList(manifest, &entries);
    if (!error.empty()) return error;
    for (const PictureEntry& e : entries)
        if (e.Has("globe"))
            return ReadEarthMap((std::filesystem::path(manifest).parent_path() / e.source).string(), map);
    return "no globe line in " + manifest;
}

class GlobeStrip : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(ReadProgramsMap(&map), "");
        ASSERT_EQ(map.width, kEarthMapWidth);
        ASSERT_EQ(map.height, kEarthMapHeight);
        ASSERT_EQ(ReadPng(std::string(VESK_PICTURES) + "/codeatlas/131.png", &strip, nullptr), "");
        ASSERT_EQ(strip.width, kSide * GlobeModel::kFrameCount);
        ASSERT_EQ(strip.height, kSide);
    }
    Rgba map, strip;
};

TEST_F(GlobeStrip, EachPlacesMarkerLiesOnThePlace) {
    struct Place {
        const char* name;
        double latitude, longitude;
        bool sea;
    } const places[] = {
        {"Cairo, the desert by the Nile", 30.05, 31.25, false},
        {"Brasilia, the Brazilian highlands", -15.79, -47.88, false},
        {"Alice Springs, the red centre of Australia", -23.70, 133.88, false},
        {"Kansas, the centre of the United States", 39.83, -98.58, false},
        {"Moscow", 55.75, 37.60, false},
        {"Kinshasa, the Congo forest", -4.32, 15.31, false},
        {"the Pacific south of Hawaii", 5.0, -155.0, true},
        {"the Indian Ocean", -20.0, 80.0, true},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        GlobeMarker marker = GlobeModel::Marker(p.latitude, p.longitude);
        // Where the lookup window centres its marker in a frame G pixels wide.
        int x = marker.frame * kSide + marker.x * kSide / 100, y = marker.y * kSide / 100;
        Mean drawn = Around(strip, x, y), expected = MapAround(map, p.latitude, p.longitude);
        EXPECT_GT(drawn.a, 250) << "the marker is off the disc";
        EXPECT_EQ(LooksLikeSea(drawn), p.sea) << "drawn " << drawn.r << "," << drawn.g << "," << drawn.b;
        EXPECT_EQ(LooksLikeSea(expected), p.sea) << "the map itself";
        EXPECT_LT(HueGap(drawn, expected), 0.12) << "drawn " << drawn.r << "," << drawn.g << "," << drawn.b << ", map "
                                                 << expected.r << "," << expected.g << "," << expected.b;
    }
}

TEST_F(GlobeStrip, FramesTurnEastAndAreClearOutsideTheRim) {
    // Cairo comes into view from the left, crosses the middle at its best frame and leaves on the right.
    GlobeMarker cairo = GlobeModel::Marker(30.05, 31.25);
    for (int step = -2; step <= 2; ++step) {
        double x = 0, y = 0;
        int frame = (cairo.frame + step + GlobeModel::kFrameCount) % GlobeModel::kFrameCount;
        ASSERT_TRUE(GlobeModel::Project(frame, 30.05, 31.25, x, y));
        Mean drawn = Around(strip, frame * kSide + int(x * kSide), int(y * kSide));
        EXPECT_FALSE(LooksLikeSea(drawn)) << "frame " << frame;
        if (step) {
            EXPECT_EQ(x<0.5, step> 0) << "frame " << frame;
        }
    }
    for (int f = 0; f < GlobeModel::kFrameCount; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(strip.At(f * kSide, 0)[3], 0);
        EXPECT_EQ(strip.At(f * kSide + kSide - 1, kSide - 1)[3], 0);
        EXPECT_EQ(strip.At(f * kSide + kSide / 2, kSide / 2)[3], 255);
        // The rim is smoothed: between the clear corner and the solid middle some pixel is partly clear.
        bool partly = false;
        for (int x = 0; x < kSide / 2; ++x) partly |= strip.At(f * kSide + x, kSide / 4)[3] % 255 != 0;
        EXPECT_TRUE(partly);
    }
}

TEST(EarthMap, ScalingByAreaKeepsTheMeanOfEachCoveredArea) {
    // Four columns, halved: each pixel is the mean of the two it covers; at three quarters of the
    // width each pixel mixes by the share each source pixel has in it.
    Rgba source(4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            uint8_t* p = source.At(x, y);
            p[0] = x < 2 ? 0 : 240, p[1] = uint8_t(60 * x), p[2] = uint8_t(y * 90), p[3] = 255;
        }
    Rgba half = ScaleByArea(source, 2, 1);
    ASSERT_EQ(half.width, 2);
    ASSERT_EQ(half.height, 1);
    EXPECT_EQ(half.At(0, 0)[0], 0);
    EXPECT_EQ(half.At(1, 0)[0], 240);
    EXPECT_EQ(half.At(0, 0)[1], 30);
    EXPECT_EQ(half.At(1, 0)[1], 150);
    EXPECT_EQ(half.At(0, 0)[2], 45);
    EXPECT_EQ(half.At(1, 0)[3], 255);
    // 4 -> 3: the middle pixel covers half of column 1 and half of column 2 (from 4/3 to 8/3).
    Rgba third = ScaleByArea(source, 3, 2);
    EXPECT_EQ(third.At(1, 0)[0], 120);
    EXPECT_EQ(third.At(1, 0)[1], 90);
    EXPECT_EQ(third.At(0, 0)[1], 15);  // three quarters of 0 and a quarter of 60
    EXPECT_EQ(third.At(2, 1)[2], 90);
}

TEST(EarthMap, RefusesAFileThatIsNeitherJpegNorPng) {
    auto path = std::filesystem::temp_directory_path() / "globestrip_tests_not_a_map.jpg";
    std::ofstream(path, std::ios::binary) << "\xff\xd8\xff but no more";
    Rgba map;
    EXPECT_NE(ReadEarthMap(path.string(), &map), "");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "plain text";
    EXPECT_NE(ReadEarthMap(path.string(), &map), "");
    std::filesystem::remove(path);
    EXPECT_NE(ReadEarthMap(path.string(), &map), "");
}

TEST(GlobeStripRender, RefusesAnEmptyMapAndATinyFrame) {
    Rgba strip, map(4, 2);
    EXPECT_NE(RenderGlobeStrip(Rgba(), 100, &strip), "");
    EXPECT_NE(RenderGlobeStrip(map, 4, &strip), "");
    EXPECT_EQ(RenderGlobeStrip(map, 10, &strip), "");
    EXPECT_EQ(strip.width, 10 * GlobeModel::kFrameCount);
}

}  // namespace
