// CCallOptionList: the calling rules with their rule file "\windows\vesk_calloptionlist.dat" and
// change counter "Ruleboardchanged", and their evaluation for an incoming call.
#pragma once

#include <hostce/types.h>

#include "callrules/callerinfo.h"
#include "callrules/calloption.h"
#include "framework/qorptrarray.h"
#include "framework/qorrecordfile.h"

// The call flags the evaluation works on; 0 means the call is ignored.
enum CallFlags : DWORD {
    CallFlagAllow = 1,        // let the call ring
    CallFlagRingerOff = 2,    // ring with the ringer off
    CallFlagNoVibration = 4,  // ring without vibrating
};

class CCallOptionList {
public:
    CCallOptionList();
    ~CCallOptionList();
    CCallOptionList(const CCallOptionList&) = delete;
    CCallOptionList& operator=(const CCallOptionList&) = delete;

    // Replaces the list with the file's whole rules in file order, the first
    // kQorMaxRecordFileRecords of a longer file (a stray tail is ignored); 0 when there is none (a
    // file without a whole rule is deleted) or its size cannot be told (and it is kept, never saved
    // over), and the list is then empty.
    int Load();
    // Rewrites the file from the list and bumps the counter; 0 when the file could not be written,
    // and then the old file and the counter stay as they were.
    int Save();
    // Adds a copy of the rule (the caller keeps its own) where its type belongs and saves; 0 for a
    // null rule, a duplicate of a rule of the same type, or a copy that could not be kept (the list
    // full, an hour outside 0 to 23) or saved, and then the list, the file and the counter are as
    // they were.
    int Add(const CallOption* rule);
    // Places the record by its type (after the last rule of its type, else before the first rule of
    // a higher or unknown type, else at the end) and saves, so the rules stay in type order. The list
    // owns the record from a 1 on; on 0 (the list full, a ringer-off rule with an hour outside 0 to
    // 23, or not saved) it is not in the list and stays with the caller.
    int InsertOrdered(CallOption* record);
    // Puts the record at the position (0 to the count) and saves, with InsertOrdered's ownership; 0
    // for a null record or a position outside the list.
    int InsertAt(CallOption* record, int position);
    // Takes one of the list's own records out, deletes it and saves; 0 when the pointer is not in
    // the list or the save failed, and then the record stays in its place.
    int Remove(CallOption* record);
    // Sets CallFlagAllow in *flags, then applies the rules in list order: the order decides
    // between rules that disagree. A null caller has no contact.
    void Evaluate(const CallerInfo* caller, DWORD* flags) const;

    int GetCount() const { return m_rules.GetCount(); }
    // The list holds as many rules as a list may: no rule is added.
    bool IsFull() const { return m_rules.GetCount() >= kQorMaxRecordFileRecords; }
    CallOption* GetAt(int index) const { return static_cast<CallOption*>(m_rules.GetAt(index)); }

private:
    // 1 when the record is not in the list and an insertion may save.
    bool MayInsert(const CallOption* record) const;
    // Inserts at the position and saves; on 0 the record is taken out again.
    int InsertAndSave(CallOption* record, int position);

    CQorPtrArray m_rules;  // of CallOption, owned
    // The last load refused the file as too long: the list is empty and must not be saved over it.
    bool m_refused = false;
    // Where the records of the file begin that the last load left unread (a file longer than any
    // list), -1 for none: every save writes them behind the list's.
    int m_keptFrom = -1;
};

// Both hours of a ringer-off rule are hours of the day, 0 to 23; a rule with another hour is not in
// force.
bool HasHoursOfTheDay(const CallOption* rule);

// 1 when the caller has a contact whose categories text holds the rule's name anywhere (ordinal,
// case-sensitive; an empty name is in every text); 0 without a contact or a contacts session.
int ContactInCategory(const CCallOptionList* list, const CallerInfo* caller, const CallOption* rule);

// 1 when the calendar's current appointment shows the user busy; an absent value is not busy.
int ReadBusyStatus();

// Bumps "Ruleboardchanged"; the phone server reloads the rules when it moves.
void NotifyCallOptionListChanged();
