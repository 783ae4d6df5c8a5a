// Input for tests, delivered as the phone delivers it: the pen to the capture or the window under
// it (client coordinates in lParam), keys through the hook, the hot keys and the focused window.
// Nothing is dispatched here: the program's own loop (or PumpMessages) handles what arrives.
#pragma once

#include <hostce/win.h>

namespace hostce::test {

class InputInjector {
public:
    // Screen coordinates.
    void PenDown(int x, int y);
    void PenMove(int x, int y);
    void PenUp(int x, int y);
    void Tap(int x, int y);
    void KeyDown(UINT virtualKey);
    void KeyUp(UINT virtualKey);
    void Key(UINT virtualKey);  // down, then up
};

// Translates and dispatches every message the calling thread has now, and returns.
void PumpMessages();

// Sets the device's screen (and with it the system metrics): 240 x 320 has icons of 32 and 16,
// other sizes 64 and 32, unless icon sizes are given.
void UseScreen(int width, int height, int icon = 0, int smallIcon = 0);

}  // namespace hostce::test
