// The sound API's per-device state.
#include "sound/soundservice.h"

#include "sound/freshsounds.h"

namespace hostce {

void SoundService::EnsureLaidOut() {
    // Built by Device::Service under its lock, so the layout (which needs other services) runs
    // here, on the first call, and not in the constructor.
    std::call_once(laidOut_, [this] { LayOutFreshPhone(device_); });
}

void SoundService::Fail(SoundCall call, HRESULT result) {
    std::lock_guard lock(mutex_);
    faults_[int(call)] = result;
}

void SoundService::ClearFaults() {
    std::lock_guard lock(mutex_);
    for (auto& fault : faults_) fault.reset();
}

std::optional<HRESULT> SoundService::FaultFor(SoundCall call) {
    std::lock_guard lock(mutex_);
    return faults_[int(call)];
}

}  // namespace hostce
