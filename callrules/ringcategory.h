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
    // Sounds a sound with a ring type's script so that it can be heard before it is kept: the phone
    // is at Normal's volume and sound while it plays (from Airplane, which already rings so, nothing
    // is switched) and Stop puts the profile that was active back, radio untouched. 1 when started;
    // 0 without the sound service, without a profile or when the category key cannot be made.
    int Preview(CVeduvProfile* profile, const WCHAR* path, int ringType, int prefix);
    // 1 when the sound service was told to stop; 0 without it. Puts back a profile switched for the
    // ring or the preview.
    int Stop();
    // Backs up the phone's ring script and sound (only when no backup is there) and reduces the
    // phone's script to "a"; 0 when "RingTone0" cannot be opened.
    int BackupSystemRing();
    // Puts the backups back and deletes them, so that only the switch from on to off restores and
    // the next switch-on backs up the ring of that day; 0 when "RingTone0" cannot be opened.
    int RestoreSystemRing();
    int Create();
    int Remove();
    // The phone's current ring-tone file, or the first sound file it offers, into kSoundTextChars
    // characters; 1 when one was found.
    int CurrentRingTone(WCHAR* buffer);
    // "ControlPanel\Sounds\<name>" under HKCU, created when asked; null on failure.
    HKEY OpenSoundKey(const WCHAR* name, int create);
    // Texts of up to kSoundTextChars - 1 characters, a whole sound path; buffer holds
    // kSoundTextChars.
    int GetValue(HKEY key, const WCHAR* name, WCHAR* buffer);
    int SetValue(HKEY key, const WCHAR* name, const WCHAR* text);

    static constexpr int kSoundTextChars = MAX_PATH;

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
    // The preview's switch is undone with the end the silence had and without the radio.
    int32_t m_previewSwitch = 0;
    SYSTEMTIME m_savedEnd{};
};
