// The calling-rules page at 480 x 640 with 100 rules of every type: from the tap on its row to its
// first frame (load, rows, layout and paint), and Add with its save into a list of 100 rules on the
// phone; each printed against its goal.
#include <benchmark/benchmark.h>
#include <phonefiles.h>

#include <cstdio>
#include <vector>

#include "callrules/calloptionlist.h"
#include "framework/qorstringhelper.h"
#include "ratioreporter.h"
#include "ruleboard/callingrulespage.h"
#include "ruleboardbench.h"

namespace {

constexpr int kRules = 100;
constexpr WCHAR kFile[] = u"\\windows\\vesk_calloptionlist.dat";

// A hundred rules as the writer keeps them, in type order: time slots, the busy rule, then
// contact and category rules.
std::vector<CallOption> HundredRules() {
    std::vector<CallOption> rules(kRules);
    for (int n = 0; n < kRules; ++n) {
        CallOption& rule = rules[n];
        rule.type = n < 4 ? CO_RingerOffTime : n == 4 ? CO_VeduvOffBusy : DWORD(CO_AllowContactNever + n % 4);
        rule.startHour = DWORD(n % 24);
        rule.endHour = DWORD((n + 8) % 24);
        rule.contactOid = 1000 + n;
        CQorStringHelper::Format(rule.name, 256, u"Name %03d, Rule", n);
    }
    return rules;
}

struct Phone : RuleboardPhone {
    Phone() {
        hostce::test::WriteRecords(kFile, HundredRules());
        Open();
    }
};

void CallingRulesPageToFirstFrame(benchmark::State& state) {
    Phone phone;
    if (!phone.up) return state.SkipWithError("the main page did not open");
    for (auto _ : state) {
        FirstFrame<CCallingRulesPage> page;
        benchmark::DoNotOptimize(page.RunModal(phone.main.window, phone.instance, FALSE));
        state.PauseTiming();
        if (Ruleboard().pageList.GetCount() != kRules) state.SkipWithError("the rows are not the file's");
        state.ResumeTiming();
    }
}
BENCHMARK(CallingRulesPageToFirstFrame)->Unit(benchmark::kMillisecond);

// Each round adds an "Always" rule for a new contact, which goes among its own type, and takes it
// out again untimed, so the list stays at 100 rules.
void AddWithItsSaveIntoAHundredRules(benchmark::State& state) {
    hostce::test::TempDevice device;
    hostce::test::WriteRecords(kFile, HundredRules());
    CCallOptionList list;
    if (!list.Load() || list.GetCount() != kRules) return state.SkipWithError("the file did not load");
    CallOption rule;
    rule.type = CO_AllowContactAlways;
    CQorStringHelper::Copy(rule.name, 256, u"Adams, Ann");
    LONG oid = 5000;
    for (auto _ : state) {
        rule.contactOid = oid++;
        if (!list.Add(&rule)) return state.SkipWithError("the rule was not added");
        state.PauseTiming();
        CallOption* added = nullptr;
        for (int n = 0; n < list.GetCount() && !added; ++n)
            if (list.GetAt(n)->contactOid == rule.contactOid) added = list.GetAt(n);
        if (!added || !list.Remove(added)) state.SkipWithError("the rule was not removed");
        state.ResumeTiming();
    }
}
BENCHMARK(AddWithItsSaveIntoAHundredRules)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto line = [&](const char* name, const char* what, double goalUs, double unitUs) {
        double us = reporter.Time(name) * unitUs;
        if (us > 0)
            std::printf("%s %10.1f us (goal: under %.0f us%s)\n", what, us, goalUs,
                        us < goalUs ? ", met" : ", NOT met");
    };
    line("CallingRulesPageToFirstFrame", "calling-rules page of 100 rules, tap to first frame", 50000, 1000);
    line("AddWithItsSaveIntoAHundredRules", "Add with its save into 100 rules                  ", 5000, 1);
    benchmark::Shutdown();
    return 0;
}
