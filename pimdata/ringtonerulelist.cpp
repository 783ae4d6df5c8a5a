// CRingtoneRuleList: loading and saving the rule file, the default rule, and adding and removing
// rules in step with the contacts' own ring tones.
#include "pimdata/ringtonerulelist.h"

#include <hostce/file.h>
#include <hostce/kernel.h>
#include <hostce/sound.h>
#include <cstdio>
#include <cstring>
#include <new>

#include "framework/qorhelpers.h"
#include "framework/qorrecordfile.h"
#include "framework/qorstringhelper.h"
#include "pimdata/poomsession.h"

namespace {

constexpr WCHAR kRingtoneRuleCounter[] = u"Ringtonerulechanged";

// Every text of a sound ends within its field, whoever wrote the record.
void TerminateSound(SoundFileInfo& sound) {
    sound.path[MAX_PATH - 1] = 0;
    sound.displayName[MAX_PATH - 1] = 0;
}

// The shell's record and the rule's sound share their bytes.
void TakeSound(SoundFileInfo& sound, const SNDFILEINFO& shell) {
    static_assert(sizeof(SoundFileInfo) == sizeof(SNDFILEINFO));
    std::memcpy(&sound, &shell, sizeof sound);
    TerminateSound(sound);
}

// The phone's current ring tone of line 1, else the first sound file it offers for it.
bool PhoneRingTone(SoundFileInfo& sound) {
    SNDFILEINFO current{};
    if (SUCCEEDED(SndGetSound(SND_EVENT_RINGTONELINE1, &current))) {
        TakeSound(sound, current);
        return true;
    }
    SNDFILEINFO* files = nullptr;
    int count = 0;
    bool found = false;
    if (SUCCEEDED(SndGetSoundFileList(SND_EVENT_RINGTONELINE1, SND_LOCATION_ALL, &files, &count)) && files &&
        count > 0) {
        TakeSound(sound, files[0]);
        found = true;
    }
    if (files) LocalFree(files);
    return found;
}

// A contact rule with a real contact sets or clears that contact's own ring tone, when the
// session and the contact exist; the outcome does not change the list's result.
void SyncContactRingtone(const RingtoneRule* rule, bool set) {
    if (rule->kind != RingtoneRuleContact || !IsContactOid(rule->contactOid)) return;
    CPoomSession* session = CPoomSession::Instance();
    if (!session) return;
    IItem* item = session->ItemFromOid(rule->contactOid);
    if (!item) return;
    if (set) {
        session->SetRingtone(item, &rule->sound);
    } else {
        session->ClearRingtone(item);
    }
    item->Release();
}

bool IsDuplicate(const RingtoneRule* held, const RingtoneRule* rule) {
    if (!held || held->kind != rule->kind) return false;
    if (rule->kind == RingtoneRuleContact) return held->contactOid == rule->contactOid;
    if (rule->kind == RingtoneRuleCategory) return CQorStringHelper::Compare(held->name, rule->name) == 0;
    return false;
}

}  // namespace

CRingtoneRuleList::CRingtoneRuleList() : m_rules(0, 8) {}

CRingtoneRuleList::~CRingtoneRuleList() { m_rules.DeleteAllAndFree<RingtoneRule>(); }

int CRingtoneRuleList::Load() {
    m_rules.DeleteAll<RingtoneRule>();
    FILE* file = nullptr;
    int count = 0;
    // A refused file stays as it is: no default rule is saved over it.
    if (QorOpenRecordFileForLoad(kRingtoneRuleFile, sizeof(RingtoneRule), &file, &count, &m_keptFrom) ==
        QorRecordFileRefused)
        return 1;
    if (file) {
        m_rules.Reserve(count);
        for (int i = 0; i < count; i++) {
            RingtoneRule* rule = new (std::nothrow) RingtoneRule();
            if (!rule) break;
            if (fread(rule, sizeof *rule, 1, file) != 1) {
                delete rule;
                break;
            }
            // Other programs write this file: every text ends within its field.
            rule->name[255] = 0;
            TerminateSound(rule->sound);
            if (FAILED(m_rules.Add(rule))) delete rule;
        }
        fclose(file);
    }
    EnsureDefault();
    return 1;
}

int CRingtoneRuleList::Save(int notify) {
    if (!QorSaveRecordFile(kRingtoneRuleFile, m_rules, sizeof(RingtoneRule), &m_keptFrom)) return 0;
    if (notify) NotifyRingtoneRulesChanged();
    return 1;
}

int CRingtoneRuleList::Add(RingtoneRule* rule, int save) {
    if (!rule || IsFull()) return 0;
    for (int i = 0; i < m_rules.GetCount(); i++) {
        if (IsDuplicate(GetAt(i), rule)) {
            QorTrace(u"item %s already in ringtone list", rule->name);
            return 0;
        }
    }
    int before = m_rules.GetCount();
    if (FAILED(m_rules.Add(rule)) || m_rules.GetCount() != before + 1) return 0;
    // Not saved: the rule goes back to the caller, who deletes it, so it must not stay here too,
    // and the contact keeps the ring tone it had. The contact is therefore written after the save.
    if (save && !Save(1)) {
        m_rules.Remove(rule);
        return 0;
    }
    SyncContactRingtone(rule, true);
    return 1;
}

int CRingtoneRuleList::InsertAt(RingtoneRule* rule, int index, int notify) {
    if (!rule || index < 0 || index > m_rules.GetCount() || IsFull()) return 0;
    if (FAILED(m_rules.Add(rule))) return 0;
    int last = m_rules.GetCount() - 1;
    if (last != index) m_rules.Move(last, index);
    return Save(notify);
}

int CRingtoneRuleList::Remove(RingtoneRule* rule) {
    if (!rule) return 0;
    // Only one of the list's own rules is deleted, and only its contact loses a ring tone.
    int at = m_rules.IndexOf(rule, 0);
    if (at < 0) return 0;
    int before = m_rules.GetCount();
    m_rules.RemoveAt(at);
    if (m_rules.GetCount() != before - 1) return 0;
    if (Save(1)) {
        SyncContactRingtone(rule, false);
        delete rule;
        return 1;
    }
    // Not saved: the rule returns to its place, so the list still matches the file.
    if (FAILED(m_rules.Add(rule))) {
        delete rule;
        return 0;
    }
    m_rules.Move(m_rules.GetCount() - 1, at);
    return 0;
}

void CRingtoneRuleList::EnsureDefault() {
    const RingtoneRule* first = GetAt(0);
    if (first && first->kind == RingtoneRuleDefault) return;
    // A full list is left as the file holds it: none of its rules makes room for the default.
    if (IsFull()) return;
    RingtoneRule* rule = new (std::nothrow) RingtoneRule();
    if (!rule) return;
    rule->kind = RingtoneRuleDefault;
    rule->ringType = RingTypeVibrateAndRing;
    CQorStringHelper::Copy(rule->name, u"Default ringtone");
    if (!PhoneRingTone(rule->sound)) {
        delete rule;
        return;
    }
    // Without the notification: a program that reloads on the counter would reload its own rule.
    InsertAt(rule, 0, 0);
    // A rule the array could not take is still ours.
    if (GetAt(0) != rule) delete rule;
}

void NotifyRingtoneRulesChanged() { QorBumpChangeCounter(kRingtoneRuleCounter); }
