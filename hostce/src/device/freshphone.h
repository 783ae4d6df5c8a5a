// The layout of a fresh phone: each service that has something on a new phone (sounds, state
// values) lays its part out once per device, under one lock, so that programs starting together
// never lay out the same part twice and a phone the user changed stays changed.
#pragma once

#include <functional>

namespace hostce {

class Device;

// Runs layOut unless the device records the part as laid out; records it when layOut succeeds.
// The record is the file "fresh-phone" in the device directory, one part name a line; it is also
// the lock. True when the part is laid out (now or before). layOut must not lay out other parts.
bool LayOutFreshPart(Device& device, const char* part, const std::function<bool()>& layOut);

}  // namespace hostce
