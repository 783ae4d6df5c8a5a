// The phone profile: volume, ring sound and radio per profile, timed silences and re-derivation.
#include "callrules/veduvprofile.h"

#include <hostce/reg.h>
#include <hostce/snapi.h>

#include <cstring>

#include "callrules/qortapi.h"
#include "framework/qorhelpers.h"
#include "framework/qorregistry.h"

namespace {

// Applies a phone profile by writing the ring volume, swapping the line-1 ring sound for a marker
// or back, and for Airplane or a radio that may be off, calling the telephony API. It stores the
// type in "VeduvProfile" and, for the three timed silences, the end time in "EndSilent". The
// constructor reloads the stored type and re-derives it from the radio, InitVol and ring sound,
// saving only when the type changed. ActiveProfile ends a timed silence whose end has passed by
// switching to Normal, and Restore drops such a silence to Normal before applying it.
constexpr WCHAR kProfileValue[] = u"VeduvProfile";
constexpr WCHAR kEndSilentValue[] = u"EndSilent";
constexpr WCHAR kSoundValue[] = u"Sound";
constexpr WCHAR kSavedSoundValue[] = u"SavedSound";
constexpr DWORD kRadioOffBit = 0x10;

// Both markers count, so neither can be copied into "SavedSound", and a restore acts over either.
bool IsMarker(const WCHAR* sound) {
    return CQorStringHelper::Compare(sound, kVibrateMarker) == 0 || CQorStringHelper::Compare(sound, kNoneMarker) == 0;
}

// Types 5 to 7, which relies on the three timed silences being consecutive enum values.
bool IsTimedSilence(int type) { return type >= VeduvProfileSilent1Hour && type <= VeduvProfileSilent3Hours; }

// Local time as Unix seconds, counted from 0. Stored ends are converted the same way before they
// are compared with it.
int32_t NowSeconds() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    int32_t seconds = 0;
    QorSystemTimeToUnix(&now, &seconds);
    return seconds;
}

// Absent leaves the caller's end as it was, Read fills it, and Untrusted makes Reload set the end
// to Unix second 0.
enum class EndRead { Absent, Read, Untrusted };

// "EndSilent" as stored. Another program may have written it: anything but a 16-byte binary value
// holding a real date is untrusted.
EndRead ReadEndSilent(SYSTEMTIME* end) {
    HKEY key = nullptr;
    // A missing key counts as no end stored, not as a bad one.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kQorSuiteKey, 0, 0, &key) != ERROR_SUCCESS) return EndRead::Absent;
    BYTE data[sizeof(SYSTEMTIME)] = {};
    DWORD type = 0, size = sizeof data;
    LONG rc = RegQueryValueExW(key, kEndSilentValue, nullptr, &type, data, &size);
    RegCloseKey(key);
    if (rc == ERROR_FILE_NOT_FOUND) return EndRead::Absent;
    // The buffer holds exactly one SYSTEMTIME, so a longer value fails the read and a shorter one
    // fails the size check. A REG_DWORD fails the type check.
    if (rc != ERROR_SUCCESS || type != REG_BINARY || size != sizeof data) return EndRead::Untrusted;
    SYSTEMTIME stored;
    std::memcpy(&stored, data, sizeof stored);
    FILETIME check;
    // SystemTimeToFileTime rejects impossible fields such as month 13 or day 40, which the size
    // and type checks cannot see.
    if (!SystemTimeToFileTime(&stored, &check)) return EndRead::Untrusted;
    *end = stored;
    return EndRead::Read;
}

}  // namespace

DWORD ReadRingInitVol() {
    DWORD level = 3;
    // 3 is Normal's volume, so an unreadable InitVol re-derives as Normal.
    if (FAILED(QorRegReadDword(kRingCategoryKey, u"InitVol", &level))) return 3;
    return level;
}

