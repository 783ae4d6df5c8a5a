// The block list's cost on the phone server's path: judging a caller against 1,000 entries,
// reloading a 1,000-entry file after the change counter moved, reloading a saved list of the
// most entries a reader takes, and loading files of 1,000 and 10,000 entries that are not in the
// list's order (with the ratio of the two).
#include <benchmark/benchmark.h>
#include <hostce/crt.h>
#include <hostce/file.h>
#include <tempdevice.h>

#include <cstdio>

#include "callrules/blocklist.h"
#include "ratioreporter.h"

namespace {

constexpr int kEntries = 1000;

// The rule file with 1,000 entries of every kind, none of which blocks the caller below, so every
// entry is tried.
// With shuffled set, the entries are written in a scattered order.
void WriteBlockListFile(int entries = kEntries, bool shuffled = false) {
    FILE* file = _wfopen(u"\\windows\\vesk_blocklist.dat", u"wb");
    for (int n = 0; n < entries; n++) {
        int i = shuffled ? int((int64_t(n) * 7919) % entries) : n;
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

void BlockListLoadUnsorted(benchmark::State& state) {
    hostce::test::TempDevice device;
    WriteBlockListFile(int(state.range(0)), true);
    CBlockList list;
    for (auto _ : state) benchmark::DoNotOptimize(list.Load());
}
BENCHMARK(BlockListLoadUnsorted)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RunAndReport(argc, argv, [](const RatioReporter& reporter) {
        double few = reporter.Time("BlockListLoadUnsorted/1000"), many = reporter.Time("BlockListLoadUnsorted/10000");
        if (few > 0 && many > 0) {
            std::printf("unsorted load of 10,000: %.2f ms (goal: under 10 ms%s), %.1fx the load of 1,000 (%.3f ms)\n",
                        many, many < 10 ? ", met" : ", NOT met", many / few, few);
        }
    });
}
