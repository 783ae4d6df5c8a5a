// Registry faults, kept in the current device's registry state.
#include "registryfaults.h"

#include "device/device.h"
#include "registry/injectedfaults.h"

namespace hostce::test {

void RefuseDeletingKeysWithSubkeys() { Device::Current()->Service<RegistryFaults>().leafDeletesOnly = true; }
void RefuseCreatingKeys() { Device::Current()->Service<RegistryFaults>().refuseCreates = true; }
void ClearRegistryFaults() {
    auto& faults = Device::Current()->Service<RegistryFaults>();
    faults.leafDeletesOnly = false;
    faults.refuseCreates = false;
}

}  // namespace hostce::test
