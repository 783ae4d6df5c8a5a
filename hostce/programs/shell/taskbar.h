// The task bar strip at the top of the screen: the signal, the battery and the time, from the
// phone's state values. It is topmost, and the device process tells it when a full-screen window
// in front hides it.
#pragma once

#include <hostce/win.h>

class TaskBar {
public:
    // The strip's height on this screen: 26 pixels at 240 x 320, twice that on the larger screens.
    static int Height();
    // Registers the class and makes the strip, watching the values it shows.
    static HWND Create(HINSTANCE instance);

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static void Paint(HWND window);
};
