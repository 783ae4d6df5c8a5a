// QorIsHiRes: the high-resolution test on the system icon width.
#include "framework/qorishires.h"

int QorIsHiRes() { return GetSystemMetrics(SM_CXICON) > 44 ? 1 : 0; }
