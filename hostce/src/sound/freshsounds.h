// What a fresh phone holds for its sounds: a few generated ring tones in the sound folders, the
// first of them as the current ring tone.
#pragma once

namespace hostce {

class Device;

// Lays the fresh phone's sounds out once per device (device/freshphone.h keeps the record). Files
// and values that exist are never overwritten, so a phone the user changed stays changed. False
// when a step failed; the next program then tries again.
bool LayOutFreshPhone(Device& device);

}  // namespace hostce
