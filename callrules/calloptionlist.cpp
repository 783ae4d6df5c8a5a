// CCallOptionList: loading and saving the rule file, and the walk over the rules that turns an
// incoming call's flags into ignore, ring or ring with the ringer off.
#include "callrules/calloptionlist.h"

#include <hostce/file.h>
#include <hostce/reg.h>
#include <hostce/snapi.h>
#include <hostce/time.h>
#include <cstdio>
#include <new>

#include "framework/qorhelpers.h"
#include "framework/qorrecordfile.h"
#include "framework/qorstringhelper.h"
#include "pimdata/poomsession.h"

namespace {

constexpr WCHAR kCallOptionFile[] = u"\\windows\\vesk_calloptionlist.dat";
constexpr WCHAR kCallOptionCounter[] = u"Ruleboardchanged";
constexpr WCHAR kAppointmentKey[] = u"System\\State\\Appointments\\Current";

bool HasContact(const CallerInfo* caller) { return caller && IsContactOid(caller->contactOid); }

// A contact rule applies to its own contact only; a rule without a real contact applies to nobody,
// so it never meets a caller without a contact.
bool IsRuleContact(const CallOption* rule, const CallerInfo* caller) {
    return HasContact(caller) && IsContactOid(rule->contactOid) && rule->contactOid == caller->contactOid;
}

// The caller's categories text, read once per walk: every category rule searches the same text.
class CallerCategories {
public:
    explicit CallerCategories(const CallerInfo* caller) : m_caller(caller) {}

    // Null for a caller without a contact, without a session or with an unreadable property.
    const WCHAR* Text() {
        if (!m_read) {
            m_read = true;
            m_text[0] = 0;
            CPoomSession* session = HasContact(m_caller) ? CPoomSession::Instance() : nullptr;
            m_known = session && GetContactCategories(session, m_text, m_caller->contactOid);
            m_text[kContactCategoriesChars - 1] = 0;
        }
        return m_known ? m_text : nullptr;
    }

    // Only categories that were read can hold a rule's name: an unread text is not an empty one,
    // which every rule with an empty name would find.
    bool Holds(const CallOption* rule) {
        const WCHAR* text = Text();
        if (!text) return false;
        WCHAR name[256];
        CQorStringHelper::Copy(name, rule->name);
        return CQorStringHelper::Find(text, name) >= 0;
    }

private:
    const CallerInfo* m_caller;
    bool m_read = false;
    bool m_known = false;
    WCHAR m_text[kContactCategoriesChars];
};

// startHour <= h < endHour; a slot whose end comes before its start runs over midnight, and a slot
// that ends where it starts is empty, as is one with an hour that is no hour of the day.
bool InSlot(const CallOption* rule, DWORD hour) {
    if (!HasHoursOfTheDay(rule)) return false;
    if (rule->startHour < rule->endHour) return rule->startHour <= hour && hour < rule->endHour;
    if (rule->startHour > rule->endHour) return hour >= rule->startHour || hour < rule->endHour;
    return false;
}

}  // namespace

CCallOptionList::CCallOptionList() : m_rules(0, 8) {}

CCallOptionList::~CCallOptionList() { m_rules.DeleteAllAndFree<CallOption>(); }

int CCallOptionList::Load() {
    m_rules.DeleteAll<CallOption>();
    FILE* file = nullptr;
    int count = 0;
    QorRecordFileLoad found = QorOpenRecordFileForLoad(kCallOptionFile, sizeof(CallOption), &file, &count, &m_keptFrom);
    m_refused = found == QorRecordFileRefused;
    if (found != QorRecordFileRecords) return 0;
    m_rules.Reserve(count);
    for (int i = 0; i < count; i++) {
        CallOption* rule = new (std::nothrow) CallOption();
        if (!rule) break;
        if (fread(rule, sizeof *rule, 1, file) != 1) {
            delete rule;
            break;
        }
        // Other programs write this file: the name always ends within its field.
        rule->name[255] = 0;
        if (FAILED(m_rules.Add(rule))) delete rule;
    }
    fclose(file);
    return 1;
}

int CCallOptionList::Save() {
    if (m_refused) return 0;
    if (!QorSaveRecordFile(kCallOptionFile, m_rules, sizeof(CallOption), &m_keptFrom)) return 0;
    NotifyCallOptionListChanged();
    return 1;
}

int CCallOptionList::Add(const CallOption* rule) {
    if (!rule) return 0;
    for (int i = 0; i < m_rules.GetCount(); i++) {
        const CallOption* held = GetAt(i);
        if (!held || held->type != rule->type) continue;
        bool same = false;
        switch (rule->type) {
            case CO_RingerOffTime:
                same = held->startHour == rule->startHour && held->endHour == rule->endHour;
                break;
            case CO_VeduvOffBusy:
                same = true;
                break;
            case CO_AllowContactNever:
            case CO_AllowContactAlways:
                same = held->contactOid == rule->contactOid;
                break;
            case CO_AllowCategoryNever:
            case CO_AllowCategoryAlways: {
                WCHAR a[256], b[256];
                CQorStringHelper::Copy(a, held->name);
                CQorStringHelper::Copy(b, rule->name);
                same = CQorStringHelper::Compare(a, b) == 0;
                break;
            }
            default:
                break;
        }
        if (same) {
            QorTrace(u"call option item already in call option list");
            return 0;
        }
    }
    CallOption* copy = new (std::nothrow) CallOption();
    if (!copy) return 0;
    copy->CopyFrom(rule);
    // The name always ends within its field, whatever the caller left in it.
    copy->name[255] = 0;
    if (InsertOrdered(copy)) return 1;
    delete copy;
    return 0;
}

