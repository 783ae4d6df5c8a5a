// The framework's conversions between local time and seconds since 1970.
#include <devicetest.h>
#include <virtualclock.h>

#include "framework/qorhelpers.h"

namespace {

using Helpers = hostce::test::DeviceTest;

// Fatal assertions in a void helper return only from the helper, so a failed zone change lets the
// calling test go on under whatever zone was set before.
void UseEastern() {
    TIME_ZONE_INFORMATION zone = hostce::test::EasternZone();
    ASSERT_TRUE(SetTimeZoneInformation(&zone));
}

TEST_F(Helpers, TheEpochInLocalTimeIsZeroSeconds) {
    UseEastern();
    // The fields run year, month, day of week, day, hour, minute, second, milliseconds; the day of
    // week is left 0. The test expects 19:00 local to be second 0, which holds for a zone five
    // hours west of UTC.
    SYSTEMTIME local{1969, 12, 0, 31, 19, 0, 0, 0};
    // Starting from -1 means a call that writes nothing cannot pass as 0.
    int32_t seconds = -1;
    EXPECT_EQ(QorSystemTimeToUnix(&local, &seconds), S_OK);
    EXPECT_EQ(seconds, 0);
    SYSTEMTIME back{};
    EXPECT_EQ(QorUnixToSystemTime(0, &back), S_OK);
    EXPECT_EQ(back.wYear, 1969);
    EXPECT_EQ(back.wDay, 31);
    EXPECT_EQ(back.wHour, 19);
}

TEST_F(Helpers, ConversionsFollowTheDaylightChange) {
    UseEastern();
    struct Case {
        SYSTEMTIME local;
        int32_t seconds;
    } cases[] = {
        {{2026, 3, 0, 8, 1, 59, 0, 0}, 1772953140},  // 06:59 UTC, standard time
        {{2026, 3, 0, 8, 3, 0, 0, 0}, 1772953200},   // 07:00 UTC, daylight time
        {{2026, 7, 0, 1, 8, 0, 0, 0}, 1782907200},   // 12:00 UTC
    };
    // The first two cases straddle the spring change. 01:59 standard and 03:00 daylight are 60
    // seconds apart, because the local hour 02 never occurs.
    for (const auto& c : cases) {
        int32_t seconds = 0;
        QorSystemTimeToUnix(&c.local, &seconds);
        EXPECT_EQ(seconds, c.seconds);
        SYSTEMTIME back{};
        QorUnixToSystemTime(c.seconds, &back);
        EXPECT_EQ(back.wHour, c.local.wHour);
        EXPECT_EQ(back.wMinute, c.local.wMinute);
    }
}

TEST_F(Helpers, TimesBefore1970TruncateTowardZero) {
    // Half a second before the epoch is -0.5 s. The expected 0 shows truncation toward zero rather
    // than flooring to -1.
    SYSTEMTIME local{1969, 12, 0, 31, 23, 59, 59, 500};
    // Starting from 7 means the expected 0 has to be written by the call.
    int32_t seconds = 7;
    QorSystemTimeToUnix(&local, &seconds);
    EXPECT_EQ(seconds, 0);  // -0.5 s
    SYSTEMTIME invalid{2026, 13, 0, 1, 0, 0, 0, 0};
    QorSystemTimeToUnix(&invalid, &seconds);
    EXPECT_EQ(seconds, 0);
    EXPECT_EQ(QorSystemTimeToUnix(&local, nullptr), E_INVALIDARG);
}

}  // namespace
