// The globe of the turning-globe pictures: the longitude each frame faces, the disc inside a frame,
// and the projection between places and frame positions, shared by the picture builder and the code table.
#pragma once

// Where a place is marked on the globe: the frame that shows it and the marker in percent of the frame.
struct GlobeMarker {
    int frame;  // 0 to GlobeModel::kFrameCount - 1
    int x;      // percent of the frame's width
    int y;      // percent of the frame's height
};

// The globe makes one whole turn in 31 frames: frame f faces longitude kFirstFrameLongitude +
// f * 360 / 31, so each frame shows the places a little further east than the one before.
// Every frame is an orthographic view from far away, centred on that meridian at latitude
// kCentreLatitude (a little south of the equator, so the north is seen a little flatter). The disc
// is centred in the square frame with a radius of kDiscRadius of the frame's side. Positions in a
// frame are fractions of its side, x to the right and y down, (0, 0) the top-left corner.
// Latitudes and longitudes are degrees, north and east positive.
class GlobeModel {
public:
    static constexpr int kFrameCount = 31;
    static constexpr double kFirstFrameLongitude = -23.0;
    static constexpr double kCentreLatitude = -2.0;
    static constexpr double kDiscCentreX = 0.5;
    static constexpr double kDiscCentreY = 0.5;
    static constexpr double kDiscRadius = 0.47;

    // The longitude in [-180, 180) that frame faces; any frame number counts modulo the frame count.
    static double FrameLongitude(int frame);

    // The frame whose facing longitude is nearest to longitude.
    static int BestFrame(double longitude);

    // Where (latitude, longitude) appears in frame; false when it lies on the far side of the globe.
    static bool Project(int frame, double latitude, double longitude, double& x, double& y);

    // The place under frame position (x, y); false when the position is off the disc.
    static bool PlaceAt(int frame, double x, double y, double& latitude, double& longitude);

    // The place under the centre of pixel (px, py) of a frame side pixels square; false off the disc.
    static bool PlaceAtPixel(int frame, int px, int py, int side, double& latitude, double& longitude);

    // The best frame for the place and its marker there, rounded to whole percent. Only the last
    // two degrees round the north pole lie beyond the rim of every frame; their markers fall just inside the rim.
    static GlobeMarker Marker(double latitude, double longitude);
};