int CCallOptionList::InsertOrdered(CallOption* record) {
    if (!MayInsert(record)) return 0;
    int lastOfType = -1, firstHigher = -1;
    for (int i = 0; i < m_rules.GetCount(); i++) {
        const CallOption* held = GetAt(i);
        if (!held) continue;
        if (held->type == record->type) lastOfType = i;
        // Types the list does not know count as higher than every known one.
        if (held->type > record->type && firstHigher < 0) firstHigher = i;
    }
    int at = lastOfType >= 0 ? lastOfType + 1 : firstHigher >= 0 ? firstHigher : m_rules.GetCount();
    return InsertAndSave(record, at);
}

int CCallOptionList::InsertAt(CallOption* record, int position) {
    if (!MayInsert(record) || position < 0 || position > m_rules.GetCount()) return 0;
    return InsertAndSave(record, position);
}

int CCallOptionList::Remove(CallOption* record) {
    if (!record || m_refused) return 0;
    int at = m_rules.IndexOf(record, 0);
    if (at < 0) return 0;
    int before = m_rules.GetCount();
    m_rules.RemoveAt(at);
    if (m_rules.GetCount() != before - 1) return 0;
    if (Save()) {
        delete record;
        return 1;
    }
    // Not saved: the record returns to its place, so the list still matches the file.
    if (FAILED(m_rules.Add(record))) {
        delete record;
        return 0;
    }
    m_rules.Move(m_rules.GetCount() - 1, at);
    return 0;
}

bool CCallOptionList::MayInsert(const CallOption* record) const {
    if (!record || m_refused || IsFull()) return false;
    // A rule written here is one that can be in force.
    if (record->type == CO_RingerOffTime && !HasHoursOfTheDay(record)) return false;
    return m_rules.IndexOf(record, 0) < 0;
}

int CCallOptionList::InsertAndSave(CallOption* record, int position) {
    int before = m_rules.GetCount();
    if (FAILED(m_rules.Add(record))) return 0;
    if (m_rules.GetCount() != before + 1) return 0;
    if (position != before) m_rules.Move(before, position);
    if (Save()) return 1;
    // Not saved: the record goes back to the caller, so the list still matches the file.
    m_rules.Remove(record);
    return 0;
}

void CCallOptionList::Evaluate(const CallerInfo* caller, DWORD* flags) const {
    if (!flags) return;
    *flags |= CallFlagAllow;
    CallerCategories categories(caller);
    // One hour for the whole walk, so two slot rules never see different hours.
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const DWORD hour = now.wHour;
    for (int i = 0; i < m_rules.GetCount(); i++) {
        const CallOption* rule = GetAt(i);
        if (!rule) continue;
        switch (rule->type) {
            case CO_RingerOffTime:
                if (InSlot(rule, hour)) {
                    QorTrace(u"turning ringer off because of CO_RingerOffTime call option");
                    *flags |= CallFlagRingerOff;
                }
                break;
            case CO_VeduvOffBusy:
                if (ReadBusyStatus()) {
                    QorTrace(u"ignoring call because of CO_VeduvOffBusy call option");
                    *flags = 0;
                }
                break;
            case CO_AllowContactNever:
                if (IsRuleContact(rule, caller)) {
                    QorTrace(u"ignoring call because of CO_AllowContactNever call option");
                    *flags = 0;
                    return;
                }
                break;
            case CO_AllowCategoryNever:
                if (categories.Holds(rule)) {
                    QorTrace(u"ignoring call because of CO_AllowCategoryNever call option");
                    *flags = 0;
                }
                break;
            case CO_AllowContactAlways:
                if (IsRuleContact(rule, caller)) {
                    QorTrace(u"allowing call because of CO_AllowContactAlways call option");
                    *flags |= CallFlagAllow;
                }
                break;
            case CO_AllowCategoryAlways:
                if (categories.Holds(rule)) {
                    QorTrace(u"allowing call because of CO_AllowCategoryAlways call option");
                    *flags |= CallFlagAllow;
                }
                break;
            default:
                break;
        }
    }
}

bool HasHoursOfTheDay(const CallOption* rule) { return rule && rule->startHour <= 23 && rule->endHour <= 23; }

int ContactInCategory(const CCallOptionList* list, const CallerInfo* caller, const CallOption* rule) {
    if (!rule) return 0;
    CallerCategories categories(caller);
    return categories.Holds(rule) ? 1 : 0;
}

int ReadBusyStatus() {
    DWORD busy = 0;
    if (FAILED(RegistryGetDWORD(HKEY_CURRENT_USER, kAppointmentKey, u"Busy Status", &busy))) return 0;
    return busy != 0 ? 1 : 0;
}

void NotifyCallOptionListChanged() { QorBumpChangeCounter(kCallOptionCounter); }
