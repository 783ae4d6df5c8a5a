// shell32.exe: the stand-in of the phone's shell. The device process starts it with the phone; it
// shows the home screen and the task bar until the phone stops, and ends with the device process
// that started it (a new one starts its own).
#include <hostce/win.h>
#include <sys/prctl.h>

#include <csignal>

#include "deviceproc/phoneshell.h"
#include "homescreen.h"
#include "taskbar.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // One shell on the phone.
    if (FindWindowW(hostce::kTaskBarClass, nullptr)) return 0;
    HWND home = HomeScreen::Create(instance, TaskBar::Height());
    HWND bar = home ? TaskBar::Create(instance) : nullptr;
    MSG msg{};
    while (bar && GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    if (bar) DestroyWindow(bar);
    if (home) DestroyWindow(home);
    return bar ? 0 : 1;
}
