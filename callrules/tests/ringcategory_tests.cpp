// The private ring category on a temporary device: created, sounded with each ring type's script,
// stopped and removed; the profiles' effect on a ring; and the phone ring's backups.
#include <devicetest.h>
#include <gtest/gtest.h>
#include <phoneline.h>

#include <string>

#include "callrules/ringcategory.h"
#include "phonesettings.h"

using hostce::test::DeviceTest;
using namespace phonetest;

namespace {

// kTone is the path passed to every ApplyForCall below, and also the file the marker-sound backup
// test expects in its place.
constexpr char16_t kTone[] = u"\\My Documents\\My Ringtones\\Chime.wav";

class RingCategory : public DeviceTest {
protected:
    // Each test starts from FreshSounds, so the ring keys the backup tests read begin with the
    // same layout, for example a Sound of kRing1.
    void SetUp() override { FreshSounds(); }
};

TEST_F(RingCategory, EachRingTypeSoundsItsScript) {
    struct Case {
        int type;
        int noVibration;
        // Types 3 and 6 store the markers "*vibrate*" and "*none*" instead of the file;
        // noVibration changes the script only for types 3, 4 and 5, and 0 and 1 give the same
        // script for type 0.
        std::u16string sound, script;
    } cases[] = {
        {0, 0, kTone, u"f15apw3r"},
        {0, 1, kTone, u"f15apw3r"},
        {1, 0, kTone, u"f15c50apw1c100w1c150w2r"},
        {2, 0, kTone, u"f15p"},
        {3, 0, u"*vibrate*", u"f15yn6j7l"},
        {3, 1, u"*vibrate*", u"f15"},
        {4, 0, kTone, u"f15av0pw3r"},
        {4, 1, kTone, u"f15apw3r"},
        {5, 0, kTone, u"f15v3w3apw3r"},
        {5, 1, kTone, u"f15w3apw3r"},
        {6, 0, u"*none*", u"f15w3r"},
        {42, 0, kTone, u"f15w3r"},  // scripted as none, but sounds its file
    };
    CRingCategory category;
    // Without the sound service nothing could play, and every check on SoundPlaying below would
    // fail.
    ASSERT_TRUE(category.HasSoundService());
    ASSERT_EQ(category.Create(), 1);
    // Create writes the category name "Ring" into the private key kCategory.
    EXPECT_EQ(Text(kCategory, u"Category"), u"Ring");
    for (const Case& c : cases) {
        // The profile is null here, so only the type, the fourth argument (0) and noVibration
        // choose the sound and script.
        EXPECT_EQ(category.ApplyForCall(nullptr, kTone, c.type, 0, c.noVibration), 1);
        EXPECT_EQ(Text(kCategory, u"Sound"), c.sound) << c.type << "/" << c.noVibration;
        EXPECT_EQ(Text(kCategory, u"Script"), c.script) << c.type << "/" << c.noVibration;
        auto playing = hostce::test::SoundPlaying();
        ASSERT_TRUE(playing);
        // The sound plays under "RingToneVesk", the last part of kCategory.
        EXPECT_EQ(playing->category, u"RingToneVesk");
        EXPECT_EQ(playing->sound, c.sound);
        EXPECT_EQ(playing->script, c.script);
        // Each round stops the sound, so the next case starts from silence.
        EXPECT_EQ(category.Stop(), 1);
        EXPECT_FALSE(hostce::test::SoundPlaying());
    }
}

TEST_F(RingCategory, TheRingerOffSlotRingsWithoutSound) {
    CRingCategory category;
    category.Create();
    // With 2 as the fourth argument the sound becomes "*none*", while the script stays the one of
    // type 0.
    EXPECT_EQ(category.ApplyForCall(nullptr, kTone, 0, 2, 0), 1);
    EXPECT_EQ(Text(kCategory, u"Sound"), u"*none*");
    EXPECT_EQ(Text(kCategory, u"Script"), u"f15apw3r");
    // An empty path keeps the category's previous sound.
    EXPECT_EQ(category.ApplyForCall(nullptr, u"", 0, 0, 0), 1);
    EXPECT_EQ(Text(kCategory, u"Sound"), u"*none*");
}

TEST_F(RingCategory, WithoutItsKeyNothingRingsAndRemoveTakesEverything) {
    CRingCategory category;
    // Before Create there is no category key: ApplyForCall returns 0 and plays nothing.
    EXPECT_EQ(category.ApplyForCall(nullptr, kTone, 0, 0, 0), 0);
    EXPECT_FALSE(hostce::test::SoundPlaying());
    category.Create();
    // A subkey is added so that Remove is seen to delete the key with everything below it.
    SetText(u"ControlPanel\\Sounds\\RingToneVesk\\Extra", u"Sound", u"x");
    EXPECT_EQ(category.Remove(), 1);
    EXPECT_FALSE(KeyExists(kCategory));
    EXPECT_EQ(category.ApplyForCall(nullptr, kTone, 0, 0, 0), 0);
}

TEST_F(RingCategory, TheSilentProfileRingsAsNone) {
    CVeduvProfile profile;
    profile.SetProfile(4);
    CRingCategory category;
    category.Create();
    EXPECT_EQ(category.ApplyForCall(&profile, kTone, 1, 0, 0), 1);
    EXPECT_EQ(Text(kCategory, u"Sound"), u"*none*");
    // The silent profile (4) turns type 1 into "*none*" with the script of type 6, "f15w3r".
    EXPECT_EQ(Text(kCategory, u"Script"), u"f15w3r");
}

TEST_F(RingCategory, TheVibrateProfileIsSwitchedToNormalForTheRingAndBack) {
    CVeduvProfile profile;
    profile.SetProfile(3);
    CRingCategory category;
    category.Create();
    EXPECT_EQ(category.ApplyForCall(&profile, kTone, 0, 0, 0), 1);
    // While the ring sounds, profile 3 is switched to 0 and the ring's InitVol becomes 3.
    EXPECT_EQ(profile.GetType(), 0);
    EXPECT_EQ(Number(kRing, u"InitVol"), 3u);
    EXPECT_EQ(Text(kCategory, u"Sound"), u"*vibrate*");
    EXPECT_EQ(Text(kCategory, u"Script"), u"f15yn6j7l");
    EXPECT_EQ(category.Stop(), 1);
    EXPECT_EQ(profile.GetType(), 3);
    // Stop writes profile 3 back to the suite value and puts "*vibrate*" back as the phone's ring
    // sound.
    EXPECT_EQ(Number(kSuite, u"VeduvProfile"), 3u);
    EXPECT_EQ(Text(kRingTone, u"Sound"), u"*vibrate*");
    // The switch is spent: a second stop leaves the profile alone.
    profile.SetProfile(1);
    category.Stop();
    EXPECT_EQ(profile.GetType(), 1);
}

TEST_F(RingCategory, TheLoudProfileRingsAtFullVolume) {
    CVeduvProfile profile;
    profile.SetProfile(1);
    SetNumber(kRing, u"InitVol", 4);  // the user turned it down meanwhile
    CRingCategory category;
    category.Create();
    category.ApplyForCall(&profile, kTone, 0, 0, 0);
    // Profile 1 raises the ring volume from the 4 set above to 5.
    EXPECT_EQ(Number(kRing, u"InitVol"), 5u);
}

TEST_F(RingCategory, BackupsAreTakenOnceAndSpentByTheRestore) {
    SetText(kRingTone, u"Script", u"a");
    CRingCategory category;
    ASSERT_EQ(category.BackupSystemRing(), 1);
    // A Script of "a" is backed up as "apw3r", the same as an absent script below, and the Script
    // value itself stays "a".
    EXPECT_EQ(Text(kRingTone, u"VeskScriptBackup"), u"apw3r");
    EXPECT_EQ(Text(kRingTone, u"VeskSoundBackup"), kRing1);
    EXPECT_EQ(Text(kRingTone, u"Script"), u"a");

    // Switching on again keeps the first backups.
    SetText(kRingTone, u"Sound", u"\\windows\\rings\\Ring 2.wav");
    SetText(kRingTone, u"Script", u"apw1r");
    // A second backup while backups exist returns 1 but does not overwrite them.
    ASSERT_EQ(category.BackupSystemRing(), 1);
    EXPECT_EQ(Text(kRingTone, u"VeskScriptBackup"), u"apw3r");
    EXPECT_EQ(Text(kRingTone, u"VeskSoundBackup"), kRing1);

    // Switching off restores them and deletes them.
    ASSERT_EQ(category.RestoreSystemRing(), 1);
    // The restore writes the backups back into Script and Sound.
    EXPECT_EQ(Text(kRingTone, u"Script"), u"apw3r");
    EXPECT_EQ(Text(kRingTone, u"Sound"), kRing1);
    EXPECT_FALSE(Exists(kRingTone, u"VeskScriptBackup"));
    EXPECT_FALSE(Exists(kRingTone, u"VeskSoundBackup"));

    // What the user sets later survives every restore while handling stays off.
    SetText(kRingTone, u"Sound", u"\\windows\\rings\\Ring 3.wav");
    SetText(kRingTone, u"Script", u"p");
    // With no backups left the restore still returns 1 and changes nothing.
    ASSERT_EQ(category.RestoreSystemRing(), 1);
    EXPECT_EQ(Text(kRingTone, u"Sound"), u"\\windows\\rings\\Ring 3.wav");
    EXPECT_EQ(Text(kRingTone, u"Script"), u"p");

    // The next switch-on backs up the ring of that day.
    ASSERT_EQ(category.BackupSystemRing(), 1);
    // After a restore a new backup captures whatever is current.
    EXPECT_EQ(Text(kRingTone, u"VeskSoundBackup"), u"\\windows\\rings\\Ring 3.wav");
    EXPECT_EQ(Text(kRingTone, u"VeskScriptBackup"), u"p");
}

TEST_F(RingCategory, AnAbsentPhoneScriptIsBackedUpAsTheDefaultAndRestored) {
    Delete(kRingTone, u"Script");
    CRingCategory category;
    ASSERT_EQ(category.BackupSystemRing(), 1);
    // A missing Script is backed up as "apw3r" and then written as "a".
    EXPECT_EQ(Text(kRingTone, u"VeskScriptBackup"), u"apw3r");
    EXPECT_EQ(Text(kRingTone, u"Script"), u"a");
    ASSERT_EQ(category.RestoreSystemRing(), 1);
    EXPECT_EQ(Text(kRingTone, u"Script"), u"apw3r");
}

TEST_F(RingCategory, AMarkerSoundIsBackedUpAsARealRingTone) {
    SetText(kRingTone, u"Sound", u"*vibrate*");
    CRingCategory category;
    ASSERT_EQ(category.BackupSystemRing(), 1);
    // The phone's ring tone is vibration only: the first sound file it offers stands in.
    EXPECT_EQ(Text(kRingTone, u"VeskSoundBackup"), kTone);
}

// With RingTone0 deleted, backup and restore both return 0 and neither recreates the key.
TEST_F(RingCategory, WithoutThePhonesRingNothingIsBackedUp) {
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"ControlPanel\\Sounds", 0, 0, &k), ERROR_SUCCESS);
    RegDeleteKeyW(k, u"RingTone0");
    RegCloseKey(k);
    CRingCategory category;
    EXPECT_EQ(category.BackupSystemRing(), 0);
    EXPECT_EQ(category.RestoreSystemRing(), 0);
    EXPECT_FALSE(KeyExists(kRingTone));
}

}  // namespace
