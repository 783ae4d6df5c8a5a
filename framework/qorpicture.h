// Pictures from the program's resources: type "GIF" holding PNG bytes, decoded through the imaging
// factory into a surface with its alpha mask, at 16 bits on a 16-bit display.
#pragma once

#include <hostce/imaging.h>
#include <hostce/win.h>

#include "framework/qorsurface.h"

// Loads picture id of the module into the surface, replacing its content. E_INVALIDARG without a
// surface, window, instance or id, or for an id above 16 bits; COM's failure; E_OUTOFMEMORY when the factory cannot be
// made or the resource is missing; the decoder's failure; QorDecodeImage's result.
HRESULT QorLoadGif(CQorSurface* surface, UINT id, HWND window, HINSTANCE instance, BOOL asDib);
// The decoded picture id of the module, for a caller that builds surfaces of its parts as it needs
// them (QorDecodeImage with a part) and releases it; the failures are QorLoadGif's.
HRESULT QorLoadImage(UINT id, HINSTANCE instance, IImage** image);
// Builds the surface from a decoded image: a DIB (24 bits) when asked or when the picture has
// alpha, else a screen-compatible bitmap; the picture drawn on black, its mask worked out from a
// second render on white; then converted to 16 bits on a 16-bit display. With a part, only that
// rectangle of the picture is drawn, at its own size (width and height are then the part's).
HRESULT QorDecodeImage(CQorSurface* surface, HWND window, BOOL asDib, int width, int height, PixelFormat format,
                       IImage* image, const RECT* part = nullptr);
// The same with a reference DC the caller has (a surface's), so no DC is asked of the system: on
// the device a DC of the screen or of a window costs far more than the picture of a small part.
HRESULT QorDecodeImageWithDc(CQorSurface* surface, HDC reference, BOOL asDib, int width, int height,
                             PixelFormat format, IImage* image, const RECT* part = nullptr);
