// What the device plays of the sound categories the programs sound: the category's sound file,
// read from the phone's file system and decoded, handed to the audio device, and stopped when its
// category is stopped. Each step is told in the device's log.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "deviceproc/devicesound.h"

namespace hostce {

class PhoneSound {
public:
    using LogFn = std::function<void(const std::string&)>;
    // audio: null when the device has no audio device; nothing is played then.
    PhoneSound(std::unique_ptr<DeviceSound> audio, LogFn log) : audio_(std::move(audio)), log_(std::move(log)) {}

    bool Audible() const { return audio_ != nullptr; }
    // A program sounded the category: sound is a phone path or a marker, script its ring script.
    void Play(const std::u16string& category, const std::u16string& sound, const std::u16string& script);
    // Stops the category when it is the one playing.
    void Stop(const std::u16string& category);

private:
    std::unique_ptr<DeviceSound> audio_;
    LogFn log_;
    std::u16string playing_;  // the category that plays, empty for none
};

}  // namespace hostce
