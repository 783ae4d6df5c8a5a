// The ring-tone preview on a temporary device with the virtual clock: what it writes into the
// private category for each ring type, and the phone profile during the preview and after its stop,
// with the radio on and off.
#include <devicetest.h>
#include <gtest/gtest.h>
#include <phoneline.h>
#include <virtualclock.h>

#include <string>

#include "callrules/ringcategory.h"
#include "phonesettings.h"

using hostce::test::DeviceTest;
using namespace phonetest;

namespace {

// Tests CRingCategory's ring-tone preview on a fresh device with the virtual clock; kTone is the
// file every preview plays. For each ring type, Preview must create the category key when it is
// absent, write the row's Sound and Script, and start that sound on "RingToneVesk"; Stop must end
// it. A second test runs all eight profiles with the radio on and off. During a preview the store
// must read Normal (or Airplane) at volume 3 with the real ring sound, and Stop must bring back
// the profile, volume, sound, silence end and radio. A third test covers a silence that runs out
// during a preview, and a second Stop.
constexpr char16_t kTone[] = u"\\My Documents\\My Ringtones\\Chime.wav";

// The stored binary value as bytes, or "(absent)".
std::string Bytes(const char16_t* key, const char16_t* name) {
    HKEY k = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, 0, &k) != ERROR_SUCCESS) return "(absent)";
    char data[64] = {};
    DWORD size = sizeof data, type = 0;
    LONG rc = RegQueryValueExW(k, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(k);
    // At most 64 bytes are read. A missing key or value, or a larger value, gives "(absent)", and
    // the string holds exactly the stored size, so two reads of the same value compare byte for
    // byte.
    return rc == ERROR_SUCCESS ? std::string(data, size) : "(absent)";
}

class RingPreview : public DeviceTest {
protected:
    // Each test starts from FreshSounds, and the first test asserts that the category key is
    // absent after it.
    void SetUp() override { FreshSounds(); }
    hostce::test::VirtualClock clock;
};

TEST_F(RingPreview, EachRingTypeSoundsItsScriptAndAPathIsWrittenWhole) {
    // type and prefix are the last two arguments of Preview; sound and script are what the
    // category key and the playing sound must hold afterwards.
    struct Case {
        int type;
        int prefix;
        std::u16string sound, script;
    } const cases[] = {
        {0, 1, kTone, u"f15apw3r"},
        {1, 1, kTone, u"f15c50apw1c100w1c150w2r"},
        {2, 1, kTone, u"f15p"},
        {3, 1, u"*vibrate*", u"f15yn6j7l"},
        {4, 1, kTone, u"f15av0pw3r"},
        {5, 1, kTone, u"f15v3w3apw3r"},
        {6, 1, u"*none*", u"f15w3r"},
        {7, 1, kTone, u"f15w3r"},
        {0, 0, kTone, u"apw3r"},
    };
    CVeduvProfile profile;
    CRingCategory category;
    ASSERT_FALSE(KeyExists(kCategory));
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " prefix " << c.prefix);
        // Only the first row finds the key absent; later rows overwrite the values the previous
        // row left.
        ASSERT_EQ(category.Preview(&profile, kTone, c.type, c.prefix), 1) << "the category is made when absent";
        EXPECT_EQ(Text(kCategory, u"Sound"), c.sound);
        EXPECT_EQ(Text(kCategory, u"Script"), c.script);
        auto playing = hostce::test::SoundPlaying();
        ASSERT_TRUE(playing);
        EXPECT_EQ(playing->category, u"RingToneVesk");
        EXPECT_EQ(playing->sound, c.sound);
        EXPECT_EQ(playing->script, c.script);
        // Stop has to end playback before the next row, or SoundPlaying would report the previous
        // row's sound.
        EXPECT_EQ(category.Stop(), 1);
        EXPECT_FALSE(hostce::test::SoundPlaying());
    }

    // An empty path keeps the sound the category had.
    ASSERT_EQ(category.Preview(&profile, u"", 0, 1), 1);
    // The empty path leaves the Sound written by the last row, which used kTone; the script is not
    // checked here.
    EXPECT_EQ(Text(kCategory, u"Sound"), kTone);
    category.Stop();

    // The longest path a sound file can have is written, and read back, whole.
    std::u16string longest = u"\\Storage Card\\";
    // Pads with x's up to MAX_PATH - 1 characters. The prefix is 14 characters and ".wav" is 4, so
    // with MAX_PATH 260 there are 241 x's.
    longest += std::u16string(MAX_PATH - 1 - longest.size() - 4, u'x') + u".wav";
    ASSERT_EQ(longest.size(), size_t(MAX_PATH - 1));
    ASSERT_EQ(category.Preview(&profile, longest.c_str(), 0, 1), 1);
    EXPECT_EQ(Text(kCategory, u"Sound"), longest);
    EXPECT_EQ(hostce::test::SoundPlaying()->sound, longest);
    HKEY key = category.OpenSoundKey(u"RingToneVesk", 0);
    ASSERT_NE(key, nullptr);
    // Read back through the category's own GetValue. The buffer of kSoundTextChars must hold the
    // whole path and its terminator for the string built from it to match.
    WCHAR back[CRingCategory::kSoundTextChars];
    EXPECT_EQ(category.GetValue(key, u"Sound", back), 1);
    RegCloseKey(key);
    EXPECT_EQ(std::u16string(back), longest);
    category.Stop();

    EXPECT_EQ(category.Preview(nullptr, kTone, 0, 1), 0) << "no profile, no preview";
}

