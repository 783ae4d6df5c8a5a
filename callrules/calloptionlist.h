// CCallOptionList: the calling rules with their rule file "\windows\vesk_calloptionlist.dat" and
// change counter "Ruleboardchanged", and their evaluation for an incoming call.
#pragma once

#include <hostce/types.h>

#include "callrules/callerinfo.h"
#include "callrules/calloption.h"
#include "framework/qorptrarray.h"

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

    // Replaces the list with the file's whole rules in file order (a stray tail is ignored); 0 when
    // there is none (a file without a whole rule is deleted) or the file is refused as too long
    // (and kept), and the list is then empty.
    int Load();
    // Rewrites the file from the list and bumps the counter; 0 when the file could not be written,
    // and then the old file and the counter stay as they were.
    int Save();
    // Sets CallFlagAllow in *flags, then applies the rules in list order: the order decides
    // between rules that disagree. A null caller has no contact.
    void Evaluate(const CallerInfo* caller, DWORD* flags) const;

    int GetCount() const { return m_rules.GetCount(); }
    CallOption* GetAt(int index) const { return static_cast<CallOption*>(m_rules.GetAt(index)); }

private:
    CQorPtrArray m_rules;  // of CallOption, owned
};

// 1 when the caller has a contact whose categories text holds the rule's name anywhere (ordinal,
// case-sensitive; an empty name is in every text); 0 without a contact or a contacts session.
int ContactInCategory(const CCallOptionList* list, const CallerInfo* caller, const CallOption* rule);

// 1 when the calendar's current appointment shows the user busy; an absent value is not busy.
int ReadBusyStatus();

// Bumps "Ruleboardchanged"; the phone server reloads the rules when it moves.
void NotifyCallOptionListChanged();
