// Input as the phone delivers it: the pen to the capture or the window under it, keys through the
// keyboard hooks, then the hot keys, then the focused window of the foreground window.
#pragma once

#include <hostce/win.h>

namespace hostce {

// message is WM_LBUTTONDOWN, WM_MOUSEMOVE or WM_LBUTTONUP; the point is on the screen. Moves
// count only while the pen is down.
void InjectPen(UINT message, POINT screenPoint);
// With a device process the key goes to the device, which routes it across programs; alone, the
// program routes it itself.
void InjectKey(UINT virtualKey, bool up, bool injected);
// The key in this program: its hooks, then (when hotKeys) the hot keys, then the focus of the
// foreground window.
void InjectKeyHere(UINT virtualKey, bool up, bool injected, bool hotKeys);

}  // namespace hostce
