// The screen's format, a setting of the device: 480 x 640 at 16 bits unless the device's "screen"
// file (one line "WIDTHxHEIGHTxBPP", for example "240x320x24") says otherwise.
#pragma once

namespace hostce {

class Device;

struct ScreenFormat {
    int width = 480;
    int height = 640;
    int bpp = 16;
};

// The current device's screen format, read once per device.
ScreenFormat CurrentScreenFormat();
// Writes the setting into the current device and uses it from now on. Depths other than 16, 24 and
// 32 are kept as given: GetDeviceCaps reports them and DIBs "at the display's depth" then fail.
void SetScreenFormat(const ScreenFormat& format);

// The per-device state behind the two calls.
class ScreenSettings {
public:
    explicit ScreenSettings(Device& device);
    ScreenFormat format;
};

}  // namespace hostce
