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
    SYSTEMTIME utc = {2026, 3, 1, 9, 23, 30, 15, 0};  // 9 March 2026, 23:30:15 UTC
    hostce::test::VirtualClock clock(1000, utc);
    CCodeTable table;
    table.SetModule(GetModuleHandleW(nullptr));
    ASSERT_EQ(table.Load(), 1);
    ASSERT_EQ(table.Find(81, CountryList), 1);  // Japan, UTC+9
    SYSTEMTIME there;
    EXPECT_EQ(table.GetSelectedLocalTime(&there), &there);
    EXPECT_EQ(there.wHour, 8);
    EXPECT_EQ(there.wMinute, 30);
    EXPECT_EQ(there.wDay, 9) << "only the hour moves; the date stays the UTC date";

    ASSERT_EQ(table.Find(99999, CountryList), 0);
    SYSTEMTIME local, expected;
    table.GetSelectedLocalTime(&local);
    GetLocalTime(&expected);
    EXPECT_EQ(local.wHour, expected.wHour);
    EXPECT_EQ(local.wMinute, expected.wMinute);
}
