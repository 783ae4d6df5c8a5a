// The viewer of the device process: a window that shows the phone's composed screen and takes the
// user's keys and pen. The device process runs headless unless a viewer maker is installed (the
// device command line installs the SDL viewer when a display is there).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "gdi/surface.h"

namespace hostce {

class DeviceViewer {
public:
    virtual ~DeviceViewer() = default;
    // The composed screen changed.
    virtual void Present(const Surface& screen) = 0;
    // Hands what the user did since the last call to key (virtual key, up) and pen (WM_LBUTTONDOWN,
    // WM_MOUSEMOVE or WM_LBUTTONUP on the screen); false once the user closed the window.
    virtual bool Pump(const std::function<void(uint32_t, bool)>& key,
                      const std::function<void(uint32_t, int, int)>& pen) = 0;
};

// Makes the viewer of a screen of the size; null when there is no display after all.
using DeviceViewerMaker = std::unique_ptr<DeviceViewer> (*)(int width, int height);
void SetDeviceViewerMaker(DeviceViewerMaker maker);
DeviceViewerMaker CurrentDeviceViewerMaker();

}  // namespace hostce
