// Reading PCM WAV files: the RIFF chunks, the format chunk and the samples.
#include "deviceproc/wavesound.h"

#include <cstring>

namespace hostce {

namespace {

// Reads a little-endian number, the byte order RIFF uses. The caller keeps p and the bytes after
// it inside the file.
uint32_t U32At(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t U16At(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace

bool DecodeWave(const std::vector<uint8_t>& file, WaveSound& sound, std::string& error) {
    // Cleared first, so a failed decode leaves no fields from a sound decoded earlier into the
    // same struct.
    sound = WaveSound{};
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0) {
        error = "not a WAV file (no RIFF WAVE header)";
        return false;
    }
    const uint8_t* p = file.data();
    size_t size = file.size(), at = 12;
    bool haveFormat = false;
    uint16_t blockAlign = 0;
    // Chunks follow one another, each padded to an even length; a chunk is read only as far as the
    // file holds it.
    while (at + 8 <= size) {
        const uint8_t* chunk = p + at;
        uint32_t length = U32At(chunk + 4);
        size_t body = at + 8;
        // This cannot wrap, because the loop runs only while the 8-byte chunk header fits. So left
        // is what the file really holds after the header, whatever length claims.
        size_t left = size - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // Both the declared length and the bytes present must cover the 16 bytes read below.
            if (length < 16 || left < 16) {
                error = "its format chunk is cut short";
                return false;
            }
            uint16_t tag = U16At(p + body);
            sound.channels = U16At(p + body + 2);
            sound.rate = U32At(p + body + 4);
            blockAlign = U16At(p + body + 12);
            sound.bits = U16At(p + body + 14);
            if (tag != 1) {
                error = "its samples are compressed (format " + std::to_string(tag) + "); only PCM is played";
                return false;
            }
            // The blockAlign check ties the frame size to the format. For example, 2 channels at
            // 16 bits give 2 * 16 / 8 = 4 bytes a frame. It also keeps blockAlign above zero for
            // the modulo below.
            if (sound.channels < 1 || sound.channels > 2 || (sound.bits != 8 && sound.bits != 16) ||
                sound.rate < 1000 || sound.rate > 192000 || blockAlign != sound.channels * sound.bits / 8) {
                error = "its format is not one the phone plays (" + std::to_string(sound.channels) + " channels, " +
                        std::to_string(sound.bits) + " bits, " + std::to_string(sound.rate) + " Hz)";
                return false;
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) {
                error = "its samples come before their format";
                return false;
            }
            // A file cut short plays what it holds, in whole frames.
            size_t bytes = length < left ? length : left;
            // For example, stereo 16-bit with 1023 bytes left becomes 1020 bytes, which is 255
            // frames.
            bytes -= bytes % blockAlign;
            if (bytes == 0) {
                error = "it holds no samples";
                return false;
            }
            sound.samples.assign(p + body, p + body + bytes);
            return true;
        }
        // A chunk other than data that runs past the end of the file ends the walk.
        if (length > left) break;
        // An odd length skips its pad byte. A chunk of length 5 puts the next header at body + 6.
        at = body + length + (length & 1);
    }
    error = haveFormat ? "it holds no samples" : "it has no format chunk";
    return false;
}

}  // namespace hostce
