// Where the device keeps its time zone. The time calls read and write the zone through the
// installed store; the registry installs the device's own store at program start. Without one
// the zone lives in this program's memory and starts as UTC.
#pragma once

#include <hostce/time.h>

namespace hostce {

class ZoneStore {
public:
    virtual ~ZoneStore() = default;
    // The current device's zone; a zone never set reads as UTC without daylight time.
    virtual TIME_ZONE_INFORMATION Read() = 0;
    // ERROR_SUCCESS, or the error that kept the zone from being stored.
    virtual DWORD Write(const TIME_ZONE_INFORMATION& zone) = 0;
};

// Not owned; the store lives as long as the program.
void InstallZoneStore(ZoneStore* store);
ZoneStore& CurrentZoneStore();

}  // namespace hostce
