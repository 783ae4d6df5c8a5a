// The phone's clipboard text as the device keeps it: one file of the device directory, UTF-8,
// replaced whole on every change; "<file>.lock" is held by the program that has it open.
#pragma once

#include <string>

#include "device/device.h"

namespace hostce {

inline std::string ClipboardPath(const Device& device) { return device.Root() + "/clipboard"; }

}  // namespace hostce
