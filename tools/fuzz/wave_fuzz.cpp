// The media player's WAV header walk on any bytes: the input is the whole file, of which the
// player reads the first header's worth.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "ossvcs/wavefile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint32_t ms = 0;
    hostce::WaveLengthOf(data, std::min(size, hostce::kWaveHeaderBytes), size, &ms);
    return 0;
}
