// QorTrace: The trace routine every diagnostic text goes to: it shows and stores nothing and returns 0.
#pragma once

#include <hostce/win.h>

int QorTrace(const WCHAR* format, ...);
