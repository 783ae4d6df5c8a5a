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

    // Each pixel takes the topmost layer over it, else the background: row by row the layers are
    // tried top first on the spans no layer above has taken, so every pixel is written once.
    std::vector<RECT> shown(bottomFirst.size());
    for (size_t i = 0; i < bottomFirst.size(); ++i)
        shown[i] = bottomFirst[i].surface ? Intersect(Shown(bottomFirst[i]), area) : RECT{};
    int bytes = target.BytesPerPixel();
    std::vector<uint8_t> backgroundRow;
    struct Span {
        LONG left, right;
    };
    std::vector<Span> open, rest;
    for (LONG y = area.top; y < area.bottom; ++y) {
        uint8_t* row = target.Row(y - at.y);
        open.assign(1, Span{area.left, area.right});
        for (size_t i = bottomFirst.size(); i-- > 0 && !open.empty();) {
            const RECT& part = shown[i];
            if (IsEmpty(part) || y < part.top || y >= part.bottom) continue;
            const Layer& layer = bottomFirst[i];
            const Surface& from = *layer.surface;
            const uint8_t* source = from.Row(y - layer.rect.top);
            rest.clear();
            for (const Span& span : open) {
                LONG left = std::max(span.left, part.left), right = std::min(span.right, part.right);
                if (left >= right) {
                    rest.push_back(span);
                    continue;
                }
                CopyRow(row + (left - at.x) * bytes, target.bpp,
                        source + (left - layer.rect.left) * from.BytesPerPixel(), from.bpp, right - left);
                if (span.left < left) rest.push_back(Span{span.left, left});
                if (right < span.right) rest.push_back(Span{right, span.right});
            }
            open.swap(rest);
        }
        for (const Span& span : open) {
            if (backgroundRow.empty()) {
                // One row of the background, made once and copied from.
                uint32_t pixel = PackColour(background, target.bpp);
                backgroundRow.resize(size_t(area.right - area.left) * size_t(bytes));
                for (size_t x = 0; x < backgroundRow.size(); x += size_t(bytes))
                    StorePixel(backgroundRow.data() + x, target.bpp, pixel);
            }
            std::memcpy(row + (span.left - at.x) * bytes, backgroundRow.data(),
                        size_t(span.right - span.left) * size_t(bytes));
        }
    }
}

void CopyOverlap(Surface& to, const Surface& from) {
    int width = std::min(to.width, from.width), height = std::min(to.height, from.height);
    for (int y = 0; y < height; ++y) CopyRow(to.Row(y), to.bpp, from.Row(y), from.bpp, width);
}

}  // namespace hostce
