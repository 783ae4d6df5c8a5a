// The calendar and the zone rules: civil dates and file times, and where a zone's daylight time
// begins and ends in a year. Pure arithmetic: the zone is given, never looked up.
#include "time/zonerules.h"

#include <algorithm>

namespace hostce {

namespace {

constexpr int64_t kUnitsPerDay = 24 * 60 * kUnitsPerMinute;
// Days from 1601-01-01 to 1970-01-01.
constexpr int64_t kDaysTo1970 = 134774;

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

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
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

// The local time of a transition in a year: a rule (week of the month, 5 the last) or a date.
bool TransitionLocal(const SYSTEMTIME& rule, int64_t year, int64_t& units) {
    if (rule.wMonth < 1 || rule.wMonth > 12) return false;
    SYSTEMTIME day{};
    day.wYear = WORD(year);
    day.wMonth = rule.wMonth;
    if (rule.wYear != 0) {
        if (rule.wYear != year) return false;
        day.wDay = rule.wDay;
    } else {
        int64_t first = DaysFromCivil(year, rule.wMonth, 1);
        int weekdayOfFirst = int((first % 7 + 11) % 7);  // 1970-01-01 was a Thursday (4)
        int firstMatch = 1 + (int(rule.wDayOfWeek) - weekdayOfFirst + 7) % 7;
        int dayOfMonth = firstMatch + (std::max<int>(rule.wDay, 1) - 1) * 7;
        while (dayOfMonth > int(DaysInMonth(year, rule.wMonth))) dayOfMonth -= 7;
        day.wDay = WORD(dayOfMonth);
    }
    day.wHour = rule.wHour;
    day.wMinute = rule.wMinute;
    day.wSecond = rule.wSecond;
    return ToUnits(day, units);
}

}  // namespace

bool ToUnits(const SYSTEMTIME& t, int64_t& units) {
    if (t.wYear < 1601 || t.wYear > 30827 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 ||
        t.wDay > DaysInMonth(t.wYear, t.wMonth) || t.wHour > 23 || t.wMinute > 59 || t.wSecond > 59 ||
        t.wMilliseconds > 999)
        return false;
    int64_t days = DaysFromCivil(t.wYear, t.wMonth, t.wDay) + kDaysTo1970;
    units = days * kUnitsPerDay + ((int64_t(t.wHour) * 60 + t.wMinute) * 60 + t.wSecond) * 1000 * kUnitsPerMs +
            int64_t(t.wMilliseconds) * kUnitsPerMs;
    return true;
}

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

bool HasDaylight(const TIME_ZONE_INFORMATION& z) { return z.DaylightDate.wMonth != 0 && z.StandardDate.wMonth != 0; }

bool IsDaylightUtc(const TIME_ZONE_INFORMATION& z, int64_t utc) {
    if (!HasDaylight(z)) return false;
    int64_t year = FromUnits(utc - int64_t(z.Bias) * kUnitsPerMinute).wYear;
    int64_t start, end;
    if (!TransitionLocal(z.DaylightDate, year, start) || !TransitionLocal(z.StandardDate, year, end)) return false;
    // Daylight time begins at a local standard time and ends at a local daylight time.
    start += int64_t(z.Bias + z.StandardBias) * kUnitsPerMinute;
    end += int64_t(z.Bias + z.DaylightBias) * kUnitsPerMinute;
    return start < end ? (utc >= start && utc < end) : (utc >= start || utc < end);
}

int64_t UtcToLocal(const TIME_ZONE_INFORMATION& z, int64_t utc) {
    LONG bias = z.Bias + (IsDaylightUtc(z, utc) ? z.DaylightBias : z.StandardBias);
    return utc - int64_t(bias) * kUnitsPerMinute;
}

// A local time that occurs twice is read as daylight time; one that the change skips as standard.
int64_t LocalToUtc(const TIME_ZONE_INFORMATION& z, int64_t local) {
    int64_t asDaylight = local + int64_t(z.Bias + z.DaylightBias) * kUnitsPerMinute;
    if (IsDaylightUtc(z, asDaylight)) return asDaylight;
    return local + int64_t(z.Bias + z.StandardBias) * kUnitsPerMinute;
}

}  // namespace hostce
