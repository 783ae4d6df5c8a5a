// The ring-tone preview player over the phone's media player control: what it asks of the control
// for a file that exists, is missing or cannot be played, playing and stopping with and without a
// control, and a new control after the player is destroyed.
#include "pimdata/ringtoneplayer.h"

#include <devicetest.h>
#include <gtest/gtest.h>
#include <phoneline.h>
#include <phonefiles.h>
#include <virtualclock.h>

#include <string>

namespace {

// A PCM WAV file of 8000 one-byte samples a second: ms long.
std::string Wave(int ms) {
    auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto le16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    uint32_t data = uint32_t(ms) * 8;
    return "RIFF" + le32(36 + data) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(8000) + le32(8000) + le16(1) +
           le16(8) + "data" + le32(data) + std::string(data, char(0x80));
}

std::u16string Url(CRingtonePlayer& player) {
    BSTR url = nullptr;
    EXPECT_EQ(player.m_player->get_URL(&url), S_OK);
    std::u16string text = url ? url : u"";
    SysFreeString(url);
    return text;
}

class RingtonePlayer : public hostce::test::DeviceTest {
protected:
    void TearDown() override { CRingtonePlayer::Destroy(); }
    hostce::test::VirtualClock clock;
};

TEST_F(RingtonePlayer, AnExistingToneIsLoadedQuietlyAtFullVolumeAndPlaysUntilStoppedOrItsEnd) {
    ASSERT_TRUE(hostce::test::WritePhoneFile(u"\\Beep.wav", Wave(500)));
    CRingtonePlayer* player = CRingtonePlayer::Instance();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->m_player, nullptr);
    BSTR mode = nullptr;
    player->m_player->get_uiMode(&mode);
    EXPECT_EQ(std::u16string(mode), u"invisible");
    SysFreeString(mode);

    EXPECT_EQ(player->Load(u"\\Beep.wav"), 1);
    EXPECT_EQ(Url(*player), u"\\Beep.wav");
    IWMPSettings* settings = nullptr;
    ASSERT_EQ(player->m_player->get_settings(&settings), S_OK);
    VARIANT_BOOL autoStart = VARIANT_TRUE;
    LONG volume = 0;
    settings->get_autoStart(&autoStart);
    settings->get_volume(&volume);
    settings->Release();
    EXPECT_EQ(autoStart, VARIANT_FALSE);
    EXPECT_EQ(volume, 100);
    EXPECT_FALSE(hostce::test::SoundPlaying()) << "loading does not start it";

    player->Play();
    auto playing = hostce::test::SoundPlaying();
    ASSERT_TRUE(playing);
    EXPECT_EQ(playing->sound, u"\\Beep.wav");
    player->Stop();
    EXPECT_FALSE(hostce::test::SoundPlaying());
    player->Stop();  // stopping what is not playing does nothing
    // Played to its end, the sound ends by itself.
    player->Play();
    clock.Advance(499);
    EXPECT_TRUE(hostce::test::SoundPlaying());
    clock.Advance(2);
    EXPECT_FALSE(hostce::test::SoundPlaying());
}

TEST_F(RingtonePlayer, AMissingFileClosesTheControlsFileAndAFileItCannotPlayIsRefused) {
    ASSERT_TRUE(hostce::test::WritePhoneFile(u"\\Beep.wav", Wave(200)));
    ASSERT_TRUE(hostce::test::WritePhoneFile(u"\\Text.wav", "not a sound"));
    CRingtonePlayer* player = CRingtonePlayer::Instance();
    ASSERT_EQ(player->Load(u"\\Beep.wav"), 1);
    EXPECT_EQ(player->Load(u"\\Gone.wav"), 0);
    EXPECT_EQ(Url(*player), u"");
    player->Play();
    EXPECT_FALSE(hostce::test::SoundPlaying());
    EXPECT_EQ(player->Load(u"\\Text.wav"), 0);
    player->Play();
    EXPECT_FALSE(hostce::test::SoundPlaying());
    EXPECT_EQ(player->Load(nullptr), 0);
}

TEST_F(RingtonePlayer, WithoutAControlNothingPlaysAndADestroyedPlayerComesBackNew) {
    ASSERT_TRUE(hostce::test::WritePhoneFile(u"\\Beep.wav", Wave(200)));
    CRingtonePlayer* player = CRingtonePlayer::Instance();
    EXPECT_EQ(CRingtonePlayer::Instance(), player);
    player->ReleaseControl();
    EXPECT_EQ(player->Load(u"\\Beep.wav"), 0);
    player->Play();
    player->Stop();
    EXPECT_FALSE(hostce::test::SoundPlaying());
    CRingtonePlayer::Destroy();
    player = CRingtonePlayer::Instance();
    ASSERT_NE(player->m_player, nullptr);
    EXPECT_EQ(player->Load(u"\\Beep.wav"), 1);
    player->Play();
    EXPECT_TRUE(hostce::test::SoundPlaying());
    // The player's end stops its sound.
    CRingtonePlayer::Destroy();
    EXPECT_FALSE(hostce::test::SoundPlaying());
}

}  // namespace
