// CBlockList: loading and saving the rule file, adding and removing entries, and the digit rules
// that decide whether a caller is blocked.
#include "callrules/blocklist.h"

#include <hostce/crt.h>
#include <hostce/file.h>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <new>
#include <vector>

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

// The order a load gives the file's entries. Each entry that does not sort behind the last one goes
// in front of the first entry it compares below (CompareBlockEntries < 0), as the pointer array's
// sorted insert places it. Contact entries compare by OID among themselves and by text with the
// other kinds, so the list is not sorted by any one key and a plain binary search can miss that
// first entry. A file in order is taken as it is. Otherwise every text gets its rank among the
// file's texts, and the entries are kept in a tree in list order (a treap by position) whose every
// node knows, for its subtree, the largest contact OID, the largest rank of a contact's text and of
// any other entry's, and whether an empty text is there: the first entry a new one compares below
// is found on one path down the tree.
class LoadOrder {
public:
    explicit LoadOrder(std::vector<BlockEntry*> entries) : m_entries(std::move(entries)) {}

    std::vector<BlockEntry*> Order() {
        size_t sorted = 1;
        while (sorted < m_entries.size() && CompareBlockEntries(m_entries[sorted], m_entries[sorted - 1]) >= 0)
            ++sorted;
        if (sorted >= m_entries.size()) return m_entries;
        // What the order looks at of each entry, side by side: the tree's walks stay out of the
        // entries' 520 bytes.
        m_facts.resize(m_entries.size());
        for (size_t i = 0; i < m_entries.size(); ++i) {
            const BlockEntry* entry = m_entries[i];
            m_facts[i] = Facts{entry->contactOid, entry->kind == BlockEntryContact, !entry->text[0]};
        }
        RankTexts();
        m_nodes.reserve(m_entries.size());
        m_root = Build(0, int(sorted), 0);
        int last = int(sorted) - 1;
        for (int e = int(sorted); e < int(m_entries.size()); ++e) {
            // An entry that sorts behind the last one goes behind it at once.
            bool behind = !Below(e, last);
            Insert(e, NextPriority(), behind);
            if (behind) last = e;
        }
        std::vector<BlockEntry*> order;
        order.reserve(m_entries.size());
        std::vector<int> path;
        for (int at = m_root; at >= 0 || !path.empty();) {
            for (; at >= 0; at = m_nodes[size_t(at)].left) path.push_back(at);
            at = path.back();
            path.pop_back();
            order.push_back(m_entries[size_t(m_nodes[size_t(at)].entry)]);
            at = m_nodes[size_t(at)].right;
        }
        return order;
    }

private:
    struct Node {
        int entry;
        uint32_t priority;
        int left = -1, right = -1;
        bool anyEmpty = false, anyContact = false;
        LONG maxOid = 0;
        int maxContactRank = -1, maxOtherRank = -1;  // of the entries with a text; -1 for none
    };

    struct Facts {
        LONG oid;
        bool contact, empty;
    };

    bool IsContact(int e) const { return m_facts[size_t(e)].contact; }
    bool IsEmpty(int e) const { return m_facts[size_t(e)].empty; }
    LONG Oid(int e) const { return m_facts[size_t(e)].oid; }

    // Each text's place among the file's texts in CQorStringHelper::Compare's order; equal texts
    // share a rank.
    void RankTexts() {
        std::vector<int> byText(m_entries.size());
        for (size_t i = 0; i < byText.size(); ++i) byText[i] = int(i);
        SortTexts(byText.data(), byText.size(), 0);
        m_rank.assign(m_entries.size(), 0);
        for (size_t i = 1; i < byText.size(); ++i) {
            bool same = Order(Text(byText[i - 1]), Text(byText[i])) == 0;
            m_rank[size_t(byText[i])] = m_rank[size_t(byText[i - 1])] + (same ? 0 : 1);
        }
    }

    const WCHAR* Text(int e) const { return m_entries[size_t(e)]->text; }

    // Two texts' order unit by unit, as CQorStringHelper::Compare has it.
    static int Order(const WCHAR* a, const WCHAR* b) {
        while (*a && *a == *b) ++a, ++b;
        return int(*a) - int(*b);
    }

