// BlockEntry: one entry of the block list, 520 bytes, the same in memory and in the rule file.
#pragma once

#include <hostce/types.h>
#include <cstddef>

// What an entry matches. Other values load and save like the rest but never match.
enum BlockEntryKind : DWORD {
    BlockEntryContact = 0,     // the caller's contact OID equals contactOid
    BlockEntryFullNumber = 1,  // the caller's digits equal the entry's
    BlockEntryStartsWith = 2,  // the entry's digits begin the caller's
    BlockEntryAreaCode = 3,    // as BlockEntryStartsWith
};

struct BlockEntry {
    BlockEntry() : kind(BlockEntryContact), text{}, contactOid(0) {}

    DWORD kind;       // a BlockEntryKind
    WCHAR text[256];  // the contact's display name, or the number text (only its digits count)
    LONG contactOid;  // the contact for BlockEntryContact, else 0
};

static_assert(sizeof(BlockEntry) == 520);
static_assert(offsetof(BlockEntry, kind) == 0);
static_assert(offsetof(BlockEntry, text) == 4);
static_assert(offsetof(BlockEntry, contactOid) == 516);
