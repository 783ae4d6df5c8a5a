// Device contexts, the object table, stock objects, selection and bitmaps.
#include <hostce/gdi.h>
#include <hostce/kernel.h>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>

#include "core/boundary.h"
#include "gdi/gdiobjects.h"
#include "gdi/screenformat.h"

namespace hostce {

namespace {

// Stock objects are made once per process and never deleted.
struct StockObjects {
    // Indexed by the stock object number, from 0 up to DEFAULT_GUI_FONT. Slots that Stock() never
    // fills stay null, and GetStockObject rejects them.
    HGDIOBJ objects[DEFAULT_GUI_FONT + 1] = {};
    HGDIOBJ defaultBitmap = nullptr;
};

// The stock flag is set before the handle exists. Because of it, DeleteObject returns TRUE without
// removing the object, and SelectObject never records which DC holds a stock bitmap, so the
// default bitmap can sit in many DCs at once.
HGDIOBJ AddStock(std::shared_ptr<GdiObject> object) {
    object->stock = true;
    return static_cast<HGDIOBJ>(GdiTable().Insert(std::move(object)));
}

HGDIOBJ StockBrush(COLORREF colour, bool null) {
    auto brush = std::make_shared<BrushObject>();
    brush->colour = colour;
    brush->null = null;
    return AddStock(brush);
}

HGDIOBJ StockPen(COLORREF colour, int style) {
    auto pen = std::make_shared<PenObject>();
    pen->colour = colour;
    pen->style = style;
    return AddStock(pen);
}

HGDIOBJ StockFont() {
    auto font = std::make_shared<FontObject>();
    // A negative height is the em size in pixels, so this font is 12 pixels to the em.
    font->log.lfHeight = -12;
    font->log.lfWeight = FW_NORMAL;
    font->log.lfCharSet = DEFAULT_CHARSET;
    const char16_t face[] = u"Tahoma";
    // std::end of the literal includes its terminating null, so the copied face name ends with a
    // null; lfFaceName must hold at least seven characters.
    std::copy(std::begin(face), std::end(face), font->log.lfFaceName);
    return AddStock(font);
}

const StockObjects& Stock() {
    // The lambda runs once, even if several threads call Stock() at the same time, and the object
    // it builds is never freed.
    static const StockObjects* stock = [] {
        auto* s = new StockObjects;
        s->objects[WHITE_BRUSH] = StockBrush(0xFFFFFF, false);
        s->objects[LTGRAY_BRUSH] = StockBrush(0xC0C0C0, false);
        s->objects[GRAY_BRUSH] = StockBrush(0x808080, false);
        s->objects[DKGRAY_BRUSH] = StockBrush(0x404040, false);
        s->objects[BLACK_BRUSH] = StockBrush(0x000000, false);
        s->objects[NULL_BRUSH] = StockBrush(0, true);
        s->objects[WHITE_PEN] = StockPen(0xFFFFFF, PS_SOLID);
        s->objects[BLACK_PEN] = StockPen(0x000000, PS_SOLID);
        s->objects[NULL_PEN] = StockPen(0, PS_NULL);
        s->objects[SYSTEM_FONT] = StockFont();
        s->objects[DEFAULT_GUI_FONT] = StockFont();
        // A memory DC holds a 1 x 1 bitmap until the program selects its own.
        auto bitmap = std::make_shared<BitmapObject>();
        // A surface 1 pixel wide and high at 16 bits per pixel, shared by every memory DC that has
        // not yet selected a bitmap of its own.
        bitmap->surface = Surface::Allocate(1, 1, 16);
        s->defaultBitmap = AddStock(bitmap);
        return s;
    }();
    return *stock;
}

// Sets the clip to the whole surface and the origin to (0, 0); a DC without a surface gets an
// empty clip. This drops any narrowing made earlier by IntersectClipRect.
void SetFullClip(DcObject& dc) {
    dc.clip = dc.surface ? RECT{0, 0, dc.surface->width, dc.surface->height} : RECT{};
    dc.origin = {0, 0};
}

// A DC with the default pen, brush and font selected.
std::shared_ptr<DcObject> NewDc() {
    // Each DC keeps both the handle and a shared pointer to the object. After DeleteObject removes
    // a handle, the DC still holds the pointer, so the object lives on.
    const auto& stock = Stock();
    auto dc = std::make_shared<DcObject>();
    dc->pen = stock.objects[BLACK_PEN];
    dc->penObject = LookupObject<PenObject>(dc->pen, GdiType::Pen);
    dc->brush = stock.objects[WHITE_BRUSH];
    dc->brushObject = LookupObject<BrushObject>(dc->brush, GdiType::Brush);
    dc->font = stock.objects[SYSTEM_FONT];
    dc->fontObject = LookupObject<FontObject>(dc->font, GdiType::Font);
    return dc;
}

// dib decides whether GetObjectW hands the pixel pointer out in bmBits.
HBITMAP AddBitmap(std::shared_ptr<Surface> surface, bool dib) {
    auto bitmap = std::make_shared<BitmapObject>();
    bitmap->surface = std::move(surface);
    bitmap->dib = dib;
    return static_cast<HBITMAP>(GdiTable().Insert(bitmap));
}

}  // namespace

// Allocated on the heap and never destroyed, so handles stay valid for code that runs while the
// process shuts down.
HandleTable<GdiObject>& GdiTable() {
    static auto* table = new HandleTable<GdiObject>(HandleKind::Gdi);
    return *table;
}

// Finds the DC without running its pending fill. Calls that only read or change DC state use it,
// so they never force the pixels to be produced.
std::shared_ptr<DcObject> LookupDcFormat(HDC dc) {
    auto found = GdiTable().Get(dc);
    if (!found || found->type != GdiType::Dc) return nullptr;
    return std::static_pointer_cast<DcObject>(found);
}

// Runs the pending fill before any caller can touch the pixels.
std::shared_ptr<DcObject> LookupDc(HDC dc) {
    auto object = LookupDcFormat(dc);
    if (object && object->pending) {
        // The fill is taken out with std::exchange while the mutex is held, so it runs at most
        // once. A second thread looking up the same DC waits on the mutex, then finds null and
        // skips the fill.
        std::lock_guard lock(object->pending->mutex);
        if (auto fill = std::exchange(object->pending->fill, nullptr); fill && object->surface) fill(*object->surface);
    }
    return object;
}

// Cuts the clip to the surface's bounds. For example, clip {-5, -5, 300, 400} on a 240 x 320
// surface gives {0, 0, 240, 320}. If the clip lies off the surface, say {250, 0, 300, 10} at width
// 240, right becomes 240, which is less than left, so it is raised to 250 and the area is empty.
RECT DrawableArea(const DcObject& dc) {
    if (!dc.surface) return {};
    RECT area{std::max(dc.clip.left, LONG(0)), std::max(dc.clip.top, LONG(0)),
              std::min(dc.clip.right, LONG(dc.surface->width)), std::min(dc.clip.bottom, LONG(dc.surface->height))};
    if (area.right < area.left) area.right = area.left;
    if (area.bottom < area.top) area.bottom = area.top;
    return area;
}

// A null surface returns null without setting an error. The clip and origin are stored as given,
// not cut to the surface; DrawableArea cuts them when they are used. memory is false, so
// SelectObject refuses bitmaps for this DC.
HDC CreateSurfaceDC(std::shared_ptr<Surface> surface, const RECT& clip, POINT origin,
                    std::function<void(Surface&)> fillOnFirstUse, DrawnWatch drawn) {
    if (!surface) return nullptr;
    auto dc = NewDc();
    dc->memory = false;
    dc->surface = std::move(surface);
    if (fillOnFirstUse) {
        dc->pending = std::make_shared<PendingPixels>();
        dc->pending->fill = std::move(fillOnFirstUse);
    }
    dc->drawn = std::move(drawn);
    dc->clip = clip;
    dc->origin = origin;
    return static_cast<HDC>(GdiTable().Insert(dc));
}

// Goes through LookupDc, so any pending fill has run before the caller sees the pixels.
std::shared_ptr<Surface> SurfaceOfDC(HDC handle) {
    auto dc = LookupDc(handle);
    return dc ? dc->surface : nullptr;
}

std::shared_ptr<Surface> SurfaceOfBitmap(HBITMAP handle) {
    auto bitmap = LookupObject<BitmapObject>(handle, GdiType::Bitmap);
    return bitmap ? bitmap->surface : nullptr;
}

}  // namespace hostce

