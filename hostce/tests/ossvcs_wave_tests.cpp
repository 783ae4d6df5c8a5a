// The media player's WAV header walk, against headers a damaged or hostile file may carry: every
// field is read inside what was read, and no chunk length makes the walk wrap or run for ever.
#include <devicetest.h>
#include <gtest/gtest.h>
#include <phonefiles.h>
#include <phoneline.h>

#include <hostce/com.h>
#include <hostce/wmp.h>

#include <cstdint>
#include <string>

#include "ossvcs/wavefile.h"

namespace {

// Encodes v least significant byte first, as RIFF lengths are stored; 8000 (0x1F40) becomes the
// bytes 40 1F 00 00.
std::string Le32(uint32_t v) {
    return std::string{char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16 & 0xFF), char(v >> 24 & 0xFF)};
}

// The length is written exactly as given, whatever the body's real size, so a case can claim a
// length the file does not hold.
std::string Chunk(const char* id, uint32_t length, const std::string& body) { return id + Le32(length) + body; }

// A PCM format body of 16 bytes at the given byte rate.
std::string Format(uint32_t byteRate) {
    // Standard PCM layout: format tag 1, one channel, a sample rate of byteRate / 2, the byte
    // rate, a block align of 2 and 16 bits per sample; Format(8000) gives a sample rate of 4000.
    return std::string("\x01\x00\x01\x00", 4) + Le32(byteRate / 2) + Le32(byteRate) + std::string("\x02\x00\x10\x00", 4);
}

// The RIFF size counts "WAVE" and the chunks, hence size + 4; the first chunk starts at offset 12.
std::string Riff(const std::string& chunks) { return "RIFF" + Le32(uint32_t(chunks.size() + 4)) + "WAVE" + chunks; }

struct Length {
    bool known;
    uint32_t ms;
};

// Only the first kWaveHeaderBytes are passed, as one read of the file would give, together with
// the whole file's size. ms starts at 12345, so a walk that reports a length without writing one
// would show; an unknown result is reported as 0.
Length Of(const std::string& file) {
    std::string head = file.substr(0, hostce::kWaveHeaderBytes);
    uint32_t ms = 12345;
    bool known = hostce::WaveLengthOf(reinterpret_cast<const unsigned char*>(head.data()), head.size(), file.size(), &ms);
    return {known, known ? ms : 0};
}

}  // namespace

