// CQorSurface: a memory device context with its own bitmap (a DIB section whose pixels the framework
// touches directly, or a bitmap compatible with the screen) and an optional 8-bit alpha mask; beside
// it the drawing helpers every window uses on a device context.
#pragma once

#include <hostce/gdi.h>
#include <hostce/types.h>

// Colours with a meaning of their own.
inline constexpr COLORREF kQorKeyColor = 0xF800F8;     // transparent or keep; what a point outside reads as
inline constexpr COLORREF kQorHollowColor = 0xF804F8;  // QorDrawFrame's fill: only the outline
inline constexpr COLORREF kQorNoneColor = 0xFF04FF;    // QorRoundRect's pen or fill: none

// The framework's own end-ellipsis flag of QorDrawText; the system's text drawing never sees it.
inline constexpr UINT kQorEndEllipsis = 0x8000;

class CQorSurface {
public:
    // One selection slot: an object the surface owns and the object it displaced from the DC.
    struct Slot {
        HGDIOBJ owned = nullptr;
        HGDIOBJ displaced = nullptr;
    };

    CQorSurface();
    // Destroys the surface; deleting through a base pointer frees the whole object.
    virtual ~CQorSurface();
    CQorSurface(const CQorSurface&) = delete;
    CQorSurface& operator=(const CQorSurface&) = delete;

    // (Re)creates the surface at the rectangle's size: a DIB of 16, 24 or 32 bits, of the display's
    // depth for -1 (24 on a 24- or 32-bit display), or a bitmap compatible with the reference DC.
    // Copies the reference DC's pixels at the rectangle, or fills with the key colour. 0, or
    // E_OUTOFMEMORY with the surface left empty; E_INVALIDARG (empty) for a width or height of 0
    // or less.
    HRESULT Create(HDC reference, const RECT& rect, BOOL copy, BOOL asDib, BOOL keyFill, int bitsPerPixel);
    HRESULT CreateSize(HDC reference, int width, int height, BOOL copy, BOOL asDib, BOOL keyFill, int bitsPerPixel);
    // Releases everything; safe on an empty surface.
    void Destroy();
    // Hands every handle and buffer to the caller and leaves the surface empty without releasing
    // anything. slots receives the six slot handles (owned, displaced for each slot). E_INVALIDARG
    // without a device context or with a missing out-parameter.
    HRESULT Detach(HDC* dc, BITMAP* info, HBITMAP* bitmap, HGDIOBJ* displacedBitmap, BYTE** pixels, BYTE** alpha,
                   HGDIOBJ slots[6]);
    // Moves the source's whole content in; the source is left empty. Whatever this surface held is
    // destroyed first, so nothing leaks.
    HRESULT TakeOver(CQorSurface& source);
    HRESULT EnsureDib();
    HRESULT ConvertDepth(int bitsPerPixel);
    // Makes the mask when absent and fills all of it with 0 (transparent) or 255.
    HRESULT EnsureAlpha(BOOL transparent);
    HRESULT FillAlpha(BOOL transparent);
    BYTE GetAlpha(int x, int y) const;
    HRESULT SetAlpha(int x, int y, BYTE value);
    COLORREF GetPixel(int x, int y) const;
    HRESULT SetPixel(int x, int y, COLORREF colour);
    HRESULT FillRect(const RECT& rect, COLORREF colour);
    // 1 when a pen was selected, 0 otherwise; null puts back the pen the DC had before.
    int SelectPen(HPEN pen);

    // Blits and masks. Modes: 0 copies the colours; 1 (and any other value) blends by the source's
    // mask and the global alpha; 2 copies the colours and the mask; 3 blends and merges the masks
    // by their maximum. Modes 1 and 3 fall back to a copy when the source has no mask or a surface
    // has no pixels, and refuse surfaces of different depths.
    HRESULT Blit(int x, int y, int width, int height, const CQorSurface& source, int sourceX, int sourceY, int mode,
                 BYTE globalAlpha);
    HRESULT BlitRect(const RECT& rect, const CQorSurface& source, int sourceX, int sourceY, int mode, BYTE globalAlpha);
    HRESULT AlphaBlend(int x, int y, int width, int height, const CQorSurface& source, int sourceX, int sourceY,
                       BYTE globalAlpha);
    HRESULT BlitMask(int x, int y, int width, int height, const CQorSurface& source, int sourceX, int sourceY,
                     BOOL merge);
    HRESULT BlitMaskRect(const RECT& rect, const CQorSurface& source, int sourceX, int sourceY, BOOL merge);
    // Cuts a blit to both surfaces; E_INVALIDARG when no width or height is left or the source
    // position is negative.
    HRESULT ClipBlit(int* x, int* y, int* width, int* height, const CQorSurface& source, int* sourceX,
                     int* sourceY) const;
    HRESULT FillAlphaRect(const RECT& rect, BYTE value);
    HRESULT AlphaFromGrey(const CQorSurface& other);
    // This surface holds a picture drawn on black, the other the same picture drawn on white: the
    // mask and the un-premultiplied colours follow from the two.
    HRESULT AlphaFromTwoRenders(const CQorSurface& onWhite);
    HRESULT TileBlit(const RECT& rect, const CQorSurface& source, BOOL absolute);

