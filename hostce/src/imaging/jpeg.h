// JPEG decoding through libjpeg, into the imaging factory's picture form.
#pragma once

#include <cstddef>
#include <memory>

#include "gdi/surface.h"

namespace hostce {

// Decodes JPEG bytes as a 32-bit top-down opaque surface. Null when the bytes do not decode or a
// side exceeds maxSide (checked before any pixel memory is taken; tooLarge then says so).
std::shared_ptr<Surface> DecodeJpeg(const void* bytes, size_t size, int maxSide, bool* tooLarge);

}  // namespace hostce
