// The block list's cost on the phone server's path: judging a caller against 1,000 entries, and
// reloading a 1,000-entry file after the change counter moved.
#include <benchmark/benchmark.h>
#include <hostce/crt.h>
#include <hostce/file.h>
#include <tempdevice.h>

#include "callrules/blocklist.h"

namespace {

constexpr int kEntries = 1000;

// The rule file with 1,000 entries of every kind, none of which blocks the caller below, so every
// entry is tried.
void WriteBlockListFile() {
    FILE* file = _wfopen(u"\\windows\\vesk_blocklist.dat", u"wb");
    for (int i = 0; i < kEntries; i++) {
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

}  // namespace

BENCHMARK_MAIN();
