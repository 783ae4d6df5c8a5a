// The WAV tone generator.
#include "sound/tonewave.h"

#include <cmath>
#include <cstdint>

namespace hostce {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kAmplitude = 0.35 * 32767;
constexpr int kFadeSamples = kToneRate * 5 / 1000;

void Put16(std::string& out, uint32_t value) {
    out.push_back(char(value & 0xFF));
    out.push_back(char((value >> 8) & 0xFF));
}

void Put32(std::string& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

}  // namespace

std::string ToneWave(const std::vector<ToneStep>& steps) {
    std::string samples;
    for (const ToneStep& step : steps) {
        int count = step.ms > 0 ? int(int64_t(step.ms) * kToneRate / 1000) : 0;
        for (int n = 0; n < count; ++n) {
            double value = 0;
            if (step.hz > 0) {
                // A linear ramp at both ends of the step.
                int edge = n < count - 1 - n ? n : count - 1 - n;
                double envelope = edge < kFadeSamples ? double(edge) / kFadeSamples : 1.0;
                value = kAmplitude * envelope * std::sin(2 * kPi * step.hz * n / kToneRate);
            }
            Put16(samples, uint16_t(int16_t(std::lround(value))));
        }
    }

    // The canonical 44-byte header: RIFF, a 16-byte PCM "fmt " chunk, then "data".
    std::string wave = "RIFF";
    Put32(wave, uint32_t(36 + samples.size()));
    wave += "WAVEfmt ";
    Put32(wave, 16);
    Put16(wave, 1);  // PCM
    Put16(wave, 1);  // mono
    Put32(wave, kToneRate);
    Put32(wave, kToneRate * 2);  // bytes per second
    Put16(wave, 2);              // bytes per sample frame
    Put16(wave, 16);             // bits per sample
    wave += "data";
    Put32(wave, uint32_t(samples.size()));
    wave += samples;
    return wave;
}

}  // namespace hostce
