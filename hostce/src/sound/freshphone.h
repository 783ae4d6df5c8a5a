// What a fresh phone holds for its sounds and the calendar state: a few generated ring tones in
// the sound folders, the first of them as the current ring tone, and "not busy".
#pragma once

namespace hostce {

class Device;

// Lays the fresh phone out once per device (a marker in the device directory, taken under a file
// lock, tells later programs it is done). Files and values that exist are never overwritten, so a
// phone the user changed stays changed. False when a step failed; the next program then tries again.
bool LayOutFreshPhone(Device& device);

}  // namespace hostce
