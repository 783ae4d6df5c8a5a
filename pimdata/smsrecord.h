// SmsRecord: one SMS message as the contacts program carries it: address, text, delivery time, the
// received and read flags, and the message's entry identifier in the store. Its strings are heap
// copies of the string helper.
#pragma once

#include <hostce/file.h>
#include <hostce/types.h>

struct SmsRecord {
    // Received messages: the sender name the store reports; sent and outgoing ones: the address of
    // the message's last recipient. Null when there is none.
    WCHAR* address = nullptr;
    WCHAR* text = nullptr;  // the message text, null when empty
    FILETIME time{};        // delivery time, UTC
    DWORD incoming = 0;     // 1 for a message of the received folder
    DWORD read = 1;         // 0 only for a received message without the read flag
    // The message's entry identifier in the store (owned bytes), null for a record not listed
    // from the store: what finds the same message again whatever else changes.
    BYTE* entryId = nullptr;
    ULONG entryIdSize = 0;

    // A new record is as Init leaves it; the owning lists delete records, which frees the strings.
    SmsRecord() = default;
    ~SmsRecord() { Free(); }
    SmsRecord(const SmsRecord&) = delete;
    SmsRecord& operator=(const SmsRecord&) = delete;

    // No strings, incoming 0, read 1; the time is left to whoever fills the record.
    void Init();
    void Free();
    // Frees this record's strings and copies the other's deeply; empty strings stay null.
    void CopyFrom(const SmsRecord& other);
    // Keeps a copy of the entry identifier; false when it cannot be allocated.
    bool SetEntryId(const BYTE* id, ULONG size);
    // Whether both records carry the same entry identifier (never for records without one).
    bool SameEntry(const SmsRecord& other) const;
};
