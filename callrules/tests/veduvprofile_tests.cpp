// The phone profile on a temporary device: what each profile writes, re-deriving it from the
// phone's settings, and timed silences that end by themselves on the virtual clock.
#include <devicetest.h>
#include <gtest/gtest.h>
#include <phoneline.h>
#include <virtualclock.h>

#include <string>

#include "callrules/veduvprofile.h"
#include "framework/qorhelpers.h"
#include "phonesettings.h"

using hostce::test::DeviceTest;
using namespace phonetest;

namespace {

// Tests CVeduvProfile on a fresh temporary device with the virtual clock. They check what
// SetProfile writes for each profile and how markers keep the real ring sound, and how a new
// object re-derives its type from the radio, InitVol and ring sound. They also cover timed
// silences ending on their own, whether in the object that set them or in another that reads the
// stored end, and unbelievable stored ends. Helpers turn SYSTEMTIME values into Unix seconds so
// that ends can be compared with now.
int32_t Seconds(const SYSTEMTIME& time) {
    int32_t seconds = 0;
    QorSystemTimeToUnix(&time, &seconds);
    return seconds;
}

// Converts now the same way as the stored end is converted, so the two can be compared to the
// second.
int32_t NowSeconds() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return Seconds(now);
}

// The virtual clock lets the tests move local time on by minutes without waiting.
class VeduvProfile : public DeviceTest {
protected:
    void SetUp() override { FreshSounds(); }
    hostce::test::VirtualClock clock;
};

TEST_F(VeduvProfile, EachProfileWritesItsVolumeRingSoundAndRadio) {
    struct Case {
        int type;
        DWORD level;
        std::u16string sound;
        bool radioOff;
        int silentSeconds;
    } cases[] = {
        {0, 3, kRing1, false, 0},       {1, 5, kRing1, false, 0},        {2, 3, kRing1, true, 0},
        {3, 0, u"*vibrate*", false, 0}, {4, 0, u"*none*", false, 0},     {5, 0, u"*none*", false, 3600},
        {6, 0, u"*none*", false, 7200}, {7, 0, u"*none*", false, 10800},
    };
    CVeduvProfile profile;
    for (const Case& c : cases) {
        profile.SetProfile(c.type);
        EXPECT_EQ(Number(kRing, u"InitVol"), c.level) << c.type;
        // Volume and Ringer hold the level times 0x33333333: level 3 expects 0x99999999 and level
        // 0 expects 0.
        EXPECT_EQ(Number(kVolume, u"Volume"), c.level * 0x33333333u) << c.type;
        EXPECT_EQ(Number(kVolume, u"Ringer"), c.level * 0x33333333u) << c.type;
        EXPECT_EQ(Text(kRingTone, u"Sound"), c.sound) << c.type;
        EXPECT_EQ(RadioOffInState(), c.radioOff) << c.type;
        EXPECT_EQ(Number(kSuite, u"VeduvProfile"), DWORD(c.type)) << c.type;
        EXPECT_EQ(Exists(kSuite, u"EndSilent"), c.silentSeconds != 0) << c.type;
        if (c.silentSeconds) {
            // The clock does not move between SetProfile and this check, so the end is exactly now
            // plus the row's seconds.
            EXPECT_EQ(Seconds(profile.GetEndSilent()), NowSeconds() + c.silentSeconds) << c.type;
        }
        // Back to Normal between cases: the real sound and the radio come back.
        profile.SetProfile(0);
        EXPECT_EQ(Text(kRingTone, u"Sound"), kRing1) << c.type;
        EXPECT_FALSE(RadioOffInState()) << c.type;
        EXPECT_FALSE(Exists(kSuite, u"EndSilent")) << c.type;
    }
}

// Going from Vibrate to Silent must not copy "*vibrate*" into SavedSound; kRing1 has to survive
// both markers.
TEST_F(VeduvProfile, AMarkerIsNeverSavedAsTheRealSound) {
    CVeduvProfile profile;
    profile.SetProfile(3);
    EXPECT_EQ(Text(kRingTone, u"SavedSound"), kRing1);
    profile.SetProfile(4);
    EXPECT_EQ(Text(kRingTone, u"Sound"), u"*none*");
    EXPECT_EQ(Text(kRingTone, u"SavedSound"), kRing1);
    // A real sound the user chose meanwhile is left alone by a restore.
    SetText(kRingTone, u"Sound", u"\\windows\\rings\\Ring 2.wav");
    // Loud restores only over a marker, so the Ring 2 sound set meanwhile stays.
    profile.SetProfile(1);
    EXPECT_EQ(Text(kRingTone, u"Sound"), u"\\windows\\rings\\Ring 2.wav");
}

TEST_F(VeduvProfile, NormalToLoudLeavesARadioThatIsOnAlone) {
    CVeduvProfile profile;
    profile.SetProfile(0);
    // The phone's radio switched off elsewhere: only a change of profile away from it asks again.
    hostce::test::SetRadio(false);
    // A new object re-derives Airplane from the radio alone, while profile keeps the Normal it
    // already holds.
    CVeduvProfile fresh;
    EXPECT_EQ(fresh.GetType(), 2);  // re-derived from the radio
    hostce::test::SetRadio(true);
    // With the radio back on and the old type Normal, SetProfile(1) makes no radio call, and the
    // radio stays on.
    profile.SetProfile(1);
    EXPECT_TRUE(hostce::test::RadioOn());
    EXPECT_FALSE(RadioOffInState());
}

