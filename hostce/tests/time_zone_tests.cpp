// Time: calendar and file times, the device's time zone and its daylight rules, local time on
// the virtual clock.
#include <devicetest.h>
#include <virtualclock.h>

#include <hostce/kernel.h>
#include <hostce/reg.h>
#include <hostce/time.h>

namespace hostce::test {
namespace {

// Joins the two 32-bit halves into one 100-nanosecond count, so subtracting two values gives an
// offset in those units.
int64_t Units(const FILETIME& f) { return int64_t((uint64_t(f.dwHighDateTime) << 32) | f.dwLowDateTime); }

// Seconds and milliseconds are zero. The EXPECT fails the test if the calendar date is rejected.
FILETIME At(WORD y, WORD mo, WORD d, WORD h, WORD mi) {
    SYSTEMTIME t{y, mo, 0, d, h, mi, 0, 0};
    FILETIME f{};
    EXPECT_TRUE(SystemTimeToFileTime(&t, &f));
    return f;
}

TIME_ZONE_INFORMATION Eastern() { return hostce::test::EasternZone(); }

// Bias -600 with daylight from the first Sunday of October to the first Sunday of April, 2:00 / 3:00.
TIME_ZONE_INFORMATION Southern() {
    // UTC is local time plus the bias, so a bias of -600 puts local time 10 hours ahead, and 11
    // hours with the daylight bias of -60.
    TIME_ZONE_INFORMATION z{};
    z.Bias = -600;
    z.DaylightBias = -60;
    z.StandardDate = SYSTEMTIME{0, 4, 0, 1, 3, 0, 0, 0};
    z.DaylightDate = SYSTEMTIME{0, 10, 0, 1, 2, 0, 0, 0};
    return z;
}

using Time = DeviceTest;

TEST_F(Time, CalendarAndFileTimesConvertBothWays) {
    FILETIME epoch = At(1970, 1, 1, 0, 0);
    // The count of 100-nanosecond units from 1601 to the start of 1970.
    EXPECT_EQ(Units(epoch), 116444736000000000LL);
    SYSTEMTIME t{};
    ASSERT_TRUE(FileTimeToSystemTime(&epoch, &t));
    EXPECT_EQ(t.wDayOfWeek, 4);  // a Thursday
    FILETIME leap = At(2024, 2, 29, 23, 59);
    ASSERT_TRUE(FileTimeToSystemTime(&leap, &t));
    EXPECT_EQ(t.wMonth, 2);
    EXPECT_EQ(t.wDay, 29);
    EXPECT_EQ(t.wMinute, 59);
    // 2023 has no February 29, so the conversion must fail.
    SYSTEMTIME bad{2023, 2, 0, 29, 0, 0, 0, 0};
    FILETIME f;
    EXPECT_FALSE(SystemTimeToFileTime(&bad, &f));
}

// Eastern has a bias of 300, as the registry test shows. 07:00 UTC on 2026-03-08 is 2:00 standard
// time, which jumps to 3:00. 06:00 UTC on 2026-11-01 is the first 1:00 standard time, after 1:59
// daylight time.
TEST_F(Time, LocalTimeFollowsTheZoneAcrossItsDaylightChanges) {
    const auto zone = Eastern();
    ASSERT_TRUE(SetTimeZoneInformation(&zone));
    struct Case {
        FILETIME utc;
        WORD hour, minute;
    } cases[] = {
        {At(2026, 1, 15, 12, 0), 7, 0}, {At(2026, 7, 1, 12, 0), 8, 0},   {At(2026, 3, 8, 6, 59), 1, 59},
        {At(2026, 3, 8, 7, 0), 3, 0},   {At(2026, 11, 1, 5, 59), 1, 59}, {At(2026, 11, 1, 6, 0), 1, 0},
    };
    for (const auto& c : cases) {
        FILETIME local{}, back{};
        ASSERT_TRUE(FileTimeToLocalFileTime(&c.utc, &local));
        SYSTEMTIME t{};
        FileTimeToSystemTime(&local, &t);
        EXPECT_EQ(t.wHour, c.hour);
        EXPECT_EQ(t.wMinute, c.minute);
        LocalFileTimeToFileTime(&local, &back);
        // The repeated hour at the end of daylight time reads as daylight time.
        if (Units(c.utc) != Units(At(2026, 11, 1, 6, 0))) {
            EXPECT_EQ(Units(back), Units(c.utc));
        }
    }
}

TEST_F(Time, ASouthernZoneHasDaylightAroundTheNewYear) {
    const auto zone = Southern();
    ASSERT_TRUE(SetTimeZoneInformation(&zone));
    FILETIME january = At(2026, 1, 10, 0, 0), july = At(2026, 7, 10, 0, 0), local{};
    FileTimeToLocalFileTime(&january, &local);
    // January falls inside the southern daylight period: (600 + 60) minutes × 60 seconds × 10^7
    // units per second.
    EXPECT_EQ(Units(local) - Units(january), 660LL * 60 * 10000000);
    FileTimeToLocalFileTime(&july, &local);
    EXPECT_EQ(Units(local) - Units(july), 600LL * 60 * 10000000);
}

TEST_F(Time, TheZoneIsKeptInTheDeviceRegistryAndDrivesLocalTime) {
    // The clock starts at 12:30 UTC on July 1. Eastern daylight time is 300 - 60 = 240 minutes
    // behind UTC, which gives the 8:30 checked below.
    VirtualClock clock(1000, SYSTEMTIME{2026, 7, 0, 1, 12, 30, 0, 0});
    const auto zone = Eastern();
    SetTimeZoneInformation(&zone);
    TIME_ZONE_INFORMATION z{};
    EXPECT_EQ(GetTimeZoneInformation(&z), DWORD(TIME_ZONE_ID_DAYLIGHT));
    // The base bias is reported even while daylight time is in effect. The daylight offset lives
    // in its own field.
    EXPECT_EQ(z.Bias, 300);
    SYSTEMTIME local{};
    GetLocalTime(&local);
    EXPECT_EQ(local.wHour, 8);
    EXPECT_EQ(local.wMinute, 30);
    HKEY key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Time", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD size = 0;
    // With no data buffer, the query only reports the stored size, which must be one whole
    // TIME_ZONE_INFORMATION.
    EXPECT_EQ(RegQueryValueExW(key, u"TimeZoneInformation", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, sizeof(TIME_ZONE_INFORMATION));
    RegCloseKey(key);
}

// No zone is set in this test, so local time equals the virtual clock's UTC and the zone id is
// unknown.
TEST_F(Time, WithoutAZoneLocalTimeIsUtc) {
    VirtualClock clock(1000, SYSTEMTIME{2026, 1, 0, 5, 9, 15, 0, 0});
    SYSTEMTIME local{}, utc{};
    GetLocalTime(&local);
    GetSystemTime(&utc);
    EXPECT_EQ(local.wHour, 9);
    EXPECT_EQ(utc.wHour, 9);
    TIME_ZONE_INFORMATION z;
    EXPECT_EQ(GetTimeZoneInformation(&z), DWORD(TIME_ZONE_ID_UNKNOWN));
}

}  // namespace
}  // namespace hostce::test
