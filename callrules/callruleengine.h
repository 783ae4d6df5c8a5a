// CCallRuleEngine: the phone server's decision for an incoming call (blocked, ignored or rings, and
// how), the caller's ring tone through the private category, and the reloads on change messages.
#pragma once

#include <hostce/types.h>

#include "callrules/blocklist.h"
#include "callrules/callerinfo.h"
#include "callrules/calloptionlist.h"
#include "callrules/ringcategory.h"
#include "callrules/veduvprofile.h"
#include "framework/qorstringhelper.h"
#include "pimdata/ringtonerulelist.h"

// The result of CCallRuleEngine::Decide.
enum CallDecision : int {
    CallDecisionRing = 0,     // rings with the call flags
    CallDecisionBlocked = 1,  // rejected by the block list
    CallDecisionIgnored = 2,  // ignored by the calling rules or the profile
};

// "GeneralOptions" under the suite key: one bit per feature of the phone server.
inline constexpr WCHAR kGeneralOptionsValue[] = u"GeneralOptions";
inline constexpr DWORD kGeneralOptionIncomingScreen = 1;
inline constexpr DWORD kGeneralOptionPostCall = 2;
inline constexpr DWORD kGeneralOptionCheekGuard = 4;
inline constexpr DWORD kGeneralOptionRingRules = 8;

// The change messages the in-call window passes on to the engine.
inline constexpr UINT kMsgBlockListChanged = 1526;
inline constexpr UINT kMsgRingtoneRulesChanged = 1527;
inline constexpr UINT kMsgCallOptionsChanged = 1528;
inline constexpr UINT kMsgProfileFirst = 1534;
inline constexpr UINT kMsgRingInitVolChanged = 1536;
inline constexpr UINT kMsgRingSoundChanged = 1537;
inline constexpr UINT kMsgTimeChanged = 1538;
inline constexpr UINT kMsgProfileLast = 1538;
inline constexpr UINT kMsgGeneralOptionsChanged = 1541;

class CCallRuleEngine {
public:
    // Loads the three rule files and installs or removes the private ring category by
    // "GeneralOptions".
    CCallRuleEngine();
    ~CCallRuleEngine();
    CCallRuleEngine(const CCallRuleEngine&) = delete;
    CCallRuleEngine& operator=(const CCallRuleEngine&) = delete;

    // Starts a new caller: no name, contact OID 0, the number cut to 255 characters (null: empty).
    void SetCaller(const WCHAR* number);
    // The decision for the current caller; *flags (0 on entry) receives the call's flags.
    int Decide(DWORD* flags);
    // Sounds the caller's ring tone through the private category when ring-tone handling is on;
    // always 1.
    int ApplyRingRule(const DWORD* flags);
    // 1 when the sound service could be told to stop.
    int StopRing();
    // Reloads what the message says changed; the parameters are not read.
    void OnNotify(UINT message, WPARAM wParam, LPARAM lParam);
    // The profile's part of the flags (inside Decide).
    void ProfileFlags(DWORD* flags);

    CallerInfo* Caller() { return &m_caller; }
    CBlockList* BlockList() { return &m_blockList; }
    CVeduvProfile* Profile() { return &m_profile; }
    CRingCategory* RingCategory() { return &m_ringCategory; }
    const CRingtoneRuleList* RingRules() const { return &m_ringRules; }
    const CCallOptionList* OptionList() const { return &m_optionList; }

private:
    // Installs the category (backing the phone's ring up) or takes it away (restoring the ring).
    void ApplyRingRulesSetting();

    CVeduvProfile m_profile;
    CRingCategory m_ringCategory;
    CBlockList m_blockList;
    CRingtoneRuleList m_ringRules;
    CCallOptionList m_optionList;
    CQorStringHelper* m_strings;
    CallerInfo m_caller;
};

// Non-zero when ring-tone handling is on: bit 8 of "GeneralOptions", or an absent or unreadable
// value.
DWORD RingRulesEnabled();
// Copies the caller's ring-tone rule into *rule: the contact's first category with a rule, the
// contact's rule, the contact's own ring tone with the first rule's ring type, or the first rule
// (also for any caller when there is no contacts session). 0 only for an empty list.
int FindCallerRingTone(const CRingtoneRuleList* rules, const CallerInfo* caller, RingtoneRule* rule);
// The phone's own number (the first address of the cellular line) into buffer; 1 for a usable
// buffer whatever the lookup found, 0 for a null buffer or a size below 1.
int GetOwnNumber(WCHAR* buffer, int size);
