// The drawing surface.
#include "framework/qorsurface.h"

#include <hostce/crt.h>
#include <hostce/kernel.h>
#include <cstring>
#include <new>

namespace {

// The 40-byte info header and, for 16 bits, the three colour masks behind it.
struct DibInfo {
    BITMAPINFOHEADER header;
    DWORD masks[3];
};

// Fills a header for the requested depth and creates a DIB section; the bits pointer goes to *bits
// and the handle is returned, null if creation fails.
HBITMAP MakeDib(HDC reference, int width, int height, int bpp, BYTE** bits) {
    DibInfo info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width;
    info.header.biHeight = height;  // positive: rows bottom-up
    info.header.biPlanes = 1;
    info.header.biBitCount = WORD(bpp);
    // At 16 bits the three masks give 5 red, 6 green and 5 blue bits, the same layout that
    // GetPixel and SetPixel unpack and pack by hand.
    if (bpp == 16) {
        info.header.biCompression = BI_BITFIELDS;
        info.header.biClrUsed = 3;
        info.header.biClrImportant = 3;
        info.masks[0] = 0xF800;
        info.masks[1] = 0x07E0;
        info.masks[2] = 0x001F;
    } else {
        info.header.biCompression = BI_RGB;
        info.header.biSizeImage = DWORD(width) * DWORD(height) * DWORD(bpp / 8);
        if (bpp == 24) info.header.biXPelsPerMeter = info.header.biYPelsPerMeter = 3780;
    }
    void* pixels = nullptr;
    HBITMAP bitmap =
        CreateDIBSection(reference, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &pixels, nullptr, 0);
    *bits = static_cast<BYTE*>(pixels);
    return bitmap;
}

// The DIB depth for "the display's depth": 16 on a 16-bit display, 24 on a 24- or 32-bit one.
int DibDepthOfDisplay() {
    int bpp = QorDisplayBpp();
    if (bpp == 16) return 16;
    if (bpp == 24 || bpp == 32) return 24;
    // Any other display depth gives 0, which MakeBitmap turns into E_OUTOFMEMORY.
    return 0;
}

}  // namespace

CQorSurface::CQorSurface() = default;

CQorSurface::~CQorSurface() { Destroy(); }

HRESULT CQorSurface::MakeBitmap(HDC reference, int width, int height, BOOL asDib, int bitsPerPixel) {
    if (!asDib) {
        bitmap = CreateCompatibleBitmap(reference, width, height);
        return bitmap ? S_OK : E_OUTOFMEMORY;
    }
    // An explicit 16, 24 or 32 is used as given; any other value asks the display. For example, -1
    // on a 32-bit display gives a 24-bit DIB.
    int depth = bitsPerPixel == 16 || bitsPerPixel == 24 || bitsPerPixel == 32 ? bitsPerPixel : DibDepthOfDisplay();
    if (!depth) return E_OUTOFMEMORY;
    bitmap = MakeDib(reference, width, height, depth, &pixels);
    return bitmap ? S_OK : E_OUTOFMEMORY;
}

HRESULT CQorSurface::Create(HDC reference, const RECT& rect, BOOL copy, BOOL asDib, BOOL keyFill, int bitsPerPixel) {
    // Destroy comes first, so calling Create again releases the previous DC, bitmap, pen and mask
    // before anything new is made.
    Destroy();
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    // An empty or inverted rectangle would make no bitmap at all, or on the phone a top-down DIB
    // that every bottom-up pixel walk would misread: refuse it, leaving the surface empty.
    if (width <= 0 || height <= 0) return E_INVALIDARG;
    dc = CreateCompatibleDC(reference);
    if (dc && SUCCEEDED(MakeBitmap(reference, width, height, asDib, bitsPerPixel))) {
        displacedBitmap = SelectObject(dc, bitmap);
        // GetObjectW fills info, which Width, Height, Stride and Bpp read. A failed selection or
        // query falls through to Destroy and E_OUTOFMEMORY.
        if (displacedBitmap && GetObjectW(bitmap, sizeof info, &info) == int(sizeof info)) {
            // For a screen-compatible bitmap bmBits is null, so pixels stays null and pixel access
            // goes through the DC.
            pixels = static_cast<BYTE*>(info.bmBits);
            // Copy takes precedence over keyFill. Without a reference DC, copy is ignored and
            // keyFill decides.
            if (copy && reference)
                BitBlt(dc, 0, 0, width, height, reference, rect.left, rect.top, SRCCOPY);
            else if (keyFill)
                QorFillRectColor(dc, RECT{0, 0, width, height}, kQorKeyColor);
            return S_OK;
        }
    }
    Destroy();
    return E_OUTOFMEMORY;
}

