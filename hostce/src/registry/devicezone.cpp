// The device's time zone, kept in the registry where the phone keeps it ("Time"
// "TimeZoneInformation" under HKLM), so every program on the device sees one zone. Installed as
// the time calls' zone store when the program starts.
#include <hostce/reg.h>

#include <mutex>

#include "core/boundary.h"
#include "device/device.h"
#include "registry/devicezone.h"
#include "time/zonestore.h"

namespace hostce {

namespace {

constexpr char16_t kZoneKey[] = u"Time";
constexpr char16_t kZoneValue[] = u"TimeZoneInformation";

// Read once per device (after the service is built: reading the registry builds another service)
// and replaced when this program sets it.
struct DeviceZone {
    explicit DeviceZone(Device&) {}
    std::mutex mutex;
    bool loaded = false;
    TIME_ZONE_INFORMATION zone{};
};

TIME_ZONE_INFORMATION ReadStoredZone() {
    TIME_ZONE_INFORMATION stored{};
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kZoneKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return stored;
    DWORD size = sizeof stored, type = 0;
    if (RegQueryValueExW(key, kZoneValue, nullptr, &type, reinterpret_cast<BYTE*>(&stored), &size) != ERROR_SUCCESS ||
        type != REG_BINARY || size != sizeof stored)
        stored = TIME_ZONE_INFORMATION{};
    RegCloseKey(key);
    return stored;
}

class RegistryZoneStore final : public ZoneStore {
public:
    TIME_ZONE_INFORMATION Read() override {
        return Guarded(TIME_ZONE_INFORMATION{}, [] {
            auto& state = Device::Current()->Service<DeviceZone>();
            {
                std::lock_guard lock(state.mutex);
                if (state.loaded) return state.zone;
            }
            TIME_ZONE_INFORMATION stored = ReadStoredZone();
            std::lock_guard lock(state.mutex);
            if (!state.loaded) {
                state.zone = stored;
                state.loaded = true;
            }
            return state.zone;
        });
    }

    DWORD Write(const TIME_ZONE_INFORMATION& zone) override {
        return Guarded<DWORD>(ERROR_NOT_ENOUGH_MEMORY, [&]() -> DWORD {
            HKEY key = nullptr;
            LONG opened =
                RegCreateKeyExW(HKEY_LOCAL_MACHINE, kZoneKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
            if (opened != ERROR_SUCCESS) return DWORD(opened);
            LONG written =
                RegSetValueExW(key, kZoneValue, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&zone), sizeof zone);
            RegCloseKey(key);
            if (written != ERROR_SUCCESS) return DWORD(written);
            auto& state = Device::Current()->Service<DeviceZone>();
            std::lock_guard lock(state.mutex);
            state.zone = zone;
            state.loaded = true;
            return ERROR_SUCCESS;
        });
    }
};

}  // namespace

void InstallRegistryZoneStore() {
    static auto* store = new RegistryZoneStore;  // never destroyed: time is read until the program ends
    InstallZoneStore(store);
}

}  // namespace hostce
