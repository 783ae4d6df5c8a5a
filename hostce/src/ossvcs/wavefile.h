// The length of a PCM WAV file from its first bytes: the player reads no more than a header's
// worth of a file, and the file may be anything a user or another program put on the phone.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hostce {

// The player reads no more than this of a file to find its length.
constexpr size_t kWaveHeaderBytes = 4096;

// The length in ms of the WAV file whose first headSize bytes are head (at most kWaveHeaderBytes,
// fewer only when the file is that short) and whose whole length is fileSize: the "data" chunk's
// bytes that the file really holds, at the byte rate of the "fmt " chunk before it. False when the
// bytes are no RIFF WAVE, when no whole "fmt " chunk with a byte rate comes before a "data" chunk
// within the head, or when a chunk's length leads outside the file. Every field is read inside
// head; a length past the file or near 2^32 ends the walk, never wraps it. A length beyond
// 0xFFFFFFFF ms is that many.
bool WaveLengthOf(const unsigned char* head, size_t headSize, uint64_t fileSize, uint32_t* ms);

}  // namespace hostce
