// The block list's cost on the phone server's path: judging a caller against 1,000 entries,
// reloading a 1,000-entry file after the change counter moved, and reloading a saved list of the
// most entries a reader takes.
#include <benchmark/benchmark.h>
#include <hostce/crt.h>
#include <hostce/file.h>
#include <tempdevice.h>

#include "callrules/blocklist.h"

namespace {

constexpr int kEntries = 1000;

// The rule file with 1,000 entries of every kind, none of which blocks the caller below, so every
// entry is tried.
void WriteBlockListFile(int entries = kEntries) {
    FILE* file = _wfopen(u"\\windows\\vesk_blocklist.dat", u"wb");
    for (int i = 0; i < entries; i++) {
        BlockEntry entry;
        entry.kind = DWORD(i % 4);
        if (entry.kind == BlockEntryContact) {
            entry.contactOid = 1000 + i;
            swprintf(entry.text, 256, u"Contact %d", i);
        } else {
            swprintf(entry.text, 256, u"+1 (206) 555-%04d", i);
        }
        fwrite(&entry, sizeof entry, 1, file);
    }
    fclose(file);
}

CallerInfo Caller() {
    CallerInfo caller{};
    wcscpy(caller.number, u"+1 (425) 555-0123");
    caller.contactOid = 77;
    return caller;
}

void BlockListMatches(benchmark::State& state) {
    hostce::test::TempDevice device;
    WriteBlockListFile();
    CBlockList list;
    list.Load();
    CallerInfo caller = Caller();
    for (auto _ : state) benchmark::DoNotOptimize(list.Matches(&caller));
}
BENCHMARK(BlockListMatches);

void BlockListLoad(benchmark::State& state) {
    hostce::test::TempDevice device;
    WriteBlockListFile();
    CBlockList list;
    for (auto _ : state) benchmark::DoNotOptimize(list.Load());
}
BENCHMARK(BlockListLoad)->Unit(benchmark::kMicrosecond);

// A file the list saved itself is in the list's order.
void BlockListLoadSavedTenThousand(benchmark::State& state) {
    hostce::test::TempDevice device;
    WriteBlockListFile(10000);
    CBlockList list;
    list.Load();
    if (!list.Save()) state.SkipWithError("the list could not be saved");
    for (auto _ : state) benchmark::DoNotOptimize(list.Load());
}
BENCHMARK(BlockListLoadSavedTenThousand)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
