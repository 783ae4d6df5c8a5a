// Injected registry behaviour, for tests of callers that must not lean on the stand-in deleting a
// key's whole subtree by itself.
#pragma once

#include <atomic>

namespace hostce {

class Device;

class RegistryFaults {
public:
    explicit RegistryFaults(Device&) {}
    // RegDeleteKeyW refuses a key that still has subkeys, as a registry that deletes only leaf
    // keys does.
    std::atomic<bool> leafDeletesOnly{false};
    // RegCreateKeyExW fails (ERROR_ACCESS_DENIED), for a key that exists as for a new one.
    std::atomic<bool> refuseCreates{false};
};

}  // namespace hostce