HRESULT CQorSurface::CreateSize(HDC reference, int width, int height, BOOL copy, BOOL asDib, BOOL keyFill,
                                int bitsPerPixel) {
    return Create(reference, RECT{0, 0, width, height}, copy, asDib, keyFill, bitsPerPixel);
}

void CQorSurface::Destroy() {
    // The third slot, then the first, then the second.
    for (int i : {2, 0, 1}) {
        Slot& slot = slots[i];
        // Each displaced object is put back before the owned one is deleted, because GDI will not
        // delete an object that is still selected into a DC.
        if (slot.displaced && dc) SelectObject(dc, slot.displaced);
        if (slot.owned) DeleteObject(slot.owned);
        slot = Slot{};
    }
    // The original bitmap is reselected before DeleteDC, so the surface's bitmap is no longer
    // selected when it is deleted below.
    if (displacedBitmap && dc) SelectObject(dc, displacedBitmap);
    displacedBitmap = nullptr;
    if (dc) DeleteDC(dc);
    dc = nullptr;
    if (bitmap) DeleteObject(bitmap);
    bitmap = nullptr;
    delete[] alpha;
    alpha = nullptr;
    pixels = nullptr;
    info = BITMAP{};
}

HRESULT CQorSurface::Detach(HDC* outDc, BITMAP* outInfo, HBITMAP* outBitmap, HGDIOBJ* outDisplaced, BYTE** outPixels,
                            BYTE** outAlpha, HGDIOBJ outSlots[6]) {
    // Nothing is handed over unless there is a DC and every out-parameter is present; on failure
    // the surface is untouched.
    if (!dc || !outDc || !outInfo || !outBitmap || !outDisplaced || !outPixels || !outAlpha || !outSlots)
        return E_INVALIDARG;
    *outDc = dc;
    *outInfo = info;
    *outBitmap = bitmap;
    *outDisplaced = displacedBitmap;
    *outPixels = pixels;
    *outAlpha = alpha;
    // Slot i goes to outSlots[2i] (owned) and outSlots[2i+1] (displaced), so the pen slot fills
    // indexes 2 and 3. Clearing the slots keeps this surface's Destroy from touching them.
    for (int i = 0; i < 3; ++i) {
        outSlots[2 * i] = slots[i].owned;
        outSlots[2 * i + 1] = slots[i].displaced;
        slots[i] = Slot{};
    }
    dc = nullptr;
    info = BITMAP{};
    bitmap = nullptr;
    displacedBitmap = nullptr;
    pixels = nullptr;
    alpha = nullptr;
    return S_OK;
}

HRESULT CQorSurface::TakeOver(CQorSurface& source) {
    if (&source == this) return E_INVALIDARG;
    // If Detach then fails, this surface stays empty and the source keeps its content.
    Destroy();
    HGDIOBJ handles[6];
    HRESULT hr = source.Detach(&dc, &info, &bitmap, &displacedBitmap, &pixels, &alpha, handles);
    if (FAILED(hr)) return hr;
    for (int i = 0; i < 3; ++i) slots[i] = Slot{handles[2 * i], handles[2 * i + 1]};
    return S_OK;
}

HRESULT CQorSurface::EnsureDib() {
    if (!dc) return E_INVALIDARG;
    if (pixels) return S_OK;
    CQorSurface made;
    // Using its own DC as the reference with copy TRUE carries the current content into a DIB at
    // the depth Bpp reports now.
    HRESULT hr = made.CreateSize(dc, Width(), Height(), TRUE, TRUE, FALSE, Bpp());
    if (FAILED(hr)) return hr;
    // The mask is set aside because Destroy frees it. TakeOver finds the new surface's mask null,
    // and the old mask is put back afterwards.
    BYTE* kept = alpha;
    alpha = nullptr;
    Destroy();
    TakeOver(made);
    alpha = kept;
    return S_OK;
}

HRESULT CQorSurface::ConvertDepth(int bitsPerPixel) {
    if (!dc) return E_INVALIDARG;
    if (Bpp() == bitsPerPixel) return S_OK;
    CQorSurface made;
    // The block copy converts the colours. A bitmap compatible with the screen keeps the screen's
    // depth whatever is asked, so the new surface is always a DIB; a depth no DIB can have fails
    // and leaves the surface as it was.
    HRESULT hr = made.CreateSize(dc, Width(), Height(), TRUE, TRUE, FALSE, bitsPerPixel);
    if (FAILED(hr)) return hr;
    // A request that is not 16, 24 or 32 falls back to the display depth. For example, 8 on a
    // 16-bit display makes a 16-bit surface, which is refused here and discarded with made.
    if (made.Bpp() != bitsPerPixel) return E_INVALIDARG;
    // The mask is the same size at any depth: it moves over as it is.
    BYTE* kept = alpha;
    alpha = nullptr;
    Destroy();
    TakeOver(made);
    alpha = kept;
    return S_OK;
}

