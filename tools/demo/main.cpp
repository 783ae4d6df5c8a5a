// vesk-demo: sets up a fresh temporary phone with contacts, categories, a block list, calling rules
// and ring-tone rules, plays a few incoming callers through the call rule engine and prints, for
// each, the decision, the call flags and what would ring.
#include <narrowtext.h>
#include <phonefiles.h>
#include <phoneline.h>
#include <tempdevice.h>
#include <testcontacts.h>

#include <hostce/crt.h>
#include <hostce/file.h>
#include <hostce/poom.h>
#include <hostce/sound.h>
#include <cstdio>
#include <string>
#include <vector>

#include "callrules/callruleengine.h"
#include "pimdata/poomsession.h"

namespace {

using hostce::test::Narrow;

// Saves a contact with a name, a mobile number and a comma-separated category string, and returns
// the oid SaveContact gives it.
LONG AddContact(CPoomSession* session, const WCHAR* first, const WCHAR* last, const WCHAR* mobile,
                const WCHAR* categories) {
    return hostce::test::SaveContact(session->Application(), {{&IContact::put_FirstName, first},
                                                              {&IContact::put_LastName, last},
                                                              {&IContact::put_MobileTelephoneNumber, mobile},
                                                              {&IContact::put_Categories, categories}});
}

// Gives one contact a sound file of its own. The item is released once the tone is set, and an oid
// with no item leaves nothing changed.
void SetOwnTone(CPoomSession* session, LONG oid, const WCHAR* path) {
    SoundFileInfo info{};
    wcscpy(info.path, path);
    info.soundType = kSoundTypeFile;
    if (IItem* item = session->ItemFromOid(oid)) {
        session->SetRingtone(item, &info);
        item->Release();
    }
}

// Loads the block list as it stands and adds one entry. When Add fails, the entry is deleted here,
// so the list holds it only when the add succeeds.
void Block(DWORD kind, const WCHAR* text, LONG oid) {
    CBlockList list;
    list.Load();
    BlockEntry* entry = new BlockEntry;
    entry->kind = kind;
    wcscpy(entry->text, text);
    entry->contactOid = oid;
    if (!list.Add(entry)) delete entry;
}

CallOption Option(DWORD type, const WCHAR* name, LONG oid) {
    CallOption rule;
    rule.type = type;
    wcscpy(rule.name, name);
    rule.contactOid = oid;
    return rule;
}

// The calling rules as the settings program leaves them: the file, then the counter.
void WriteCallOptions(const std::vector<CallOption>& rules) {
    // When the write fails, the change counter is not touched.
    if (hostce::test::WriteRecords(u"\\windows\\vesk_calloptionlist.dat", rules)) NotifyCallOptionListChanged();
}

// Adds one ring-tone rule to the given list. As with Block, the rule is deleted here when Add
// refuses it.
void Tone(CRingtoneRuleList& list, DWORD kind, const WCHAR* name, LONG oid, DWORD ringType, const WCHAR* path) {
    RingtoneRule* rule = new RingtoneRule;
    rule->kind = kind;
    rule->ringType = ringType;
    rule->contactOid = oid;
    wcscpy(rule->name, name);
    wcscpy(rule->sound.path, path);
    rule->sound.soundType = kSoundTypeFile;
    if (!list.Add(rule, 1)) delete rule;
}

const char* RingTypeName(DWORD type) {
    static const char* const names[] = {
        "ring", "increasing ring", "ring once", "vibrate", "vibrate and ring", "vibrate, then ring", "silent"};
    // Types from 7 upward have no name and fall back to "silent (unknown type)".
    return type < 7 ? names[type] : "silent (unknown type)";
}

const char* ProfileName(int type) {
    static const char* const names[] = {
        "Normal", "Loud", "Airplane", "Vibrate", "Silent", "Silent (1 hour)", "Silent (2 hours)", "Silent (3 hours)"};
    return type >= 0 && type < 8 ? names[type] : "unknown";
}

// Only the three named bits give words. A non-zero value holding only other bits yields an empty
// string.
std::string FlagWords(DWORD flags) {
    if (flags == 0) return "none";
    std::string words;
    auto add = [&words](const char* word) {
        if (!words.empty()) words.append(", ");
        words.append(word);
    };
    if (flags & CallFlagAllow) add("allow ring");
    if (flags & CallFlagRingerOff) add("ringer off");
    if (flags & CallFlagNoVibration) add("no vibration");
    return words;
}

std::string RuleWords(const RingtoneRule& rule, LONG oid) {
    switch (rule.kind) {
        case RingtoneRuleCategory:
            return std::string("the rule of category \"").append(Narrow(rule.name)).append("\"");
        case RingtoneRuleContact:
            // A contact rule with an empty name stands for the tone set on the contact itself, as
            // SetOwnTone does for Gus.
            return rule.name[0] ? "the contact's rule" : "the contact's own ring tone";
        case RingtoneRuleDefault:
            return IsContactOid(oid) ? "the default rule (no rule for this contact)"
                                     : "the default rule (not a contact)";
        default:
            return "a rule";
    }
}

// One incoming call, start to stop, in plain words.
void Call(CCallRuleEngine& engine, const char* who, const WCHAR* number, LONG oid) {
    engine.SetCaller(number);
    // The oid is set directly on the engine's caller. In main, -1 marks a caller who is not in the
    // contacts.
    engine.Caller()->contactOid = oid;
    DWORD flags = 0;
    int decision = engine.Decide(&flags);
    std::printf("%-34s %s\n", who, Narrow(number).c_str());
    static const char* const decisions[] = {"rings", "blocked by the block list", "ignored (calling rules or profile)"};
    // The decision indexes the three phrases: 0 rings, 1 is the block list, and 2 is the calling
    // rules or the profile.
    std::printf("    decision: %d, %s\n", decision, decisions[decision]);
    std::printf("    flags:    %lu (%s)\n", static_cast<unsigned long>(flags), FlagWords(flags).c_str());
    if (decision == CallDecisionRing) {
        RingtoneRule rule;
        // The matching rule is looked up only for the printout. ApplyRingRule then starts the
        // ring, which SoundPlaying reports.
        FindCallerRingTone(engine.RingRules(), engine.Caller(), &rule);
        engine.ApplyRingRule(&flags);
        auto playing = hostce::test::SoundPlaying();
        if (playing) {
            std::string sound;
            // "*none*" and "*vibrate*" are markers rather than file names, so they are shown in
            // words instead of quoted.
            if (playing->sound == u"*none*") {
                sound = "no sound";
            } else if (playing->sound == u"*vibrate*") {
                sound = "vibration only";
            } else {
                sound.append("\"").append(Narrow(playing->sound)).append("\"");
            }
            std::printf("    rule:     %s: \"%s\", %s\n", RuleWords(rule, oid).c_str(), Narrow(rule.sound.path).c_str(),
                        RingTypeName(rule.ringType));
            std::printf("    rings:    %s through %s, script %s\n", sound.c_str(), Narrow(playing->category).c_str(),
                        Narrow(playing->script).c_str());
        } else {
            std::printf("    rings:    by the phone's own settings\n");
        }
        // Stopping the ring before the next call keeps SoundPlaying from reporting the previous
        // caller's sound.
        engine.StopRing();
    } else {
        std::printf("    rings:    nothing\n");
    }
}

}  // namespace

