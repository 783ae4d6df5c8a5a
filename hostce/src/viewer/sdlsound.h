// The device's audio on SDL: one audio device opened when the device starts, fed by SDL's audio
// thread from the sound that plays now, converted to the device's format when it starts.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "deviceproc/devicesound.h"

namespace hostce {

class SdlSound final : public DeviceSound {
public:
    // Null with SDL's reason when there is no audio device.
    static std::unique_ptr<SdlSound> Open(std::string& error);
    ~SdlSound() override;

    void Play(const WaveSound& sound, bool repeat) override;
    void Stop() override;

private:
    SdlSound() = default;
    static void Fill(void* self, uint8_t* stream, int length);

    uint32_t device_ = 0;
    int format_ = 0, channels_ = 0, rate_ = 0;
    uint8_t silence_ = 0;
    // Read by SDL's audio thread under the device's lock.
    std::vector<uint8_t> samples_;
    size_t at_ = 0;
    bool repeat_ = false;
};

// The device's sound maker with the viewer.
std::unique_ptr<DeviceSound> OpenSdlSound(std::string& error);

}  // namespace hostce