TEST_F(VeduvProfile, RederiveMapsThePhonesSettingsBack) {
    struct Case {
        int before;
        bool radioOff;
        // before is the stored "VeduvProfile" and after is the type the constructor must derive
        // and store; level 99 and a null sound delete the value instead.
        DWORD level;            // 99: "InitVol" absent
        const char16_t* sound;  // null: "Sound" absent
        int after;
    } cases[] = {
        {0, true, 3, kRing1, 2},
        {1, false, 5, kRing1, 1},
        {0, false, 5, kRing1, 1},
        {1, false, 2, kRing1, 0},
        {2, false, 5, kRing1, 1},
        {0, false, 99, kRing1, 0},
        {0, false, 0, kRing1, 0},
        {0, false, 0, u"*none*", 4},
        {6, false, 0, u"*none*", 6},
        {4, false, 0, u"*vibrate*", 3},
        {0, false, 0, nullptr, 4},
        {5, false, 0, nullptr, 5},
        {3, false, 0, u"*none*", 4},
        // Airplane with the radio on is re-derived like the others; a real sound makes it Normal.
        {2, false, 3, kRing1, 0},
        {2, false, 0, u"*none*", 4},
        {2, false, 0, u"*vibrate*", 3},
        {2, false, 0, kRing1, 0},
        {2, false, 0, nullptr, 4},
    };
    for (const Case& c : cases) {
        // A new temporary device for each row keeps one row's values from leaking into the next.
        hostce::test::TempDevice device;
        hostce::test::SetRadio(!c.radioOff);
        if (c.level == 99) {
            Delete(kRing, u"InitVol");
        } else {
            SetNumber(kRing, u"InitVol", c.level);
        }
        if (c.sound) {
            SetText(kRingTone, u"Sound", c.sound);
        } else {
            Delete(kRingTone, u"Sound");
        }
        SetNumber(kSuite, u"VeduvProfile", DWORD(c.before));
        CVeduvProfile profile;  // reloads and re-derives
        EXPECT_EQ(profile.GetType(), c.after) << c.before << " level " << c.level;
        EXPECT_EQ(Number(kSuite, u"VeduvProfile"), DWORD(c.after)) << c.before << " level " << c.level;
    }
}

// Type 5 lasts 3600 seconds. At 59 minutes ActiveProfile still reports 5 at volume 0. At 61
// minutes it ends the silence, and Normal's volume, sound and store come back.
TEST_F(VeduvProfile, ATimedSilenceEndsByItself) {
    CVeduvProfile profile;
    profile.SetProfile(5);
    clock.Advance(59 * 60 * 1000);
    EXPECT_EQ(profile.ActiveProfile(0), 5);
    EXPECT_EQ(Number(kRing, u"InitVol"), 0u);
    clock.Advance(2 * 60 * 1000);
    EXPECT_EQ(profile.ActiveProfile(0), 0);
    EXPECT_EQ(Number(kRing, u"InitVol"), 3u);
    EXPECT_EQ(Text(kRingTone, u"Sound"), kRing1);
    EXPECT_EQ(Number(kSuite, u"VeduvProfile"), 0u);
    EXPECT_FALSE(Exists(kSuite, u"EndSilent"));
}

// One object sets the silence and another reads it after 119 of its 120 minutes. The stored end,
// not the object, carries the silence past its end.
TEST_F(VeduvProfile, ATimedSilenceReadBackEndsOnTime) {
    {
        CVeduvProfile chooser;  // the settings program's
        chooser.SetProfile(6);
    }
    clock.Advance(119 * 60 * 1000);
    CVeduvProfile server;
    EXPECT_EQ(server.GetType(), 6);
    EXPECT_EQ(server.ActiveProfile(1), 6);
    clock.Advance(2 * 60 * 1000);
    EXPECT_EQ(server.ActiveProfile(1), 0);
    EXPECT_EQ(Text(kRingTone, u"Sound"), kRing1);
}

TEST_F(VeduvProfile, AnEndSilentThatCannotBeBelievedEndsTheSilence) {
    // Month 13, day 40 and hour 25 fill a binary value of the right size, which only the date
    // check rejects.
    SYSTEMTIME impossible{2026, 13, 0, 40, 25, 0, 0, 0};
    // Eight bytes, half the size of a SYSTEMTIME, so the size check rejects it.
    BYTE shortValue[8] = {0xEA, 0x07, 1, 0, 1, 0, 5, 0};
    DWORD number = 7;
    struct Case {
        const char* what;
        DWORD type;
        const void* data;
        DWORD size;
    } cases[] = {
        {"impossible date", REG_BINARY, &impossible, sizeof impossible},
        {"too short", REG_BINARY, shortValue, sizeof shortValue},
        {"a number", REG_DWORD, &number, sizeof number},
    };
    for (const Case& c : cases) {
        {
            CVeduvProfile chooser;
            chooser.SetProfile(7);
        }
        // Overwrites the end that SetProfile(7) stored, after the object that stored it is gone.
        SetBinary(kSuite, u"EndSilent", c.type, c.data, c.size);
        CVeduvProfile server;
        EXPECT_EQ(server.ActiveProfile(1), 0) << c.what;
        EXPECT_FALSE(Exists(kSuite, u"EndSilent")) << c.what;
    }
    // A believable end keeps the silence.
    CVeduvProfile chooser;
    chooser.SetProfile(7);
    CVeduvProfile server;
    // The same flow with the end SetProfile actually stored keeps the three-hour silence.
    EXPECT_EQ(server.ActiveProfile(1), 7);
}

}  // namespace
