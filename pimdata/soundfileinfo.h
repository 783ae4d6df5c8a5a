// SoundFileInfo: a sound as the suite exchanges it (a contact's ring tone, a ring-tone rule's sound);
// the same bytes as the shell sound API's sound-file record.
#pragma once

#include <hostce/types.h>
#include <cstddef>

struct SoundFileInfo {
    WCHAR path[MAX_PATH];         // full path of the sound file
    WCHAR displayName[MAX_PATH];  // name shown for the sound
    DWORD soundType;              // kSoundTypeFile or kSoundTypeNone
};
static_assert(sizeof(SoundFileInfo) == 1044);
static_assert(offsetof(SoundFileInfo, displayName) == 520);
static_assert(offsetof(SoundFileInfo, soundType) == 1040);

inline constexpr DWORD kSoundTypeFile = 1;
inline constexpr DWORD kSoundTypeNone = 3;
