// The call rule engine: the decision of an incoming call, the caller's ring-tone choice and the
// reloads on the phone server's change messages.
#include "callrules/callruleengine.h"

#include "callrules/qortapi.h"
#include "framework/qorregistry.h"
#include "pimdata/poomsession.h"

CCallRuleEngine::CCallRuleEngine() : m_strings(CQorStringHelper::Instance()), m_caller{} {
    m_blockList.Load();
    m_optionList.Load();
    m_ringRules.Load();
    ApplyRingRulesSetting();
}

// The members free their own records and the sound service; the phone's ring settings stay as the
// engine last set them.
CCallRuleEngine::~CCallRuleEngine() = default;

void CCallRuleEngine::ApplyRingRulesSetting() {
    if (RingRulesEnabled()) {
        m_ringCategory.BackupSystemRing();
        m_ringCategory.Create();
    } else {
        m_ringCategory.RestoreSystemRing();
        m_ringCategory.Remove();
    }
}

void CCallRuleEngine::SetCaller(const WCHAR* number) {
    m_caller.name[0] = 0;
    m_caller.number[0] = 0;
    m_caller.contactOid = 0;
    CQorStringHelper::Copy(m_caller.number, number ? number : u"");
}

int CCallRuleEngine::Decide(DWORD* flags) {
    if (m_blockList.Matches(&m_caller) == 1) return CallDecisionBlocked;
    DWORD local = 0;
    DWORD* out = flags ? flags : &local;
    m_optionList.Evaluate(&m_caller, out);
    if (*out == 0) return CallDecisionIgnored;
    ProfileFlags(out);
    return *out == 0 ? CallDecisionIgnored : CallDecisionRing;
}

// The profile's column: Normal and Loud let it ring, Airplane ignores the call, Vibrate rings with
// the ringer off, the silences ring with neither ringer nor vibration. A stored type outside the
// table leaves the flags as the calling rules made them.
void CCallRuleEngine::ProfileFlags(DWORD* flags) {
    if (!flags) return;
    int type = m_profile.ActiveProfile(0);
    if (type == VeduvProfileAirplane) {
        // A call that arrives says the radio is on: re-read the profile before ignoring it.
        m_profile.Reload();
        type = m_profile.ActiveProfile(0);
    }
    switch (type) {
        case VeduvProfileNormal:
        case VeduvProfileLoud:
            *flags |= CallFlagAllow;
            break;
        case VeduvProfileAirplane:
            *flags = 0;
            break;
        case VeduvProfileVibrate:
            *flags |= CallFlagAllow | CallFlagRingerOff;
            break;
        case VeduvProfileSilent:
        case VeduvProfileSilent1Hour:
        case VeduvProfileSilent2Hours:
        case VeduvProfileSilent3Hours:
            *flags |= CallFlagRingerOff | CallFlagNoVibration;
            break;
        default:
            break;
    }
}

int CCallRuleEngine::ApplyRingRule(const DWORD* flags) {
    if (!RingRulesEnabled()) return 1;
    RingtoneRule rule;
    if (!FindCallerRingTone(&m_ringRules, &m_caller, &rule)) return 1;
    DWORD bits = flags ? *flags : 0;
    rule.sound.path[MAX_PATH - 1] = 0;
    m_ringCategory.ApplyForCall(&m_profile, rule.sound.path, int(rule.ringType), int(bits & CallFlagRingerOff),
                                int(bits & CallFlagNoVibration));
    return 1;
}

int CCallRuleEngine::StopRing() { return m_ringCategory.Stop(); }

void CCallRuleEngine::OnNotify(UINT message, WPARAM, LPARAM) {
    switch (message) {
        case kMsgBlockListChanged:
            m_blockList.Load();
            return;
        case kMsgRingtoneRulesChanged:
            m_ringRules.Load();
            return;
        case kMsgCallOptionsChanged:
            m_optionList.Load();
            break;
        case kMsgGeneralOptionsChanged:
            ApplyRingRulesSetting();
            return;
        default:
            if (message < kMsgProfileFirst || message > kMsgProfileLast) return;
            break;
    }
    m_profile.Reload();
    m_profile.ActiveProfile(1);
}

DWORD RingRulesEnabled() {
    DWORD options = 0;
    if (FAILED(QorRegReadDword(kQorSuiteKey, kGeneralOptionsValue, &options))) return 1;
    return options & kGeneralOptionRingRules;
}

namespace {

// The first rule of the kind whose test holds, copied into *out; false when none holds.
template <class Test>
bool CopyFirst(const CRingtoneRuleList* rules, DWORD kind, Test test, RingtoneRule* out) {
    for (int i = 0; i < rules->GetCount(); ++i) {
        const RingtoneRule* rule = rules->GetAt(i);
        if (rule && rule->kind == kind && test(*rule)) {
            *out = *rule;
            return true;
        }
    }
    return false;
}

// A rule's category name compared whole with a piece of the contact's categories text; the name
// read from the file may lack its terminator.
bool SameName(const RingtoneRule& rule, const WCHAR* piece) {
    for (size_t i = 0; i < 256; ++i) {
        if (rule.name[i] != piece[i]) return false;
        if (piece[i] == 0) return true;
    }
    return false;
}

}  // namespace

int FindCallerRingTone(const CRingtoneRuleList* rules, const CallerInfo* caller, RingtoneRule* rule) {
    if (!rules || !rule || rules->GetCount() == 0 || !rules->GetAt(0)) return 0;
    const RingtoneRule& first = *rules->GetAt(0);
    if (!caller || !IsContactOid(caller->contactOid)) {
        *rule = first;
        return 1;
    }
    // Without a contacts session nothing of the contact can be known: the first rule rings, as for
    // a caller without a contact.
    CPoomSession* session = CPoomSession::Instance();
    if (!session || !session->IsInitialised()) {
        *rule = first;
        return 1;
    }
    const LONG oid = caller->contactOid;

    // The contact's categories in their own order: the first one that has a rule wins.
    WCHAR categories[kContactCategoriesChars] = {};
    GetContactCategories(session, categories, oid);
    categories[kContactCategoriesChars - 1] = 0;
    WCHAR* piece = categories;
    while (piece && *piece) {
        WCHAR* comma = piece;
        while (*comma && *comma != u',') ++comma;
        WCHAR* next = *comma ? comma + 1 : nullptr;
        *comma = 0;
        CQorStringHelper::Trim(piece);
        if (CopyFirst(
                rules, RingtoneRuleCategory, [piece](const RingtoneRule& r) { return SameName(r, piece); }, rule))
            return 1;
        piece = next;
    }

    if (CopyFirst(
            rules, RingtoneRuleContact, [oid](const RingtoneRule& r) { return r.contactOid == oid; }, rule))
        return 1;

    // The contact's own ring tone in the store, rung with the first rule's ring type.
    SoundFileInfo own{};
    if (IItem* item = session->ItemFromOid(oid)) {
        int found = session->GetRingtone(item, &own);
        item->Release();
        own.path[MAX_PATH - 1] = 0;
        if (found && own.soundType == kSoundTypeFile && own.path[0]) {
            RingtoneRule made;
            made.kind = RingtoneRuleContact;
            made.ringType = first.ringType;
            made.contactOid = oid;
            made.sound = own;
            *rule = made;
            return 1;
        }
    }
    *rule = first;
    return 1;
}

int GetOwnNumber(WCHAR* buffer, int size) {
    if (!buffer || size < 1) return 0;
    CQorTapi::GetLineAddress(buffer, size, 1);
    return 1;
}
