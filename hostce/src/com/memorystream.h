// A stream over bytes in memory: the contacts store's picture property and the imaging factory's
// pictures from buffers use it.
#pragma once

#include <hostce/com.h>
#include <cstdint>
#include <functional>
#include <string>

namespace hostce {

struct MemoryStreamOptions {
    bool writable = false;
    // Called by Commit with the whole content when it changed since the last commit; its result is
    // Commit's. Without it Commit keeps the bytes in the stream only.
    std::function<HRESULT(const std::string& bytes)> onCommit;
    // The most bytes the stream can hold: a write beyond writes what fits and fails with
    // STG_E_MEDIUMFULL, as a full store would.
    uint64_t capacity = UINT64_MAX;
};

// A new stream (one reference) holding bytes, its seek pointer at the start; null without memory.
// No stream holds more than 64 MB: a seek beyond fails with STG_E_INVALIDFUNCTION, and a write or
// size beyond with STG_E_MEDIUMFULL.
IStream* NewMemoryStream(std::string bytes, MemoryStreamOptions options);

}  // namespace hostce
