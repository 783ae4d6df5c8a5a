// The sound service module: loading it by path, its two entries by ordinal, what a sounded category
// plays as recorded on the device, and the fresh phone's volumes it finds in place.
#include <devicetest.h>
#include <hostce/kernel.h>
#include <hostce/module.h>
#include <hostce/reg.h>
#include <hostce/resource.h>
#include <phoneline.h>

#include <string>

using hostce::test::DeviceTest;

namespace {

// Signatures the fixture casts the two ordinal exports to: play takes a category name and a DWORD
// that every test here passes as 0, and returns an error code; stop takes a category name.
typedef DWORD(WINAPI* PlayEntry)(LPCWSTR, DWORD);
typedef DWORD(WINAPI* StopEntry)(LPCWSTR);

// Creates or opens the key under HKEY_CURRENT_USER and stores the text as REG_SZ, counting the
// UTF-16 terminator in the size, so "Ring" (4 characters) is written as 10 bytes. A failed ASSERT
// here returns only from this helper, not from the calling test.
void SetText(const char16_t* key, const char16_t* name, const std::u16string& text) {
    HKEY k = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, 0, nullptr, &k, &disposition), ERROR_SUCCESS);
    RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), DWORD((text.size() + 1) * 2));
    RegCloseKey(k);
}

// Returns 0xDEAD when the key cannot be opened, so a missing key never matches an expected value;
// size 4 lets the query fill at most the one DWORD.
DWORD ReadDword(const char16_t* key, const char16_t* name) {
    HKEY k = nullptr;
    DWORD value = 0xDEAD, size = 4;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, 0, &k) != ERROR_SUCCESS) return value;
    RegQueryValueExW(k, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(k);
    return value;
}

class SoundModule : public DeviceTest {
protected:
    // Every test starts with the module loaded and both entries resolved by ordinals 84 and 86; a
    // failed ASSERT here stops the test before its body runs.
    void SetUp() override {
        module = LoadLibraryW(u"\\Windows\\OSSVCS.dll");
        ASSERT_NE(module, nullptr);
        play = reinterpret_cast<PlayEntry>(GetProcAddress(module, MAKEINTRESOURCEW(84)));
        stop = reinterpret_cast<StopEntry>(GetProcAddress(module, MAKEINTRESOURCEW(86)));
        ASSERT_TRUE(play && stop);
    }
    // Frees only while the handle is still set; a test that releases the module itself clears the
    // handle first, so the count is not dropped twice.
    void TearDown() override {
        if (module) FreeLibrary(module);
    }
    HMODULE module = nullptr;
    PlayEntry play = nullptr;
    StopEntry stop = nullptr;
};

TEST_F(SoundModule, OnlyThePhonesModuleAndItsTwoOrdinalsExist) {
    // Clears the last error so the check after the failed load sees the loader's own code.
    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(u"\\windows\\other.dll"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
    // Ordinal 85 lies between the two entries and still resolves to nothing, and a lookup by name
    // also fails; the last error is read after the name lookup, so it reports that failure.
    EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEW(85)), nullptr);
    EXPECT_EQ(GetProcAddress(module, u"PlayCategory"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));
}

// The path differs in case from SetUp's, yet the same handle comes back, so this load only adds a
// reference: the first free leaves lookups working, the second releases the module, after which
// lookups and further frees fail.
TEST_F(SoundModule, TheLastFreeMakesTheHandleStale) {
    HMODULE again = LoadLibraryW(u"\\windows\\ossvcs.dll");
    EXPECT_EQ(again, module);
    EXPECT_TRUE(FreeLibrary(again));
    EXPECT_NE(GetProcAddress(module, MAKEINTRESOURCEW(84)), nullptr);
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEW(84)), nullptr);
    EXPECT_FALSE(FreeLibrary(module));
    // Cleared so TearDown does not free the released handle again.
    module = nullptr;
}

