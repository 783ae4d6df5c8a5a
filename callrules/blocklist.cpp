// CBlockList: loading and saving the rule file, adding and removing entries, and the digit rules
// that decide whether a caller is blocked.
#include "callrules/blocklist.h"

#include <hostce/crt.h>
#include <hostce/file.h>
#include <cstdio>
#include <new>

#include "framework/qorrecordfile.h"
#include "framework/qorstringhelper.h"

namespace {

constexpr WCHAR kBlockListFile[] = u"\\windows\\vesk_blocklist.dat";
constexpr WCHAR kBlockListCounter[] = u"Blocklistchanged";

// Contact OIDs that name no contact.
bool IsNoContact(LONG oid) { return oid >= -1 && oid <= 1; }

// The decimal digits of a number text (cut to 255 characters), without one leading digit 1.
const WCHAR* NumberDigits(const WCHAR* text, WCHAR (&work)[256]) {
    work[0] = 0;
    CQorStringHelper::Copy(work, text);
    CBlockList::StripToDigits(work);
    return work[0] == u'1' ? work + 1 : work;
}

bool SameDigits(const WCHAR* caller, const WCHAR* entry) { return wcscmp(caller, entry) == 0; }

// The caller's digits cut to the entry's length equal the entry's; a shorter caller never does.
// A prefix left without digits (none at all, or a lone leading 1) would block every caller: it
// blocks none.
bool StartsWithDigits(const WCHAR* caller, const WCHAR* entry) {
    size_t length = wcslen(entry);
    return length > 0 && wcsnlen(caller, length) == length && wcsncmp(caller, entry, length) == 0;
}

bool IsPrefixKind(DWORD kind) { return kind == BlockEntryStartsWith || kind == BlockEntryAreaCode; }

// The entry side of the digit rules for a walk over many entries, without copying each text: the
// entry's decimal digits (of its first 255 characters, one leading digit 1 skipped) are compared
// with the caller's as they come, and the first that differs ends the comparison. True when every
// digit of the entry agreed; length is how many there were.
bool EntryDigitsAgree(const WCHAR* callerDigits, const WCHAR* text, size_t& length) {
    length = 0;
    bool first = true;
    for (size_t i = 0; i < 255 && text[i]; ++i) {
        WCHAR c = text[i];
        if (!iswdigit(c)) continue;
        if (first) {
            first = false;
            if (c == u'1') continue;
        }
        if (callerDigits[length] != c) return false;
        ++length;
    }
    return true;
}

}  // namespace

CBlockList::CBlockList() : m_entries(0, 8) {}

CBlockList::~CBlockList() { Clear(); }

int CBlockList::Clear() { return m_entries.DeleteAll<BlockEntry>(); }

int CBlockList::Load() {
    Clear();
    FILE* file = nullptr;
    int count = 0;
    if (QorOpenRecordFileForLoad(kBlockListFile, sizeof(BlockEntry), &file, &count) != QorRecordFileRecords) return 0;
    m_entries.Reserve(count);
    for (int i = 0; i < count; i++) {
        BlockEntry* entry = new (std::nothrow) BlockEntry();
        if (!entry) break;
        if (fread(entry, sizeof *entry, 1, file) != 1) {
            delete entry;
            break;
        }
        // Other programs write this file: the text always ends within its field.
        entry->text[255] = 0;
        // A saved file is in order already: an entry that sorts after the last one goes behind it
        // at once, so such a file loads without a search per entry.
        const BlockEntry* last = GetAt(m_entries.GetCount() - 1);
        HRESULT hr = last && CompareBlockEntries(entry, last) >= 0 ? m_entries.Add(entry)
                                                                   : m_entries.InsertSorted(entry, CompareBlockEntries);
        if (FAILED(hr)) delete entry;
    }
    fclose(file);
    return 1;
}

int CBlockList::Save() {
    if (!QorSaveRecordFile(kBlockListFile, m_entries, sizeof(BlockEntry))) return 0;
    NotifyBlockListChanged();
    return 1;
}

int CBlockList::Add(BlockEntry* entry) {
    if (!entry) return 0;
    if (entry->kind == BlockEntryContact && IsNoContact(entry->contactOid)) return 0;
    if (CQorStringHelper::IsEmpty(entry->text)) return 0;
    WCHAR work[256];
    if (IsPrefixKind(entry->kind) && !*NumberDigits(entry->text, work)) return 0;
    for (int i = 0; i < m_entries.GetCount(); i++) {
        const BlockEntry* held = GetAt(i);
        if (!held || held->kind != entry->kind) continue;
        if (entry->kind == BlockEntryContact ? held->contactOid == entry->contactOid
                                             : CQorStringHelper::Compare(held->text, entry->text) == 0) {
            return 0;
        }
    }
    int before = m_entries.GetCount();
    if (FAILED(m_entries.Add(entry)) || m_entries.GetCount() != before + 1) return 0;
    if (Save()) return 1;
    // Not saved: the entry goes back to the caller, who deletes it, so it must not stay here too.
    m_entries.Remove(entry);
    return 0;
}

