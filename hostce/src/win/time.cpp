// The time calls: the tick count, sleeping, system and local time, file times and the device's
// time zone with its daylight rules.
#include <hostce/time.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include <hostce/kernel.h>
#include <hostce/reg.h>

#include "core/clock.h"
#include "device/device.h"

namespace hostce {

namespace {

// FILETIME units are 100 ns, so there are 10000 to a millisecond.
constexpr int64_t kUnitsPerMs = 10000;
constexpr int64_t kUnitsPerMinute = 60 * 1000 * kUnitsPerMs;
constexpr int64_t kUnitsPerDay = 24 * 60 * kUnitsPerMinute;
// Days from 1601-01-01 to 1970-01-01.
constexpr int64_t kDaysTo1970 = 134774;

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // The year is counted from March, so the leap day falls at its end and January and February
    // count toward the year before. For 1970-01-01: y 1969, era 4, yoe 369, doy 306, doe 135080,
    // and 4*146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    // Subtracting 399 makes the division round down for negative years, so every era starts on a
    // 400-year boundary of 146097 days.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

// This is the inverse of DaysFromCivil. For z 0: era 4, doe 135080, yoe 369, doy 306, mp 10, so d
// is 1, m is 1, and y is 1969 + 1 = 1970.
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

unsigned DaysInMonth(int64_t y, unsigned m) {
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Leap years are the Gregorian ones: 2000 is a leap year, 1900 is not. m must be 1 to 12.
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

bool ToUnits(const SYSTEMTIME& t, int64_t& units) {
    // Every field is range-checked, including days such as 30 February, so a valid time never
    // gives negative units; 1601-01-01 00:00 gives 0.
    if (t.wYear < 1601 || t.wYear > 30827 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 ||
        t.wDay > DaysInMonth(t.wYear, t.wMonth) || t.wHour > 23 || t.wMinute > 59 || t.wSecond > 59 ||
        t.wMilliseconds > 999)
        return false;
    int64_t days = DaysFromCivil(t.wYear, t.wMonth, t.wDay) + kDaysTo1970;
    units = days * kUnitsPerDay + ((int64_t(t.wHour) * 60 + t.wMinute) * 60 + t.wSecond) * 1000 * kUnitsPerMs +
            int64_t(t.wMilliseconds) * kUnitsPerMs;
    return true;
}

// Callers pass only non-negative units, so the remainder is under one day and the hour is at most
// 23.
SYSTEMTIME FromUnits(int64_t units) {
    int64_t days = units / kUnitsPerDay;
    int64_t rest = units % kUnitsPerDay;
    int64_t y;
    unsigned m, d;
    CivilFromDays(days - kDaysTo1970, y, m, d);
    SYSTEMTIME t{};
    t.wYear = WORD(y);
    t.wMonth = WORD(m);
    t.wDay = WORD(d);
    t.wDayOfWeek = WORD((days + 1) % 7);  // 1601-01-01 was a Monday
    int64_t ms = rest / kUnitsPerMs;
    t.wMilliseconds = WORD(ms % 1000);
    t.wSecond = WORD(ms / 1000 % 60);
    t.wMinute = WORD(ms / 60000 % 60);
    t.wHour = WORD(ms / 3600000);
    return t;
}

// The two halves are joined as one 64-bit count; a high word with its top bit set reads as
// negative, and the callers below reject that.
int64_t Units(const FILETIME& f) { return int64_t((uint64_t(f.dwHighDateTime) << 32) | f.dwLowDateTime); }
FILETIME File(int64_t units) { return FILETIME{DWORD(uint64_t(units)), DWORD(uint64_t(units) >> 32)}; }

// The device's zone, kept in the registry where the phone keeps it; read once per device (after
// the service is built: reading the registry builds another service) and replaced when this
// program sets it.
struct TimeZoneState {
    explicit TimeZoneState(Device&) {}
    std::mutex mutex;
    bool loaded = false;
    TIME_ZONE_INFORMATION zone{};
};

TIME_ZONE_INFORMATION ReadStoredZone() {
    TIME_ZONE_INFORMATION stored{};
    HKEY key = nullptr;
    // A missing key, a value of the wrong type or a value of the wrong size leaves the zone
    // zeroed: bias 0 and no daylight rules, so local time equals UTC.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Time", 0, KEY_READ, &key) != ERROR_SUCCESS) return stored;
    DWORD size = sizeof stored, type = 0;
    if (RegQueryValueExW(key, u"TimeZoneInformation", nullptr, &type, reinterpret_cast<BYTE*>(&stored), &size) !=
            ERROR_SUCCESS ||
        type != REG_BINARY || size != sizeof stored)
        stored = TIME_ZONE_INFORMATION{};
    RegCloseKey(key);
    return stored;
}

TIME_ZONE_INFORMATION Zone() {
    // The cache is checked under the lock, and the registry is read with the lock released. If
    // another thread or SetTimeZoneInformation has filled the state in the meantime, its zone is
    // kept and this read is discarded.
    auto& state = Device::Current()->Service<TimeZoneState>();
    {
        std::lock_guard lock(state.mutex);
        if (state.loaded) return state.zone;
    }
    TIME_ZONE_INFORMATION stored = ReadStoredZone();
    std::lock_guard lock(state.mutex);
    if (!state.loaded) {
        state.zone = stored;
        state.loaded = true;
    }
    return state.zone;
}

// Both transition months must be set; a zone with only one of them has no daylight time.
bool HasDaylight(const TIME_ZONE_INFORMATION& z) { return z.DaylightDate.wMonth != 0 && z.StandardDate.wMonth != 0; }

// The local time of a transition in a year: a rule (week of the month, 5 the last) or a date.
bool TransitionLocal(const SYSTEMTIME& rule, int64_t year, int64_t& units) {
    // A month out of range gives no transition, and IsDaylightUtc then reports standard time.
    if (rule.wMonth < 1 || rule.wMonth > 12) return false;
    SYSTEMTIME day{};
    day.wYear = WORD(year);
    day.wMonth = rule.wMonth;
    // A rule with a year is a fixed date that applies to that year only.
    if (rule.wYear != 0) {
        if (rule.wYear != year) return false;
        day.wDay = rule.wDay;
    } else {
        int64_t first = DaysFromCivil(year, rule.wMonth, 1);
        // With Sunday as 0, day 0 gives (0 + 11) % 7 = 4, a Thursday. Adding 11 keeps the
        // remainder of a negative day count positive.
        int weekdayOfFirst = int((first % 7 + 11) % 7);  // 1970-01-01 was a Thursday (4)
        int firstMatch = 1 + (int(rule.wDayOfWeek) - weekdayOfFirst + 7) % 7;
        // wDay 0 counts as 1. For wDay 5, with the first matching weekday on the 3rd, this gives 3
        // + 28 = 31; in a 30-day month the loop brings it back to 24, the last such weekday.
        int dayOfMonth = firstMatch + (std::max<int>(rule.wDay, 1) - 1) * 7;
        while (dayOfMonth > int(DaysInMonth(year, rule.wMonth))) dayOfMonth -= 7;
        day.wDay = WORD(dayOfMonth);
    }
    day.wHour = rule.wHour;
    day.wMinute = rule.wMinute;
    day.wSecond = rule.wSecond;
    return ToUnits(day, units);
}

bool IsDaylightUtc(const TIME_ZONE_INFORMATION& z, int64_t utc) {
    if (!HasDaylight(z)) return false;
    // The year comes from the time shifted by the base bias alone.
    int64_t year = FromUnits(utc - int64_t(z.Bias) * kUnitsPerMinute).wYear;
    int64_t start, end;
    if (!TransitionLocal(z.DaylightDate, year, start) || !TransitionLocal(z.StandardDate, year, end)) return false;
    // Daylight time begins at a local standard time and ends at a local daylight time.
    start += int64_t(z.Bias + z.StandardBias) * kUnitsPerMinute;
    end += int64_t(z.Bias + z.DaylightBias) * kUnitsPerMinute;
    // With Bias 480 and DaylightBias -60, a 2:00 start is 10:00 UTC and a 2:00 end is 9:00 UTC. A
    // start before the end inside the year is one span; otherwise daylight time runs over the turn
    // of the year.
    return start < end ? (utc >= start && utc < end) : (utc >= start || utc < end);
}

int64_t UtcToLocal(const TIME_ZONE_INFORMATION& z, int64_t utc) {
    // Bias is in minutes and UTC = local + bias. With Bias 480 in daylight time the bias is 420,
    // so 20:00 UTC is 13:00 local.
    LONG bias = z.Bias + (IsDaylightUtc(z, utc) ? z.DaylightBias : z.StandardBias);
    return utc - int64_t(bias) * kUnitsPerMinute;
}

// A local time that occurs twice is read as daylight time; one that the change skips as standard.
int64_t LocalToUtc(const TIME_ZONE_INFORMATION& z, int64_t local) {
    // With Bias 480 and DaylightBias -60: on the autumn change 1:30 tried as daylight time is 8:30
    // UTC, before the 9:00 end, so it is taken as daylight. On the spring change 2:30 gives 9:30
    // UTC, before the 10:00 start, so it falls back to standard time, 10:30 UTC.
    int64_t asDaylight = local + int64_t(z.Bias + z.DaylightBias) * kUnitsPerMinute;
    if (IsDaylightUtc(z, asDaylight)) return asDaylight;
    return local + int64_t(z.Bias + z.StandardBias) * kUnitsPerMinute;
}

}  // namespace

}  // namespace hostce

using namespace hostce;

// Truncated to 32 bits, the count wraps after about 49.7 days.
DWORD GetTickCount() { return DWORD(Clock::Get().ReadTicks()); }

void Sleep(DWORD milliseconds) { Clock::Get().Sleep(milliseconds); }

void GetSystemTime(LPSYSTEMTIME time) {
    if (time) *time = FromUnits(Clock::Get().ReadUtcFileTime());
}

void GetLocalTime(LPSYSTEMTIME time) {
    if (time) *time = FromUnits(UtcToLocal(Zone(), Clock::Get().ReadUtcFileTime()));
}

void GetSystemTimeAsFileTime(LPFILETIME fileTime) {
    if (fileTime) *fileTime = File(Clock::Get().ReadUtcFileTime());
}

BOOL SetSystemTime(const SYSTEMTIME* time) {
    int64_t units;
    if (!time || !ToUnits(*time, units)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Only the virtual clock can be set; the host's clock belongs to the host.
    if (!Clock::Get().IsVirtual()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    Clock::Get().SetUtcFileTime(units);
    return TRUE;
}

BOOL SetLocalTime(const SYSTEMTIME* time) {
    int64_t units;
    if (!time || !ToUnits(*time, units)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The local time goes through the zone and is then set as system time, so the same checks on
    // the virtual clock apply.
    SYSTEMTIME utc = FromUnits(LocalToUtc(Zone(), units));
    return SetSystemTime(&utc);
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* time, LPFILETIME fileTime) {
    int64_t units;
    if (!time || !fileTime || !ToUnits(*time, units)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *fileTime = File(units);
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME time) {
    // A negative count means the high word's top bit is set, which FromUnits cannot convert.
    if (!fileTime || !time || Units(*fileTime) < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *time = FromUnits(Units(*fileTime));
    return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* localFileTime, LPFILETIME fileTime) {
    if (!localFileTime || !fileTime || Units(*localFileTime) < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *fileTime = File(LocalToUtc(Zone(), Units(*localFileTime)));
    return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, LPFILETIME localFileTime) {
    if (!fileTime || !localFileTime || Units(*fileTime) < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *localFileTime = File(UtcToLocal(Zone(), Units(*fileTime)));
    return TRUE;
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
    int64_t x = Units(*a), y = Units(*b);
    // The times are compared as signed 64-bit counts.
    return x < y ? -1 : (x > y ? 1 : 0);
}

DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION zone) {
    if (!zone) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return TIME_ZONE_ID_INVALID;
    }
    *zone = Zone();
    // A zone without daylight rules gives TIME_ZONE_ID_UNKNOWN; otherwise the clock's current time
    // picks daylight or standard.
    if (!HasDaylight(*zone)) return TIME_ZONE_ID_UNKNOWN;
    return IsDaylightUtc(*zone, Clock::Get().UtcFileTime()) ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

BOOL SetTimeZoneInformation(const TIME_ZONE_INFORMATION* zone) {
    if (!zone) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    HKEY key = nullptr;
    // The registry is written first and the cache is updated only after that succeeds, so Zone
    // never returns a zone that failed to store.
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Time", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return FALSE;
    LONG written =
        RegSetValueExW(key, u"TimeZoneInformation", 0, REG_BINARY, reinterpret_cast<const BYTE*>(zone), sizeof *zone);
    RegCloseKey(key);
    if (written != ERROR_SUCCESS) {
        SetLastError(DWORD(written));
        return FALSE;
    }
    auto& state = Device::Current()->Service<TimeZoneState>();
    std::lock_guard lock(state.mutex);
    state.zone = *zone;
    state.loaded = true;
    return TRUE;
}
