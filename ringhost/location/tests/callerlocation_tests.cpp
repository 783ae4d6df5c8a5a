// Tests of the caller's place: who is located where from which home, how the number is shown, the
// local time there and the globe's turn to the place.
#include "ringhost/location/callerlocation.h"

#include "framework/qorstringhelper.h"

#include <devicetest.h>
#include <hostce/resource.h>
#include <hostce/time.h>
#include <phoneline.h>
#include <virtualclock.h>

#include <string>

namespace {

// 09:30 UTC on a January Monday: the device keeps US Eastern standard time, 04:30.
const SYSTEMTIME kUtc = {2026, 1, 1, 5, 9, 30, 0, 0};

class CallerLocation : public hostce::test::DeviceTest {
protected:
    void SetUp() override {
        TIME_ZONE_INFORMATION zone = hostce::test::EasternZone();
        ASSERT_TRUE(SetTimeZoneInformation(&zone));
    }

    // A table loaded from the program's resources with the home of the phone's own number.
    void LoadAtHome(const std::u16string& ownNumber) {
        hostce::test::SetOwnNumber(ownNumber);
        ASSERT_EQ(LoadCallerTable(table, GetModuleHandleW(nullptr)), 1);
    }

    hostce::test::VirtualClock clock{1000, kUtc};
    CCodeTable table;
};

struct Case {
    const char16_t* number;  // as the phone gives it
    const char16_t* shown;   // as the screen shows it
    const char16_t* place;   // "Unknown" when not located
    const char16_t* localTime;
};

void ExpectCases(CCodeTable& table, const char16_t* home, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "home " << std::string(home, home + std::u16string(home).size())
                                        << ", caller "
                                        << std::string(c.number, c.number + std::u16string(c.number).size()));
        WCHAR shown[64] = u"old", location[256] = u"Unknown", localTime[64];
        BOOL located = LocateCaller(table, c.number, shown, 64, location, 256);
        FormatLocalTime(table, localTime, 64);
        EXPECT_EQ(std::u16string(shown), c.shown);
        EXPECT_EQ(std::u16string(location), c.place);
        EXPECT_EQ(located, std::u16string(c.place) != u"Unknown");
        EXPECT_EQ(located, table.GetSelected() != nullptr) << "an unlocated caller leaves no place selected";
        EXPECT_EQ(std::u16string(localTime), c.localTime);
    }
}

TEST_F(CallerLocation, AtANorthAmericanHomeTenDigitsAreAnAreaCodeAndAPlusIsAlwaysInternational) {
    LoadAtHome(u"+14255550100");
    ExpectCases(table, u"+14255550100",
                {
                    {u"2065550100", u"+1 (206) 555-0100", u"Washington", u"Local Time: 01:30"},
                    {u"4795550100", u"+1 (479) 555-0100", u"Arkansas", u"Local Time: 03:30"},
                    {u"+1 (425) 555-0100", u"+1 (425) 555-0100", u"Washington", u"Local Time: 01:30"},
                    {u"1-242-555-0100", u"+1 (242) 555-0100", u"Bahamas", u"Local Time: 04:30"},
                    // Ten digits after a '+' are a country's number, not area code 479.
                    {u"+4791234567", u"+4791234567", u"Norway", u"Local Time: 10:30"},
                    {u"+44 20 7946 0958", u"+44 20 7946 0958", u"United Kingdom", u"Local Time: 09:30"},
                    {u"0114791234567", u"0114791234567", u"Norway", u"Local Time: 10:30"},
                    {u"011819012345678", u"011819012345678", u"Japan", u"Local Time: 18:30"},
                    // An area code the table lacks is the plan's own row, whose time is the device's.
                    {u"8005550100", u"8005550100", u"North America", u"Local Time: 04:30"},
                    {u"+1 800 555 0100", u"+1 800 555 0100", u"North America", u"Local Time: 04:30"},
                    {u"01144 20 7946 0958", u"01144 20 7946 0958", u"United Kingdom", u"Local Time: 09:30"},
                    {u"+999 1234567", u"+999 1234567", u"Unknown", u"Local Time: 04:30"},
                    {u"555 01", u"555 01", u"Unknown", u"Local Time: 04:30"},
                });
}

TEST_F(CallerLocation, AtAEuropeanHomeOnlyTheLeadingOneMakesANorthAmericanNumber) {
    LoadAtHome(u"+491701234567");
    ExpectCases(table, u"+491701234567",
                {
                    {u"+1 206 555 0100", u"+1 (206) 555-0100", u"Washington", u"Local Time: 01:30"},
                    {u"12065550100", u"+1 (206) 555-0100", u"Washington", u"Local Time: 01:30"},
                    // Without the 1 ten digits are a national number of the home.
                    {u"2065550100", u"2065550100", u"Germany", u"Local Time: 10:30"},
                    {u"01701234568", u"01701234568", u"Germany", u"Local Time: 10:30"},
                    {u"030 1234567", u"030 1234567", u"Germany", u"Local Time: 10:30"},
                    {u"555 0100", u"555 0100", u"Germany", u"Local Time: 10:30"},
                    {u"+4791234567", u"+4791234567", u"Norway", u"Local Time: 10:30"},
                    {u"004791234567", u"004791234567", u"Norway", u"Local Time: 10:30"},
                    {u"0044 20 7946 0958", u"0044 20 7946 0958", u"United Kingdom", u"Local Time: 09:30"},
                    {u"+7 495 123 4567", u"+7 495 123 4567", u"Russia", u"Local Time: 12:30"},
                    {u"+1 800 555 0100", u"+1 800 555 0100", u"North America", u"Local Time: 04:30"},
                    {u"+1 242 555 0100", u"+1 (242) 555-0100", u"Bahamas", u"Local Time: 04:30"},
                    {u"+999 1234567", u"+999 1234567", u"Unknown", u"Local Time: 04:30"},
                    {u"", u"", u"Unknown", u"Local Time: 04:30"},
                });
}

