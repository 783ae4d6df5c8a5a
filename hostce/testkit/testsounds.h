// Sound files for tests to put on the phone, made by the stand-in's own tone writer.
#pragma once

#include <string>

namespace hostce::test {

// A WAV file's bytes (8 kHz mono 16-bit PCM) that sound one tone of the frequency for ms
// milliseconds.
std::string ToneWavBytes(int hz, int ms);

}  // namespace hostce::test
