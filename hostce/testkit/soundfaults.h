// Failures of the shell's sound API on the current device, for tests of the callers' fallbacks.
// A fault lasts until ClearSoundFaults() or the end of the test's device.
#pragma once

#include <hostce/types.h>

namespace hostce::test {

// SndGetSound fails with result and reports an all-zero record.
void FailSndGetSound(HRESULT result = E_FAIL);
// SndSetSound fails with result and leaves the current sound alone.
void FailSndSetSound(HRESULT result = E_FAIL);
// SndGetSoundFileList fails with result and hands out no list.
void FailSndGetSoundFileList(HRESULT result = E_FAIL);
void ClearSoundFaults();

}  // namespace hostce::test