TEST_F(CallerLocation, AnUnknownOrNationalOwnNumberIsAHomeInThePlan) {
    LoadAtHome(u"");
    ExpectCases(table, u"(none)",
                {
                    {u"2065550100", u"+1 (206) 555-0100", u"Washington", u"Local Time: 01:30"},
                    {u"+4791234567", u"+4791234567", u"Norway", u"Local Time: 10:30"},
                });
    // An own number without its country code is the plan's own row, where a local number is placed.
    CCodeTable national;
    hostce::test::SetOwnNumber(u"4255550100");
    ASSERT_EQ(LoadCallerTable(national, GetModuleHandleW(nullptr)), 1);
    ExpectCases(national, u"4255550100",
                {
                    {u"555 0100", u"555 0100", u"North America", u"Local Time: 04:30"},
                    {u"2065550100", u"+1 (206) 555-0100", u"Washington", u"Local Time: 01:30"},
                });
}

TEST_F(CallerLocation, AnUnlocatedCallerKeepsTheLocationItHad) {
    LoadAtHome(u"+14255550100");
    WCHAR shown[64], location[256] = u"Unknown";
    ASSERT_EQ(LocateCaller(table, u"+999 1234567", shown, 64, location, 256), 0);
    EXPECT_EQ(std::u16string(location), u"Unknown");
    EXPECT_EQ(LocateCaller(table, nullptr, shown, 64, location, 256), 0);
    EXPECT_EQ(shown[0], 0);
    // A text too long for the screen's field is cut, never overrun.
    WCHAR small[8];
    ASSERT_EQ(LocateCaller(table, u"+1 425 555 0100", small, 8, location, 256), 1);
    EXPECT_EQ(std::u16string(small), u"+1 (425");
}

TEST(FormatNanpNumber, FormatsTenOrElevenDigitsAndLeavesOtherCountsAsDigits) {
    struct {
        const char16_t* in;
        BOOL formatted;
        const char16_t* out;
        const char16_t* area;
    } const cases[] = {
        {u"+1 (425) 555-0100", 1, u"+1 (425) 555-0100", u"425"},
        {u"2065550100", 1, u"+1 (206) 555-0100", u"206"},
        {u"22065550100", 0, u"22065550100", u"-"},  // eleven digits, but not the plan's 1 first
        {u"+44 20 7946 0958", 0, u"442079460958", u"-"},
        {u"", 0, u"", u"-"},
    };
    for (const auto& c : cases) {
        WCHAR number[64], area[4] = u"-";
        CQorStringHelper::Copy(number, c.in);
        EXPECT_EQ(FormatNanpNumber(number, 64, area), c.formatted);
        EXPECT_EQ(std::u16string(number), c.out);
        EXPECT_EQ(std::u16string(area), c.area);
    }
    EXPECT_EQ(FormatNanpNumber(nullptr, 0, nullptr), 0);
}

TEST_F(CallerLocation, TheGlobeTurnsFromItsLastFrameToThePlaceAndMarksItOnlyThere) {
    LoadAtHome(u"+14255550100");
    WCHAR shown[64], location[256];
    ASSERT_EQ(LocateCaller(table, u"+44 20 7946 0958", shown, 64, location, 256), 1);
    const CodeEntry* uk = table.GetSelected();
    int target = GlobeTargetFrame(table);
    ASSERT_EQ(target, uk->globeFrame);

    // From frame 0 the turn takes as many ticks as the place's frame; the next call from the same
    // place goes once around: 31 ticks.
    int frame = 0, ticks = 0;
    while (TurnGlobe(table, frame) && ticks < 100) ticks++;
    EXPECT_EQ(frame, target);
    EXPECT_EQ(ticks + 1, target == 0 ? 31 : target);
    ticks = 0;
    while (TurnGlobe(table, frame) && ticks < 100) ticks++;
    EXPECT_EQ(ticks + 1, 31);

    // The marker: centred at the place's percentages of the frame side 3I, half-side (I/4)/2.
    const RECT box = {100, 50, 100 + 3 * 32, 50 + 3 * 32};
    RECT marker;
    ASSERT_TRUE(GlobeMarker(table, target, false, box, 32, marker));
    int x = 100 + 96 * uk->globeX / 100, y = 50 + 96 * uk->globeY / 100;
    EXPECT_EQ(marker.left, x - 4);
    EXPECT_EQ(marker.right, x + 4);
    EXPECT_EQ(marker.top, y - 4);
    EXPECT_EQ(marker.bottom, y + 4);
    EXPECT_FALSE(GlobeMarker(table, target, true, box, 32, marker)) << "no marker while the globe turns";
    EXPECT_FALSE(GlobeMarker(table, (target + 1) % 31, false, box, 32, marker));

    // Nothing selected: the globe stops where it is, at frame 0 for a connected call.
    ASSERT_EQ(LocateCaller(table, u"123", shown, 64, location, 256), 0);
    frame = 7;
    EXPECT_FALSE(TurnGlobe(table, frame));
    EXPECT_EQ(frame, 7);
    EXPECT_EQ(GlobeTargetFrame(table), 0);
    EXPECT_FALSE(GlobeMarker(table, 0, false, box, 32, marker));
}

}  // namespace
