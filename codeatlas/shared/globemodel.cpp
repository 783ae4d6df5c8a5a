// The globe model: facing longitudes of the frames and the orthographic projection both ways.
#include "globemodel.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kFrameStep = 360.0 / GlobeModel::kFrameCount;

double Radians(double degrees) { return degrees * kPi / 180.0; }
double Degrees(double radians) { return radians * 180.0 / kPi; }

// Brings a longitude into [-180, 180).
double WrapLongitude(double longitude) {
    double wrapped = std::fmod(longitude + 180.0, 360.0);
    if (wrapped < 0.0) wrapped += 360.0;
    return wrapped - 180.0;
}

int WrapFrame(int frame) {
    int wrapped = frame % GlobeModel::kFrameCount;
    return wrapped < 0 ? wrapped + GlobeModel::kFrameCount : wrapped;
}

}  // namespace

double GlobeModel::FrameLongitude(int frame) {
    return WrapLongitude(kFirstFrameLongitude + WrapFrame(frame) * kFrameStep);
}

int GlobeModel::BestFrame(double longitude) {
    // Steps east of frame 0, taken the short way round and rounded to the nearest frame.
    double east = WrapLongitude(longitude - kFirstFrameLongitude);
    return WrapFrame(static_cast<int>(std::lround(east / kFrameStep)));
}

bool GlobeModel::Project(int frame, double latitude, double longitude, double& x, double& y) {
    double phi = Radians(latitude);
    double dLambda = Radians(longitude - FrameLongitude(frame));
    double phi0 = Radians(kCentreLatitude);

    // The place on the unit sphere in view axes: east, up, and towards the viewer.
    double east = std::cos(phi) * std::sin(dLambda);
    double up = std::cos(phi0) * std::sin(phi) - std::sin(phi0) * std::cos(phi) * std::cos(dLambda);
    double toward = std::sin(phi0) * std::sin(phi) + std::cos(phi0) * std::cos(phi) * std::cos(dLambda);

    x = kDiscCentreX + kDiscRadius * east;
    y = kDiscCentreY - kDiscRadius * up;
    return toward >= 0.0;
}

bool GlobeModel::PlaceAt(int frame, double x, double y, double& latitude, double& longitude) {
    double east = (x - kDiscCentreX) / kDiscRadius;
    double up = (kDiscCentreY - y) / kDiscRadius;
    double rho2 = east * east + up * up;
    if (rho2 > 1.0) return false;

    // The visible hemisphere: the point of the sphere in front of (east, up), turned back to the globe.
    double toward = std::sqrt(1.0 - rho2);
    double phi0 = Radians(kCentreLatitude);
    double sinPhi = up * std::cos(phi0) + toward * std::sin(phi0);
    latitude = Degrees(std::asin(std::fmax(-1.0, std::fmin(1.0, sinPhi))));
    double dLambda = std::atan2(east, toward * std::cos(phi0) - up * std::sin(phi0));
    longitude = WrapLongitude(FrameLongitude(frame) + Degrees(dLambda));
    return true;
}

bool GlobeModel::PlaceAtPixel(int frame, int px, int py, int side, double& latitude, double& longitude) {
    if (side <= 0) return false;
    return PlaceAt(frame, (px + 0.5) / side, (py + 0.5) / side, latitude, longitude);
}

GlobeMarker GlobeModel::Marker(double latitude, double longitude) {
    GlobeMarker marker{BestFrame(longitude), 0, 0};
    double x = 0.0;
    double y = 0.0;
    Project(marker.frame, latitude, longitude, x, y);
    marker.x = static_cast<int>(std::lround(x * 100.0));
    marker.y = static_cast<int>(std::lround(y * 100.0));
    return marker;
}
