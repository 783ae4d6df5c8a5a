// Date and time pictures of the phone's locale: the default formats, picture fields, flags, and how
// the buffer is measured and bounded.
#include <gtest/gtest.h>
#include <hostce/kernel.h>
#include <hostce/locale.h>

#include <string>

namespace {

// Builds a SYSTEMTIME from calendar fields. wDayOfWeek and wMilliseconds stay zero from the
// value-initialization, yet the long date below expects "Thursday" for 2024-02-29, so the weekday
// must come from the date itself.
SYSTEMTIME At(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0) {
    SYSTEMTIME t{};
    t.wYear = year;
    t.wMonth = month;
    t.wDay = day;
    t.wHour = hour;
    t.wMinute = minute;
    t.wSecond = second;
    return t;
}

// Prints into a 64-unit buffer and turns a zero return into "<failed>", so rejected input compares
// like any other result. A null picture makes the flags pick the locale's default picture.
std::u16string Date(DWORD flags, const SYSTEMTIME& t, const WCHAR* picture = nullptr) {
    WCHAR out[64];
    return GetDateFormatW(LOCALE_USER_DEFAULT, flags, &t, picture, out, 64) ? out : u"<failed>";
}

std::u16string Time(DWORD flags, const SYSTEMTIME& t) {
    WCHAR out[64];
    return GetTimeFormatW(LOCALE_USER_DEFAULT, flags, &t, nullptr, out, 64) ? out : u"<failed>";
}

TEST(DateFormat, DefaultFormatsAndPictureFields) {
    EXPECT_EQ(Date(DATE_LONGDATE, At(2024, 2, 29)), u"Thursday, February 29, 2024");
    EXPECT_EQ(Date(DATE_SHORTDATE, At(2001, 9, 3)), u"9/3/2001");
    EXPECT_EQ(Date(0, At(1999, 12, 5), u"ddd d MMM yy 'at' yyyy"), u"Sun 5 Dec 99 at 1999");
    // 2023 is not a leap year, so February 29 must be rejected rather than rolled into March 1.
    EXPECT_EQ(Date(DATE_LONGDATE, At(2023, 2, 29)), u"<failed>");
    // The long and short date flags exclude each other. The next line reads the error code right
    // after this call, so it sees this call's failure.
    EXPECT_EQ(Date(DATE_LONGDATE | DATE_SHORTDATE, At(2023, 2, 1)), u"<failed>");
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST(DateFormat, CountZeroMeasuresAndAShortBufferFails) {
    SYSTEMTIME t = At(2001, 9, 3);
    int needed = GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &t, nullptr, nullptr, 0);
    // "9/3/2001" is 8 units, plus 1 for the terminator. A count of zero only measures and writes
    // nothing.
    EXPECT_EQ(needed, 9);
    WCHAR small[8] = {};
    // Eight units hold the text but not its terminator, so the call fails instead of cutting the
    // date.
    EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &t, nullptr, small, 8), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
}

TEST(TimeFormat, FlagsDropFieldsAndTheMarker) {
    SYSTEMTIME t = At(2026, 1, 5, 0, 7, 9);
    EXPECT_EQ(Time(0, t), u"12:07:09 AM");
    EXPECT_EQ(Time(TIME_NOSECONDS, At(2026, 1, 5, 13, 7, 9)), u"1:07 PM");
    EXPECT_EQ(Time(TIME_NOMINUTESORSECONDS | TIME_NOTIMEMARKER, At(2026, 1, 5, 23, 0, 0)), u"11");
    EXPECT_EQ(Time(TIME_FORCE24HOURFORMAT, At(2026, 1, 5, 23, 5, 0)), u"23:05:00");
    // Hour 24 is outside 0..23 and is rejected rather than carried into the next day.
    EXPECT_EQ(Time(0, At(2026, 1, 5, 24, 0, 0)), u"<failed>");
}

}  // namespace
