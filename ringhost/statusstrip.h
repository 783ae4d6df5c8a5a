// The status strip at the top of the phone server's screens: the operator's name in the middle,
// the signal icon and meter at the left, the battery icon and meter at the right, on a black strip
// over a one-pixel grey line.
#pragma once

#include <hostce/win.h>

#include "framework/qorsurface.h"

// The pictures the strip is drawn from: the status icons (signal left half, battery right half)
// and the two strips of ten level cells (battery: cell 0 full; signal: the same strip mirrored).
struct StatusStripPictures {
    const CQorSurface& icons;
    const CQorSurface& batteryLevels;
    const CQorSurface& signalLevels;
};

// Levels are 0 to 9; a picture that is not loaded is left out.
void DrawStatusStrip(CQorSurface& back, const RECT& strip, const StatusStripPictures& pictures, int signalLevel,
                     int batteryLevel, const WCHAR* operatorName, HFONT font);
