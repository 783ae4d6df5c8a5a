// The phone's sounds on the device's audio device (SDL's dummy audio driver): a category a program
// sounds is read, decoded and played by the device process with its viewer, stopped with its
// category; a file that is no WAV the device plays is refused in its log; without an audio device
// the sound is only recorded.
#include <devicesteps.h>
#include <devicetest.h>
#include <hostce/deviceadmin.h>
#include <hostce/reg.h>
#include <runningdevice.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "device/device.h"
#include "deviceproc/wavesound.h"

namespace hostce::test {
namespace {

const std::string kTool = VESK_DEVICE_TOOL;
const std::string kProgram = VESK_TEST_WINDOW;

// Writes the value low byte first, as WAV fields are stored: 0x12345678 goes out as 78 56 34 12.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
// Copies exactly four characters and no terminator, the width of a RIFF chunk tag.
void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// A WAV file: a format chunk of the tag, channels, rate and bits, then dataBytes of samples.
std::vector<uint8_t> Wave(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t dataBytes) {
    std::vector<uint8_t> file;
    PutTag(file, "RIFF");
    // The RIFF size counts everything after its own field: 4 for "WAVE", 8 + 16 for the format
    // chunk, 8 for the data header, so 36 plus the samples.
    Put32(file, 36 + dataBytes);
    PutTag(file, "WAVE");
    PutTag(file, "fmt ");
    Put32(file, 16);
    Put16(file, tag);
    Put16(file, channels);
    Put32(file, rate);
    // Byte rate; for 22050 Hz, one channel and 16 bits that is 44100 bytes a second.
    Put32(file, rate * channels * bits / 8);
    // Bytes per frame: two channels of 8 bits give 2.
    Put16(file, uint16_t(channels * bits / 8));
    Put16(file, bits);
    PutTag(file, "data");
    Put32(file, dataBytes);
    for (uint32_t i = 0; i < dataBytes; ++i) file.push_back(uint8_t(i * 13));
    return file;
}

TEST(WaveSound, APcmFileDecodesToItsFormatAndSamples) {
    WaveSound sound;
    std::string error;
    // 44100 bytes of 16-bit mono at 22050 Hz is one second of sound.
    ASSERT_TRUE(DecodeWave(Wave(1, 1, 22050, 16, 44100), sound, error)) << error;
    EXPECT_EQ(sound.rate, 22050u);
    EXPECT_EQ(sound.channels, 1);
    EXPECT_EQ(sound.bits, 16);
    EXPECT_EQ(sound.samples.size(), 44100u);
    EXPECT_EQ(sound.samples[1], 13);
    // A chunk the player does not know is passed by; a file cut short plays its whole frames.
    std::vector<uint8_t> file = Wave(1, 2, 8000, 8, 1000);
    // A LIST chunk of 3 bytes plus one pad byte to an even length, 12 bytes in all, put right
    // after "WAVE" and before the format chunk; the outer RIFF size is left as it was.
    std::vector<uint8_t> extra{'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    file.insert(file.begin() + 12, extra.begin(), extra.end());
    // Samples start at 12 + 12 + 24 + 8 = 56, so 499 of the 1000 bytes remain; stereo 8-bit frames
    // are 2 bytes, leaving 249 whole frames, 498 bytes.
    file.resize(file.size() - 501);
    ASSERT_TRUE(DecodeWave(file, sound, error)) << error;
    EXPECT_EQ(sound.channels, 2);
    EXPECT_EQ(sound.samples.size(), 498u);
}

TEST(WaveSound, AFileThatIsNoPcmWaveIsRefusedWithItsReason) {
    std::vector<uint8_t> cutFormat = Wave(1, 1, 8000, 16, 10);
    // 12 bytes of RIFF header and 8 of chunk header leave only 10 of the format's 16 bytes.
    cutFormat.resize(30);
    // A data chunk with no format chunk ahead of it.
    std::vector<uint8_t> dataFirst;
    PutTag(dataFirst, "RIFF");
    Put32(dataFirst, 20);
    PutTag(dataFirst, "WAVE");
    PutTag(dataFirst, "data");
    Put32(dataFirst, 4);
    Put32(dataFirst, 0);
    std::vector<uint8_t> hugeChunk = Wave(1, 1, 8000, 16, 0);
    // Cutting at 36 drops the data chunk header, so the file ends in a chunk that claims almost 4
    // GB and no data chunk is ever reached.
    hugeChunk.resize(36);
    PutTag(hugeChunk, "junk");
    Put32(hugeChunk, 0xFFFFFFF0u);
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        const char* reason;
    } cases[] = {
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "not a WAV file"},
        {"empty", {}, "not a WAV file"},
        {"compressed", Wave(2, 1, 8000, 4, 100), "compressed"},
        {"three channels", Wave(1, 3, 8000, 16, 96), "not one the phone plays"},
        {"24 bits", Wave(1, 1, 8000, 24, 96), "not one the phone plays"},
        {"format cut short", cutFormat, "cut short"},
        {"samples before their format", dataFirst, "before their format"},
        {"no samples", Wave(1, 1, 8000, 16, 0), "no samples"},
        {"a chunk longer than the file", hugeChunk, "no samples"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh sound for each case, so an empty sample list shows that this failed decode left
        // nothing behind.
        WaveSound sound;
        std::string error;
        EXPECT_FALSE(DecodeWave(c.file, sound, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_TRUE(sound.samples.empty());
    }
}

// The device process with its viewer on SDL's dummy drivers, its log kept in a file, and a sound
// category of the test's own.
class DeviceSound : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // The three variables are overwritten below; their values from before the test are kept to
        // put back in TearDown.
        for (const char* name : {"SDL_VIDEODRIVER", "SDL_AUDIODRIVER", "DISPLAY"})
            if (const char* value = std::getenv(name)) saved_.emplace_back(name, value);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("DISPLAY", ":0", 1);  // the device command line opens its viewer where there is a display
        // The shell in StartDevice appends to the log, so its folder must exist first.
        std::filesystem::create_directories(Device::Current()->LogDir());
        log_ = Device::Current()->LogDir() + "/device.log";
    }
    void TearDown() override {
        // All three are removed first and only those set before are restored, so a variable the
        // test added does not outlive it.
        for (const char* name : {"SDL_VIDEODRIVER", "SDL_AUDIODRIVER", "DISPLAY"}) unsetenv(name);
        for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
        DeviceTest::TearDown();
    }

    std::unique_ptr<RunningDevice> StartDevice(const char* audioDriver) {
        // Set in this process so the child device inherits it; each test picks its audio driver
        // before starting.
        setenv("SDL_AUDIODRIVER", audioDriver, 1);
        // sh -c gives the arguments after the script as $0 and $1, here the tool and the log; exec
        // puts the tool in the shell's place, so the running process is the device itself, with
        // its output appended to the log.
        return std::make_unique<RunningDevice>("/bin/sh",
                                               std::vector<std::string>{"-c", "exec \"$0\" serve --no-shell >> \"$1\"", kTool, log_});
    }

    // A category "ControlPanel\Sounds\<name>" with its sound and script, and the sound's file.
    void AddCategory(const std::u16string& name, const std::u16string& sound, const std::u16string& script,
                     const std::vector<uint8_t>& file) {
        // An empty host path means the device path maps to no host file, and the test cannot go
        // on.
        std::string host = device.HostPath(sound.c_str());
        ASSERT_FALSE(host.empty());
        std::filesystem::create_directories(std::filesystem::path(host).parent_path());
        std::ofstream(host, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), long(file.size()));
        HKEY key = nullptr;
        std::u16string path = u"ControlPanel\\Sounds\\" + name;
        // The category's key is created, or opened if it exists, under the current user.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, 0, nullptr, &key, nullptr), 0);
        for (auto [value, text] : {std::pair{u"Category", std::u16string(u"Ring")}, std::pair{u"Sound", sound},
                                   std::pair{u"Script", script}}) {
            // The size is in bytes with the terminating null, two per UTF-16 unit: "Ring" takes (4
            // + 1) * 2 = 10.
            ASSERT_EQ(RegSetValueExW(key, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                     DWORD((text.size() + 1) * 2)),
                      0);
        }
        RegCloseKey(key);
    }

