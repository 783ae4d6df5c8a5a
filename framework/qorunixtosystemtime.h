// QorUnixToSystemTime: UTC seconds since 1970-01-01 00:00 as a local date and time.
#pragma once

#include <hostce/time.h>

// Stores the local time and returns 0 (E_INVALIDARG without a place to store it).
HRESULT QorUnixToSystemTime(int32_t seconds, SYSTEMTIME* localTime);
