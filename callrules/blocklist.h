// CBlockList: the callers whose calls the phone server rejects, with its rule file
// "\windows\vesk_blocklist.dat" and its change counter "Blocklistchanged".
#pragma once

#include <hostce/types.h>
#include <cstddef>

#include "callrules/blockentry.h"
#include "callrules/callerinfo.h"
#include "framework/qorptrarray.h"
#include "framework/qorrecordfile.h"

class CBlockList {
public:
    CBlockList();
    ~CBlockList();
    CBlockList(const CBlockList&) = delete;
    CBlockList& operator=(const CBlockList&) = delete;

    // Deletes every entry; always 1.
    int Clear();
    // Replaces the list with the file's whole entries, the first kQorMaxRecordFileRecords of a
    // longer file (a stray tail is ignored); 0 when there is none (a file without a whole entry is
    // deleted) or its size cannot be told (and it is kept), and the list is then empty.
    int Load();
    // Rewrites the file from the list and bumps the counter; 0 when the file could not be written,
    // and then the old file and the counter stay as they were.
    int Save();
    // Appends and saves; the list owns the entry from a 1 on. On 0 (refused, the list full, or not
    // saved) the entry is not in the list and stays with the caller.
    int Add(BlockEntry* entry);
    // Takes one of the list's own entries out, deletes it and saves; 0 when the pointer is not in the
    // list or the save failed, and then the list is as it was.
    int Remove(BlockEntry* entry);

    BlockEntry* FindNumber(const WCHAR* text) const;
    BlockEntry* FindContact(LONG contactOid) const;
    int Matches(const CallerInfo* caller) const;
    int MatchFullNumber(const CallerInfo* caller, const WCHAR* entryText) const;
    int MatchPrefix(const CallerInfo* caller, const WCHAR* entryText) const;
    static void StripToDigits(WCHAR* text);

    int GetCount() const { return m_entries.GetCount(); }
    // What the user is told when an entry is refused because the list is full.
    static constexpr WCHAR kFullNotice[] = u"The block list is full. Remove an entry to add a new one.";
    // The list holds as many entries as a list may: Add takes no more.
    bool IsFull() const { return m_entries.GetCount() >= kQorMaxRecordFileRecords; }
    BlockEntry* GetAt(int index) const { return static_cast<BlockEntry*>(m_entries.GetAt(index)); }

private:
    // Deletes one of the list's entries: a loaded one goes with its block, at the next Clear.
    void Release(BlockEntry* entry);

    CQorPtrArray m_entries;  // of BlockEntry, owned
    // The entries of the last load, read from the file into one block.
    BlockEntry* m_loaded = nullptr;
    size_t m_loadedCount = 0;
    // Where the records of the file begin that the last load left unread (a file longer than any
    // list), -1 for none: every save writes them behind the list's.
    int m_keptFrom = -1;
};

// The order of a loaded list: kind-0 pairs by contact OID, all others by text; -1 when either entry
// is null or has an empty text.
int CompareBlockEntries(const BlockEntry* a, const BlockEntry* b);

// Bumps "Blocklistchanged"; every program watching it reloads the list.
void NotifyBlockListChanged();