    // Tint, gradients, reflection and mirror.
    HRESULT Tint(RECT* rect, COLORREF colour, int strength);
    HRESULT VerticalGradient(const RECT& rect, COLORREF first, COLORREF second, BOOL perPixel);
    HRESULT HorizontalGradient(const RECT& rect, COLORREF first, COLORREF second, BOOL perPixel);
    HRESULT MakeReflection(const CQorSurface& source);
    HRESULT MirrorHorizontal();

    int Width() const { return info.bmWidth; }
    int Height() const { return info.bmHeight; }
    int Stride() const { return info.bmWidthBytes; }
    int Bpp() const { return info.bmBitsPixel; }

    HDC dc = nullptr;
    BITMAP info{};  // the selected bitmap as the system reports it
    HBITMAP bitmap = nullptr;
    HGDIOBJ displacedBitmap = nullptr;
    BYTE* pixels = nullptr;  // the DIB's bits; null for a screen-compatible bitmap
    BYTE* alpha = nullptr;   // width x height bytes, rows bottom-up like the DIB; 255 is opaque
    Slot slots[3];           // only the second, the pen slot, is set (SelectPen)

private:
    HRESULT MakeBitmap(HDC reference, int width, int height, BOOL asDib, int bitsPerPixel);
    HRESULT AlphaBlend16(int x, int y, int width, int height, const CQorSurface& source, int sourceX, int sourceY,
                         BYTE globalAlpha);
    HRESULT AlphaBlend24(int x, int y, int width, int height, const CQorSurface& source, int sourceX, int sourceY,
                         BYTE globalAlpha);
    HRESULT BlockCopy(int x, int y, int width, int height, const CQorSurface& source, int sourceX, int sourceY);
    void Tint16(const RECT& rect, COLORREF colour, int strength);
    void Tint24(const RECT& rect, COLORREF colour, int strength);
    HRESULT PixelGradient(const RECT& rect, COLORREF first, COLORREF second, bool vertical);
    void VerticalGradient16(const RECT& rect, const RECT& clipped, COLORREF first, COLORREF second);
    void VerticalGradient24(const RECT& rect, const RECT& clipped, COLORREF first, COLORREF second);
    void HorizontalGradient16(const RECT& rect, const RECT& clipped, COLORREF first, COLORREF second);
    void HorizontalGradient24(const RECT& rect, const RECT& clipped, COLORREF first, COLORREF second);
    void MakeReflection16(const CQorSurface& source);
    void MakeReflection24(const CQorSurface& source);
    void MirrorHorizontal16(CQorSurface& mirrored) const;
    void MirrorHorizontalDeep(CQorSurface& mirrored) const;
};

// 1 when the rectangles overlap (touching edges do not count), else 0.
int QorRectsIntersect(const RECT& a, const RECT& b);
HRESULT QorFillRectColor(HDC dc, const RECT& rect, COLORREF colour);
HBRUSH QorCreateBrush(COLORREF colour);
HRESULT QorDrawLine(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour, int width);
HRESULT QorDrawFrame(HDC dc, const RECT& rect, COLORREF fill, COLORREF pen);
int QorRoundRect(HDC dc, const RECT& rect, COLORREF fill, COLORREF pen, int ellipseWidth, int ellipseHeight);
// Draws the text in the rectangle with the flags; kQorEndEllipsis shortens it to the width with
// "...". A colour of kQorKeyColor keeps the DC's text colour. The DC's font, colour and mode are
// put back afterwards on every path.
HRESULT QorDrawText(HDC dc, const WCHAR* text, const RECT& rect, UINT format, HFONT font, COLORREF colour, int bkMode);
HRESULT QorDrawTextShadow(HDC dc, const WCHAR* text, const RECT& rect, UINT format, HFONT font, COLORREF colour,
                          COLORREF shadow, int bkMode);
HFONT QorCreateFont(int height, int weight, BOOL clearType, const WCHAR* face, int angle, int width, BOOL italic);
HPEN QorCreatePen(COLORREF colour, int style, int width);
int QorDeleteGdiObject(HGDIOBJ* object);
// The thread's last error as an HRESULT after a failed system call: 0x80070000 | (code & 0xFFFF),
// and E_FAIL when the call left the last error at 0, so a failure never reads as success.
HRESULT QorLastErrorResult();
// The display's bits per pixel, asked once per process; 16 when the query fails.
int QorDisplayBpp();
// Forgets the cached depth, so the next QorDisplayBpp asks again (after a display mode change).
void QorForgetDisplayBpp();