// levels holds, per profile, the InitVol and ring sound expected after Stop. Types 5 to 7 also
// store an EndSilent, which Stop must leave exactly as it was.
TEST_F(RingPreview, ThePhoneRingsAtNormalWhileItPlaysAndStopPutsTheProfileBackRadioUntouched) {
    struct Level {
        DWORD initVol;
        std::u16string sound;
    };
    const Level levels[] = {{3, kRing1},       {5, kRing1},     {3, kRing1},     {0, u"*vibrate*"},
                            {0, u"*none*"},    {0, u"*none*"},  {0, u"*none*"},  {0, u"*none*"}};
    for (int type = 0; type <= 7; ++type) {
        for (bool radioOn : {true, false}) {
            SCOPED_TRACE(::testing::Message() << "profile " << type << " radio " << (radioOn ? "on" : "off"));
            CVeduvProfile profile;
            profile.SetProfile(type);
            hostce::test::SetRadio(radioOn);
            // Taken before the preview so that the value after Stop can be compared byte for byte,
            // even after ten minutes on the clock.
            std::string end = Bytes(kSuite, u"EndSilent");
            EXPECT_EQ(end != "(absent)", type >= 5);
            CRingCategory category;
            ASSERT_EQ(category.Preview(&profile, kTone, 0, 1), 1);
            bool airplane = type == 2;
            // While the preview plays, Airplane is the only profile kept in the store; every other
            // profile reads as Normal.
            EXPECT_EQ(Number(kSuite, u"VeduvProfile"), DWORD(airplane ? 2 : 0));
            EXPECT_EQ(Number(kRing, u"InitVol"), 3u);
            EXPECT_EQ(Text(kRingTone, u"Sound"), kRing1);
            EXPECT_EQ(hostce::test::RadioOn(), radioOn);
            clock.Advance(10 * 60 * 1000);  // ten minutes of listening move no silence's end
            ASSERT_EQ(category.Stop(), 1);
            EXPECT_EQ(Number(kSuite, u"VeduvProfile"), DWORD(type));
            EXPECT_EQ(Bytes(kSuite, u"EndSilent"), end);
            EXPECT_EQ(Number(kRing, u"InitVol"), levels[type].initVol);
            EXPECT_EQ(Text(kRingTone, u"Sound"), levels[type].sound);
            EXPECT_EQ(hostce::test::RadioOn(), radioOn);
            // The radio state must match the radio as it was set, so a radio left off stays
            // reported off after Stop.
            EXPECT_EQ(RadioOffInState(), !radioOn);
            // Back to radio on and Normal, so the next iteration does not start from this one's
            // profile.
            hostce::test::SetRadio(true);
            profile.SetProfile(0);
        }
    }
}

// The one-hour silence has one minute left when the first preview starts, and two more minutes
// pass before Stop.
TEST_F(RingPreview, ASilenceThatEndsDuringThePreviewEndsAsItWouldHave) {
    CVeduvProfile profile;
    profile.SetProfile(5);
    clock.Advance(59 * 60 * 1000);
    CRingCategory category;
    ASSERT_EQ(category.Preview(&profile, kTone, 2, 1), 1);
    // A second preview over the first keeps the profile from before both.
    ASSERT_EQ(category.Preview(&profile, kTone, 0, 1), 1);
    clock.Advance(2 * 60 * 1000);
    ASSERT_EQ(category.Stop(), 1);
    // The silence's hour is over by the time of Stop, so what comes back is Normal: type 0, no
    // EndSilent, volume 3 and the real ring sound.
    EXPECT_EQ(profile.GetType(), 0);
    EXPECT_EQ(Number(kSuite, u"VeduvProfile"), 0u);
    EXPECT_FALSE(Exists(kSuite, u"EndSilent"));
    EXPECT_EQ(Number(kRing, u"InitVol"), 3u);
    EXPECT_EQ(Text(kRingTone, u"Sound"), kRing1);
    // The switch is spent: a second stop changes nothing.
    profile.SetProfile(4);
    category.Stop();
    EXPECT_EQ(Number(kSuite, u"VeduvProfile"), 4u);
}

}  // namespace
