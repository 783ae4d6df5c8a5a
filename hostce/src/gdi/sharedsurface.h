// Surfaces in shared memory: a window's surface that its program draws and the device process
// composes, and the composed screen that programs read. The memory is a sealed memfd, so the
// side that maps another's surface knows it can neither shrink nor grow under it. Shared surfaces
// are top-down (memory row 0 is the picture's first row).
#pragma once

#include <memory>

#include "gdi/surface.h"

namespace hostce {

// The largest side of a shared surface either side accepts.
constexpr int kMaxSharedSide = 4096;

// A new zeroed surface in its own memfd, mapped for reading and writing; fd is the memfd (the
// caller owns it). Null, with fd -1, when it cannot be made.
std::shared_ptr<Surface> NewSharedSurface(int width, int height, int bpp, int& fd);

// Maps a surface another process made, after checking what it says against the memfd: the sides
// within 1..kMaxSharedSide, a depth of 16, 24 or 32, a stride that holds a row, memory that holds
// every row and seals that keep it so. Null when any of it fails. The descriptor stays the caller's.
std::shared_ptr<Surface> MapSharedSurface(int fd, int width, int height, int bpp, int stride, bool writable);

}  // namespace hostce
