// The device process's audio: what the phone's sound service sounds, played on the computer's
// audio device. Without a sound maker (headless) or without an audio device the device plays
// nothing, and what plays is only recorded, by the sound service itself.
#pragma once

#include <memory>
#include <string>

#include "deviceproc/wavesound.h"

namespace hostce {

class DeviceSound {
public:
    virtual ~DeviceSound() = default;
    // Plays the sound in place of whatever played, once or over and over until stopped. Never
    // waits for the sound.
    virtual void Play(const WaveSound& sound, bool repeat) = 0;
    virtual void Stop() = 0;
};

// Opens the audio device; null with the reason when there is none.
using DeviceSoundMaker = std::unique_ptr<DeviceSound> (*)(std::string& error);
void SetDeviceSoundMaker(DeviceSoundMaker maker);
DeviceSoundMaker CurrentDeviceSoundMaker();

}  // namespace hostce
