// Registry faults, kept in the current device's registry state.
#include "registryfaults.h"

#include "device/device.h"
#include "registry/registryfaults.h"

namespace hostce::test {

void RefuseDeletingKeysWithSubkeys() { Device::Current()->Service<RegistryFaults>().leafDeletesOnly = true; }
void ClearRegistryFaults() { Device::Current()->Service<RegistryFaults>().leafDeletesOnly = false; }

}  // namespace hostce::test
