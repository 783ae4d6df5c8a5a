// The generated ring tones: well-formed short PCM WAV files that sound the frequencies asked for.
#include <devicetest.h>
#include <hostce/kernel.h>
#include <hostce/sound.h>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/utf.h"
#include "sound/tonewave.h"

using hostce::test::DeviceTest;

namespace {

uint32_t Le(const std::string& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | uint8_t(bytes[at + i]);
    return value;
}

std::vector<int16_t> Samples(const std::string& wave) {
    std::vector<int16_t> samples;
    for (size_t at = 44; at + 1 < wave.size(); at += 2) samples.push_back(int16_t(Le(wave, at, 2)));
    return samples;
}

// Sign changes between non-zero samples; a sine of f Hz has 2f of them a second.
int SignChanges(const std::vector<int16_t>& samples, size_t from, size_t to) {
    int changes = 0, last = 0;
    for (size_t i = from; i < to; ++i) {
        int sign = samples[i] > 0 ? 1 : samples[i] < 0 ? -1 : 0;
        if (sign && last && sign != last) ++changes;
        if (sign) last = sign;
    }
    return changes;
}

// Checks the 44-byte header of a mono 16-bit 8 kHz PCM file that holds exactly its samples.
void ExpectPlayableHeader(const std::string& wave) {
    ASSERT_GE(wave.size(), 44u);
    EXPECT_EQ(wave.substr(0, 4), "RIFF");
    EXPECT_EQ(Le(wave, 4, 4), wave.size() - 8);
    EXPECT_EQ(wave.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(Le(wave, 16, 4), 16u);
    EXPECT_EQ(Le(wave, 20, 2), 1u) << "PCM";
    EXPECT_EQ(Le(wave, 22, 2), 1u) << "mono";
    EXPECT_EQ(Le(wave, 24, 4), 8000u);
    EXPECT_EQ(Le(wave, 28, 4), 16000u);
    EXPECT_EQ(Le(wave, 32, 2), 2u);
    EXPECT_EQ(Le(wave, 34, 2), 16u);
    EXPECT_EQ(wave.substr(36, 4), "data");
    EXPECT_EQ(Le(wave, 40, 4), wave.size() - 44);
}

}  // namespace

TEST(ToneWave, StepsSoundTheirFrequenciesForTheirLengths) {
    std::string wave = hostce::ToneWave({{440, 500}, {0, 100}, {1000, 250}});
    ExpectPlayableHeader(wave);
    auto samples = Samples(wave);
    ASSERT_EQ(samples.size(), 4000u + 800u + 2000u);
    EXPECT_NEAR(SignChanges(samples, 0, 4000), 440, 2);
    for (size_t i = 4000; i < 4800; ++i) ASSERT_EQ(samples[i], 0) << "the pause is silent at " << i;
    EXPECT_NEAR(SignChanges(samples, 4800, 6800), 500, 2);
    // Loud enough to hear, far from clipping, and each step starts and ends softly.
    int peak = 0;
    for (int16_t s : samples) peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 8000);
    EXPECT_LT(peak, 16000);
    for (size_t edge : {size_t(0), size_t(3999), size_t(4800), size_t(6799)}) EXPECT_LT(std::abs(samples[edge]), 200);
}

class FreshTones : public DeviceTest {};

TEST_F(FreshTones, EveryListedToneIsAShortPlayableWave) {
    SNDFILEINFO* files = nullptr;
    int count = 0;
    ASSERT_EQ(SndGetSoundFileList(SND_EVENT_RINGTONELINE1, SND_LOCATION_ALL, &files, &count), S_OK);
    ASSERT_GT(count, 0);
    for (int i = 0; i < count; ++i) {
        std::ifstream in(device.HostPath(files[i].szPathName), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        std::string wave = bytes.str();
        SCOPED_TRACE(hostce::ToUtf8(files[i].szPathName));
        ExpectPlayableHeader(wave);
        size_t samples = (wave.size() - 44) / 2;
        EXPECT_GT(samples, 8000u / 10);
        EXPECT_LT(samples, 8000u) << "under a second";
    }
    LocalFree(files);
}
