// Rule records and rule files for the engine's tests and their child program: the calling rules are
// written as the settings program's writer leaves them (file, then counter).
#pragma once

#include <phonefiles.h>

#include <string>
#include <vector>

#include "callrules/blockentry.h"
#include "callrules/calloptionlist.h"
#include "pimdata/ringtonerule.h"

namespace enginetest {

inline constexpr char16_t kRing1[] = u"\\windows\\rings\\Ring 1.wav";
inline constexpr char16_t kChime[] = u"\\My Documents\\My Ringtones\\Chime.wav";
inline constexpr char16_t kBells[] = u"\\My Documents\\My Ringtones\\Bells.wav";
inline constexpr char16_t kHorn[] = u"\\My Documents\\My Ringtones\\Horn.wav";

inline BlockEntry* NewBlock(DWORD kind, const std::u16string& text, LONG oid = 0) {
    BlockEntry* entry = new BlockEntry;
    entry->kind = kind;
    text.copy(entry->text, 255);
    entry->contactOid = oid;
    return entry;
}

inline CallOption Option(DWORD type, const std::u16string& name = u"", LONG oid = 0, DWORD start = 0, DWORD end = 0) {
    CallOption rule;
    rule.type = type;
    name.copy(rule.name, 255);
    rule.contactOid = oid;
    rule.startHour = start;
    rule.endHour = end;
    return rule;
}

inline RingtoneRule Tone(DWORD kind, const std::u16string& name, LONG oid, DWORD ringType, const std::u16string& path) {
    RingtoneRule rule;
    rule.kind = kind;
    rule.ringType = ringType;
    rule.contactOid = oid;
    name.copy(rule.name, 255);
    path.copy(rule.sound.path, MAX_PATH - 1);
    rule.sound.soundType = kSoundTypeFile;
    return rule;
}

// Replaces the calling rules and moves their counter; true when the file was written.
inline bool WriteCallOptions(const std::vector<CallOption>& rules) {
    bool written = hostce::test::WriteRecords(u"\\windows\\vesk_calloptionlist.dat", rules);
    NotifyCallOptionListChanged();
    return written;
}

}  // namespace enginetest
