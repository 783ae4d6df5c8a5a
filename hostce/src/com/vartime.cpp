// Automation dates to calendar time and back, to the second, for the years 100 to 9999.
#include <hostce/com.h>
#include <cmath>
#include <cstdint>

namespace {

// Day 0 of automation dates, 30 December 1899, counted from 1 January 1970.
constexpr int64_t kDateEpoch = -25569;

// Days from 1 January 1970 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    unsigned yoe = unsigned(y - era * 400);
    unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    unsigned doe = unsigned(z - era * 146097);
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = int64_t(yoe) + era * 400;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

bool LeapYear(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned DaysInMonth(int64_t y, unsigned m) {
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && LeapYear(y) ? 29 : days[m - 1];
}

}  // namespace

INT VariantTimeToSystemTime(DATE date, SYSTEMTIME* time) {
    if (!time || !std::isfinite(date) || date < -657434.0 || date >= 2958466.0) return FALSE;
    // The whole part counts days (negative before day 0); the fraction is the time of day either way.
    double whole = std::trunc(date);
    int64_t day = int64_t(whole);
    int64_t seconds = std::llround(std::fabs(date - whole) * 86400.0);
    if (seconds >= 86400) {
        seconds -= 86400;
        ++day;
    }
    int64_t z = day + kDateEpoch, y = 0;
    unsigned m = 0, d = 0;
    CivilFromDays(z, y, m, d);
    if (y < 100 || y > 9999) return FALSE;
    time->wYear = WORD(y);
    time->wMonth = WORD(m);
    time->wDay = WORD(d);
    time->wDayOfWeek = WORD(((z % 7) + 11) % 7);  // 1 January 1970 was a Thursday
    time->wHour = WORD(seconds / 3600);
    time->wMinute = WORD(seconds / 60 % 60);
    time->wSecond = WORD(seconds % 60);
    time->wMilliseconds = 0;
    return TRUE;
}

INT SystemTimeToVariantTime(SYSTEMTIME* time, DATE* date) {
    if (!time || !date) return FALSE;
    const SYSTEMTIME& t = *time;
    if (t.wYear < 100 || t.wYear > 9999 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 ||
        t.wDay > DaysInMonth(t.wYear, t.wMonth) || t.wHour > 23 || t.wMinute > 59 || t.wSecond > 59)
        return FALSE;
    int64_t day = DaysFromCivil(t.wYear, t.wMonth, t.wDay) - kDateEpoch;
    double fraction = (t.wHour * 3600.0 + t.wMinute * 60.0 + t.wSecond) / 86400.0;
    *date = day >= 0 ? double(day) + fraction : double(day) - fraction;
    return TRUE;
}
