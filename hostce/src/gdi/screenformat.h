// The screen's format, a setting of the device: 480 x 640 at 16 bits unless the device's "screen"
// file (one line "WIDTHxHEIGHTxBPP", for example "240x320x24") says otherwise.
#pragma once

#include <mutex>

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
// The task bar strip's height on a screen of the size, as the shell makes it (a caption's height):
// 26 pixels on the screens 240 pixels across, twice that on the larger ones. The phone's own
// windows start below it.
int TaskBarHeight(int width, int height);

// Uses the format from now on without writing the setting (the device process wrote it when the
// phone's screen turned).
void UseScreenFormat(const ScreenFormat& format);

// The per-device state behind the calls.
class ScreenSettings {
public:
    explicit ScreenSettings(Device& device);
    ScreenFormat Get();
    void Set(const ScreenFormat& format);

private:
    std::mutex mutex_;  // a program's device link changes it while its windows read it
    ScreenFormat format_;
};

}  // namespace hostce
