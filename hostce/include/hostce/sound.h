// The shell's sound API for the phone's ring tone: the current sound of a ring-tone event, setting
// it, and the sound files the phone offers for it. Lists are allocated with LocalAlloc and freed with
// LocalFree by the caller.
#pragma once

#include <hostce/types.h>
#include <cstddef>

// Sound events. Only the ring tone of line 1 is kept by this phone; the other ring events are
// known but not implemented (E_NOTIMPL).
enum SND_EVENT : INT {
    SND_EVENT_ALL = 0,
    SND_EVENT_RINGTONELINE1 = 1,
    SND_EVENT_RINGTONELINE2 = 2,
    SND_EVENT_KNOWNCALLERRINGTONELINE1 = 3,
    SND_EVENT_ROAMINGRINGTONELINE1 = 4,
    SND_EVENT_RINGTONELINEVOIP = 5,
    SND_EVENT_LAST = SND_EVENT_RINGTONELINEVOIP,
};

// What an event sounds. A fixed underlying type: a record read from a file may hold any value.
enum SND_SOUNDTYPE : INT {
    SND_SOUNDTYPE_ON = 0,
    SND_SOUNDTYPE_FILE = 1,
    SND_SOUNDTYPE_VIBRATE = 2,
    SND_SOUNDTYPE_NONE = 3,
    SND_SOUNDTYPE_DISABLE = 4,
    SND_SOUNDTYPE_LAST = SND_SOUNDTYPE_DISABLE,
};

// Where SndGetSoundFileList looks: the storage card, the user's folders, the phone's own sounds.
#define SND_LOCATION_STORAGECARD 0x01
#define SND_LOCATION_USERDATA 0x02
#define SND_LOCATION_ROM 0x04
#define SND_LOCATION_ALL 0xFFFFFFFF

// One sound: its full phone path, its name as shown (the file name without folder and extension)
// and its type. Other programs keep this record in files, so its bytes are fixed.
struct SNDFILEINFO {
    TCHAR szPathName[MAX_PATH];
    TCHAR szDisplayName[MAX_PATH];
    SND_SOUNDTYPE sstType;
};
static_assert(sizeof(SNDFILEINFO) == 1044);
static_assert(offsetof(SNDFILEINFO, szPathName) == 0);
static_assert(offsetof(SNDFILEINFO, szDisplayName) == 520);
static_assert(offsetof(SNDFILEINFO, sstType) == 1040);

// The current sound of the event. A sound file comes back as SND_SOUNDTYPE_FILE with its path; the
// phone's vibrate-only and silent settings as SND_SOUNDTYPE_VIBRATE and SND_SOUNDTYPE_NONE with an
// empty path. Fails (the record zeroed) when the event has no sound set.
HRESULT SndGetSound(SND_EVENT seSoundEvent, SNDFILEINFO* pSoundFileInfo);

// Sets the event's sound: a sound file by its full path (it must exist and be of a sound file type),
// or vibrate only, or no sound; szDisplayName is ignored. On failure the current sound stays.
// The phone shows no message here, whatever fSuppressUI says.
HRESULT SndSetSound(SND_EVENT seSoundEvent, const SNDFILEINFO* pSoundFileInfo, BOOL fSuppressUI);

// The sound files offered for the event in the chosen locations, sorted by display name. The array
// is the caller's, freed with LocalFree; with no files it is null and the count 0.
HRESULT SndGetSoundFileList(SND_EVENT seSoundEvent, DWORD grfLocations, SNDFILEINFO** ppSoundFiles, int* pcSoundFiles);
