// The phone's side of the cellular line and the sound service in a test: its lines, number and
// radio, calls offered by the network, the phone's own calls, and what the sound service plays, on
// the current device.
#pragma once

#include <optional>
#include <string>
#include <vector>

// The stand-in's phone model: the calls and the steps on them, the battery, signal and operator.
#include "../src/phone/phonemodel.h"

namespace hostce::test {

void SetLineNames(const std::vector<std::u16string>& names);
void SetOwnNumber(const std::u16string& number);
// The API version every line speaks (the phone's is 0x20000), and the cellular extension's.
void SetApiVersion(unsigned version);
void SetExtVersion(unsigned version);
void SetRadio(bool on);
bool RadioOn();
bool Registered();
std::u16string OwnNumber();
// Offers an incoming call to every line of this program open with owner privilege on the cellular
// line; the number of lines it reached.
int OfferCall(const std::u16string& number, const std::u16string& name);
// The current device's phone model, in this process: its calls and the steps on them, without the
// device process.
PhoneModel& DevicePhone();

struct SoundPlayed {
    std::u16string category, kind, sound, script;
};
// The category the sound service sounds now, if any.
std::optional<SoundPlayed> SoundPlaying();

}  // namespace hostce::test
