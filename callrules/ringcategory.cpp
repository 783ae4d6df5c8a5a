// The private ring category: ringing a call through it, stopping, and the phone ring's backups.
#include "callrules/ringcategory.h"

#include <hostce/kernel.h>
#include <hostce/module.h>
#include <hostce/resource.h>
#include <hostce/sound.h>

#include "framework/qorregistry.h"

namespace {

// The path under HKEY_CURRENT_USER; OpenSoundKey and Remove append the entry name to it.
constexpr WCHAR kSoundsKey[] = u"ControlPanel\\Sounds\\";
// The phone's own ring entry, whose Script and Sound are backed up and restored.
constexpr WCHAR kPhoneRing[] = u"RingTone0";
// Value names stored under the phone ring's key. Their presence shows that a backup has already
// been taken.
constexpr WCHAR kScriptBackup[] = u"VeskScriptBackup";
constexpr WCHAR kSoundBackup[] = u"VeskSoundBackup";
// Used as the phone's script when the backup holds "a" or nothing.
constexpr WCHAR kPlainScript[] = u"apw3r";
// The value of m_savedProfile while no profile is held for restoring.
constexpr int kNoProfile = 8;
// Ring types with special handling in RingScript, ApplyForCall and Preview.
constexpr int kRingVibrate = 3;
constexpr int kRingNone = 6;

// Marker sounds are not real files, so they are never taken as the phone's sound.
bool IsMarker(const WCHAR* sound) {
    return CQorStringHelper::Compare(sound, kVibrateMarker) == 0 || CQorStringHelper::Compare(sound, kNoneMarker) == 0;
}

}  // namespace

// Returns the script text that follows the optional "f15" prefix. Types 3 to 5 have a second form
// when noVibration is set, and any type outside 0..5 takes the default. For type 3 with
// noVibration, the script is the prefix alone.
const WCHAR* RingScript(int ringType, int noVibration) {
    switch (ringType) {
        case 0:
            return u"apw3r";
        case 1:
            return u"c50apw1c100w1c150w2r";
        case 2:
            return u"p";
        case 3:
            return noVibration ? u"" : u"yn6j7l";
        case 4:
            return noVibration ? u"apw3r" : u"av0pw3r";
        case 5:
            return noVibration ? u"w3apw3r" : u"v3w3apw3r";
        default:
            return u"w3r";
    }
}

CRingCategory::CRingCategory()
    : m_strings(CQorStringHelper::Instance()),
      m_soundService(LoadLibraryW(u"\\windows\\ossvcs.dll")),
      m_play(nullptr),
      m_stop(nullptr),
      m_savedProfile(kNoProfile),
      m_profileOwner(nullptr) {
    // Without the sound service, both entries stay null, and ApplyForCall, Preview and Stop then
    // return 0.
    if (m_soundService) {
        // The play and stop entries are resolved by ordinal.
        m_play = reinterpret_cast<PlayEntry>(GetProcAddress(m_soundService, MAKEINTRESOURCEW(84)));
        m_stop = reinterpret_cast<StopEntry>(GetProcAddress(m_soundService, MAKEINTRESOURCEW(86)));
    }
}

CRingCategory::~CRingCategory() {
    if (m_soundService) FreeLibrary(m_soundService);
}

HKEY CRingCategory::OpenSoundKey(const WCHAR* name, int create) {
    // A null or empty name gives null, as does any registry failure.
    if (!name || !*name) return nullptr;
    WCHAR path[MAX_PATH];
    CQorStringHelper::Copy(path, MAX_PATH, kSoundsKey);
    CQorStringHelper::Append(path, MAX_PATH, name);
    HKEY key = nullptr;
    LONG rc;
    // With create set, the key is opened or created; otherwise only an existing key is opened.
    if (create) {
        DWORD disposition = 0;
        rc = RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, 0, nullptr, &key, &disposition);
    } else {
        rc = RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, 0, &key);
    }
    return rc == ERROR_SUCCESS ? key : nullptr;
}

int CRingCategory::GetValue(HKEY key, const WCHAR* name, WCHAR* buffer) {
    if (!key || !name || !buffer) return 0;
    // size is given in bytes and is updated with the number of bytes read.
    DWORD type = 0, size = kSoundTextChars * sizeof(WCHAR);
    // A value that is not a string counts as missing: the buffer is emptied and 0 is returned.
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS ||
        type != REG_SZ) {
        buffer[0] = 0;
        return 0;
    }
    // Terminate within what was read: another program may have stored the text without its zero.
    DWORD count = size / sizeof(WCHAR);
    // For example, 10 bytes read puts the zero at index 5. A full buffer loses its last character
    // to the zero.
    buffer[count < DWORD(kSoundTextChars) ? count : kSoundTextChars - 1] = 0;
    return 1;
}

