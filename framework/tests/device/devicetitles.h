// What the framework's end-to-end tests read from the device: the titles in which the test programs
// tell what happened to them.
#pragma once

#include <devicesteps.h>
#include <runningdevice.h>

#include <optional>
#include <string>
#include <vector>

namespace hostce::test {

inline std::string TitleNow(const std::u16string& className) {
    auto w = FindDeviceWindow("", className);
    return w ? std::string(w->title.begin(), w->title.end()) : "(none)";
}

// The class of the window in front.
inline std::string ForegroundNow() {
    auto front = FrontWindow();
    return front ? std::string(front->className.begin(), front->className.end()) : "(none)";
}

// Waits (up to 10 s) until the window of the class has the title.
inline bool WaitForTitle(const RunningDevice& running, const std::u16string& className, const std::string& title) {
    std::u16string wide(title.begin(), title.end());
    return running.WaitForWindow(className, &wide).has_value();
}

}  // namespace hostce::test
