// Input as the phone delivers it: the pen to the capture or the window under it, keys through the
// keyboard hooks, then the hot keys, then the focused window of the foreground window.
#pragma once

#include <hostce/win.h>

#include <vector>

#include "win/desktop.h"

namespace hostce {

// message is WM_LBUTTONDOWN, WM_MOUSEMOVE or WM_LBUTTONUP; the point is on the screen. Moves
// count only while the pen is down.
void InjectPen(UINT message, POINT screenPoint);
// With a device process the key goes to the device, which routes it across programs; alone, the
// program routes it itself.
void InjectKey(UINT virtualKey, bool up, bool injected);
// The key in this program: when wholeWay its hooks and the hot keys, then the focus of the
// foreground window (without wholeWay the device process has run the rest of the way).
void InjectKeyHere(UINT virtualKey, bool up, bool injected, bool wholeWay);
// Runs the key through the hooks, the first of them first, on the calling thread; non-zero when a
// hook took it.
LRESULT CallKeyboardHooks(std::vector<KeyboardHook>& hooks, UINT virtualKey, bool up, bool injected);

}  // namespace hostce