int CRingCategory::SetValue(HKEY key, const WCHAR* name, const WCHAR* text) {
    // Empty text is refused, so SetValue never clears a value. A caller that passes an empty sound
    // leaves the old one in place.
    if (!key || !name || !*name || !text || !*text) return 0;
    int length = CQorStringHelper::Length(text);
    // Longer texts are cut to kSoundTextChars - 1 characters, and the byte count includes the
    // zero.
    if (length > kSoundTextChars - 1) length = kSoundTextChars - 1;
    WCHAR stored[kSoundTextChars];
    CQorStringHelper::Copy(stored, size_t(length) + 1, text);
    DWORD bytes = DWORD((length + 1) * sizeof(WCHAR));
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(stored), bytes) == ERROR_SUCCESS;
}

int CRingCategory::ApplyForCall(CVeduvProfile* profile, const WCHAR* path, int ringType, int ringerOff,
                                int noVibration) {
    if (!m_play) return 0;
    // Clears the saved state, so a profile still held by an earlier call or preview that was not
    // stopped is forgotten.
    m_savedProfile = kNoProfile;
    m_profileOwner = nullptr;
    m_previewSwitch = 0;
    if (profile) {
        // The ring vibrates itself; the phone's own Vibrate setting would only get in its way.
        if (profile->ActiveProfile(0) == VeduvProfileVibrate) {
            // Remembered so that Stop sets Vibrate back. The call's ring type becomes vibrate
            // whatever was asked.
            m_savedProfile = VeduvProfileVibrate;
            m_profileOwner = profile;
            profile->SetProfile(VeduvProfileNormal);
            ringType = kRingVibrate;
        }
        // Read again after a possible switch, so a phone that was on Vibrate, now Normal, gets
        // volume 3.
        int active = profile->ActiveProfile(0);
        if (active == VeduvProfileNormal) {
            profile->SetRingerVolume(3);
        } else if (active == VeduvProfileLoud) {
            profile->SetRingerVolume(5);
        } else if (active >= VeduvProfileSilent && active <= VeduvProfileSilent3Hours) {
            // Silent profiles use the none ring type, so the none marker becomes the sound.
            ringType = kRingNone;
        }
    }
    // The key is only opened, not created. Without an earlier Create, the call returns 0.
    HKEY key = OpenSoundKey(kRingCategoryName, 0);
    if (!key) return 0;
    const WCHAR* sound = path;
    if (ringType == kRingVibrate) {
        sound = kVibrateMarker;
    } else if (ringType == kRingNone || ringerOff) {
        sound = kNoneMarker;
    }
    // A null or empty path leaves the category's previous Sound in place.
    if (sound && *sound) SetValue(key, u"Sound", sound);
    WCHAR script[64];
    // Calls always get the "f15" prefix; in Preview it is optional.
    CQorStringHelper::Copy(script, 64, u"f15");
    CQorStringHelper::Append(script, 64, RingScript(ringType, noVibration));
    SetValue(key, u"Script", script);
    // Flushed before the play entry so that the service reads the new Sound and Script.
    RegFlushKey(key);
    RegCloseKey(key);
    m_play(kRingCategoryName, 0);
    return 1;
}

int CRingCategory::Preview(CVeduvProfile* profile, const WCHAR* path, int ringType, int prefix) {
    // A preview that could not be stopped would leave the phone at Normal: it is not started.
    if (!m_play || !m_stop || !profile) return 0;
    // Unlike ApplyForCall, a preview creates the category when it is missing.
    HKEY key = OpenSoundKey(kRingCategoryName, 1);
    if (!key) return 0;
    // A preview started over another keeps the profile from before the first. Airplane rings at
    // Normal's volume and sound already, and its radio stays off: it is not switched.
    if (!m_profileOwner) {
        int active = profile->ActiveProfile(0);
        if (active != VeduvProfileAirplane) {
            m_savedProfile = active;
            m_savedEnd = profile->GetEndSilent();
            m_profileOwner = profile;
            m_previewSwitch = 1;
        }
    }
    // Every preview that switched the profile sets Normal again, keeping the saved silent end
    // time.
    if (m_previewSwitch) profile->Restore(VeduvProfileNormal, m_savedEnd);
    const WCHAR* sound = path;
    if (ringType == kRingVibrate) {
        sound = kVibrateMarker;
    } else if (ringType == kRingNone) {
        sound = kNoneMarker;
    }
    if (sound && *sound) SetValue(key, u"Sound", sound);
    WCHAR script[64];
    // prefix decides whether "f15" goes first. Previews always use the vibrating form of the
    // script.
    CQorStringHelper::Copy(script, 64, prefix ? u"f15" : u"");
    CQorStringHelper::Append(script, 64, RingScript(ringType, 0));
    SetValue(key, u"Script", script);
    RegFlushKey(key);
    RegCloseKey(key);
    m_play(kRingCategoryName, 0);
    return 1;
}