    // Sorts n entries whose texts agree in their first depth units, by their texts. Numbers share
    // most of their units, so the entries are split by one unit at a time (less, equal, greater
    // than a middle one) and only those that agree go on to the next unit: each unit of a text is
    // looked at a few times rather than once per comparison.
    void SortTexts(int* e, size_t n, size_t depth) {
        while (n > 1) {
            if (n < 12) {
                for (size_t i = 1; i < n; ++i)
                    for (size_t j = i; j > 0 && Order(Text(e[j]) + depth, Text(e[j - 1]) + depth) < 0; --j)
                        std::swap(e[j], e[j - 1]);
                return;
            }
            auto unit = [&](size_t i) { return Text(e[i])[depth]; };
            WCHAR a = unit(0), b = unit(n / 2), c = unit(n - 1);
            WCHAR pivot = std::max(std::min(a, b), std::min(std::max(a, b), c));
            // e[0, less) below the pivot, e[less, more) equal, e[more, n) above.
            size_t less = 0, i = 0, more = n;
            while (i < more) {
                WCHAR u = unit(i);
                if (u < pivot)
                    std::swap(e[less++], e[i++]);
                else if (u > pivot)
                    std::swap(e[i], e[--more]);
                else
                    ++i;
            }
            SortTexts(e, less, depth);
            SortTexts(e + more, n - more, depth);
            // The equal ones: texts that ended here are the same text.
            if (pivot == 0) return;
            e += less;
            n = more - less;
            ++depth;
        }
    }

    // CompareBlockEntries(a, b) < 0, by the ranks.
    bool Below(int a, int b) const {
        if (IsEmpty(a) || IsEmpty(b)) return true;
        if (IsContact(a) && IsContact(b)) return Oid(a) < Oid(b);
        return m_rank[size_t(a)] < m_rank[size_t(b)];
    }

    uint32_t NextPriority() {
        // A fixed sequence: the same file always makes the same tree.
        m_seed ^= m_seed << 13;
        m_seed ^= m_seed >> 17;
        m_seed ^= m_seed << 5;
        return m_seed;
    }

    int NewNode(int entry, uint32_t priority) {
        m_nodes.push_back(Node{entry, priority});
        int at = int(m_nodes.size() - 1);
        Update(at);
        return at;
    }

    // A balanced tree of the entries first to last - 1, in order; priorities fall with the depth.
    int Build(int first, int last, int depth) {
        if (first >= last) return -1;
        int middle = first + (last - first) / 2;
        int at = NewNode(middle, 0xFFFFFFFFu >> std::min(depth, 31));
        int left = Build(first, middle, depth + 1), right = Build(middle + 1, last, depth + 1);
        m_nodes[size_t(at)].left = left;
        m_nodes[size_t(at)].right = right;
        Update(at);
        return at;
    }

    void Update(int at) {
        Node& n = m_nodes[size_t(at)];
        int e = n.entry;
        n.anyEmpty = IsEmpty(e);
        n.anyContact = IsContact(e) && !n.anyEmpty;
        n.maxOid = n.anyContact ? Oid(e) : 0;
        n.maxContactRank = n.anyContact ? m_rank[size_t(e)] : -1;
        n.maxOtherRank = !IsContact(e) && !n.anyEmpty ? m_rank[size_t(e)] : -1;
        for (int child : {n.left, n.right}) {
            if (child < 0) continue;
            const Node& c = m_nodes[size_t(child)];
            n.anyEmpty = n.anyEmpty || c.anyEmpty;
            if (c.anyContact) n.maxOid = n.anyContact ? std::max(n.maxOid, c.maxOid) : c.maxOid;
            n.anyContact = n.anyContact || c.anyContact;
            n.maxContactRank = std::max(n.maxContactRank, c.maxContactRank);
            n.maxOtherRank = std::max(n.maxOtherRank, c.maxOtherRank);
        }
    }

    // Whether the subtree holds an entry the new one e compares below.
    bool Holds(int at, int e) const {
        if (at < 0) return false;
        const Node& n = m_nodes[size_t(at)];
        if (IsEmpty(e) || n.anyEmpty) return true;
        if (n.maxOtherRank > m_rank[size_t(e)]) return true;
        if (IsContact(e)) return n.anyContact && Oid(e) < n.maxOid;
        return n.maxContactRank > m_rank[size_t(e)];
    }

    // Splits the subtree in front of the first entry the new one e compares below.
    void Split(int at, int e, int& left, int& right) {
        if (at < 0) {
            left = right = -1;
            return;
        }
        Node& n = m_nodes[size_t(at)];
        if (Holds(n.left, e)) {
            Split(n.left, e, left, n.left);
            right = at;
        } else if (Below(e, n.entry)) {
            left = n.left;
            n.left = -1;
            right = at;
        } else {
            Split(n.right, e, n.right, right);
            left = at;
        }
        Update(at);
    }

