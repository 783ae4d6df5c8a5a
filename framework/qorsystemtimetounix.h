// QorSystemTimeToUnix: a local date and time as UTC seconds since 1970-01-01 00:00.
#pragma once

#include <hostce/time.h>

// Stores the low 32 bits of the seconds and returns 0 (E_INVALIDARG without a place to store them);
// a date the system cannot convert stores 0.
HRESULT QorSystemTimeToUnix(const SYSTEMTIME* localTime, int32_t* seconds);
