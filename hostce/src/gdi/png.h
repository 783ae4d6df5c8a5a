// Surfaces to and from PNG files: screenshots, reference pictures of tests.
#pragma once

#include <memory>
#include <string>

#include "gdi/surface.h"

namespace hostce {

// Writes the surface's colours as an 8-bit RGB PNG (16-bit pixels widened by the usual rule); the
// path "-" is standard output.
bool SavePng(const Surface& surface, const std::string& path);
// Reads a PNG as a 24-bit bottom-up surface, alpha dropped; null when it cannot be read.
std::shared_ptr<Surface> LoadPng(const std::string& path);
// Decodes PNG bytes as a 32-bit top-down surface with straight (not premultiplied) alpha; hasAlpha
// tells whether the file has an alpha channel or transparency. Null when the bytes do not decode
// or a side exceeds maxSide.
std::shared_ptr<Surface> DecodePng(const void* bytes, size_t size, int maxSide, bool* hasAlpha);

}  // namespace hostce
