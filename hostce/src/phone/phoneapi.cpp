// The phone API's make-call request (on the device process's phone while it runs, so the phone
// application shows the call) and the power status, over the phone model.
#include <hostce/kernel.h>
#include <hostce/phone.h>
#include <hostce/phonenetwork.h>
#include <hostce/power.h>

#include "core/boundary.h"
#include "device/device.h"
#include "phone/phonemodel.h"

using namespace hostce;

// A null info, a cbSize other than this struct's size, or no destination is refused before
// anything is dialed. A radio that is off and a busy phone both map to ERROR_BUSY, and any other
// failure becomes ERROR_WRITE_FAULT.
LONG PhoneMakeCall(PHONEMAKECALLINFO* ppmci) {
    if (!ppmci || ppmci->cbSize != sizeof(PHONEMAKECALLINFO) || !ppmci->pszDestAddress) return ERROR_INVALID_PARAMETER;
    return Guarded<LONG>(ERROR_NOT_ENOUGH_MEMORY, [&]() -> LONG {
        switch (PhoneNetworkDial(ppmci->pszDestAddress)) {
            case PhoneResult::Ok:
                return 0;
            case PhoneResult::BadNumber:
                return ERROR_INVALID_PARAMETER;
            case PhoneResult::RadioOff:
            case PhoneResult::Busy:
                return ERROR_BUSY;
            default:
                return ERROR_WRITE_FAULT;
        }
    });
}

BOOL GetSystemPowerStatusEx(PSYSTEM_POWER_STATUS_EX pstatus, BOOL) {
    if (!pstatus) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // -1 is Guarded's fallback when the read fails; the struct is then left untouched and FALSE
    // returned.
    int percent = Guarded<int>(-1, [] { return Device::Current()->Service<PhoneModel>().BatteryPercent(); });
    if (percent < 0) return FALSE;
    *pstatus = SYSTEM_POWER_STATUS_EX{};
    pstatus->ACLineStatus = AC_LINE_OFFLINE;
    // The high word another writer stored may exceed 100, so it is capped here.
    pstatus->BatteryLifePercent = BYTE(percent > 100 ? 100 : percent);
    // These are the same thresholds SetBattery stores: 5 and below is critical, under 34 is low,
    // so 5 gives critical, 33 low and 34 high.
    pstatus->BatteryFlag = percent <= 5 ? BATTERY_FLAG_CRITICAL : percent < 34 ? BATTERY_FLAG_LOW : BATTERY_FLAG_HIGH;
    pstatus->BatteryLifeTime = BATTERY_LIFE_UNKNOWN;
    pstatus->BatteryFullLifeTime = BATTERY_LIFE_UNKNOWN;
    pstatus->BackupBatteryFlag = BATTERY_FLAG_HIGH;
    pstatus->BackupBatteryLifePercent = 100;
    pstatus->BackupBatteryLifeTime = BATTERY_LIFE_UNKNOWN;
    pstatus->BackupBatteryFullLifeTime = BATTERY_LIFE_UNKNOWN;
    return TRUE;
}
