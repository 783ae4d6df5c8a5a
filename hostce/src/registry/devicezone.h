// The device's time zone as the registry keeps it, for the time calls.
#pragma once

namespace hostce {

// Makes the registry the store of the time calls' zone.
void InstallRegistryZoneStore();

}  // namespace hostce
