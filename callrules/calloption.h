// CallOption: one calling rule, 528 bytes, the same in memory and in the rule file
// "\windows\vesk_calloptionlist.dat".
#pragma once

#include <hostce/types.h>
#include <cstddef>

// What a rule does to a call. Other values load, stay and save but are skipped by the evaluation.
enum CallOptionType : DWORD {
    CO_RingerOffTime = 0,        // ringer off while the local hour lies in the slot
    CO_VeduvOffBusy = 1,         // ignore calls while the calendar shows the user busy
    CO_AllowContactNever = 2,    // ignore the contact's calls; no later rule allows them again
    CO_AllowCategoryNever = 3,   // ignore calls of the category's contacts
    CO_AllowContactAlways = 4,   // let the contact's calls ring
    CO_AllowCategoryAlways = 5,  // let calls of the category's contacts ring
};

struct CallOption {
    CallOption() : type(CO_VeduvOffBusy), name{}, contactOid(0), startHour(0), endHour(0) {}

    // Copies every field, the whole name included; a null source changes nothing.
    void CopyFrom(const CallOption* source) {
        if (source && source != this) *this = *source;
    }

    DWORD type;       // a CallOptionType
    WCHAR name[256];  // the contact's display name or the category name
    LONG contactOid;  // the contact of the contact rules, else 0
    DWORD startHour;  // first hour of the ringer-off slot
    DWORD endHour;    // hour at which the slot ends; before startHour it runs over midnight
};

static_assert(sizeof(CallOption) == 528);
static_assert(offsetof(CallOption, type) == 0);
static_assert(offsetof(CallOption, name) == 4);
static_assert(offsetof(CallOption, contactOid) == 516);
static_assert(offsetof(CallOption, startHour) == 520);
static_assert(offsetof(CallOption, endHour) == 524);
