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

// One piece of a band: the columns left to right of every row of the band come from a layer (its
// index) or, for -1, from the background.
struct Piece {
    int layer;
    LONG left, right;
};

// Copies a piece over the rows first to last - 1 (screen rows). When the piece is whole rows of
// both surfaces without padding, at one depth and in one row order, the rows lie back to back in
// both and go in one copy.
void CopyPiece(Surface& target, POINT at, const Surface& from, POINT fromAt, LONG first, LONG last, LONG left,
               LONG right) {
    int bytes = target.BytesPerPixel(), fromBytes = from.BytesPerPixel();
    size_t rowBytes = size_t(right - left) * size_t(bytes);
    if (target.bpp == from.bpp && target.bottomUp == from.bottomUp && left - at.x == 0 && left - fromAt.x == 0 &&
        rowBytes == size_t(target.stride) && rowBytes == size_t(from.stride)) {
        LONG low = target.bottomUp ? last - 1 : first;  // the band's first row in memory
        std::memcpy(target.Row(low - at.y), from.Row(low - fromAt.y), rowBytes * size_t(last - first));
        return;
    }
    for (LONG y = first; y < last; ++y)
        CopyRow(target.Row(y - at.y) + (left - at.x) * bytes, target.bpp,
                from.Row(y - fromAt.y) + (left - fromAt.x) * fromBytes, from.bpp, right - left);
}

}  // namespace

void Compose(Surface& target, POINT at, RECT area, const std::vector<Layer>& bottomFirst, COLORREF background) {
    area = Intersect(area, RECT{at.x, at.y, at.x + target.width, at.y + target.height});
    if (IsEmpty(area)) return;

    // Each pixel takes the topmost layer over it, else the background, so every pixel is written
    // once. Between the layers' top and bottom edges the screen falls into bands in which every row
    // is cut the same way: each band is cut once, the layers tried top first on the columns no
    // layer above has taken, and then its rows are copied piece by piece.
    std::vector<RECT> shown(bottomFirst.size());
    std::vector<LONG> edges{area.top, area.bottom};
    for (size_t i = 0; i < bottomFirst.size(); ++i) {
        shown[i] = bottomFirst[i].surface ? Intersect(Shown(bottomFirst[i]), area) : RECT{};
        if (IsEmpty(shown[i])) continue;
        edges.push_back(shown[i].top);
        edges.push_back(shown[i].bottom);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

    int bytes = target.BytesPerPixel();
    std::vector<uint8_t> backgroundRow;
    std::vector<Piece> pieces, open, rest;
    for (size_t band = 0; band + 1 < edges.size(); ++band) {
        LONG first = edges[band], last = edges[band + 1];
        pieces.clear();
        open.assign(1, Piece{-1, area.left, area.right});
        for (size_t i = bottomFirst.size(); i-- > 0 && !open.empty();) {
            const RECT& part = shown[i];
            if (IsEmpty(part) || first < part.top || first >= part.bottom) continue;
            rest.clear();
            for (const Piece& span : open) {
                LONG left = std::max(span.left, part.left), right = std::min(span.right, part.right);
                if (left >= right) {
                    rest.push_back(span);
                    continue;
                }
                pieces.push_back(Piece{int(i), left, right});
                if (span.left < left) rest.push_back(Piece{-1, span.left, left});
                if (right < span.right) rest.push_back(Piece{-1, right, span.right});
            }
            open.swap(rest);
        }
        for (const Piece& piece : pieces) {
            const Layer& layer = bottomFirst[size_t(piece.layer)];
            CopyPiece(target, at, *layer.surface, POINT{layer.rect.left, layer.rect.top}, first, last, piece.left,
                      piece.right);
        }
        if (open.empty()) continue;
        if (backgroundRow.empty()) {
            // One row of the background, made once and copied from.
            uint32_t pixel = PackColour(background, target.bpp);
            backgroundRow.resize(size_t(area.right - area.left) * size_t(bytes));
            for (size_t x = 0; x < backgroundRow.size(); x += size_t(bytes))
                StorePixel(backgroundRow.data() + x, target.bpp, pixel);
        }
        for (LONG y = first; y < last; ++y) {
            uint8_t* row = target.Row(y - at.y);
            for (const Piece& span : open)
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
