// QorIsHiRes: the high-resolution test.
#pragma once

#include <hostce/win.h>

// 1 when the system icon width is above 44: the screen is high resolution and callers use the
// paired high-resolution picture ids and doubled sizes.
int QorIsHiRes();
