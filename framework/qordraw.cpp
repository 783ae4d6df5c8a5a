// The device-context drawing helpers.
#include "framework/qordraw.h"

#include <hostce/crt.h>
#include <hostce/kernel.h>
#include <cstring>
#include <new>

namespace {

// Cached bits per pixel of the display; -1 means not read yet, and QorForgetDisplayBpp puts it
// back to -1.
int displayBpp = -1;

}  // namespace

// The comparisons are strict, so rectangles that only share an edge do not intersect: {0,0,10,10}
// and {10,0,20,10} give 0. An empty rectangle never intersects anything.
int QorRectsIntersect(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom ? 1 : 0;
}

HRESULT QorFillRectColor(HDC dc, const RECT& rect, COLORREF colour) {
    // A brush is made for each call and deleted after the fill, so nothing is kept between calls.
    HBRUSH brush = CreateSolidBrush(colour);
    if (!brush) return E_OUTOFMEMORY;
    ::FillRect(dc, &rect, brush);
    DeleteObject(brush);
    return S_OK;
}

// The caller owns the returned brush and must delete it.
HBRUSH QorCreateBrush(COLORREF colour) { return CreateSolidBrush(colour); }

HRESULT QorDrawLine(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour, int width) {
    if (!dc) return E_INVALIDARG;
    HPEN pen = CreatePen(PS_SOLID, width, colour);
    if (!pen) return S_OK;
    // The old pen goes back into the DC before the new one is deleted, so the DC never holds a
    // deleted object.
    HGDIOBJ old = SelectObject(dc, pen);
    POINT points[2] = {{x1, y1}, {x2, y2}};
    Polyline(dc, points, 2);
    SelectObject(dc, old);
    DeleteObject(pen);
    return S_OK;
}

HRESULT QorDrawFrame(HDC dc, const RECT& rect, COLORREF fill, COLORREF penColour) {
    HPEN pen = CreatePen(PS_SOLID, 1, penColour);
    // kQorHollowColor selects the stock null brush, which is left undeleted below.
    HGDIOBJ brush = fill == kQorHollowColor ? GetStockObject(NULL_BRUSH) : CreateSolidBrush(fill);
    HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
    Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
    if (oldBrush) SelectObject(dc, oldBrush);
    if (oldPen) SelectObject(dc, oldPen);
    DeleteObject(pen);
    if (fill != kQorHollowColor) DeleteObject(brush);
    return S_OK;
}

int QorRoundRect(HDC dc, const RECT& rect, COLORREF fill, COLORREF penColour, int ellipseWidth, int ellipseHeight) {
    // kQorNoneColor for the pen or the fill selects the stock null object, and stock objects are
    // never deleted.
    bool noPen = penColour == kQorNoneColor, noBrush = fill == kQorNoneColor;
    HGDIOBJ pen = noPen ? GetStockObject(NULL_PEN) : CreatePen(PS_SOLID, 1, penColour);
    HGDIOBJ brush = noBrush ? GetStockObject(NULL_BRUSH) : CreateSolidBrush(fill);
    HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
    RoundRect(dc, rect.left, rect.top, rect.right, rect.bottom, ellipseWidth, ellipseHeight);
    if (oldBrush) SelectObject(dc, oldBrush);
    if (oldPen) SelectObject(dc, oldPen);
    if (!noPen) DeleteObject(pen);
    if (!noBrush) DeleteObject(brush);
    return 1;
}

