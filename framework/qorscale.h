// Scaling surfaces: the quality scaler (area averaging when shrinking both ways, bilinear
// otherwise) for pictures and fonts, and the nearest-neighbour resizer.
#pragma once

#include "framework/qorsurface.h"

// The destination becomes the source scaled to width x height at the source's depth, with a mask
// when the source has one. With useKey, key-coloured source pixels stay key-coloured and do not
// bleed into their neighbours. E_INVALIDARG without a source device context or for a size of 0
// or less; the failure of making the surfaces. The destination may be the source.
HRESULT QorScaleSurface(CQorSurface* source, CQorSurface* destination, int width, int height, BOOL useKey,
                        COLORREF key);
// Nearest-neighbour resize at the source's depth. With useKey, key-coloured pixels become black;
// without, the destination gets the source's alpha. E_INVALIDARG without a source device context
// or for a size of 0 or less.
HRESULT QorResizeSurfaceNearest(CQorSurface* source, CQorSurface* destination, int width, int height, BOOL useKey,
                                COLORREF key);