using namespace hostce;

HDC CreateCompatibleDC(HDC reference) {
    return Guarded<HDC>(nullptr, [&]() -> HDC {
        // The reference DC is only checked for validity; it does not shape the new DC in any other
        // way.
        if (reference && !LookupDcFormat(reference)) return Fail(ERROR_INVALID_HANDLE, HDC(nullptr));
        auto dc = NewDc();
        // The DC starts on the shared stock bitmap, and because it is stock, no selectedInto claim
        // is recorded.
        dc->bitmap = Stock().defaultBitmap;
        dc->bitmapObject = LookupObject<BitmapObject>(dc->bitmap, GdiType::Bitmap);
        dc->surface = dc->bitmapObject->surface;
        SetFullClip(*dc);
        return static_cast<HDC>(GdiTable().Insert(dc));
    });
}

BOOL DeleteDC(HDC handle) {
    auto dc = LookupDcFormat(handle);
    if (!dc) return Fail(ERROR_INVALID_HANDLE, FALSE);
    // After the handle is removed, the bitmap's claim is released, but only if it still names this
    // DC. The bitmap can then be deleted or selected elsewhere.
    GdiTable().Remove(handle);
    if (dc->bitmapObject && dc->bitmapObject->selectedInto == handle) dc->bitmapObject->selectedInto = nullptr;
    return TRUE;
}

