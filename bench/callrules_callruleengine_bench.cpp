// The phone server's judgement of one incoming call on a full phone: the decision and the ring-tone
// choice and ring, with 5,000 contacts, 1,000 block-list entries, 100 calling rules and 100 ring-tone
// rules, none of which ends the walks early.
#include <benchmark/benchmark.h>
#include <hostce/crt.h>
#include <hostce/file.h>
#include <hostce/poom.h>
#include <hostce/sound.h>
#include <phonefiles.h>
#include <hostce/win.h>
#include <tempdevice.h>
#include <testcontacts.h>

#include <memory>
#include <string>
#include <vector>

#include "callrules/callruleengine.h"
#include "pimdata/poomsession.h"

namespace {

constexpr int kContacts = 5000;
constexpr int kBlockEntries = 1000;
constexpr int kCallRules = 100;
constexpr int kToneRules = 100;
constexpr WCHAR kCallerCategories[] = u"Family, Friends, Golf, Work, Chess, Choir, School, Neighbours, Club, VIP";

// One device set up once for all runs; the caller is the middle contact.
struct FullPhone {
    hostce::test::TempDevice device;
    CPoomSession* session = nullptr;
    LONG callerOid = 0;
    std::unique_ptr<CCallRuleEngine> engine;

    FullPhone() {
        SNDFILEINFO sound{};
        SndGetSound(SND_EVENT_RINGTONELINE1, &sound);
        session = new CPoomSession(nullptr);
        IPOutlookApp2* app = session->Application();
        for (int i = 0; i < kContacts; ++i) {
            WCHAR name[64], mobile[64];
            swprintf(name, 64, u"First%04d", i);
            swprintf(mobile, 64, u"+1 (425) 55%05d", i);
            LONG oid = hostce::test::SaveContact(
                app, {{&IContact::put_FirstName, name},
                      {&IContact::put_MobileTelephoneNumber, mobile},
                      {&IContact::put_Categories, i == kContacts / 2 ? kCallerCategories : u"Others"}});
            if (i == kContacts / 2) callerOid = oid;
        }

        // Block entries of every kind, none of them the caller's.
        std::vector<BlockEntry> entries(kBlockEntries);
        for (int i = 0; i < kBlockEntries; ++i) {
            BlockEntry& e = entries[size_t(i)];
            e.kind = DWORD(i % 4);
            if (e.kind == BlockEntryContact) {
                e.contactOid = 900000 + i;
                swprintf(e.text, 256, u"Blocked %d", i);
            } else {
                swprintf(e.text, 256, e.kind == BlockEntryFullNumber ? u"+44 20 79%05d" : u"0%04d", i);
            }
        }
        hostce::test::WriteRecords(u"\\windows\\vesk_blocklist.dat", entries);

        // Contact and category rules that let the call ring, with a ringer-off slot elsewhere in the day.
        std::vector<CallOption> options(kCallRules);
        for (int i = 0; i < kCallRules; ++i) {
            CallOption& o = options[size_t(i)];
            if (i < 4) {
                o.type = CO_RingerOffTime;
                o.startHour = DWORD(1 + i);
                o.endHour = DWORD(2 + i);
                continue;
            }
            o.type = DWORD(2 + i % 4);
            if (o.type == CO_AllowContactNever || o.type == CO_AllowContactAlways) {
                o.contactOid = 800000 + i;
                swprintf(o.name, 256, u"Contact %d", i);
            } else {
                swprintf(o.name, 256, o.type == CO_AllowCategoryAlways ? u"VIP" : u"Category %d", i);
            }
        }
        hostce::test::WriteRecords(u"\\windows\\vesk_calloptionlist.dat", options);

        // The default rule, then category and contact rules; only the last one is the caller's
        // (his last category), so the choice walks every piece of his text over every rule.
        std::vector<RingtoneRule> tones(kToneRules);
        for (int i = 0; i < kToneRules; ++i) {
            RingtoneRule& r = tones[size_t(i)];
            r.ringType = DWORD(i % 7);
            wcscpy(r.sound.path, u"\\windows\\rings\\Ring 1.wav");
            r.sound.soundType = kSoundTypeFile;
            if (i == 0) {
                r.kind = RingtoneRuleDefault;
                wcscpy(r.name, u"Default ringtone");
            } else if (i == kToneRules - 1) {
                r.kind = RingtoneRuleCategory;
                wcscpy(r.name, u"VIP");
            } else if (i % 2) {
                r.kind = RingtoneRuleCategory;
                swprintf(r.name, 256, u"Group %d", i);
            } else {
                r.kind = RingtoneRuleContact;
                r.contactOid = 700000 + i;
                swprintf(r.name, 256, u"Contact %d", i);
            }
        }
        hostce::test::WriteRecords(u"\\windows\\vesk_ringtonerulelist.dat", tones);
        engine = std::make_unique<CCallRuleEngine>();
    }
    ~FullPhone() {
        engine.reset();
        CPoomSession::Shutdown();
    }
};

FullPhone& Phone() {
    // Shared by the benchmarks and destroyed at exit, which removes its temporary device.
    static FullPhone phone;
    return phone;
}

// The phone server goes back to its message loop after each call: the registry commits the call's
// writes there, so that is part of each call's time.
void BackToTheLoop() {
    MSG msg{};
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
}

// One call: the decision and the ring-tone choice and ring, the work done before the first ring;
// the stop that follows when the call is answered is left out of the time unless withStop.
void Judge(benchmark::State& state, LONG oid, const WCHAR* number, bool withStop) {
    FullPhone& phone = Phone();
    CCallRuleEngine& engine = *phone.engine;
    if (engine.BlockList()->GetCount() != kBlockEntries || engine.OptionList()->GetCount() != kCallRules ||
        engine.RingRules()->GetCount() != kToneRules)
        state.SkipWithError("the rule files did not load");
    for (auto _ : state) {
        engine.SetCaller(number);
        engine.Caller()->contactOid = oid;
        DWORD flags = 0;
        int decision = engine.Decide(&flags);
        if (decision == CallDecisionRing) engine.ApplyRingRule(&flags);
        benchmark::DoNotOptimize(decision);
        BackToTheLoop();
        if (!withStop) state.PauseTiming();
        engine.StopRing();
        BackToTheLoop();
        if (!withStop) state.ResumeTiming();
    }
}

void CallRuleEngineContactCaller(benchmark::State& state) {
    Judge(state, Phone().callerOid, u"+1 (425) 5502500", false);
}
BENCHMARK(CallRuleEngineContactCaller)->Unit(benchmark::kMicrosecond);

void CallRuleEngineUnknownCaller(benchmark::State& state) { Judge(state, -1, u"+49 170 5550123", false); }
BENCHMARK(CallRuleEngineUnknownCaller)->Unit(benchmark::kMicrosecond);

void CallRuleEngineContactCallerWithStop(benchmark::State& state) {
    Judge(state, Phone().callerOid, u"+1 (425) 5502500", true);
}
BENCHMARK(CallRuleEngineContactCallerWithStop)->Unit(benchmark::kMicrosecond);

// The decision alone, without the ring.
void CallRuleEngineDecisionOnly(benchmark::State& state) {
    FullPhone& phone = Phone();
    CCallRuleEngine& engine = *phone.engine;
    for (auto _ : state) {
        engine.SetCaller(u"+1 (425) 5502500");
        engine.Caller()->contactOid = phone.callerOid;
        DWORD flags = 0;
        benchmark::DoNotOptimize(engine.Decide(&flags));
    }
}
BENCHMARK(CallRuleEngineDecisionOnly)->Unit(benchmark::kMicrosecond);

// The ring category's part of the ring alone (its sound, script and volume writes and the play), to
// tell it apart from the engine's own choice.
void CallRuleEngineRingCategoryOnly(benchmark::State& state) {
    FullPhone& phone = Phone();
    CCallRuleEngine& engine = *phone.engine;
    for (auto _ : state) {
        engine.RingCategory()->ApplyForCall(engine.Profile(), u"\\windows\\rings\\Ring 1.wav", RingTypeRing, 0, 0);
        BackToTheLoop();
        state.PauseTiming();
        engine.StopRing();
        BackToTheLoop();
        state.ResumeTiming();
    }
}
BENCHMARK(CallRuleEngineRingCategoryOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
