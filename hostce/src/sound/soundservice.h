// The sound API's state on one device: the one-time layout of a fresh phone's sounds, and the
// failures tests ask the calls to report.
#pragma once

#include <hostce/types.h>
#include <mutex>
#include <optional>

namespace hostce {

class Device;

enum class SoundCall { GetSound = 0, SetSound = 1, GetSoundFileList = 2 };

class SoundService {
public:
    explicit SoundService(Device& device) : device_(device) {}

    // Lays out the fresh phone's sounds the first time this program uses them on the device (the
    // layout itself runs once per device, see device/freshphone.h).
    void EnsureLaidOut();

    // A failure the call reports until ClearFaults; none when it is to run normally.
    void Fail(SoundCall call, HRESULT result);
    void ClearFaults();
    std::optional<HRESULT> FaultFor(SoundCall call);

private:
    Device& device_;
    std::once_flag laidOut_;
    std::mutex mutex_;
    std::optional<HRESULT> faults_[3];
};

}  // namespace hostce
