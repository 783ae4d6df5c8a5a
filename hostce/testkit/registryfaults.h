// Registry behaviour on the current device for tests of callers that walk the registry themselves.
// A fault lasts until ClearRegistryFaults() or the end of the test's device.
#pragma once

namespace hostce::test {

// RegDeleteKeyW refuses (ERROR_ACCESS_DENIED) a key that still has subkeys.
void RefuseDeletingKeysWithSubkeys();
// RegCreateKeyExW refuses (ERROR_ACCESS_DENIED) every key, existing or new.
void RefuseCreatingKeys();
void ClearRegistryFaults();

}  // namespace hostce::test
