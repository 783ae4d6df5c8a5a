// Screen transitions: slides and cross-fades drawn straight into a window's device context in a
// loop paced by the millisecond tick, and the progress of timer-driven animations.
#pragma once

#include <hostce/gdi.h>

#include "framework/qorsurface.h"

// Called by the cross-fade before it draws each level, with the new picture and its rectangle, so
// the caller may redraw the picture for that level.
using QorFadeFrameProc = void (*)(CQorSurface* picture, const RECT* rect, void* context, int level, int levels);

// The new picture enters from the right edge and pushes the current screen out to the left.
// E_INVALIDARG without a picture or target, or for a duration not above 0 (or not finite).
HRESULT QorSlideLeft(HDC target, const CQorSurface& picture, double duration);
// The new picture enters from the left edge and pushes the current screen out to the right.
HRESULT QorSlideRight(HDC target, const CQorSurface& picture, double duration);
// Fades the target's destination rectangle from the old picture's rectangle to the new one's in 32
// levels and ends on the new picture. E_INVALIDARG for a missing target or picture, pictures
// without pixels or of another depth than the display's DIBs, a bad duration, an inverted
// rectangle, or a picture rectangle outside its picture or smaller than the destination.
HRESULT QorCrossFade(HDC target, const RECT& destination, const CQorSurface& oldPicture, const RECT& oldRect,
                     CQorSurface& newPicture, const RECT& newRect, double duration, QorFadeFrameProc frame,
                     void* context);
// Cross-fades the whole screen, as far as the new picture covers it, from what it shows now.
HRESULT QorCrossFadeScreen(HDC target, CQorSurface& newPicture, double duration, QorFadeFrameProc frame, void* context);
// How far an animation started at *start has come: 0 to total, total once the duration is over
// (and at once for a duration of 0 or less).
int QorAnimationProgress(const DWORD* start, int total, double duration);

// Tests and tools may watch every frame a transition puts on its target: the position is the
// number of the new picture's columns shown by a slide, or the level of a cross-fade.
using QorFrameWatcher = void (*)(HDC target, int position, void* context);
void QorWatchTransitionFrames(QorFrameWatcher watcher, void* context);