// Returns the handle that was selected before. For a new memory DC's first bitmap, that is the
// stock default bitmap.
HGDIOBJ SelectObject(HDC handle, HGDIOBJ object) {
    auto dc = LookupDcFormat(handle);
    if (!dc) return Fail(ERROR_INVALID_HANDLE, HGDIOBJ(nullptr));
    auto found = GdiTable().Get(object);
    if (!found) return Fail(ERROR_INVALID_HANDLE, HGDIOBJ(nullptr));
    HGDIOBJ previous = nullptr;
    switch (found->type) {
        case GdiType::Bitmap: {
            auto bitmap = std::static_pointer_cast<BitmapObject>(found);
            // Only memory DCs take bitmaps, and a bitmap lives in one DC at a time.
            if (!dc->memory) return Fail(ERROR_INVALID_PARAMETER, HGDIOBJ(nullptr));
            // Selecting a bitmap again into the DC that already holds it is allowed; only a claim
            // by a different DC fails.
            if (!bitmap->stock && bitmap->selectedInto && bitmap->selectedInto != handle)
                return Fail(ERROR_BUSY, HGDIOBJ(nullptr));
            previous = dc->bitmap;
            // Releases the outgoing bitmap's claim only if it belongs to this DC, so a claim held
            // by another DC is left alone.
            if (dc->bitmapObject && dc->bitmapObject->selectedInto == handle) dc->bitmapObject->selectedInto = nullptr;
            if (!bitmap->stock) bitmap->selectedInto = handle;
            dc->bitmap = object;
            dc->bitmapObject = bitmap;
            dc->surface = bitmap->surface;
            // The clip and origin follow the new surface, so earlier clipping is lost.
            SetFullClip(*dc);
            break;
        }
        case GdiType::Pen:
            previous = dc->pen;
            dc->pen = object;
            dc->penObject = std::static_pointer_cast<PenObject>(found);
            break;
        case GdiType::Brush:
            previous = dc->brush;
            dc->brush = object;
            dc->brushObject = std::static_pointer_cast<BrushObject>(found);
            break;
        case GdiType::Font:
            previous = dc->font;
            dc->font = object;
            dc->fontObject = std::static_pointer_cast<FontObject>(found);
            break;
        // A DC handle cannot be selected into a DC.
        case GdiType::Dc:
            return Fail(ERROR_INVALID_HANDLE, HGDIOBJ(nullptr));
    }
    return previous;
}

HGDIOBJ GetCurrentObject(HDC handle, UINT type) {
    auto dc = LookupDcFormat(handle);
    if (!dc) return Fail(ERROR_INVALID_HANDLE, HGDIOBJ(nullptr));
    switch (type) {
        case OBJ_PEN:
            return dc->pen;
        case OBJ_BRUSH:
            return dc->brush;
        case OBJ_FONT:
            return dc->font;
        case OBJ_BITMAP:
            return dc->bitmap;
        default:
            return Fail(ERROR_INVALID_PARAMETER, HGDIOBJ(nullptr));
    }
}

BOOL DeleteObject(HGDIOBJ object) {
    auto found = GdiTable().Get(object);
    if (!found || found->type == GdiType::Dc) return Fail(ERROR_INVALID_HANDLE, FALSE);
    // A stock handle reports success and stays in the table.
    if (found->stock) return TRUE;
    // A bitmap still selected into a DC cannot be deleted until it is deselected or its DC is
    // deleted.
    if (found->type == GdiType::Bitmap && std::static_pointer_cast<BitmapObject>(found)->selectedInto)
        return Fail(ERROR_BUSY, FALSE);
    // A DC that still holds a deleted pen, brush or font keeps drawing with it safely: the DC shares
    // the object, only the handle is gone.
    GdiTable().Remove(object);
    return TRUE;
}

