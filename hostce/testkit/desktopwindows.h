// The desktop of the test's own process, as a test reads it without the device process: the
// top-level windows in z-order and the full-screen state each window set.
#pragma once

#include <hostce/win.h>

#include <vector>

namespace hostce::test {

// Topmost first.
std::vector<HWND> DesktopZOrder();
// The SHFS_ flags the window last set (0 when none).
DWORD DesktopFullScreenState(HWND window);

}  // namespace hostce::test
