// The code table as the programs load it: from their resources, and the time at the found place.
#include <devicetest.h>
#include <hostce/resource.h>
#include <hostce/time.h>
#include <virtualclock.h>

#include "codeatlas/shared/codetable.h"

class CodeTableResource : public hostce::test::DeviceTest {};

TEST_F(CodeTableResource, LoadsTheTableTextFromTheProgramsResources) {
    CCodeTable table;
    table.SetModule(GetModuleHandleW(nullptr));
    ASSERT_EQ(table.Load(), 1);
    EXPECT_GT(table.AreaCount(), 400);
    EXPECT_GT(table.CountryCount(), 200);
    ASSERT_EQ(table.Find(44, CountryList), 1);
    EXPECT_EQ(std::u16string(table.GetSelected()->country), u"United Kingdom");
}

TEST_F(CodeTableResource, LocalTimeMovesTheUtcHourByThePlacesOffsetOrFallsBackToTheDevice) {
    // The device keeps US Eastern time: 5 hours behind UTC, 4 from the second Sunday of March.
    TIME_ZONE_INFORMATION zone = hostce::test::EasternZone();
    ASSERT_TRUE(SetTimeZoneInformation(&zone));
    struct Case {
        SYSTEMTIME utc;
        WORD japanHour;   // UTC+9, one more while the device keeps daylight time
        WORD deviceHour;  // the device's own local hour, for a place without an entry
        WORD deviceDay;
    } const cases[] = {
        {{2026, 1, 4, 15, 23, 30, 15, 0}, 8, 18, 15},
        {{2026, 3, 1, 9, 23, 30, 15, 0}, 9, 19, 9},
        {{2026, 3, 0, 8, 3, 30, 15, 0}, 12, 22, 7},  // the evening before daylight time begins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.utc.wYear << "-" << c.utc.wMonth << "-" << c.utc.wDay << " " << c.utc.wHour
                                        << ":30 UTC");
        hostce::test::VirtualClock clock(1000, c.utc);
        CCodeTable table;
        table.SetModule(GetModuleHandleW(nullptr));
        ASSERT_EQ(table.Load(), 1);
        ASSERT_EQ(table.Find(81, CountryList), 1);  // Japan
        SYSTEMTIME there;
        EXPECT_EQ(table.GetSelectedLocalTime(&there), &there);
        EXPECT_EQ(there.wHour, c.japanHour);
        EXPECT_EQ(there.wMinute, 30);
        EXPECT_EQ(there.wSecond, 15);
        EXPECT_EQ(there.wDay, c.utc.wDay) << "only the hour moves; the date stays the UTC date";

        ASSERT_EQ(table.Find(99999, CountryList), 0);
        SYSTEMTIME local;
        table.GetSelectedLocalTime(&local);
        EXPECT_EQ(local.wHour, c.deviceHour);
        EXPECT_EQ(local.wMinute, 30);
        EXPECT_EQ(local.wDay, c.deviceDay);
    }
}
