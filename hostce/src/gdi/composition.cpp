// Composition of surfaces placed on the screen.
#include "gdi/composition.h"

#include <algorithm>
#include <cstring>

#include "core/rect.h"

namespace hostce {

namespace {

// Copies count pixels of one row; between depths each pixel goes through its colour, so 16 to 24
// or 32 bits leaves the low bits 0 and 24 or 32 to 16 bits drops them.
void CopyRow(uint8_t* to, int toBpp, const uint8_t* from, int fromBpp, int count) {
    if (toBpp == fromBpp) {
        std::memcpy(to, from, size_t(count) * size_t(toBpp / 8));
        return;
    }
    int toStep = toBpp / 8, fromStep = fromBpp / 8;
    for (int i = 0; i < count; ++i, to += toStep, from += fromStep)
        StorePixel(to, toBpp, PackColour(UnpackColour(LoadPixel(from, fromBpp), fromBpp), toBpp));
}

// The part of a layer that shows: its rect cut to its surface.
RECT Shown(const Layer& layer) {
    const RECT& r = layer.rect;
    return Intersect(r, RECT{r.left, r.top, r.left + layer.surface->width, r.top + layer.surface->height});
}

}  // namespace

void Compose(Surface& target, POINT at, RECT area, const std::vector<Layer>& bottomFirst, COLORREF background) {
    area = Intersect(area, RECT{at.x, at.y, at.x + target.width, at.y + target.height});
    if (IsEmpty(area)) return;

    // The topmost layer that covers the whole area hides everything under it.
    size_t first = 0;
    bool covered = false;
    for (size_t i = bottomFirst.size(); i-- > 0;) {
        if (bottomFirst[i].surface && Covers(Shown(bottomFirst[i]), area)) {
            first = i;
            covered = true;
            break;
        }
    }

    int bytes = target.BytesPerPixel();
    if (!covered) {
        // One row is filled pixel by pixel, the others copied from it.
        uint32_t pixel = PackColour(background, target.bpp);
        const uint8_t* first = target.Row(area.top - at.y) + (area.left - at.x) * bytes;
        for (LONG y = area.top; y < area.bottom; ++y) {
            uint8_t* p = target.Row(y - at.y) + (area.left - at.x) * bytes;
            if (y == area.top)
                for (LONG x = area.left; x < area.right; ++x, p += bytes) StorePixel(p, target.bpp, pixel);
            else
                std::memcpy(p, first, size_t(area.right - area.left) * size_t(bytes));
        }
    }
    for (size_t i = first; i < bottomFirst.size(); ++i) {
        const Layer& layer = bottomFirst[i];
        if (!layer.surface) continue;
        RECT part = Intersect(Shown(layer), area);
        if (IsEmpty(part)) continue;
        const Surface& from = *layer.surface;
        for (LONG y = part.top; y < part.bottom; ++y) {
            uint8_t* to = target.Row(y - at.y) + (part.left - at.x) * bytes;
            const uint8_t* source = from.Row(y - layer.rect.top) + (part.left - layer.rect.left) * from.BytesPerPixel();
            CopyRow(to, target.bpp, source, from.bpp, part.right - part.left);
        }
    }
}

void CopyOverlap(Surface& to, const Surface& from) {
    int width = std::min(to.width, from.width), height = std::min(to.height, from.height);
    for (int y = 0; y < height; ++y) CopyRow(to.Row(y), to.bpp, from.Row(y), from.bpp, width);
}

}  // namespace hostce
