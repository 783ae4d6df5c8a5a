// The WAV header walk of the media player: chunk by chunk within the bytes read, in 64 bits.
#include "ossvcs/wavefile.h"

#include <algorithm>
#include <cstring>

namespace hostce {

namespace {

uint32_t Le32(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

}  // namespace

bool WaveLengthOf(const unsigned char* head, size_t headSize, uint64_t fileSize, uint32_t* ms) {
    if (!head || !ms) return false;
    // What was read is never more than the file holds.
    const uint64_t size = std::min<uint64_t>(headSize, fileSize);
    if (size < 12 || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) return false;
    uint32_t byteRate = 0;
    for (uint64_t at = 12; at + 8 <= size;) {
        const unsigned char* chunk = head + at;
        const uint64_t length = Le32(chunk + 4);
        const uint64_t body = at + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The byte rate is the third field of the format: the whole format must be read.
            if (length < 16 || body + 16 > size) return false;
            byteRate = Le32(chunk + 8 + 8);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!byteRate) return false;
            // A length past the end of the file counts what the file holds.
            const uint64_t held = std::min(length, fileSize - body);
            *ms = uint32_t(std::min<uint64_t>(held * 1000 / byteRate, 0xFFFFFFFFu));
            return true;
        }
        // The next chunk starts after this one's body and its pad byte; one that would start past
        // the file ends the walk.
        const uint64_t next = body + length + (length & 1);
        if (next > fileSize) return false;
        at = next;
    }
    return false;
}

}  // namespace hostce