int CBlockList::Remove(BlockEntry* entry) {
    if (!entry) return 0;
    int at = m_entries.IndexOf(entry, 0);
    int before = m_entries.GetCount();
    m_entries.RemoveAt(at);
    if (m_entries.GetCount() != before - 1) return 0;
    if (Save()) {
        delete entry;
        return 1;
    }
    // Not saved: the entry returns to its place, so the list still matches the file.
    if (FAILED(m_entries.Add(entry))) {
        delete entry;
        return 0;
    }
    m_entries.Move(m_entries.GetCount() - 1, at);
    return 0;
}

BlockEntry* CBlockList::FindNumber(const WCHAR* text) const {
    if (CQorStringHelper::IsEmpty(text)) return nullptr;
    for (int i = 0; i < m_entries.GetCount(); i++) {
        BlockEntry* entry = GetAt(i);
        if (entry && CQorStringHelper::Compare(entry->text, text) == 0) return entry;
    }
    return nullptr;
}

BlockEntry* CBlockList::FindContact(LONG contactOid) const {
    if (IsNoContact(contactOid)) return nullptr;
    for (int i = 0; i < m_entries.GetCount(); i++) {
        BlockEntry* entry = GetAt(i);
        if (entry && entry->kind == BlockEntryContact && entry->contactOid == contactOid) return entry;
    }
    return nullptr;
}

int CBlockList::Matches(const CallerInfo* caller) const {
    if (!caller) return 0;
    // The caller's digits are the same for every entry: work them out once.
    WCHAR callerWork[256];
    const WCHAR* callerDigits = NumberDigits(caller->number, callerWork);
    size_t length = 0;
    for (int i = 0; i < m_entries.GetCount(); i++) {
        const BlockEntry* entry = GetAt(i);
        if (!entry) continue;
        switch (entry->kind) {
            case BlockEntryContact:
                // An entry without a real contact (only a foreign file holds one) matches nobody.
                if (!IsNoContact(entry->contactOid) && entry->contactOid == caller->contactOid) return 1;
                break;
            case BlockEntryFullNumber:
                // Equal: all of the entry's digits agree and the caller has no more.
                if (EntryDigitsAgree(callerDigits, entry->text, length) && callerDigits[length] == 0) return 1;
                break;
            case BlockEntryStartsWith:
            case BlockEntryAreaCode:
                // A prefix: the entry has digits and all of them agree.
                if (EntryDigitsAgree(callerDigits, entry->text, length) && length > 0) return 1;
                break;
            default:
                break;
        }
    }
    return 0;
}

int CBlockList::MatchFullNumber(const CallerInfo* caller, const WCHAR* entryText) const {
    if (!caller) return 0;
    WCHAR callerWork[256], entryWork[256];
    return SameDigits(NumberDigits(caller->number, callerWork), NumberDigits(entryText, entryWork)) ? 1 : 0;
}

int CBlockList::MatchPrefix(const CallerInfo* caller, const WCHAR* entryText) const {
    if (!caller) return 0;
    WCHAR callerWork[256], entryWork[256];
    return StartsWithDigits(NumberDigits(caller->number, callerWork), NumberDigits(entryText, entryWork)) ? 1 : 0;
}

void CBlockList::StripToDigits(WCHAR* text) {
    if (!text) return;
    WCHAR* kept = text;
    for (const WCHAR* p = text; *p; p++) {
        if (iswdigit(*p)) *kept++ = *p;
    }
    *kept = 0;
}

int CompareBlockEntries(const BlockEntry* a, const BlockEntry* b) {
    if (!a || !b || !a->text[0] || !b->text[0]) return -1;
    // Compared, not subtracted: the difference of two OIDs can overflow.
    if (a->kind == BlockEntryContact && b->kind == BlockEntryContact) {
        return a->contactOid < b->contactOid ? -1 : (a->contactOid > b->contactOid ? 1 : 0);
    }
    return CQorStringHelper::Compare(a->text, b->text);
}

void NotifyBlockListChanged() { QorBumpChangeCounter(kBlockListCounter); }
