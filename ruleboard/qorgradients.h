// The rounded and diagonal gradient fills of the drawn buttons, pixel routines on a surface's DIB.
// Each refuses (E_INVALIDARG) a surface without pixels or of a depth other than 16, 24 and 32 bits,
// and touches nothing outside the surface.
#pragma once

#include "framework/qorsurface.h"

// Draws the rounded rectangle in the outline colour with the hollow fill, then replaces every
// pixel of the rectangle holding the hollow colour by a vertical blend from the top colour to the
// bottom colour. The rounded rectangle's result (1).
int RoundedGradient(CQorSurface& surface, const RECT& rect, COLORREF outline, int cornerWidth, int cornerHeight,
                    COLORREF top, COLORREF bottom);
// The same with two blends: a at the top to b at the middle, c just below the middle to d at the
// bottom.
int RoundedGradient4(CQorSurface& surface, const RECT& rect, COLORREF outline, int cornerWidth, int cornerHeight,
                     COLORREF a, COLORREF b, COLORREF c, COLORREF d);
// A vertical gradient from the first colour to the second shifted down one step per column, so the
// colour runs along the diagonal. 0.
HRESULT DiagonalGradient(CQorSurface& surface, const RECT& rect, COLORREF first, COLORREF second);
