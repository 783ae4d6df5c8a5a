// The window DCs a drawing service has handed out: each draws into a surface at its window's
// origin, clipped to the part of its clip that lies on the surface, and is remembered with that
// area, so that its release tells what it could have drawn.
#pragma once

#include <hostce/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

#include "gdi/surface.h"

namespace hostce {

// Not locked: the drawing service that holds it locks around every call.
class WindowDcs {
public:
    struct HandedOut {
        HWND topLevel = nullptr;  // null for a DC of the screen
        RECT area{};              // what the DC may draw, in its surface's coordinates
    };

    // A DC over the surface of topLevel at origin (the window's client origin on the surface),
    // clipped to clip (in the window's client coordinates). Null when there is no surface (the
    // last error says so) or no DC can be made. A fill given here puts the surface's pixels in
    // place when a call first uses them; a watch hears what each drawing call wrote.
    HDC HandOut(std::shared_ptr<Surface> surface, HWND topLevel, POINT origin, const RECT& clip,
                std::function<void(Surface&)> fillOnFirstUse = {}, DrawnWatch drawn = {});
    // Deletes a DC handed out here and says what it was; nothing for any other DC.
    std::optional<HandedOut> TakeBack(HDC dc);

private:
    std::unordered_map<HDC, HandedOut> dcs_;
};

}  // namespace hostce
