// A surface's rows in its pixel and mask memory, which hold the picture bottom-up as a DIB does:
// the picture's row 0 is the memory's last.
#pragma once

#include <cstddef>

#include "framework/qorsurface.h"

inline BYTE* PixelRow(const CQorSurface& s, int y) { return s.pixels + size_t(s.Height() - 1 - y) * s.Stride(); }
inline BYTE* MaskRow(const CQorSurface& s, int y) { return s.alpha + size_t(s.Height() - 1 - y) * size_t(s.Width()); }