int GetObjectW(HGDIOBJ object, int size, LPVOID buffer) {
    auto found = GdiTable().Get(object);
    if (!found || found->type == GdiType::Dc) return Fail(ERROR_INVALID_HANDLE, 0);
    // With a null buffer it returns the size the record needs; with a buffer that is too small it
    // fails.
    auto give = [&](const auto& record) {
        int needed = int(sizeof record);
        if (!buffer) return needed;
        if (size < needed) return Fail(ERROR_INSUFFICIENT_BUFFER, 0);
        std::memcpy(buffer, &record, sizeof record);
        return needed;
    };
    switch (found->type) {
        case GdiType::Bitmap: {
            auto& bitmap = static_cast<BitmapObject&>(*found);
            const Surface& s = *bitmap.surface;
            // bmWidthBytes is the surface stride. bmBits is set only for DIB sections, so
            // compatible bitmaps report null.
            BITMAP record{0, s.width, s.height, s.stride, 1, WORD(s.bpp), bitmap.dib ? s.bits : nullptr};
            return give(record);
        }
        case GdiType::Pen: {
            auto& pen = static_cast<PenObject&>(*found);
            LOGPEN record{UINT(pen.style), {pen.width, 0}, pen.colour};
            return give(record);
        }
        case GdiType::Brush: {
            auto& brush = static_cast<BrushObject&>(*found);
            LOGBRUSH record{UINT(brush.null ? BS_NULL : BS_SOLID), brush.colour, 0};
            return give(record);
        }
        case GdiType::Font:
            // Fonts hand back their whole LOGFONTW.
            return give(static_cast<FontObject&>(*found).log);
        case GdiType::Dc:
            break;
    }
    return Fail(ERROR_INVALID_HANDLE, 0);
}

DWORD GetObjectType(HGDIOBJ object) {
    auto found = GdiTable().Get(object);
    if (!found) return Fail(ERROR_INVALID_HANDLE, DWORD(0));
    switch (found->type) {
        case GdiType::Bitmap:
            return OBJ_BITMAP;
        case GdiType::Pen:
            return OBJ_PEN;
        case GdiType::Brush:
            return OBJ_BRUSH;
        case GdiType::Font:
            return OBJ_FONT;
        case GdiType::Dc:
            // Whether the DC is a memory DC decides between OBJ_MEMDC and OBJ_DC.
            return static_cast<DcObject&>(*found).memory ? OBJ_MEMDC : OBJ_DC;
    }
    return 0;
}

HGDIOBJ GetStockObject(int index) {
    // The range check comes before the array is indexed.
    if (index < 0 || index > DEFAULT_GUI_FONT || !Stock().objects[index])
        return Fail(ERROR_INVALID_PARAMETER, HGDIOBJ(nullptr));
    return Stock().objects[index];
}

int GetClipBox(HDC handle, RECT* box) {
    auto dc = LookupDcFormat(handle);
    // A bad handle here fails with ERROR_INVALID_PARAMETER, not ERROR_INVALID_HANDLE.
    if (!dc || !box) return Fail(ERROR_INVALID_PARAMETER, RGN_ERROR);
    RECT area = DrawableArea(*dc);
    *box = {area.left - dc->origin.x, area.top - dc->origin.y, area.right - dc->origin.x, area.bottom - dc->origin.y};
    return area.right > area.left && area.bottom > area.top ? SIMPLEREGION : NULLREGION;
}

int IntersectClipRect(HDC handle, int left, int top, int right, int bottom) {
    auto dc = LookupDcFormat(handle);
    if (!dc) return Fail(ERROR_INVALID_HANDLE, RGN_ERROR);
    RECT& c = dc->clip;
    c.left = std::max<LONG>(c.left, left + dc->origin.x);
    c.top = std::max<LONG>(c.top, top + dc->origin.y);
    // Right and bottom are kept at least as large as left and top, so the clip never turns inside
    // out. For example, with origin (10, 20) and clip {0, 0, 240, 320}, the call (0, 0, 50, 30)
    // leaves {10, 20, 60, 50}.
    c.right = std::max(c.left, std::min<LONG>(c.right, right + dc->origin.x));
    c.bottom = std::max(c.top, std::min<LONG>(c.bottom, bottom + dc->origin.y));
    RECT box;
    return GetClipBox(handle, &box);
}

