// CRingCategory: the private ring-tone sound category "RingToneVesk" through which the phone
// server rings each call itself, the ring scripts per ring type, and the backup of the phone's own
// ring ("RingTone0") while ring-tone handling is on.
#pragma once

#include <hostce/reg.h>
#include <hostce/types.h>

#include "callrules/veduvprofile.h"
#include "framework/qorstringhelper.h"

inline constexpr WCHAR kRingCategoryName[] = u"RingToneVesk";

// The ring script of a ring type (the part after "f15"); the vibrating types lose their vibration
// with noVibration. Unknown types ring as type 6 (none).
const WCHAR* RingScript(int ringType, int noVibration);

class CRingCategory {
public:
    // Loads the sound service "\windows\ossvcs.dll" and its entries 84 (play) and 86 (stop).
    CRingCategory();
    ~CRingCategory();
    CRingCategory(const CRingCategory&) = delete;
    CRingCategory& operator=(const CRingCategory&) = delete;

    // Writes the call's sound and script into the category and sounds it; 1 when started, 0 without
    // the sound service or without the category key. A Vibrate profile is switched to Normal for
    // the ring and back by Stop.
    int ApplyForCall(CVeduvProfile* profile, const WCHAR* path, int ringType, int ringerOff, int noVibration);
    // 1 when the sound service was told to stop; 0 without it.
    int Stop();
    // Backs up the phone's ring script and sound (only when no backup is there) and reduces the
    // phone's script to "a"; 0 when "RingTone0" cannot be opened.
    int BackupSystemRing();
    // Puts the backups back and deletes them, so that only the switch from on to off restores and
    // the next switch-on backs up the ring of that day; 0 when "RingTone0" cannot be opened.
    int RestoreSystemRing();
    int Create();
    int Remove();
    // The phone's current ring-tone file, or the first sound file it offers; 1 when one was found.
    int CurrentRingTone(WCHAR* buffer);
    // "ControlPanel\Sounds\<name>" under HKCU, created when asked; null on failure.
    HKEY OpenSoundKey(const WCHAR* name, int create);
    int GetValue(HKEY key, const WCHAR* name, WCHAR* buffer);
    int SetValue(HKEY key, const WCHAR* name, const WCHAR* text);

    bool HasSoundService() const { return m_play && m_stop; }

private:
    typedef DWORD(WINAPI* PlayEntry)(LPCWSTR category, DWORD flags);
    typedef DWORD(WINAPI* StopEntry)(LPCWSTR category);

    CQorStringHelper* m_strings;
    HMODULE m_soundService;
    PlayEntry m_play;
    StopEntry m_stop;
    int m_savedProfile;  // VeduvProfileType switched away from for the ring; 8 for none
    CVeduvProfile* m_profileOwner;
};
