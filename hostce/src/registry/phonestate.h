// The phone's state values under "System\State": the defaults of a fresh phone, and the clock's
// "Time" and "Date", which are computed from the clock on every read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "registry/registrystore.h"

namespace hostce {

class Device;

// HKLM "System\State\DateTime": "Time" is the local time at the start of the current minute,
// "Date" the local time at the start of the current day, each a FILETIME in a REG_BINARY value.
inline constexpr char16_t kDateTimeKey[] = u"System\\State\\DateTime";
inline constexpr char16_t kTimeValue[] = u"Time";
inline constexpr char16_t kDateValue[] = u"Date";

// A key path with empty parts dropped and every part folded, for comparing paths.
std::u16string FoldedKeyPath(const std::u16string& path);
// Whether (root, folded path, value name) is one of the clock's values.
bool IsClockValue(int64_t root, const std::u16string& foldedPath, const std::u16string& name);
// The clock's value of that name now ("Time" or "Date").
RegValue ClockValueNow(const std::u16string& name);
// Milliseconds until the next minute begins on the clock.
uint32_t MsToNextMinute();

// The command of the phone's own contacts application, behind the contacts button of a fresh phone.
inline constexpr char16_t kPhoneContactsCommand[] = u"\\windows\\phonecontacts.exe";

// Writes every state value a fresh phone has and that is absent, and the shell's entries for the
// phone's contacts application; once per device (the device's
// fresh-phone record says whether it was done). The registry store runs it when it is built.
bool LayOutPhoneState(Device& device, RegistryStore& store);
// The computed value behind a key and value name, when it is one of the clock's.
std::optional<RegValue> ComputedStateValue(RegistryStore& store, int64_t key, const std::u16string& name);

}  // namespace hostce
