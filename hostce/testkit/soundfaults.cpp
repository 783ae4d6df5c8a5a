// Sound API faults, kept in the current device's sound state.
#include "soundfaults.h"

#include "device/device.h"
#include "sound/soundservice.h"

namespace hostce::test {

namespace {

void Fail(SoundCall call, HRESULT result) { Device::Current()->Service<SoundService>().Fail(call, result); }

}  // namespace

void FailSndGetSound(HRESULT result) { Fail(SoundCall::GetSound, result); }
void FailSndSetSound(HRESULT result) { Fail(SoundCall::SetSound, result); }
void FailSndGetSoundFileList(HRESULT result) { Fail(SoundCall::GetSoundFileList, result); }
void ClearSoundFaults() { Device::Current()->Service<SoundService>().ClearFaults(); }

}  // namespace hostce::test