int CRingCategory::Stop() {
    // Without the stop entry, nothing is stopped and any saved profile stays held.
    if (!m_stop) return 0;
    m_stop(kRingCategoryName);
    // After a preview, the profile is restored with its saved end time. After a call, the Vibrate
    // profile is set back with SetProfile.
    if (m_savedProfile != kNoProfile && m_profileOwner) {
        if (m_previewSwitch)
            m_profileOwner->Restore(m_savedProfile, m_savedEnd);
        else
            m_profileOwner->SetProfile(m_savedProfile);
    }
    // Cleared so that a second Stop leaves the profile alone.
    m_savedProfile = kNoProfile;
    m_profileOwner = nullptr;
    m_previewSwitch = 0;
    return 1;
}

int CRingCategory::BackupSystemRing() {
    // Returns 0 when the phone ring has no key; nothing is created.
    HKEY key = OpenSoundKey(kPhoneRing, 0);
    if (!key) return 0;
    WCHAR backup[kSoundTextChars], value[kSoundTextChars];
    // An existing backup is never overwritten, so repeated calls keep what the phone had before
    // the first call.
    if (!GetValue(key, kScriptBackup, backup)) {
        // The phone's script is about to become "a": a script that is already "a" says nothing, and
        // an absent one is the phone's default, so switching handling off gives the phone its ring
        // back instead of leaving it at "a".
        if (!GetValue(key, u"Script", value) || CQorStringHelper::Compare(value, u"a") == 0 || !value[0])
            CQorStringHelper::Copy(value, kSoundTextChars, kPlainScript);
        SetValue(key, kScriptBackup, value);
    }
    // The sound is backed up when it is a real file. For an empty or marker sound, the current
    // line-1 ring tone is stored in its place, if one can be found.
    if (!GetValue(key, kSoundBackup, backup) && GetValue(key, u"Sound", value)) {
        bool usable = value[0] && !IsMarker(value);
        if (usable || CurrentRingTone(value)) SetValue(key, kSoundBackup, value);
    }
    // The phone ring's script is set to "a" while the category handles rings.
    SetValue(key, u"Script", u"a");
    RegFlushKey(key);
    RegCloseKey(key);
    return 1;
}

int CRingCategory::RestoreSystemRing() {
    HKEY key = OpenSoundKey(kPhoneRing, 0);
    if (!key) return 0;
    WCHAR value[kSoundTextChars];
    if (GetValue(key, kScriptBackup, value)) {
        // A backup of "a" or an empty backup restores the plain script.
        if (CQorStringHelper::Compare(value, u"a") == 0 || !value[0]) CQorStringHelper::Copy(value, kSoundTextChars, kPlainScript);
        SetValue(key, u"Script", value);
    }
    if (GetValue(key, kSoundBackup, value)) {
        bool usable = value[0] && !IsMarker(value);
        // Markers and empty sounds are replaced by the current ring tone, if there is one.
        if (usable || CurrentRingTone(value)) SetValue(key, u"Sound", value);
    }
    // The backups are spent: a later start or options change with handling off finds none and
    // leaves alone whatever the user set in the phone's own settings since.
    RegDeleteValueW(key, kScriptBackup);
    RegDeleteValueW(key, kSoundBackup);
    RegFlushKey(key);
    RegCloseKey(key);
    return 1;
}

int CRingCategory::Create() {
    HKEY key = OpenSoundKey(kRingCategoryName, 1);
    if (!key) return 0;
    // Returns whether the Category value was written; the key may already exist.
    int written = SetValue(key, u"Category", u"Ring");
    RegFlushKey(key);
    RegCloseKey(key);
    return written;
}

int CRingCategory::Remove() {
    WCHAR path[MAX_PATH];
    CQorStringHelper::Copy(path, MAX_PATH, kSoundsKey);
    CQorStringHelper::Append(path, MAX_PATH, kRingCategoryName);
    // The whole category key goes, with its Sound and Script. The result is always 1.
    QorRegDeleteTree(HKEY_CURRENT_USER, path);
    return 1;
}

int CRingCategory::CurrentRingTone(WCHAR* buffer) {
    if (!buffer) return 0;
    // The buffer is emptied first, so a return of 0 leaves it empty.
    CQorStringHelper::MakeEmpty(buffer);
    SNDFILEINFO info{};
    // The ring tone set for the line-1 ring event comes first. Its path is cut at MAX_PATH - 1
    // characters.
    if (SUCCEEDED(SndGetSound(SND_EVENT_RINGTONELINE1, &info)) && info.szPathName[0]) {
        info.szPathName[MAX_PATH - 1] = 0;
        CQorStringHelper::Copy(buffer, kSoundTextChars, info.szPathName);
        return 1;
    }
    SNDFILEINFO* list = nullptr;
    int count = 0;
    // Otherwise, the first file in the line-1 ring-tone list across all locations is used. The
    // list is freed with LocalFree whenever one was returned.
    if (SUCCEEDED(SndGetSoundFileList(SND_EVENT_RINGTONELINE1, SND_LOCATION_ALL, &list, &count)) && list && count > 0 &&
        list[0].szPathName[0]) {
        list[0].szPathName[MAX_PATH - 1] = 0;
        CQorStringHelper::Copy(buffer, kSoundTextChars, list[0].szPathName);
    }
    if (list) LocalFree(list);
    return buffer[0] ? 1 : 0;
}