int main() {
    hostce::test::TempDevice device;
    SNDFILEINFO sound{};
    SndGetSound(SND_EVENT_RINGTONELINE1, &sound);  // lays the phone's own sounds out

    CPoomSession* session = new CPoomSession(nullptr);
    LONG ann = AddContact(session, u"Ann", u"Berg", u"+1 425 555 0101", u"Friends, Work");
    LONG bob = AddContact(session, u"Bob", u"Cole", u"+1 425 555 0102", u"Work");
    LONG dan = AddContact(session, u"Dan", u"Ek", u"+1 425 555 0104", u"Golf");
    LONG eve = AddContact(session, u"Eve", u"Fox", u"+1 425 555 0105", u"Family");
    LONG gus = AddContact(session, u"Gus", u"Hale", u"+1 425 555 0107", u"");
    SetOwnTone(session, gus, u"\\My Documents\\My Ringtones\\Horn.wav");

    // The three block entries cover a contact, a number prefix and an area code. They are matched
    // by the Bob, 0900 and 030 calls below.
    Block(BlockEntryContact, u"Bob Cole", bob);
    Block(BlockEntryStartsWith, u"0900", 0);
    Block(BlockEntryAreaCode, u"(030)", 0);
    // Dan's "never" rule sends his call past the block list to the calling rules. The Family rule
    // applies to Eve.
    WriteCallOptions({Option(CO_AllowContactNever, u"Dan Ek", dan), Option(CO_AllowCategoryAlways, u"Family", 0)});
    {
        // The braces end the ring-tone list's life before the engine is built.
        CRingtoneRuleList tones;
        tones.Load();
        Tone(tones, RingtoneRuleCategory, u"Work", 0, RingTypeOnce, u"\\My Documents\\My Ringtones\\Chime.wav");
        Tone(tones, RingtoneRuleCategory, u"Friends", 0, RingTypeIncreasing,
             u"\\My Documents\\My Ringtones\\Bells.wav");
        Tone(tones, RingtoneRuleContact, u"Eve Fox", eve, RingTypeVibrateAndRing,
             u"\\My Documents\\My Ringtones\\Harp.wav");
    }

    std::printf(
        "A fresh phone: 5 contacts; blocked: Bob, numbers starting 0900, area code 030;\n"
        "calling rules: never Dan, always Family; ring tones: Work, Friends, Eve, default.\n\n");
    {
        // The engine is built only after every file above is in place.
        CCallRuleEngine engine;
        std::printf("Profile %s\n", ProfileName(engine.Profile()->ActiveProfile(0)));
        Call(engine, "Ann (Friends, Work)", u"+1 425 555 0101", ann);
        Call(engine, "Bob (blocked contact)", u"+1 425 555 0102", bob);
        Call(engine, "Unknown, premium number", u"0900 123 456", -1);
        Call(engine, "Unknown, area code 030", u"030 555 0199", -1);
        Call(engine, "Dan (never rule)", u"+1 425 555 0104", dan);
        Call(engine, "Eve (her own rule)", u"+1 425 555 0105", eve);
        Call(engine, "Gus (own ring tone in contacts)", u"+1 425 555 0107", gus);
        Call(engine, "Unknown caller", u"+49 170 555 0123", -1);

        // Ann is called once under each profile, to show what the profile alone changes.
        for (int profile : {VeduvProfileVibrate, VeduvProfileSilent, VeduvProfileAirplane}) {
            engine.Profile()->SetProfile(profile);
            std::printf("\nProfile %s\n", ProfileName(engine.Profile()->ActiveProfile(0)));
            Call(engine, "Ann (Friends, Work)", u"+1 425 555 0101", ann);
        }
        // The phone is put back to Normal before the engine goes out of scope.
        engine.Profile()->SetProfile(VeduvProfileNormal);
    }
    // The session is shut down only after the engine's scope has closed.
    CPoomSession::Shutdown();
    return 0;
}