int GetDeviceCaps(HDC handle, int index) {
    if (!LookupDcFormat(handle)) return Fail(ERROR_INVALID_HANDLE, 0);
    // Every answer comes from the screen format, not from the DC's surface, so a memory DC with a
    // 1 x 1 bitmap still reports the screen's size. An unknown index returns 0 without setting an
    // error.
    ScreenFormat screen = CurrentScreenFormat();
    switch (index) {
        case BITSPIXEL:
            return screen.bpp;
        case PLANES:
            return 1;
        case HORZRES:
            return screen.width;
        case VERTRES:
            return screen.height;
        // 96 dots per inch on a 240-pixel-wide screen, 192 on a 480-pixel-wide one.
        case LOGPIXELSX:
        case LOGPIXELSY:
            // The shorter side decides the value, using integer division. A 176-pixel side gives
            // 70, which is raised to 96, and a 320 x 240 screen gives 96.
            return std::max(96, 96 * std::min(screen.width, screen.height) / 240);
        default:
            return 0;
    }
}

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset) {
    return Guarded<HBITMAP>(nullptr, [&]() -> HBITMAP {
        // Cleared first, so every failure leaves the caller's pointer null.
        if (bits) *bits = nullptr;
        if (dc && !LookupDcFormat(dc)) return Fail(ERROR_INVALID_HANDLE, HBITMAP(nullptr));
        if (!info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) || usage != DIB_RGB_COLORS)
            return Fail(ERROR_INVALID_PARAMETER, HBITMAP(nullptr));
        if (section) return Fail(ERROR_NOT_SUPPORTED, HBITMAP(nullptr));
        const BITMAPINFOHEADER& h = info->bmiHeader;
        // Only positive heights pass, so bitmaps whose heights are given as negative are refused.
        if (h.biWidth <= 0 || h.biHeight <= 0 || (h.biPlanes != 1 && h.biPlanes != 0))
            return Fail(ERROR_INVALID_PARAMETER, HBITMAP(nullptr));
        DWORD masks[3] = {};
        if (h.biCompression == BI_BITFIELDS)
            std::memcpy(masks, reinterpret_cast<const uint8_t*>(info) + h.biSize, sizeof masks);
        bool supported = false;
        // The only forms accepted are 16 bits as 5-6-5 bitfields, 24 bits as BI_RGB, and 32 bits
        // as BI_RGB or 8-8-8 bitfields; any other bit count stays unsupported.
        switch (h.biBitCount) {
            case 16:
                supported =
                    h.biCompression == BI_BITFIELDS && masks[0] == 0xF800 && masks[1] == 0x07E0 && masks[2] == 0x001F;
                break;
            case 24:
                supported = h.biCompression == BI_RGB;
                break;
            case 32:
                supported = h.biCompression == BI_RGB || (h.biCompression == BI_BITFIELDS && masks[0] == 0xFF0000 &&
                                                          masks[1] == 0xFF00 && masks[2] == 0xFF);
                break;
        }
        if (!supported) return Fail(ERROR_INVALID_PARAMETER, HBITMAP(nullptr));
        auto surface = Surface::Allocate(h.biWidth, h.biHeight, h.biBitCount, true);
        if (!surface) return Fail(ERROR_NOT_ENOUGH_MEMORY, HBITMAP(nullptr));
        // The caller gets a pointer straight into the surface's pixels.
        if (bits) *bits = surface->bits;
        return AddBitmap(std::move(surface), true);
    });
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    return Guarded<HBITMAP>(nullptr, [&]() -> HBITMAP {
        if (dc && !LookupDcFormat(dc)) return Fail(ERROR_INVALID_HANDLE, HBITMAP(nullptr));
        if (width <= 0 || height <= 0) return Fail(ERROR_INVALID_PARAMETER, HBITMAP(nullptr));
        int bpp = CurrentScreenFormat().bpp;
        // The depth follows the screen, not the DC. Any screen depth other than 16, 24 or 32 bits
        // gives a 16-bit surface.
        auto surface = Surface::Allocate(width, height, bpp == 16 || bpp == 24 || bpp == 32 ? bpp : 16, true);
        if (!surface) return Fail(ERROR_NOT_ENOUGH_MEMORY, HBITMAP(nullptr));
        return AddBitmap(std::move(surface), false);
    });
}
