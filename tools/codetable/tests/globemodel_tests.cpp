// Tests of the globe model: the frames' facing longitudes, the frame chosen for a place, and the
// projection both ways.
#include "globemodel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The longitude turn from one frame to the next. The frames split the full 360 degrees evenly, so
// frame f+1 faces kStep further east than frame f.
constexpr double kStep = 360.0 / GlobeModel::kFrameCount;

// The difference of two longitudes, the short way round.
double LongitudeGap(double a, double b)
{
    // Adding 540 keeps the fmod argument non-negative for differences down to -540, which puts the
    // result in [-180, 180). For example, a = 179 and b = -179 give 898, then 178, then -2, so the
    // gap is 2.
    double gap = std::fmod(a - b + 540.0, 360.0) - 180.0;
    return std::fabs(gap);
}

TEST(GlobeModel, FramesMakeOneWholeTurn)
{
    for (int f = 0; f < GlobeModel::kFrameCount; ++f) {
        SCOPED_TRACE(f);
        double facing = GlobeModel::FrameLongitude(f);
        EXPECT_GE(facing, -180.0);
        EXPECT_LT(facing, 180.0);
        // The gap is taken the short way round, so the step from the last frame to frame
        // kFrameCount also counts as kStep across the date line.
        EXPECT_NEAR(LongitudeGap(GlobeModel::FrameLongitude(f + 1), facing), kStep, 1e-9);
        // Frame numbers outside 0..kFrameCount-1 must wrap, in both directions, to the same facing
        // longitude.
        EXPECT_DOUBLE_EQ(GlobeModel::FrameLongitude(f + GlobeModel::kFrameCount), facing);
        EXPECT_DOUBLE_EQ(GlobeModel::FrameLongitude(f - GlobeModel::kFrameCount), facing);
    }
    EXPECT_DOUBLE_EQ(GlobeModel::FrameLongitude(0), GlobeModel::kFirstFrameLongitude);
}

TEST(GlobeModel, BestFrameIsTheOneFacingNearest)
{
    for (int f = 0; f < GlobeModel::kFrameCount; ++f) {
        SCOPED_TRACE(f);
        double facing = GlobeModel::FrameLongitude(f);
        int next = (f + 1) % GlobeModel::kFrameCount;
        EXPECT_EQ(GlobeModel::BestFrame(facing), f);
        // A longitude 0.01 degrees short of half a step east still belongs to frame f. One 0.01
        // past it belongs to the next frame, which wraps to 0 after the last. This pins the
        // boundary without testing the exact midpoint.
        EXPECT_EQ(GlobeModel::BestFrame(facing + kStep / 2 - 0.01), f);
        EXPECT_EQ(GlobeModel::BestFrame(facing + kStep / 2 + 0.01), next);
        EXPECT_EQ(GlobeModel::BestFrame(facing + 360.0), f);
    }
    // Both sides of the date line are one meridian.
    EXPECT_EQ(GlobeModel::BestFrame(180.0), GlobeModel::BestFrame(-180.0));
    // Near the date line, the chosen frame must face within half a step of the place.
    EXPECT_LE(LongitudeGap(GlobeModel::FrameLongitude(GlobeModel::BestFrame(179.9)), 179.9), kStep / 2);
}

TEST(GlobeModel, PlaceAtUndoesProject)
{
    struct Case {
        double latitude, longitude;
        int frameShift;  // frames away from the best one; the place must still be in view
    } const cases[] = {
        {51.51, -0.13, 0}, {-33.87, 151.21, 0}, {-54.8, -68.3, 1}, {64.15, -21.94, -2},
        {0.0, 179.9, 0},   {-0.5, -179.9, 3},   {78.22, 15.63, 0}, {-77.85, 166.67, -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.latitude << ", " << c.longitude);
        // The shifted frame number is passed as it stands, without being reduced modulo
        // kFrameCount.
        int frame = GlobeModel::BestFrame(c.longitude) + c.frameShift;
        double x = 0, y = 0, latitude = 0, longitude = 0;
        ASSERT_TRUE(GlobeModel::Project(frame, c.latitude, c.longitude, x, y));
        ASSERT_TRUE(GlobeModel::PlaceAt(frame, x, y, latitude, longitude));
        EXPECT_NEAR(latitude, c.latitude, 1e-9);
        // Comparing through LongitudeGap lets 180 and -180 count as equal, which the cases at
        // ±179.9 need.
        EXPECT_NEAR(LongitudeGap(longitude, c.longitude), 0.0, 1e-9);
    }
}

TEST(GlobeModel, FrameCentreShowsTheFacingMeridian)
{
    double latitude = 0, longitude = 0;
    ASSERT_TRUE(GlobeModel::PlaceAt(7, GlobeModel::kDiscCentreX, GlobeModel::kDiscCentreY, latitude, longitude));
    EXPECT_NEAR(latitude, GlobeModel::kCentreLatitude, 1e-9);
    EXPECT_NEAR(longitude, GlobeModel::FrameLongitude(7), 1e-9);

    // A pixel is read at its centre: the two middle pixels of an even side straddle the disc centre.
    double left = 0, right = 0;
    // With 100 pixels a side, pixels 49 and 50 are read at their centres, 49.5 and 50.5. These lie
    // equally far either side of the middle, so their longitudes must differ from the facing one
    // by equal amounts.
    ASSERT_TRUE(GlobeModel::PlaceAtPixel(7, 49, 50, 100, latitude, left));
    ASSERT_TRUE(GlobeModel::PlaceAtPixel(7, 50, 50, 100, latitude, right));
    EXPECT_NEAR(GlobeModel::FrameLongitude(7) - left, right - GlobeModel::FrameLongitude(7), 1e-9);
}

TEST(GlobeModel, FarSideAndPositionsOffTheDiscHaveNoPlace)
{
    double x = 0, y = 0, latitude = 0, longitude = 0;
    double facing = GlobeModel::FrameLongitude(12);
    EXPECT_FALSE(GlobeModel::Project(12, 0.0, facing + 180.0, x, y));
    // At latitude 10, a point 95 degrees from the facing meridian lies behind the limb, while one
    // 85 degrees away is still in view.
    EXPECT_FALSE(GlobeModel::Project(12, 10.0, facing + 95.0, x, y));
    EXPECT_TRUE(GlobeModel::Project(12, 10.0, facing + 85.0, x, y));

    struct Position {
        double x, y;
    } const offDisc[] = {{0.0, 0.0}, {1.0, 1.0}, {0.5, 0.5 - GlobeModel::kDiscRadius - 0.001},
                         {0.5 + GlobeModel::kDiscRadius * 0.8, 0.5 + GlobeModel::kDiscRadius * 0.8}};
    for (const Position& p : offDisc) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
        EXPECT_FALSE(GlobeModel::PlaceAt(12, p.x, p.y, latitude, longitude));
    }
    EXPECT_FALSE(GlobeModel::PlaceAtPixel(12, 0, 0, 100, latitude, longitude));
    // A side of zero pixels gives no place at all.
    EXPECT_FALSE(GlobeModel::PlaceAtPixel(12, 0, 0, 0, latitude, longitude));
}

}  // namespace
