// A WAV file as the device plays it: its PCM samples and their format. The file comes from the
// phone's file system, which any program may have written, so every field is checked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hostce {

struct WaveSound {
    uint32_t rate = 0;      // frames a second
    uint16_t channels = 0;  // 1 or 2
    uint16_t bits = 0;      // 8 (unsigned) or 16 (signed, little-endian)
    std::vector<uint8_t> samples;
};

// The largest sound file the device reads.
constexpr size_t kMaxWaveFile = 32 * 1024 * 1024;

// Decodes an uncompressed PCM WAV file; false with the reason when it is not one the device plays.
bool DecodeWave(const std::vector<uint8_t>& file, WaveSound& sound, std::string& error);

}  // namespace hostce
