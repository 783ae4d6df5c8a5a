// The phone's power status: the main battery's charge as the state values show it.
#pragma once

#include <hostce/types.h>

// Flag and sentinel values for the status record that GetSystemPowerStatusEx fills; the
// BATTERY_FLAG_ values are single bits, so a caller tests each with a mask.
#define AC_LINE_OFFLINE 0x00
#define AC_LINE_ONLINE 0x01
#define BATTERY_FLAG_HIGH 0x01
#define BATTERY_FLAG_LOW 0x02
#define BATTERY_FLAG_CRITICAL 0x04
#define BATTERY_FLAG_CHARGING 0x08
#define BATTERY_FLAG_NO_BATTERY 0x80
#define BATTERY_PERCENTAGE_UNKNOWN 0xFF
#define BATTERY_LIFE_UNKNOWN 0xFFFFFFFF

struct SYSTEM_POWER_STATUS_EX {
    BYTE ACLineStatus;
    BYTE BatteryFlag;
    // BATTERY_PERCENTAGE_UNKNOWN (0xFF) marks a charge that is not known.
    BYTE BatteryLifePercent;
    BYTE Reserved1;
    // BATTERY_LIFE_UNKNOWN sets all 32 bits of this DWORD.
    DWORD BatteryLifeTime;
    DWORD BatteryFullLifeTime;
    BYTE Reserved2;
    BYTE BackupBatteryFlag;
    BYTE BackupBatteryLifePercent;
    BYTE Reserved3;
    DWORD BackupBatteryLifeTime;
    DWORD BackupBatteryFullLifeTime;
};
typedef SYSTEM_POWER_STATUS_EX* PSYSTEM_POWER_STATUS_EX;

BOOL GetSystemPowerStatusEx(PSYSTEM_POWER_STATUS_EX pstatus, BOOL fUpdate);