// play reads the category's key at the moment of the call. Stop matches category names without
// regard to case, as "ringtonevesk" shows, and ignores any other category's name.
TEST_F(SoundModule, ACategorySoundsWhatItsKeyHoldsAtThatMoment) {
    const char16_t* key = u"ControlPanel\\Sounds\\RingToneVesk";
    SetText(key, u"Category", u"Ring");
    SetText(key, u"Sound", u"\\windows\\rings\\Ring 2.wav");
    SetText(key, u"Script", u"f15apw3r");
    EXPECT_EQ(play(u"RingToneVesk", 0), DWORD(ERROR_SUCCESS));
    SetText(key, u"Sound", u"*none*");  // a later change does not reach the sound already playing
    auto playing = hostce::test::SoundPlaying();
    ASSERT_TRUE(playing);
    EXPECT_EQ(playing->category, u"RingToneVesk");
    EXPECT_EQ(playing->kind, u"Ring");
    EXPECT_EQ(playing->sound, u"\\windows\\rings\\Ring 2.wav");
    EXPECT_EQ(playing->script, u"f15apw3r");

    stop(u"RingTone0");  // another category's stop leaves this one playing
    EXPECT_TRUE(hostce::test::SoundPlaying());
    stop(u"ringtonevesk");
    EXPECT_FALSE(hostce::test::SoundPlaying());
}

// The record is rewritten in place: a shorter sound after a longer one leaves nothing of the longer.
TEST_F(SoundModule, AShorterSoundAfterALongerOneIsAllThatPlays) {
    const char16_t* key = u"ControlPanel\\Sounds\\RingToneVesk";
    SetText(key, u"Category", u"Ring");
    SetText(key, u"Script", u"f15apw3r");
    SetText(key, u"Sound", u"\\windows\\rings\\A much longer ring tone name than the next.wav");
    ASSERT_EQ(play(u"RingToneVesk", 0), DWORD(ERROR_SUCCESS));
    // A second play while the first still sounds replaces the record, so the shorter path and the
    // one-letter script must come back with no tail left from the longer strings.
    SetText(key, u"Sound", u"\\windows\\rings\\B.wav");
    SetText(key, u"Script", u"p");
    ASSERT_EQ(play(u"RingToneVesk", 0), DWORD(ERROR_SUCCESS));
    auto playing = hostce::test::SoundPlaying();
    ASSERT_TRUE(playing);
    EXPECT_EQ(playing->sound, u"\\windows\\rings\\B.wav");
    EXPECT_EQ(playing->script, u"p");
    stop(u"RingToneVesk");
    EXPECT_FALSE(hostce::test::SoundPlaying());
    // After a stop, a new play reads the key again and picks up the changed Sound.
    SetText(key, u"Sound", u"\\windows\\rings\\C.wav");
    ASSERT_EQ(play(u"RingToneVesk", 0), DWORD(ERROR_SUCCESS));
    playing = hostce::test::SoundPlaying();
    ASSERT_TRUE(playing);
    EXPECT_EQ(playing->sound, u"\\windows\\rings\\C.wav") << "a play after a stop";
}

TEST_F(SoundModule, ACategoryWithoutKeyPlaysNothing) {
    // With no key under ControlPanel\Sounds for the name, play returns an error and nothing is
    // recorded as playing.
    EXPECT_NE(play(u"NoSuchCategory", 0), DWORD(ERROR_SUCCESS));
    EXPECT_FALSE(hostce::test::SoundPlaying());
}

TEST_F(SoundModule, AFreshPhoneRingsAtTheMiddleVolume) {
    // These values must already be on a fresh device; a missing key would read back as ReadDword's
    // 0xDEAD rather than 0.
    EXPECT_EQ(ReadDword(u"ControlPanel\\SoundCategories\\Ring", u"InitVol"), 3u);
    EXPECT_EQ(ReadDword(u"ControlPanel\\Volume", u"Volume"), 0x99999999u);
    EXPECT_EQ(ReadDword(u"ControlPanel\\Volume", u"Ringer"), 0x99999999u);
}

}  // namespace
