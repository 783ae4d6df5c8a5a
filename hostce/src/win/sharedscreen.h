// The drawing service of a program on the device process: each top-level window's surface lives
// in shared memory that the device maps, and the device composes every program's windows into
// the phone's screen. A window DC draws into its window's surface, and the program tells the
// device what it drew while the DC is still held, as a phone's frame buffer shows drawing at once:
// gathered, and told with a draw that comes a frame's time after the last report, with a finished
// picture, when a DC is released and before a thread of the program waits or sleeps. GetDC(NULL)
// hands out a DC over a copy of the device's composed screen, made when a call first uses the
// DC's pixels. Window places and the z-order are the desktop's, which the device keeps; this
// service only makes the surfaces.
#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>

#include "core/windowsurfaces.h"
#include "gdi/surface.h"
#include "gdi/windowdcs.h"

namespace hostce {

class DeviceLink;
class PendingDamage;

class SharedScreen final : public WindowSurfaces {
public:
    explicit SharedScreen(DeviceLink& link);
    ~SharedScreen() override;

    void TopLevelShown(HWND window, const RECT& rect) override;
    void TopLevelHidden(HWND) override {}
    void TopLevelMoved(HWND window, const RECT& rect) override;
    void TopLevelDestroyed(HWND window) override;
    void ZOrderChanged(const std::vector<TopLevelPlace>& topFirst) override;
    HDC AcquireDc(HWND window, HWND topLevel, POINT origin, const RECT& clip) override;
    void ReleaseDc(HDC dc) override;

    // A device process that came back gets every surface again, with the picture it holds.
    void Replay();

private:
    struct TopLevel {
        std::shared_ptr<Surface> surface;
        int fd = -1;  // the surface's memfd
        RECT rect{};  // on the screen
    };

    void Fit(HWND window, TopLevel& entry);
    void Tell(HWND window, const TopLevel& entry, bool fresh);
    void CopyScreenInto(Surface& copy);

    DeviceLink& link_;
    std::mutex mutex_;
    std::unordered_map<HWND, TopLevel> windows_;
    WindowDcs dcs_;
    std::shared_ptr<PendingDamage> damage_;  // shared with the DCs handed out
};

}  // namespace hostce
