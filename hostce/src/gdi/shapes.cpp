// Brushes, pens, filled rectangles, outlined and rounded rectangles, lines and single pixels.
#include <hostce/gdi.h>
#include <hostce/kernel.h>
#include <algorithm>
#include <cmath>

#include "core/boundary.h"
#include "gdi/gdiobjects.h"

namespace hostce {

namespace {

// A rectangle from the DC's coordinates to its surface's.
RECT ToSurface(const DcObject& dc, RECT r) {
    // Moves both corners by the DC's origin: with origin (10, 20), {0, 0, 5, 5} becomes {10, 20,
    // 15, 25}.
    return {r.left + dc.origin.x, r.top + dc.origin.y, r.right + dc.origin.x, r.bottom + dc.origin.y};
}

// Corners may come in either order: (10, 5, 2, 1) gives {2, 1, 10, 5}.
RECT Normalised(int left, int top, int right, int bottom) {
    return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

// The pen's width in pixels, 0 for the null pen.
int PenWidth(const DcObject& dc) {
    // A pen of width 0 or less still draws one pixel wide; only a missing pen or PS_NULL draws
    // nothing.
    if (!dc.penObject || dc.penObject->style == PS_NULL) return 0;
    return std::max(1, dc.penObject->width);
}

bool HasBrush(const DcObject& dc) { return dc.brushObject && !dc.brushObject->null; }

void FillSpan(DcObject& dc, int y, int left, int right, COLORREF colour) {
    if (right > left) FillSurfaceRect(dc, RECT{left, y, right, y + 1}, colour);
}

// The columns [first, last) that a rounded rectangle covers in row y: a pixel is inside when its
// centre is. Radii of 0 give the plain rectangle.
bool RoundSpan(const RECT& r, double rx, double ry, int y, int& first, int& last) {
    if (y < r.top || y >= r.bottom || r.right <= r.left) return false;
    // fy is the row's pixel centre; dy is how far that centre lies into the top or bottom corner
    // band, and 0 on the straight middle rows.
    double fy = y + 0.5, dy = 0;
    if (fy < r.top + ry)
        dy = r.top + ry - fy;
    else if (fy > r.bottom - ry)
        dy = fy - (r.bottom - ry);
    double dx = rx;
    // The ellipse's half-width at height dy. Example: columns 0..10, rx = ry = 2, row 0 gives fy
    // 0.5, dy 1.5, dx about 1.32, so from 0.68 and to 9.32 and the row covers [1, 9).
    if (dy > 0 && ry > 0) dx = dy >= ry ? 0 : rx * std::sqrt(1 - (dy / ry) * (dy / ry));
    double from = r.left + rx - dx, to = r.right - rx + dx;
    // Column px is covered when its centre px + 0.5 lies between from and to.
    first = int(std::ceil(from - 0.5));
    last = int(std::floor(to - 0.5)) + 1;
    first = std::max<int>(first, r.left);
    last = std::min<int>(last, r.right);
    return last > first;
}

void StampPen(DcObject& dc, int x, int y, int width, COLORREF colour) {
    // An even width leans up and left: width 4 at (10, 10) covers 8..11 on both axes.
    int half = width / 2;
    FillSurfaceRect(dc, RECT{x - half, y - half, x - half + width, y - half + width}, colour);
}

// Every point from (x0, y0) towards (x1, y1), the last one excluded; surface coordinates.
void DrawLine(DcObject& dc, int x0, int y0, int x1, int y1) {
    int width = PenWidth(dc);
    if (!width) return;
    COLORREF colour = dc.penObject->colour;
    int half = width / 2;
    // Spans every square a stamp could touch, the end point's square included.
    RECT covered{std::min(x0, x1) - half, std::min(y0, y1) - half, std::max(x0, x1) - half + width,
                 std::max(y0, y1) - half + width};
    // Integer line stepping over both axes at once; dy is kept negative so that err weighs both
    // steps in one sum.
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    // The end point is left for the next segment, so a Polyline's joints are each stamped once.
    while (x0 != x1 || y0 != y1) {
        StampPen(dc, x0, y0, width, colour);
        int e2 = 2 * err;
        if (e2 >= dy) err += dy, x0 += sx;
        if (e2 <= dx) err += dx, y0 += sy;
    }
    Drawn(dc, covered);
}

}  // namespace

}  // namespace hostce

using namespace hostce;

HBRUSH CreateSolidBrush(COLORREF colour) {
    return Guarded<HBRUSH>(nullptr, [&]() -> HBRUSH {
        auto brush = std::make_shared<BrushObject>();
        // Only the low three bytes are kept.
        brush->colour = colour & 0xFFFFFF;
        return static_cast<HBRUSH>(GdiTable().Insert(brush));
    });
}

HPEN CreatePen(int style, int width, COLORREF colour) {
    return Guarded<HPEN>(nullptr, [&]() -> HPEN {
        // Any style other than solid, dash or null is refused.
        if (style != PS_SOLID && style != PS_DASH && style != PS_NULL)
            return Fail(ERROR_INVALID_PARAMETER, HPEN(nullptr));
        auto pen = std::make_shared<PenObject>();
        pen->style = style;
        // A negative width is stored as 0, which PenWidth draws as 1.
        pen->width = std::max(width, 0);
        pen->colour = colour & 0xFFFFFF;
        return static_cast<HPEN>(GdiTable().Insert(pen));
    });
}

int FillRect(HDC handle, const RECT* rect, HBRUSH brushHandle) {
    auto dc = LookupDc(handle);
    if (!dc) return Fail(ERROR_INVALID_HANDLE, 0);
    auto brush = LookupObject<BrushObject>(brushHandle, GdiType::Brush);
    if (!brush) return Fail(ERROR_INVALID_HANDLE, 0);
    if (!rect) return Fail(ERROR_INVALID_PARAMETER, 0);
    // A null brush draws nothing and reports nothing, yet the call still succeeds.
    if (!brush->null) {
        FillSurfaceRect(*dc, ToSurface(*dc, *rect), brush->colour);
        Drawn(*dc, ToSurface(*dc, *rect));
    }
    return 1;
}

BOOL Rectangle(HDC handle, int left, int top, int right, int bottom) {
    auto dc = LookupDc(handle);
    if (!dc) return Fail(ERROR_INVALID_HANDLE, FALSE);
    RECT r = ToSurface(*dc, Normalised(left, top, right, bottom));
    int w = PenWidth(*dc);
    // The inside is inset by the pen's width, so the fill never lies under the border.
    if (HasBrush(*dc))
        FillSurfaceRect(*dc, RECT{r.left + w, r.top + w, r.right - w, r.bottom - w}, dc->brushObject->colour);
    if (w) {
        COLORREF c = dc->penObject->colour;
        // The top and bottom bands run the full width and are clamped to the rectangle; the side
        // bands fill only the rows between them. With rows 0..3 and a pen of 2, the top band is
        // 0..2 and the bottom band is 1..3.
        FillSurfaceRect(*dc, RECT{r.left, r.top, r.right, std::min<LONG>(r.top + w, r.bottom)}, c);
        FillSurfaceRect(*dc, RECT{r.left, std::max<LONG>(r.bottom - w, r.top), r.right, r.bottom}, c);
        FillSurfaceRect(*dc, RECT{r.left, r.top + w, std::min<LONG>(r.left + w, r.right), r.bottom - w}, c);
        FillSurfaceRect(*dc, RECT{std::max<LONG>(r.right - w, r.left), r.top + w, r.right, r.bottom - w}, c);
    }
    if (w || HasBrush(*dc)) Drawn(*dc, r);
    return TRUE;
}

BOOL RoundRect(HDC handle, int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
    auto dc = LookupDc(handle);
    if (!dc) return Fail(ERROR_INVALID_HANDLE, FALSE);
    RECT outer = ToSurface(*dc, Normalised(left, top, right, bottom));
    // An ellipse larger than the rectangle is cut to it and halved into a radius: an ellipse width
    // of 100 on a 40-wide rectangle gives rx 20.
    double rx = std::clamp(std::abs(ellipseWidth), 0, int(outer.right - outer.left)) / 2.0;
    double ry = std::clamp(std::abs(ellipseHeight), 0, int(outer.bottom - outer.top)) / 2.0;
    int w = PenWidth(*dc);
    bool brush = HasBrush(*dc);
    RECT inner{outer.left + w, outer.top + w, outer.right - w, outer.bottom - w};
    // The inner corners shrink by the pen's width so that the border keeps that thickness around
    // the curves.
    double irx = std::max(0.0, rx - w), iry = std::max(0.0, ry - w);
    for (int y = outer.top; y < outer.bottom; ++y) {
        int a, b, c, d;
        if (!RoundSpan(outer, rx, ry, y, a, b)) continue;
        if (!w) {
            if (brush) FillSpan(*dc, y, a, b, dc->brushObject->colour);
            continue;
        }
        COLORREF pen = dc->penObject->colour;
        // Where the inner shape covers the row, the brush fills it and the pen fills the two ends;
        // rows outside the inner shape (the top and bottom pen rows) are all pen.
        if (RoundSpan(inner, irx, iry, y, c, d)) {
            if (brush) FillSpan(*dc, y, c, d, dc->brushObject->colour);
            FillSpan(*dc, y, a, c, pen);
            FillSpan(*dc, y, d, b, pen);
        } else {
            FillSpan(*dc, y, a, b, pen);
        }
    }
    if (w || brush) Drawn(*dc, outer);
    return TRUE;
}

BOOL MoveToEx(HDC handle, int x, int y, POINT* previous) {
    auto dc = LookupDc(handle);
    if (!dc) return Fail(ERROR_INVALID_HANDLE, FALSE);
    if (previous) *previous = dc->position;
    dc->position = {x, y};
    return TRUE;
}

BOOL LineTo(HDC handle, int x, int y) {
    auto dc = LookupDc(handle);
    if (!dc) return Fail(ERROR_INVALID_HANDLE, FALSE);
    // The current position is kept in DC coordinates; only the copy handed to DrawLine is moved by
    // the origin.
    DrawLine(*dc, dc->position.x + dc->origin.x, dc->position.y + dc->origin.y, x + dc->origin.x, y + dc->origin.y);
    dc->position = {x, y};
    return TRUE;
}

BOOL Polyline(HDC handle, const POINT* points, int count) {
    auto dc = LookupDc(handle);
    if (!dc) return Fail(ERROR_INVALID_HANDLE, FALSE);
    if (!points || count < 2) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    // Draws count - 1 segments; the DC's current position is neither used nor changed.
    for (int i = 1; i < count; ++i)
        DrawLine(*dc, points[i - 1].x + dc->origin.x, points[i - 1].y + dc->origin.y, points[i].x + dc->origin.x,
                 points[i].y + dc->origin.y);
    return TRUE;
}

COLORREF SetPixel(HDC handle, int x, int y, COLORREF colour) {
    auto dc = LookupDc(handle);
    // The returned colour is read back from the surface, so it is the colour the depth holds: at
    // 16 bits, RGB(255, 255, 255) comes back as RGB(248, 252, 248).
    if (!dc || !dc->surface) return Fail(ERROR_INVALID_HANDLE, COLORREF(CLR_INVALID));
    RECT area = DrawableArea(*dc);
    int X = x + dc->origin.x, Y = y + dc->origin.y;
    // The right and bottom edges are exclusive, in surface coordinates.
    if (X < area.left || X >= area.right || Y < area.top || Y >= area.bottom)
        return Fail(ERROR_INVALID_PARAMETER, COLORREF(CLR_INVALID));
    dc->surface->Write(X, Y, colour);
    Drawn(*dc, RECT{X, Y, X + 1, Y + 1});
    return dc->surface->Read(X, Y);
}

COLORREF GetPixel(HDC handle, int x, int y) {
    auto dc = LookupDc(handle);
    if (!dc || !dc->surface) return Fail(ERROR_INVALID_HANDLE, COLORREF(CLR_INVALID));
    RECT area = DrawableArea(*dc);
    int X = x + dc->origin.x, Y = y + dc->origin.y;
    if (X < area.left || X >= area.right || Y < area.top || Y >= area.bottom)
        return Fail(ERROR_INVALID_PARAMETER, COLORREF(CLR_INVALID));
    return dc->surface->Read(X, Y);
}
