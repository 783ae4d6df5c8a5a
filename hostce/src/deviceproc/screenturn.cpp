// The phone's screen turning.
#include "deviceproc/screenturn.h"

#include <hostce/deviceprocess.h>

#include <algorithm>

#include "core/wireframes.h"
#include "gdi/screenformat.h"

namespace hostce {

// A size equal to the current one succeeds doing nothing. Any other size must be the current one's
// sides swapped: from 240x320, 320x240 turns, and 480x640 is refused.
bool ScreenTurn::Turn(int width, int height, const std::vector<int>& told) {
    ScreenFormat before = CurrentScreenFormat();
    auto size = [](int w, int h) { return std::to_string(w) + "x" + std::to_string(h); };
    if (width == before.width && height == before.height) return true;
    if (std::min(width, height) != std::min(before.width, before.height) ||
        std::max(width, height) != std::max(before.width, before.height)) {
        log_("screen: " + size(width, height) + " refused: the phone's screen is " + size(before.width, before.height) +
             " and turns only");
        return false;
    }
    if (!SetDeviceScreen(width, height)) return false;
    // If the composer cannot get the new screen memory, the device format is set back, so the two
    // never disagree.
    if (!screen_.Resize(width, height)) {
        SetDeviceScreen(before.width, before.height);
        return false;
    }
    // The phone's windows are placed, the viewer is told, each listed program is sent the old and
    // new size, and only then is the phone drawn.
    windows_.Place();
    viewer_(width, height);
    wire::Writer turned = wire::Write(
        wire::DeliverScreen{uint32_t(before.width), uint32_t(before.height), uint32_t(width), uint32_t(height)}, 0);
    for (int fd : told) send_(fd, turned);
    windows_.Draw();
    log_("screen: " + size(before.width, before.height) + " turned to " + size(width, height));
    return true;
}

}  // namespace hostce
