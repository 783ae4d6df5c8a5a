// Steps on the running phone played from the test itself, through the client calls the device's
// command line makes for launch and drag, without a start of the command line for each step.
#pragma once

#include <hostce/deviceprocess.h>
#include <hostce/kernel.h>
#include <hostce/win.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

namespace ringhosttest {

// Starts the phone program of the name, as the command line's launch does; true when it started.
inline bool Launch(const std::u16string& name) {
    PROCESS_INFORMATION started{};
    std::u16string line;
    if (!CreateProcessW(name.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &started))
        return false;
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return true;
}

// The pen put down at the first point, moved in even steps (one every 10 ms of the drag's time)
// to the second and lifted there, as the command line's drag moves it; false when no window took
// the pen where it went down.
inline bool Drag(POINT from, POINT to, int ms = 300) {
    if (!hostce::SendDevicePen(WM_LBUTTONDOWN, from.x, from.y)) return false;
    int steps = std::max(1, ms / 10);
    POINT at = from;
    for (int i = 1; i <= steps; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms / steps));
        at = POINT{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps};
        hostce::SendDevicePen(WM_MOUSEMOVE, at.x, at.y);
    }
    return hostce::SendDevicePen(WM_LBUTTONUP, at.x, at.y);
}

}  // namespace ringhosttest
