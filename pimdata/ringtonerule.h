// RingtoneRule: one ring-tone rule, 1568 bytes, the same in memory and in the rule file
// "\windows\vesk_ringtonerulelist.dat".
#pragma once

#include <hostce/types.h>
#include <cstddef>

#include "pimdata/soundfileinfo.h"

// Whom a rule is for. Other values load and save like the rest but are never taken for one of these.
enum RingtoneRuleKind : DWORD {
    RingtoneRuleCategory = 0,  // callers whose contact carries the category in name
    RingtoneRuleContact = 1,   // the contact contactOid
    RingtoneRuleDefault = 2,   // every other caller; the list keeps it at index 0
};

// How the phone rings. A rule read from a file may hold any value; users of the type range-check it.
enum RingType : DWORD {
    RingTypeRing = 0,
    RingTypeIncreasing = 1,
    RingTypeOnce = 2,
    RingTypeVibrate = 3,
    RingTypeVibrateAndRing = 4,
    RingTypeVibrateThenRing = 5,
    RingTypeNone = 6,
};

struct RingtoneRule {
    RingtoneRule() : kind(RingtoneRuleCategory), ringType(RingTypeRing), contactOid(0), name{}, sound{} {}

    DWORD kind;           // a RingtoneRuleKind
    DWORD ringType;       // a RingType
    LONG contactOid;      // the contact of a RingtoneRuleContact rule, else 0
    WCHAR name[256];      // the category name, "Default ringtone", or the contact's name as stored
    SoundFileInfo sound;  // the ring tone
};

static_assert(sizeof(RingtoneRule) == 1568);
static_assert(offsetof(RingtoneRule, kind) == 0);
static_assert(offsetof(RingtoneRule, ringType) == 4);
static_assert(offsetof(RingtoneRule, contactOid) == 8);
static_assert(offsetof(RingtoneRule, name) == 12);
static_assert(offsetof(RingtoneRule, sound) == 524);