    // Puts the new entry e in its place, in one walk down: in front of the first entry it compares
    // below, or at the end when behind is set. Every subtree the entry joins takes its values on
    // the way; where its priority is higher than a node's, the node's subtree is split around it.
    void Insert(int e, uint32_t priority, bool behind) {
        int at = NewNode(e, priority);
        int* link = &m_root;
        while (*link >= 0 && m_nodes[size_t(*link)].priority >= priority) {
            Node& n = m_nodes[size_t(*link)];
            Absorb(n, e);
            // In front of n (its left subtree's end, when no entry there comes after e) or behind it.
            link = !behind && (Holds(n.left, e) || Below(e, n.entry)) ? &n.left : &n.right;
        }
        int left = *link, right = -1;
        if (!behind) Split(*link, e, left, right);
        m_nodes[size_t(at)].left = left;
        m_nodes[size_t(at)].right = right;
        Update(at);
        *link = at;
    }

    // A subtree's values once the entry e is in it.
    void Absorb(Node& n, int e) {
        if (IsEmpty(e)) {
            n.anyEmpty = true;
        } else if (IsContact(e)) {
            n.maxOid = n.anyContact ? std::max(n.maxOid, Oid(e)) : Oid(e);
            n.anyContact = true;
            n.maxContactRank = std::max(n.maxContactRank, m_rank[size_t(e)]);
        } else {
            n.maxOtherRank = std::max(n.maxOtherRank, m_rank[size_t(e)]);
        }
    }

    std::vector<BlockEntry*> m_entries;  // in the file's order
    std::vector<Facts> m_facts;
    std::vector<int> m_rank;
    std::vector<Node> m_nodes;
    int m_root = -1;
    uint32_t m_seed = 2463534242u;
};

}  // namespace

CBlockList::CBlockList() : m_entries(0, 8) {}

CBlockList::~CBlockList() { Clear(); }

int CBlockList::Clear() {
    for (int i = 0; i < m_entries.GetCount(); i++) Release(GetAt(i));
    m_entries.RemoveAll();
    ::operator delete(m_loaded);
    m_loaded = nullptr;
    m_loadedCount = 0;
    return 1;
}

void CBlockList::Release(BlockEntry* entry) {
    // The loaded entries go with their block.
    auto at = reinterpret_cast<uintptr_t>(entry), first = reinterpret_cast<uintptr_t>(m_loaded);
    if (m_loaded && at >= first && at < first + m_loadedCount * sizeof(BlockEntry)) return;
    delete entry;
}

int CBlockList::Load() {
    Clear();
    FILE* file = nullptr;
    int count = 0;
    if (QorOpenRecordFileForLoad(kBlockListFile, sizeof(BlockEntry), &file, &count, &m_keptFrom) !=
        QorRecordFileRecords) return 0;
    // The whole entries in one read, straight into the one block that holds them all.
    m_loaded = static_cast<BlockEntry*>(::operator new(sizeof(BlockEntry) * size_t(count), std::nothrow));
    if (!m_loaded || FAILED(m_entries.Reserve(count))) {
        fclose(file);
        Clear();
        return 0;
    }
    size_t whole = fread(m_loaded, sizeof(BlockEntry), size_t(count), file);
    fclose(file);
    m_loadedCount = whole;
    std::vector<BlockEntry*> read(whole);
    for (size_t i = 0; i < whole; i++) {
        // Other programs write this file: the text always ends within its field.
        m_loaded[i].text[255] = 0;
        read[i] = &m_loaded[i];
    }
    // A saved file is in order already and is taken as it is, without a search per entry.
    for (BlockEntry* entry : LoadOrder(std::move(read)).Order()) m_entries.Add(entry);
    return 1;
}

int CBlockList::Save() {
    if (!QorSaveRecordFile(kBlockListFile, m_entries, sizeof(BlockEntry), &m_keptFrom)) return 0;
    NotifyBlockListChanged();
    return 1;
}

int CBlockList::Add(BlockEntry* entry) {
    if (!entry || IsFull()) return 0;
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
        Release(entry);
        return 1;
    }
    // Not saved: the entry returns to its place, so the list still matches the file.
    if (FAILED(m_entries.Add(entry))) {
        Release(entry);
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
