// The objects behind GDI handles: bitmaps, pens, brushes, fonts and device contexts, all in one
// typed handle table, and the helpers the drawing calls share to reach them.
#pragma once

#include <hostce/gdi.h>
#include <hostce/kernel.h>
#include <functional>
#include <memory>
#include <mutex>

#include "core/boundary.h"
#include "core/handles.h"
#include "core/rect.h"
#include "gdi/surface.h"

namespace hostce {

class FontInstance;

enum class GdiType { Bitmap, Pen, Brush, Font, Dc };

struct GdiObject {
    explicit GdiObject(GdiType t) : type(t) {}
    virtual ~GdiObject() = default;
    GdiType type;
    bool stock = false;
};

struct BitmapObject : GdiObject {
    BitmapObject() : GdiObject(GdiType::Bitmap) {}
    std::shared_ptr<Surface> surface;
    bool dib = false;  // a DIB section exposes its bits
    HDC selectedInto = nullptr;
};

struct PenObject : GdiObject {
    PenObject() : GdiObject(GdiType::Pen) {}
    int style = PS_SOLID;
    int width = 1;
    COLORREF colour = 0;
};

struct BrushObject : GdiObject {
    BrushObject() : GdiObject(GdiType::Brush) {}
    bool null = false;
    COLORREF colour = 0;
};

struct FontObject : GdiObject {
    FontObject() : GdiObject(GdiType::Font) {}
    LOGFONTW log{};
    std::shared_ptr<FontInstance> instance;  // the face at the font's size, made on first use
};

// Pixels a DC's surface takes only when a call first uses them: a screen DC that only serves as a
// reference for the screen's format copies no screen.
struct PendingPixels {
    std::mutex mutex;
    std::function<void(Surface&)> fill;
};

struct DcObject : GdiObject {
    DcObject() : GdiObject(GdiType::Dc) {}
    bool memory = true;
    std::shared_ptr<Surface> surface;
    std::shared_ptr<PendingPixels> pending;  // until the surface's pixels are first used
    DrawnWatch drawn;                        // window DCs: told what each call wrote
    RECT clip{};                             // surface coordinates
    POINT origin{};                          // where the DC's (0, 0) lies on the surface
    HGDIOBJ bitmap = nullptr;                // memory DCs: the selected bitmap
    HGDIOBJ pen = nullptr;
    HGDIOBJ brush = nullptr;
    HGDIOBJ font = nullptr;
    std::shared_ptr<PenObject> penObject;
    std::shared_ptr<BrushObject> brushObject;
    std::shared_ptr<FontObject> fontObject;
    std::shared_ptr<BitmapObject> bitmapObject;
    COLORREF textColour = 0;
    COLORREF bkColour = 0xFFFFFF;
    int bkMode = OPAQUE;
    POINT position{};
};

HandleTable<GdiObject>& GdiTable();
// The DC of a call that may use its pixels: a surface whose pixels are pending takes them first.
std::shared_ptr<DcObject> LookupDc(HDC dc);
// The DC of a call that uses only its settings, objects and format, never its pixels.
std::shared_ptr<DcObject> LookupDcFormat(HDC dc);
template <class T>
std::shared_ptr<T> LookupObject(HGDIOBJ object, GdiType type) {
    auto found = GdiTable().Get(object);
    if (!found || found->type != type) return nullptr;
    return std::static_pointer_cast<T>(found);
}

// The DC's drawing area in surface coordinates: its clip cut to the surface.
RECT DrawableArea(const DcObject& dc);
// Tells the DC's watcher, if it has one, what a call wrote (surface coordinates, cut to the
// drawable area); copy marks a block copy, which over the whole drawable area is a finished picture.
inline void Drawn(const DcObject& dc, const RECT& area, bool copy = false) {
    if (!dc.drawn) return;
    RECT drawable = DrawableArea(dc);
    RECT cut = Intersect(area, drawable);
    if (!IsEmpty(cut)) dc.drawn(cut, copy && Covers(cut, drawable));
}
// Fills a rectangle given in surface coordinates, cut to the drawable area.
void FillSurfaceRect(DcObject& dc, RECT rect, COLORREF colour);

}  // namespace hostce
