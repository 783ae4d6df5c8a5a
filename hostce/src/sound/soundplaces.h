// Where the phone keeps its sounds: the folders of each sound file location, and the registry value
// that holds the current ring tone (the phone profile and the ring category read the same value).
#pragma once

#include <hostce/sound.h>

namespace hostce {

struct SoundFolder {
    DWORD location;  // SND_LOCATION_*
    const char16_t* path;
};

inline constexpr SoundFolder kSoundFolders[] = {
    {SND_LOCATION_ROM, u"\\windows\\rings"},
    {SND_LOCATION_USERDATA, u"\\My Documents\\My Ringtones"},
    {SND_LOCATION_STORAGECARD, u"\\Storage Card\\My Ringtones"},
};

// HKCU; "Sound" is a file path or one of the markers below.
inline constexpr char16_t kRingToneKey[] = u"ControlPanel\\Sounds\\RingTone0";
inline constexpr char16_t kRingSoundValue[] = u"Sound";
inline constexpr char16_t kRingScriptValue[] = u"Script";
inline constexpr char16_t kVibrateMarker[] = u"*vibrate*";
inline constexpr char16_t kNoneMarker[] = u"*none*";

// HKCU; the calendar's busy state, a DWORD, 0 when the user is free.
inline constexpr char16_t kAppointmentsKey[] = u"System\\State\\Appointments\\Current";
inline constexpr char16_t kBusyStatusValue[] = u"Busy Status";

}  // namespace hostce
