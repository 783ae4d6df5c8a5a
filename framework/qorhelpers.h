// The framework's small system helpers: ending a dialog, file existence, the high-resolution test,
// the trace routine, and local time to and from seconds since 1970.
#pragma once

#include <hostce/time.h>
#include <hostce/win.h>

// Ends the dialog with the result; returns 0.
int QorEndDialog(HWND dialog, INT_PTR result);

// 1 when the system reports attributes for the path, else 0.
int QorFileExists(const WCHAR* path);

// 1 when the system icon width is above 44: the screen is high resolution and callers use the
// paired high-resolution picture ids and doubled sizes.
int QorIsHiRes();

// The trace routine every diagnostic text goes to: it shows and stores nothing and returns 0.
int QorTrace(const WCHAR* format, ...);

// A local date and time as UTC seconds since 1970-01-01 00:00. Stores the low 32 bits of the
// seconds and returns 0 (E_INVALIDARG without a place to store them); a date the system cannot
// convert stores 0.
HRESULT QorSystemTimeToUnix(const SYSTEMTIME* localTime, int32_t* seconds);

// UTC seconds since 1970-01-01 00:00 as a local date and time. Stores the local time and returns 0
// (E_INVALIDARG without a place to store it).
HRESULT QorUnixToSystemTime(int32_t seconds, SYSTEMTIME* localTime);
