// Generated tones as WAV files: the small ring tones a fresh phone ships with.
#pragma once

#include <string>
#include <vector>

namespace hostce {

// One step of a tone: a sine of hz (0 is a pause) lasting ms milliseconds.
struct ToneStep {
    int hz;
    int ms;
};

// The steps one after the other as a PCM WAV file (RIFF, 8 kHz, mono, 16-bit little-endian), each
// step faded in and out over a few milliseconds so that it starts and ends without a click.
std::string ToneWave(const std::vector<ToneStep>& steps);

constexpr int kToneRate = 8000;

}  // namespace hostce
