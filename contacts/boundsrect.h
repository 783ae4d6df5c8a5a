// BoundsRect: the screen area touched by a piece of direct drawing (a moving bubble, a dragged
// tile), so that exactly that area is copied to the screen afterwards. Its fields are in the order
// minX, maxX, minY, maxY, unlike a RECT: convert only through ToRect and FromRect.
#pragma once

#include <hostce/win.h>

#include <cstdint>

struct BoundsRect {
    int32_t minX;
    int32_t maxX;
    int32_t minY;
    int32_t maxY;

    void Clear() { minX = maxX = minY = maxY = 0; }
    int Set(int left, int top, int right, int bottom) {
        minX = left, maxX = right, minY = top, maxY = bottom;
        return 0;
    }
    RECT ToRect(RECT* out) const {
        RECT r{minX, minY, maxX, maxY};
        if (out) *out = r;
        return r;
    }
    BoundsRect& FromRect(const RECT& r) {
        Set(r.left, r.top, r.right, r.bottom);
        return *this;
    }
    // Grows to cover the rectangle too. A cleared record keeps (0, 0) as a corner: start with Set
    // or FromRect of the first rectangle.
    int Extend(int left, int top, int right, int bottom) {
        if (left < minX) minX = left;
        if (top < minY) minY = top;
        if (right > maxX) maxX = right;
        if (bottom > maxY) maxY = bottom;
        return 0;
    }
    // The record then holds the width and the height.
    int MoveToOrigin() {
        maxX -= minX;
        maxY -= minY;
        minX = minY = 0;
        return 0;
    }
};
static_assert(sizeof(BoundsRect) == 16);
