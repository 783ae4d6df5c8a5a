// CVeduvProfile: the phone profile (Normal, Loud, Airplane, Vibrate, Silent and three timed
// silences) with its effects on the ring volume, the ring sound and the radio, kept in
// "VeduvProfile" and, for a timed silence, its end in "EndSilent".
#pragma once

#include <hostce/time.h>
#include <hostce/types.h>

#include "framework/qorstringhelper.h"

enum VeduvProfileType : int32_t {
    VeduvProfileNormal = 0,
    VeduvProfileLoud = 1,
    VeduvProfileAirplane = 2,
    VeduvProfileVibrate = 3,
    VeduvProfileSilent = 4,
    VeduvProfileSilent1Hour = 5,
    VeduvProfileSilent2Hours = 6,
    VeduvProfileSilent3Hours = 7,
};

// HKCU: the phone's ring volume and the ring sound of the ring-tone event of line 1.
inline constexpr WCHAR kRingCategoryKey[] = u"ControlPanel\\SoundCategories\\Ring";
inline constexpr WCHAR kVolumeKey[] = u"ControlPanel\\Volume";
inline constexpr WCHAR kRingToneKey[] = u"ControlPanel\\Sounds\\RingTone0";
inline constexpr WCHAR kVibrateMarker[] = u"*vibrate*";
inline constexpr WCHAR kNoneMarker[] = u"*none*";

class CVeduvProfile {
public:
    // Normal, ending now, then re-read from the registry and the phone.
    CVeduvProfile();

    // Switches the phone to the profile and saves it.
    void SetProfile(int type);
    // Puts back a profile that was active earlier, with the end it had for a timed silence: the
    // volume and ring sound of the profile and the stored end, saved, and the radio left as it is.
    // A timed silence whose end has passed meanwhile ends, as it would have, in Normal.
    void Restore(int type, const SYSTEMTIME& endSilent);
    // Re-reads the stored profile, re-derives it from the phone, saves when it changed.
    void Reload();
    // The current type, after ending a timed silence whose time is up.
    int ActiveProfile(int rederive);
    // Adjusts the type to the phone's radio, ring volume and ring sound.
    void Rederive();
    void Save();
    // Levels 0 to 5 (above 5 counts as 5).
    void SetRingerVolume(DWORD level);
    // Puts a marker ("*vibrate*", "*none*") in place of the ring sound, keeping the real one in
    // "SavedSound"; null puts the real sound back.
    void SetRingSound(const WCHAR* marker);
    int ReadRingSound(WCHAR* buffer);   // 256 characters; 1 when read
    int ReadSavedSound(WCHAR* buffer);  // 256 characters; 1 when read
    int SilentSeconds() const;

    int GetType() const { return m_type; }
    const SYSTEMTIME& GetEndSilent() const { return m_endSilent; }

private:
    // The profile's ring volume and ring sound.
    void ApplySound(int type);

    CQorStringHelper* m_strings;
    int m_type;
    SYSTEMTIME m_endSilent;  // local time
};

// "InitVol" of the ring category, or 3 when it cannot be read.
DWORD ReadRingInitVol();
// 1 when the radio is off (bit 0x10 of the phone's "Status").
int IsRadioOff();
