// The message box drawn on the device's screen, as an end-to-end test finds and answers it.
#pragma once

#include <hostce/deviceprocess.h>
#include <hostce/win.h>

#include <optional>
#include <string>

namespace hostce::test {

// The shown message box with this caption, waited for up to timeoutMs.
std::optional<DeviceWindow> WaitForMessageBox(const std::u16string& caption, int timeoutMs = 10000);
// The middle of the box's button that gives the answer (the box asked with the MB_ type) on the
// screen; nothing when the type has no such button.
std::optional<POINT> MessageBoxButtonPoint(const DeviceWindow& box, UINT type, int answer);
// Taps that button as the user would; false when there is none or the tap went nowhere.
bool TapMessageBoxButton(const DeviceWindow& box, UINT type, int answer);

}  // namespace hostce::test
