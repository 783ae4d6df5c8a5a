// The calling rules' cost on the phone server's path: evaluating 100 rules of every type for a
// caller whose contact carries 10 categories.
#include <benchmark/benchmark.h>
#include <hostce/crt.h>
#include <hostce/file.h>
#include <hostce/poom.h>
#include <tempdevice.h>
#include <testcontacts.h>

#include "callrules/calloptionlist.h"
#include "pimdata/poomsession.h"

namespace {

constexpr int kRules = 100;

// A contact with ten categories; its OID.
LONG ContactWithCategories(CPoomSession* session) {
    return hostce::test::SaveContact(
        session->Application(),
        {{&IContact::put_FirstName, u"Ann"},
         {&IContact::put_Categories, u"Family, Friends, Golf, Work, Chess, Choir, School, Neighbours, Club, VIP"}});
}

// One busy rule and four time slots as a user would set them, then contact and category rules of
// every type, none of which ends the walk early, so every rule is tried.
void WriteCallOptionFile(LONG callerOid) {
    FILE* file = _wfopen(u"\\windows\\vesk_calloptionlist.dat", u"wb");
    for (int i = 0; i < kRules; i++) {
        CallOption rule;
        if (i == 0) {
            rule.type = CO_VeduvOffBusy;
        } else if (i < 5) {
            rule.type = CO_RingerOffTime;
            rule.startHour = DWORD(20 + i);
            rule.endHour = DWORD(i);
        } else {
            rule.type = DWORD(2 + i % 4);
            if (rule.type == CO_AllowContactNever || rule.type == CO_AllowContactAlways) {
                rule.contactOid = rule.type == CO_AllowContactAlways && i % 10 == 0 ? callerOid : 5000 + i;
                swprintf(rule.name, 256, u"Contact %d", i);
            } else {
                // Mostly names the caller lacks; every tenth is the caller's last category.
                swprintf(rule.name, 256, i % 10 == 3 ? u"VIP" : u"Category %d", i);
            }
        }
        fwrite(&rule, sizeof rule, 1, file);
    }
    fclose(file);
}

void CallOptionsEvaluate(benchmark::State& state) {
    hostce::test::TempDevice device;
    CPoomSession* session = new CPoomSession(nullptr);
    CallerInfo caller{};
    wcscpy(caller.number, u"+1 (425) 555-0123");
    caller.contactOid = ContactWithCategories(session);
    WriteCallOptionFile(caller.contactOid);
    {
        CCallOptionList list;
        list.Load();
        if (list.GetCount() != kRules) state.SkipWithError("the rule file did not load");
        for (auto _ : state) {
            DWORD flags = 0;
            list.Evaluate(&caller, &flags);
            benchmark::DoNotOptimize(flags);
        }
    }
    CPoomSession::Shutdown();
}
BENCHMARK(CallOptionsEvaluate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
