// The window DCs handed out over window surfaces and taken back with what they could draw.
#include "gdi/windowdcs.h"

#include <hostce/gdi.h>
#include <hostce/kernel.h>

#include <utility>

#include "core/rect.h"

namespace hostce {

HDC WindowDcs::HandOut(std::shared_ptr<Surface> surface, HWND topLevel, POINT origin, const RECT& clip,
                       std::function<void(Surface&)> fillOnFirstUse, DrawnWatch drawn) {
    if (!surface) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // The DC draws in the part of the clip that lies on its surface.
    RECT area = Intersect(Shifted(clip, origin.x, origin.y), RECT{0, 0, surface->width, surface->height});
    HDC dc = CreateSurfaceDC(std::move(surface), area, origin, std::move(fillOnFirstUse), std::move(drawn));
    if (!dc) return nullptr;
    dcs_[dc] = HandedOut{topLevel, area};
    return dc;
}

std::optional<WindowDcs::HandedOut> WindowDcs::TakeBack(HDC dc) {
    auto it = dcs_.find(dc);
    if (it == dcs_.end()) return std::nullopt;
    HandedOut handedOut = it->second;
    dcs_.erase(it);
    DeleteDC(dc);
    return handedOut;
}

}  // namespace hostce