HRESULT CQorSurface::EnsureAlpha(BOOL transparent) {
    if (!dc) return E_INVALIDARG;
    // One byte per pixel with no row padding: 100 x 50 pixels gives 5000 bytes.
    size_t bytes = size_t(Width()) * size_t(Height());
    // An existing mask is reused and only refilled; its size is taken to match the current width
    // and height.
    if (!alpha) {
        alpha = new (std::nothrow) BYTE[bytes];
        if (!alpha) return E_OUTOFMEMORY;
    }
    std::memset(alpha, transparent ? 0 : 255, bytes);
    return S_OK;
}

HRESULT CQorSurface::FillAlpha(BOOL transparent) {
    if (!dc || !alpha) return E_INVALIDARG;
    std::memset(alpha, transparent ? 0 : 255, size_t(Width()) * size_t(Height()));
    return S_OK;
}

BYTE CQorSurface::GetAlpha(int x, int y) const {
    // Positions outside the surface, or a surface without a mask, read as opaque.
    if (!alpha || x < 0 || y < 0 || x >= Width() || y >= Height()) return 255;
    // Mask rows run bottom-up like the DIB: with a height of 10, y = 0 is stored in row 9.
    return alpha[size_t(Height() - 1 - y) * Width() + x];
}

HRESULT CQorSurface::SetAlpha(int x, int y, BYTE value) {
    if (!alpha || x < 0 || y < 0 || x >= Width() || y >= Height()) return E_INVALIDARG;
    alpha[size_t(Height() - 1 - y) * Width() + x] = value;
    return S_OK;
}

COLORREF CQorSurface::GetPixel(int x, int y) const {
    if (!dc) return 0;
    // Positions outside the surface read as the key colour; without a DC the result is 0.
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return kQorKeyColor;
    if (!pixels) return ::GetPixel(dc, x, y);
    const BYTE* row = pixels + size_t(Height() - 1 - y) * Stride();
    switch (Bpp()) {
        case 16: {
            // The two bytes are little-endian 5-6-5. For example, 0xFFFF unpacks to RGB(248, 252,
            // 248); the low bits of each channel are left 0.
            unsigned word = row[2 * x] | row[2 * x + 1] << 8;
            return RGB((word >> 8) & 0xF8, (word >> 3) & 0xFC, (word & 0x1F) << 3);
        }
        case 24:
            return RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
        // Four bytes a pixel: blue, green, red and the alpha byte, which a colour does not carry.
        case 32:
            return RGB(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
        default:
            return ::GetPixel(dc, x, y);
    }
}

HRESULT CQorSurface::SetPixel(int x, int y, COLORREF colour) {
    if (!dc) return E_INVALIDARG;
    // Writes outside the surface are dropped but still report success.
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return S_OK;
    if (!pixels) {
        ::SetPixel(dc, x, y, colour);
        return S_OK;
    }
    BYTE* row = pixels + size_t(Height() - 1 - y) * Stride();
    unsigned r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    switch (Bpp()) {
        case 16: {
            // Each channel keeps its top bits. For example, RGB(255, 128, 0) packs to 31 << 11 |
            // 32 << 5 | 0 = 0xFC00.
            unsigned word = (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
            row[2 * x] = BYTE(word);
            row[2 * x + 1] = BYTE(word >> 8);
            break;
        }
        case 24:
            // DIB bytes are stored blue, green, red.
            row[3 * x] = BYTE(b), row[3 * x + 1] = BYTE(g), row[3 * x + 2] = BYTE(r);
            break;
        case 32:
            row[4 * x] = BYTE(b), row[4 * x + 1] = BYTE(g), row[4 * x + 2] = BYTE(r);
            break;
        default:
            ::SetPixel(dc, x, y, colour);
    }
    return S_OK;
}

HRESULT CQorSurface::FillRect(const RECT& rect, COLORREF colour) { return QorFillRectColor(dc, rect, colour); }

int CQorSurface::SelectPen(HPEN pen) {
    // Only the second slot is used for pens. The pen selected before is put back first, and
    // anything owned by the slot is deleted.
    Slot& slot = slots[1];
    if (slot.displaced && dc) SelectObject(dc, slot.displaced);
    if (slot.owned) DeleteObject(slot.owned);
    slot = Slot{};
    // The passed pen is never recorded as owned, so neither SelectPen nor Destroy deletes it. A
    // null pen or missing DC leaves the DC with its earlier pen.
    if (!pen || !dc) return 0;
    slot.displaced = SelectObject(dc, pen);
    return slot.displaced ? 1 : 0;
}