TEST(WaveHeader, HostileHeadersAreReadInsideTheFileAndEndTheWalk) {
    const std::string fmt8000 = Chunk("fmt ", 16, Format(8000));
    // "fmt " whose byte rate would lie past the 4096 bytes read: the chunk starts at 4080.
    const std::string padTo4080 = Chunk("JUNK", 4080 - 12 - 8, std::string(4080 - 20, '\0'));
    // Worked cases: 8000 data bytes at 8000 bytes a second give 1000 ms; the odd LIST body of 3
    // bytes is followed by its pad byte, and 800 bytes give 100 ms. A data length of 0xFFFFFFFF
    // counts only the bytes held, so 4000 bytes give 500 ms and 5000 bytes at 1 byte a second give
    // 5,000,000 ms. A length of 0xFFFFFFF8 plus its 8-byte header wraps to 0, which would lead the
    // walk back to the same chunk, so the walk must end and report no length.
    struct Case {
        const char* what;
        std::string file;
        Length length;
    } const cases[] = {
        {"a plain file", Riff(fmt8000 + Chunk("data", 8000, std::string(8000, 'x'))), {true, 1000}},
        {"a chunk before the format, with its pad byte",
         Riff(Chunk("LIST", 3, "abc") + std::string(1, '\0') + fmt8000 + Chunk("data", 800, std::string(800, 'x'))),
         {true, 100}},
        {"a data length past the file counts what the file holds",
         Riff(fmt8000 + Chunk("data", 0xFFFFFFFF, std::string(4000, 'x'))),
         {true, 500}},
        {"a huge data length at one byte a second is capped, not wrapped",
         Riff(Chunk("fmt ", 16, Format(1)) + Chunk("data", 0xFFFFFFFF, std::string(5000, 'x'))),
         {true, 5000000}},
        {"the 36-byte file: a format length of 0xFFFFFFF8", Riff(Chunk("fmt ", 0xFFFFFFF8, Format(8000))), {false, 0}},
        {"a chunk length that wraps to the same chunk",
         Riff(Chunk("JUNK", 0xFFFFFFF8, "") + fmt8000 + Chunk("data", 8, std::string(8, 'x'))),
         {false, 0}},
        {"an odd length near 2^32", Riff(Chunk("JUNK", 0xFFFFFFFF, "") + fmt8000), {false, 0}},
        {"the format at offset 4080 of a longer file",
         Riff(padTo4080 + fmt8000 + Chunk("data", 8, std::string(8, 'x'))),
         {false, 0}},
        {"the format cut by the end of the file", Riff(fmt8000).substr(0, 30), {false, 0}},
        {"a format shorter than 16 bytes", Riff(Chunk("fmt ", 8, Format(8000).substr(0, 8)) + Chunk("data", 8, "12345678")),
         {false, 0}},
        {"a byte rate of 0", Riff(Chunk("fmt ", 16, Format(0)) + Chunk("data", 8, "12345678")), {false, 0}},
        {"data before any format", Riff(Chunk("data", 8, "12345678") + fmt8000), {false, 0}},
        {"no data chunk", Riff(fmt8000), {false, 0}},
        {"a chunk header cut short", Riff(fmt8000 + "dat"), {false, 0}},
        {"not RIFF", "RIFX" + Le32(4) + "WAVE" + fmt8000, {false, 0}},
        {"eleven bytes", std::string("RIFF\0\0\0\0WAV", 11), {false, 0}},
        {"nothing", "", {false, 0}},
    };
    // Each case runs under its own trace label so a failure names it; ms is checked as well, so an
    // unknown result must come out as 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Length got = Of(c.file);
        EXPECT_EQ(got.known, c.length.known);
        EXPECT_EQ(got.ms, c.length.ms);
    }
    // The bytes read never count as more than the file holds.
    std::string plain = Riff(fmt8000 + Chunk("data", 8000, std::string(8000, 'x')));
    uint32_t ms = 0;
    // All the bytes are passed, but the file size is given as 30; the format chunk ends at 12 + 8
    // + 16 = 36, so the walk must stop at 30 and report no length.
    EXPECT_FALSE(hostce::WaveLengthOf(reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), 30, &ms));
}

// A fixture that adds nothing to DeviceTest.
class WavePlayer : public hostce::test::DeviceTest {};

// The ring-tone preview's road: the player refuses a damaged file at once and plays a good one.
TEST_F(WavePlayer, ADamagedFileIsRefusedAtOnceAndAGoodOneStillPlays) {
    // COM is initialised for this thread before the media player object is created in process.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, 0)));
    IWMPPlayer* player = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_WindowsMediaPlayer, nullptr, CLSCTX_INPROC_SERVER, IID_IWMPPlayer,
                               reinterpret_cast<void**>(&player)),
              S_OK);
    // 12 bytes of RIFF header, 8 of chunk header and 16 of format body make 36, while the format
    // chunk claims 0xFFFFFFF8 bytes: the wrapping case from the table above.
    const std::string damaged = Riff(Chunk("fmt ", 0xFFFFFFF8, Format(8000)));
    ASSERT_EQ(damaged.size(), 36u);
    ASSERT_TRUE(hostce::test::WritePhoneFile(u"\\My Documents\\damaged.wav", damaged));
    ASSERT_TRUE(hostce::test::WritePhoneFile(
        u"\\My Documents\\good.wav", Riff(Chunk("fmt ", 16, Format(8000)) + Chunk("data", 800, std::string(800, 'x')))));
    BSTR url = SysAllocString(u"\\My Documents\\damaged.wav");
    // The damaged file is refused with E_FAIL and nothing is recorded as playing; the good file
    // after it still plays, so a refusal leaves the player usable.
    EXPECT_EQ(player->put_URL(url), E_FAIL);
    SysFreeString(url);
    EXPECT_FALSE(hostce::test::SoundPlaying());
    url = SysAllocString(u"\\My Documents\\good.wav");
    EXPECT_EQ(player->put_URL(url), S_OK);
    SysFreeString(url);
    auto playing = hostce::test::SoundPlaying();
    ASSERT_TRUE(playing);
    EXPECT_EQ(playing->sound, u"\\My Documents\\good.wav");
    // The player is released before CoUninitialize, while COM is still initialised on this thread.
    player->Release();
    CoUninitialize();
}