    std::string Log() const {
        // The whole log is read on each call; a log not yet written reads as empty.
        std::ifstream in(log_);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // True once the device's log holds the line, within 10 s.
    bool Logged(const std::string& line) const {
        // Polls every 5 ms, 2000 times, so the wait is about 10 s plus the time spent reading.
        for (int waited = 0; waited < 10000; waited += 5) {
            if (Log().find(line) != std::string::npos) return true;
            usleep(5000);
        }
        return false;
    }

    std::string log_;
    std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(DeviceSound, ACategoryAProgramSoundsPlaysOnTheAudioDeviceUntilItIsStopped) {
    AddCategory(u"TestRing", u"\\My Documents\\My Ringtones\\test.wav", u"f15apw3r", Wave(1, 1, 22050, 16, 44100));
    auto running = StartDevice("dummy");
    ASSERT_TRUE(running->Up());
    ChildProcess ringer(kProgram, {"ring", "RingClass", "TestRing"});
    const std::u16string playing = u"playing", stopped = u"stopped";
    ASSERT_TRUE(running->WaitForWindow(u"RingClass", &playing));
    // The line gives the decoded format of the file written above and shows that the sound
    // repeats.
    EXPECT_TRUE(Logged("sound: playing \\My Documents\\My Ringtones\\test.wav for TestRing: 22050 Hz, 16 bits, "
                       "1 channel, 44100 bytes, repeating"));
    // The tap makes the ringing program stop its category; its window's title then reads
    // "stopped".
    ASSERT_TRUE(PenTap(10, 10));
    ASSERT_TRUE(running->WaitForWindow(u"RingClass", &stopped)) << Log();
    EXPECT_TRUE(Logged("sound: stopped TestRing"));
    // With the dummy driver an audio device opened, so the device never fell back to only
    // recording.
    EXPECT_EQ(Log().find("no audio device"), std::string::npos);
}

TEST_F(DeviceSound, AFileThatIsNoWaveIsRefusedInTheDevicesLogAndStillRecorded) {
    AddCategory(u"BrokenRing", u"\\My Documents\\My Ringtones\\broken.wav", u"", {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v', 'e', '!', '!'});
    auto running = StartDevice("dummy");
    ASSERT_TRUE(running->Up());
    ChildProcess ringer(kProgram, {"ring", "RingClass", "BrokenRing"});
    const std::u16string playing = u"playing";
    ASSERT_TRUE(running->WaitForWindow(u"RingClass", &playing));
    EXPECT_TRUE(Logged("sound: cannot play \\My Documents\\My Ringtones\\broken.wav for BrokenRing: not a WAV file"));
    // Though the file was refused, the category is still recorded as the one playing.
    auto record = admin::Playing();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->category, u"BrokenRing");
}

TEST_F(DeviceSound, WithoutAnAudioDeviceTheSoundIsOnlyRecorded) {
    AddCategory(u"TestRing", u"\\My Documents\\My Ringtones\\test.wav", u"", Wave(1, 1, 8000, 8, 800));
    // An audio driver name SDL does not know, so the device opens no audio device and logs why.
    auto running = StartDevice("nosuchaudiodriver");
    ASSERT_TRUE(running->Up());
    EXPECT_TRUE(Logged("sound: no audio device ("));
    ChildProcess ringer(kProgram, {"ring", "RingClass", "TestRing"});
    const std::u16string playing = u"playing";
    ASSERT_TRUE(running->WaitForWindow(u"RingClass", &playing));
    // Waits until the program has handled its request, so the record read next holds the ring.
    ASSERT_TRUE(SyncPrograms());
    auto record = admin::Playing();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->category, u"TestRing");
    EXPECT_EQ(record->sound, u"\\My Documents\\My Ringtones\\test.wav");
    // With no audio device nothing is decoded or played, so no playing line is logged.
    EXPECT_EQ(Log().find("sound: playing"), std::string::npos);
}

}  // namespace
}  // namespace hostce::test