int IsRadioOff() {
    DWORD status = 0;
    // A status that cannot be read counts as the radio being on.
    if (FAILED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Veduv", u"Status", &status))) return 0;
    return (status & kRadioOffBit) ? 1 : 0;
}

// The end starts as now. A timed type reloaded with no stored "EndSilent" therefore ends at the
// first ActiveProfile after the clock has moved past this moment.
CVeduvProfile::CVeduvProfile() : m_strings(CQorStringHelper::Instance()), m_type(VeduvProfileNormal) {
    GetLocalTime(&m_endSilent);
    Reload();
}

int CVeduvProfile::SilentSeconds() const {
    switch (m_type) {
        case VeduvProfileSilent1Hour:
            return 3600;
        case VeduvProfileSilent2Hours:
            return 7200;
        case VeduvProfileSilent3Hours:
            return 10800;
        default:
            return 0;
    }
}

void CVeduvProfile::SetRingerVolume(DWORD level) {
    if (level > 5) level = 5;
    QorRegWriteDword(kRingCategoryKey, u"InitVol", level);
    // Volume and Ringer take the level scaled by 0x33333333: level 5 gives 0xFFFFFFFF and level 3
    // gives 0x99999999.
    QorRegWriteDword(kVolumeKey, u"Volume", level * 0x33333333u);
    QorRegWriteDword(kVolumeKey, u"Ringer", level * 0x33333333u);
}

int CVeduvProfile::ReadRingSound(WCHAR* buffer) {
    return SUCCEEDED(QorRegReadString(kRingToneKey, kSoundValue, buffer, 256)) ? 1 : 0;
}

int CVeduvProfile::ReadSavedSound(WCHAR* buffer) {
    return SUCCEEDED(QorRegReadString(kRingToneKey, kSavedSoundValue, buffer, 256)) ? 1 : 0;
}

void CVeduvProfile::SetRingSound(const WCHAR* marker) {
    WCHAR current[256];
    // When "Sound" cannot be read, nothing is written, neither a marker nor a restore.
    if (!ReadRingSound(current)) return;
    if (marker) {
        // A marker is never saved as the real sound.
        if (!IsMarker(current)) QorRegWriteString(kRingToneKey, kSavedSoundValue, current);
        QorRegWriteString(kRingToneKey, kSoundValue, marker);
        return;
    }
    // Restoring acts only over a marker. A real sound chosen meanwhile stays, and with no
    // "SavedSound" the marker stays.
    if (!IsMarker(current)) return;
    WCHAR saved[256];
    if (ReadSavedSound(saved)) QorRegWriteString(kRingToneKey, kSoundValue, saved);
}

// Airplane takes Normal's volume and sound, and differs only in the radio call made by SetProfile;
// an unknown type changes nothing.
void CVeduvProfile::ApplySound(int type) {
    switch (type) {
        case VeduvProfileNormal:
        case VeduvProfileAirplane:
            SetRingerVolume(3);
            SetRingSound(nullptr);
            break;
        case VeduvProfileLoud:
            SetRingerVolume(5);
            SetRingSound(nullptr);
            break;
        case VeduvProfileVibrate:
            SetRingerVolume(0);
            SetRingSound(kVibrateMarker);
            break;
        case VeduvProfileSilent:
        case VeduvProfileSilent1Hour:
        case VeduvProfileSilent2Hours:
        case VeduvProfileSilent3Hours:
            SetRingerVolume(0);
            SetRingSound(kNoneMarker);
            break;
        default:
            break;
    }
}

void CVeduvProfile::SetProfile(int type) {
    // Read before m_type changes. It is true when leaving Airplane or when the radio is reported
    // off, and only then does a non-Airplane type send SetEquipmentState(0). From Normal to Loud
    // with the radio on, no call is made.
    bool radioOnAfter = m_type == VeduvProfileAirplane || IsRadioOff();
    m_type = type;
    ApplySound(type);
    // The end counts from now: type 6 set at 10:00:00 ends at 12:00:00 local time. Other types
    // keep the old end, which Save does not store for them.
    if (IsTimedSilence(type)) QorUnixToSystemTime(NowSeconds() + SilentSeconds(), &m_endSilent);
    if (type == VeduvProfileAirplane || radioOnAfter) {
        CQorTapi tapi;
        // When the telephony API does not initialise, the state call is skipped, but the profile
        // is still applied and saved.
        if (tapi.Initialize(nullptr, 0) == 0) tapi.SetEquipmentState(type == VeduvProfileAirplane ? 1 : 0);
    }
    Save();
}

void CVeduvProfile::Restore(int type, const SYSTEMTIME& endSilent) {
    if (IsTimedSilence(type)) {
        int32_t end = 0;
        QorSystemTimeToUnix(&endSilent, &end);
        // Strictly greater, so an end equal to now still counts as not yet passed.
        if (NowSeconds() > end) type = VeduvProfileNormal;
    }
    m_type = type;
    m_endSilent = endSilent;
    ApplySound(type);
    Save();
}

void CVeduvProfile::Save() {
    QorRegWriteDword(kQorSuiteKey, kProfileValue, DWORD(m_type));
    // Deleting first means no end stays stored once the type is no longer a timed silence.
    QorRegDeleteValue(kQorSuiteKey, kEndSilentValue);
    if (IsTimedSilence(m_type)) QorRegWriteBinary(kQorSuiteKey, kEndSilentValue, &m_endSilent, sizeof m_endSilent);
}

// Changes m_type only; Reload saves the result only when it changed, and ActiveProfile does not
// save it at all.
void CVeduvProfile::Rederive() {
    if (IsRadioOff()) {
        m_type = VeduvProfileAirplane;
        return;
    }
    // With the radio on, Airplane is re-derived like every other type: kept, it would ignore every
    // call of a phone whose radio was switched on elsewhere or never went off.
    DWORD level = ReadRingInitVol();
    // InitVol 5 gives Loud, 1 to 4 and anything above 5 give Normal, and 0 falls through to the
    // ring sound.
    if (level == 5) {
        m_type = VeduvProfileLoud;
        return;
    }
    if (level != 0) {
        m_type = VeduvProfileNormal;
        return;
    }
    WCHAR sound[256];
    // quiet covers Vibrate through the timed silences. With no readable sound these keep their
    // type, and every other type becomes Silent.
    bool quiet = m_type >= VeduvProfileVibrate && m_type <= VeduvProfileSilent3Hours;
    if (!ReadRingSound(sound)) {
        if (!quiet) m_type = VeduvProfileSilent;
    } else if (CQorStringHelper::Compare(sound, kNoneMarker) == 0) {
        // "*none*" keeps Silent and the timed silences, so a running silence survives a reload;
        // any other type becomes Silent.
        if (m_type < VeduvProfileSilent || m_type > VeduvProfileSilent3Hours) m_type = VeduvProfileSilent;
    } else if (CQorStringHelper::Compare(sound, kVibrateMarker) == 0) {
        m_type = VeduvProfileVibrate;
    } else if (m_type == VeduvProfileAirplane) {
        // A real sound keeps the type, but Airplane without its radio switch is Normal.
        m_type = VeduvProfileNormal;
    }
}

void CVeduvProfile::Reload() {
    DWORD stored = 0;
    // When no stored value can be read, the current type stays.
    if (SUCCEEDED(QorRegReadDword(kQorSuiteKey, kProfileValue, &stored))) m_type = int(stored);
    if (ReadEndSilent(&m_endSilent) == EndRead::Untrusted) {
        // An end that cannot be believed ends the silence: the phone rings again rather than
        // staying silent for good.
        QorUnixToSystemTime(0, &m_endSilent);
    }
    int before = m_type;
    Rederive();
    // An untrusted end is not rewritten here when the type is unchanged. The next ActiveProfile
    // finds it passed, and its SetProfile(Normal) removes it.
    if (m_type != before) Save();
}

int CVeduvProfile::ActiveProfile(int rederive) {
    // A non-zero rederive re-reads the phone first, so a radio switched off elsewhere makes this
    // report Airplane.
    if (rederive) Rederive();
    if (IsTimedSilence(m_type)) {
        int32_t end = 0;
        QorSystemTimeToUnix(&m_endSilent, &end);
        // Ending goes through SetProfile, which rewrites the volume, the ring sound and the store
        // and may call the radio.
        if (NowSeconds() > end) SetProfile(VeduvProfileNormal);
    }
    return m_type;
}
