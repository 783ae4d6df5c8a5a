// What the framework's end-to-end tests read from the device: the windows it lists now, and the
// titles in which the test programs tell what happened to them.
#pragma once

#include <runningdevice.h>

#include <optional>
#include <string>
#include <vector>

namespace hostce::test {

// Every window the device lists now, topmost first; empty when no device process answers.
inline std::vector<DeviceWindow> WindowsNow() {
    std::vector<DeviceWindow> windows;
    std::vector<DeviceProgram> programs;
    ListDeviceWindows(windows, programs);
    return windows;
}

// The first window of the class now, without waiting.
inline std::optional<DeviceWindow> WindowNow(const std::u16string& className) {
    for (const auto& w : WindowsNow())
        if (w.className == className) return w;
    return std::nullopt;
}

inline std::string TitleNow(const std::u16string& className) {
    auto w = WindowNow(className);
    return w ? std::string(w->title.begin(), w->title.end()) : "(none)";
}

// The class of the window in front.
inline std::string ForegroundNow() {
    for (const auto& w : WindowsNow())
        if (w.foreground) return std::string(w.className.begin(), w.className.end());
    return "(none)";
}

// Waits (up to 10 s) until the window of the class has the title.
inline bool WaitForTitle(const RunningDevice& running, const std::u16string& className, const std::string& title) {
    std::u16string wide(title.begin(), title.end());
    return running.WaitForWindow(className, &wide).has_value();
}

}  // namespace hostce::test
