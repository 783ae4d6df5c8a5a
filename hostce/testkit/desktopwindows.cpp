// The test's own desktop, read through the stand-in's desktop.
#include "desktopwindows.h"

#include "win/desktop.h"

namespace hostce::test {

std::vector<HWND> DesktopZOrder() { return CurrentDesktop().ZOrder(); }

DWORD DesktopFullScreenState(HWND window) { return CurrentDesktop().FullScreenState(window); }

}  // namespace hostce::test
