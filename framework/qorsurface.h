// CQorSurface: a memory device context with its own bitmap (a DIB section whose pixels the framework
// touches directly, or a bitmap compatible with the screen) and an optional 8-bit alpha mask.
#pragma once

#include "framework/qordraw.h"

#include <hostce/gdi.h>
#include <hostce/types.h>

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
    // Re-creates the surface as a DIB of 16, 24 or 32 bits, content and mask kept; S_OK at once at
    // the current depth. E_INVALIDARG without a device context or for another depth (the surface
    // stays as it was).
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

    // Blends the colour over the rectangle at a strength of 0 to 255 (more counts as 255), pixels
    // of the key colour excepted; the rectangle is cut to the surface in place.
    HRESULT Tint(RECT* rect, COLORREF colour, int strength);
    // Two-colour gradients: with the system's fill the first colour is at the top (left); computed
    // per pixel the second colour is at the bottom row (left column), and only the part of the
    // rectangle inside the surface is written, its colours those of the whole rectangle.
    HRESULT VerticalGradient(const RECT& rect, COLORREF first, COLORREF second, BOOL perPixel);
    HRESULT HorizontalGradient(const RECT& rect, COLORREF first, COLORREF second, BOOL perPixel);
    // This surface becomes the fading, upside-down reflection of the source's lower third; a source
    // under 3 rows has none (E_INVALIDARG).
    HRESULT MakeReflection(const CQorSurface& source);
    // Left to right in place, mask included.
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
