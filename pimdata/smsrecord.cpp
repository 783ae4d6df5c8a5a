// The SMS record's strings.
#include "pimdata/smsrecord.h"

#include <cstring>
#include <new>

#include "framework/qorstringhelper.h"

// Sets the fields without freeing them, so it must only be called on a record that owns nothing
// yet; time is left untouched.
void SmsRecord::Init() {
    address = nullptr;
    text = nullptr;
    incoming = 0;
    read = 1;
    entryId = nullptr;
    entryIdSize = 0;
}

void SmsRecord::Free() {
    CQorStringHelper::Free(&address);
    CQorStringHelper::Free(&text);
    delete[] entryId;
    entryId = nullptr;
    entryIdSize = 0;
}

void SmsRecord::CopyFrom(const SmsRecord& other) {
    // Without this guard, copying a record onto itself would free its strings before duplicating
    // them.
    if (&other == this) return;
    Free();
    // Empty source strings become null rather than empty copies.
    address = CQorStringHelper::IsEmpty(other.address) ? nullptr : CQorStringHelper::Duplicate(other.address);
    text = CQorStringHelper::IsEmpty(other.text) ? nullptr : CQorStringHelper::Duplicate(other.text);
    time = other.time;
    incoming = other.incoming;
    read = other.read;
    SetEntryId(other.entryId, other.entryIdSize);
}

// Returns false only when the allocation fails, and then the record holds no id. A null id or a
// size of 0 clears the id and returns true.
bool SmsRecord::SetEntryId(const BYTE* id, ULONG size) {
    delete[] entryId;
    entryId = nullptr;
    entryIdSize = 0;
    if (!id || size == 0) return true;
    entryId = new (std::nothrow) BYTE[size];
    if (!entryId) return false;
    std::memcpy(entryId, id, size);
    entryIdSize = size;
    return true;
}

bool SmsRecord::SameEntry(const SmsRecord& other) const {
    // A record without an id never matches, not even another record without one.
    return entryId && other.entryId && entryIdSize == other.entryIdSize &&
           std::memcmp(entryId, other.entryId, entryIdSize) == 0;
}
