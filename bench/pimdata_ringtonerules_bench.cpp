// Loading the ring-tone rule file at the most rules a reader takes (10,000), as the phone server
// does each time the change counter moves.
#include <benchmark/benchmark.h>
#include <hostce/crt.h>
#include <hostce/file.h>
#include <tempdevice.h>

#include "framework/qorrecordfile.h"
#include "pimdata/ringtonerulelist.h"

namespace {

// The default rule first (so the load saves nothing), then category rules.
void WriteRingtoneRuleFile() {
    FILE* file = _wfopen(u"\\windows\\vesk_ringtonerulelist.dat", u"wb");
    for (int i = 0; i < kQorMaxRecordFileRecords; i++) {
        RingtoneRule rule;
        rule.kind = i == 0 ? RingtoneRuleDefault : RingtoneRuleCategory;
        swprintf(rule.name, 256, i == 0 ? u"Default ringtone" : u"Category %d", i);
        wcscpy(rule.sound.path, u"\\windows\\Ring 1.wav");
        fwrite(&rule, sizeof rule, 1, file);
    }
    fclose(file);
}

void RingtoneRulesLoadTenThousand(benchmark::State& state) {
    hostce::test::TempDevice device;
    WriteRingtoneRuleFile();
    CRingtoneRuleList list;
    for (auto _ : state) {
        list.Load();
        if (list.GetCount() != kQorMaxRecordFileRecords) state.SkipWithError("the rule file did not load");
    }
}
BENCHMARK(RingtoneRulesLoadTenThousand)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
