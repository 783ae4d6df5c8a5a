// The test kit's view of the phone's radio, lines and sound service on the current device.
#include "phoneline.h"

#include "device/device.h"
#include "ossvcs/categoryplayer.h"
#include "tapi/phoneradio.h"
#include "tapi/tapistate.h"

namespace hostce::test {

namespace {

// Radio and DevicePhone look their service up on the current device at each call.
PhoneRadio& Radio() { return Device::Current()->Service<PhoneRadio>(); }

}  // namespace

PhoneModel& DevicePhone() { return Device::Current()->Service<PhoneModel>(); }

void SetLineNames(const std::vector<std::u16string>& names) {
    // Each setter changes only its own field of the phone record through Change, leaving the other
    // fields as they were.
    Radio().Change([&](PhoneRecord& phone) { phone.lines = names; });
}
void SetOwnNumber(const std::u16string& number) {
    Radio().Change([&](PhoneRecord& phone) { phone.number = number; });
}
void SetApiVersion(unsigned version) {
    Radio().Change([&](PhoneRecord& phone) { phone.apiVersion = version; });
}
void SetExtVersion(unsigned version) {
    Radio().Change([&](PhoneRecord& phone) { phone.extVersion = version; });
}
// Registration follows the radio switch, so after SetRadio the two are always equal.
void SetRadio(bool on) {
    Radio().Change([&](PhoneRecord& phone) {
        phone.radioOn = on;
        phone.registered = on;
    });
}
// Each getter reads the whole record and returns one field of it.
bool RadioOn() { return Radio().Read().radioOn; }
bool Registered() { return Radio().Read().registered; }
std::u16string OwnNumber() { return Radio().Read().number; }

int OfferCall(const std::u16string& number, const std::u16string& name) {
    // Goes through TapiState::Get() instead of the current device's services.
    return TapiState::Get().OfferCall(number, name);
}

std::optional<SoundPlayed> SoundPlaying() {
    // Copies the four strings of the sound service's current entry; nothing when Playing() yields
    // none.
    auto playing = Device::Current()->Service<CategoryPlayer>().Playing();
    if (!playing) return std::nullopt;
    return SoundPlayed{playing->category, playing->kind, playing->sound, playing->script};
}

}  // namespace hostce::test
