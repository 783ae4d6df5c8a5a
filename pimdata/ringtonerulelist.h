// CRingtoneRuleList: the ring-tone rules by contact, by category and by default, with the rule file
// "\windows\vesk_ringtonerulelist.dat" and its change counter "Ringtonerulechanged".
#pragma once

#include <hostce/types.h>

#include "framework/qorptrarray.h"
#include "framework/qorrecordfile.h"
#include "pimdata/ringtonerule.h"

// The rule file.
inline constexpr WCHAR kRingtoneRuleFile[] = u"\\windows\\vesk_ringtonerulelist.dat";

class CRingtoneRuleList {
public:
    CRingtoneRuleList();
    ~CRingtoneRuleList();
    CRingtoneRuleList(const CRingtoneRuleList&) = delete;
    CRingtoneRuleList& operator=(const CRingtoneRuleList&) = delete;

    // Replaces the list with the file's whole rules, the first kQorMaxRecordFileRecords of a longer
    // file (a file without one is deleted), then EnsureDefault; always 1. A file whose size cannot
    // be told is refused and kept: the list stays empty.
    int Load();
    // Rewrites the file from the list, and with notify bumps the counter; 0 when the file could not
    // be written, and then the old file and the counter stay as they were.
    int Save(int notify);
    // Appends the rule (and with save, saves and notifies). A contact rule also becomes the
    // contact's own ring tone. On 1 the list owns the rule; on 0 (a duplicate, the list full, or not
    // saved) the rule is not in the list, nothing was changed, and the caller deletes it.
    int Add(RingtoneRule* rule, int save);
    // Puts the rule at index (0 to count) and saves with notify. A null rule, a bad index or a full
    // list gives 0 and the caller keeps the rule; once the rule is in the list it is the list's,
    // saved or not.
    int InsertAt(RingtoneRule* rule, int index, int notify);
    // Takes one of the list's own rules out, deletes it and saves with notification; a contact
    // rule's contact loses its own ring tone. 0 when the rule is not in the list or the save
    // failed, and then the list, the contact and the file are as they were.
    int Remove(RingtoneRule* rule);
    // Puts a default rule with the phone's current ring tone (or the first sound it offers) at
    // index 0 when the first rule is not one; saves without notifying, so this program's own
    // watch does not reload it. Without any sound, or in a full list, there is no default rule.
    void EnsureDefault();

    int GetCount() const { return m_rules.GetCount(); }
    // The list holds as many rules as a list may: no rule is added.
    bool IsFull() const { return m_rules.GetCount() >= kQorMaxRecordFileRecords; }
    RingtoneRule* GetAt(int index) const { return static_cast<RingtoneRule*>(m_rules.GetAt(index)); }

private:
    CQorPtrArray m_rules;  // of RingtoneRule, owned
    // Where the records of the file begin that the last load left unread (a file longer than any
    // list), -1 for none: every save writes them behind the list's.
    int m_keptFrom = -1;
};

// Bumps "Ringtonerulechanged"; every program watching it reloads the list.
void NotifyRingtoneRulesChanged();
