// The calendar and a time zone's rules as arithmetic on 100-ns units since 1601-01-01 UTC: no
// clock, no registry. The time calls, the registry's clock values and the tests build on it.
#pragma once

#include <hostce/time.h>

#include <cstdint>

namespace hostce {

constexpr int64_t kUnitsPerMs = 10000;
constexpr int64_t kUnitsPerMinute = 60 * 1000 * kUnitsPerMs;

inline int64_t Units(const FILETIME& f) { return int64_t((uint64_t(f.dwHighDateTime) << 32) | f.dwLowDateTime); }
inline FILETIME File(int64_t units) { return FILETIME{DWORD(uint64_t(units)), DWORD(uint64_t(units) >> 32)}; }

// A calendar time in units; false for a date or time out of range (years 1601 to 30827).
bool ToUnits(const SYSTEMTIME& time, int64_t& units);
SYSTEMTIME FromUnits(int64_t units);

bool HasDaylight(const TIME_ZONE_INFORMATION& zone);
bool IsDaylightUtc(const TIME_ZONE_INFORMATION& zone, int64_t utc);
int64_t UtcToLocal(const TIME_ZONE_INFORMATION& zone, int64_t utc);
// A local time that occurs twice is read as daylight time; one that the change skips as standard.
int64_t LocalToUtc(const TIME_ZONE_INFORMATION& zone, int64_t local);

}  // namespace hostce