HRESULT QorDrawText(HDC dc, const WCHAR* text, const RECT& rect, UINT format, HFONT font, COLORREF colour, int bkMode) {
    // Text, a DC and a non-inverted rectangle are required; nothing in the DC is changed before
    // this check.
    if (!dc || !text || rect.right < rect.left || rect.bottom < rect.top) return E_INVALIDARG;
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    // kQorKeyColor leaves the DC's text colour as it is.
    bool colourSet = colour != kQorKeyColor;
    COLORREF oldColour = colourSet ? SetTextColor(dc, colour) : 0;
    int oldMode = SetBkMode(dc, bkMode);
    HRESULT hr = S_OK;
    RECT box = rect;
    if (!(format & kQorEndEllipsis)) {
        DrawTextW(dc, text, -1, &box, format);
    } else {
        // The private ellipsis flag is stripped before DrawTextW sees the format.
        UINT flags = format & ~kQorEndEllipsis;
        int length = int(wcslen(text));
        SIZE size{};
        GetTextExtentPoint32W(dc, text, length, &size);
        // Text that fits whole is drawn unchanged, with no dots.
        if (rect.right - rect.left >= size.cx) {
            DrawTextW(dc, text, -1, &box, flags);
        } else {
            WCHAR* copy = new (std::nothrow) WCHAR[size_t(length) + 1];
            if (!copy) {
                // Out of memory: the DC still gets its font, colour and mode back below.
                hr = E_OUTOFMEMORY;
            } else {
                std::memcpy(copy, text, (size_t(length) + 1) * sizeof(WCHAR));
                // Drop the last character and end in "..." until it fits, never below three characters.
                while (length > 3) {
                    --length;
                    copy[length] = 0;
                    copy[length - 1] = copy[length - 2] = copy[length - 3] = u'.';
                    GetTextExtentPoint32W(dc, copy, length, &size);
                    if (size.cx <= rect.right - rect.left) break;
                }
                DrawTextW(dc, copy, -1, &box, flags);
                delete[] copy;
            }
        }
    }
    // A zero from SetBkMode means it failed, so there is no mode to restore.
    if (oldMode) SetBkMode(dc, oldMode);
    if (colourSet) SetTextColor(dc, oldColour);
    if (oldFont) SelectObject(dc, oldFont);
    return hr;
}

HRESULT QorDrawTextShadow(HDC dc, const WCHAR* text, const RECT& rect, UINT format, HFONT font, COLORREF colour,
                          COLORREF shadow, int bkMode) {
    // The shadow is drawn first, one pixel right and down, so the text lands on top of it; the
    // first failure is the one returned.
    RECT moved{rect.left + 1, rect.top + 1, rect.right + 1, rect.bottom + 1};
    HRESULT first = QorDrawText(dc, text, moved, format, font, shadow, bkMode);
    HRESULT second = QorDrawText(dc, text, rect, format, font, colour, bkMode);
    return FAILED(first) ? first : second;
}

HFONT QorCreateFont(int height, int weight, BOOL clearType, const WCHAR* face, int angle, int width, BOOL italic) {
    // A negative height is refused, so a character-height request is not possible here.
    if (height < 0 || weight < 0 || !face) return nullptr;
    LOGFONTW log{};
    log.lfHeight = height;
    log.lfWidth = width;
    // The angle is taken in degrees; LOGFONT wants tenths of a degree.
    log.lfEscapement = log.lfOrientation = angle * 10;
    log.lfWeight = weight;
    log.lfItalic = BYTE(italic ? 1 : 0);
    log.lfCharSet = DEFAULT_CHARSET;
    log.lfQuality = clearType ? CLEARTYPE_QUALITY : DEFAULT_QUALITY;
    // At most LF_FACESIZE - 1 characters are copied, so the zeroed last slot always ends the name.
    for (int i = 0; i < LF_FACESIZE - 1 && face[i]; ++i) log.lfFaceName[i] = face[i];
    return CreateFontIndirectW(&log);
}

HPEN QorCreatePen(COLORREF colour, int style, int width) {
    // A negative width gives null and no pen.
    if (width < 0) return nullptr;
    return CreatePen(style, width, colour);
}

// The handle is cleared after deletion, so a second call is harmless; a null pointer or null
// handle is accepted, and the result is always 1.
int QorDeleteGdiObject(HGDIOBJ* object) {
    if (object && *object) {
        DeleteObject(*object);
        *object = nullptr;
    }
    return 1;
}

HRESULT QorLastErrorResult() {
    DWORD code = GetLastError();
    // Wraps the low 16 bits of the Win32 code as 0x8007xxxx, so code 5 becomes 0x80070005. A code
    // of 0 becomes E_FAIL, so the result is always a failure.
    return code == 0 ? E_FAIL : HRESULT(0x80070000u | (code & 0xFFFF));
}

int QorDisplayBpp() {
    // Read once, from a memory DC compatible with the screen. If no DC can be made or it reports
    // no bits, 16 is cached instead.
    if (displayBpp == -1) {
        HDC dc = CreateCompatibleDC(nullptr);
        int bpp = dc ? GetDeviceCaps(dc, BITSPIXEL) : 0;
        if (dc) DeleteDC(dc);
        displayBpp = bpp > 0 ? bpp : 16;
    }
    return displayBpp;
}

// The next QorDisplayBpp call reads the display again.
void QorForgetDisplayBpp() { displayBpp = -1; }
