// The block-list page at 480 x 640 with 1,000 entries: from the tap on its row to its first frame
// (load, sort, layout and paint), one coasting frame of its list, and the Add Number dialog with its
// eleven buttons from the tap on "+ New" to its first frame; each printed against its goal.
#include <benchmark/benchmark.h>
#include <phonefiles.h>

#include <cstdio>
#include <vector>

#include "framework/qorstringhelper.h"
#include "ratioreporter.h"
#include "ruleboard/addnumberdlg.h"
#include "ruleboard/blocklistpage.h"
#include "ruleboardbench.h"

namespace {

constexpr int kEntries = 1000;

// The phone with the block list's 1,000 entries and the main page up.
struct Phone : RuleboardPhone {
    Phone() {
        std::vector<BlockEntry> entries(kEntries);
        for (int n = 0; n < kEntries; ++n) {
            entries[n].kind = BlockEntryFullNumber;
            // Not in order, so the page sorts.
            CQorStringHelper::Format(entries[n].text, 256, u"+1 (%03d) 555-%04d", 200 + (n * 7919) % 800, n);
        }
        hostce::test::WriteRecords(u"\\windows\\vesk_blocklist.dat", entries);
        Open();
    }
    bool Show(CBlockListPage& page) { return RuleboardPhone::Show(page, u"ClassBlock"); }
};

void BlockListPageToFirstFrame(benchmark::State& state) {
    Phone phone;
    if (!phone.up) return state.SkipWithError("the main page did not open");
    for (auto _ : state) {
        FirstFrame<CBlockListPage> page;
        benchmark::DoNotOptimize(page.RunModal(phone.main.window, phone.instance, FALSE));
        state.PauseTiming();
        if (Ruleboard().pageList.GetCount() != kEntries) state.SkipWithError("the rows are not the file's");
        state.ResumeTiming();
    }
}
BENCHMARK(BlockListPageToFirstFrame)->Unit(benchmark::kMillisecond);

void CoastingFrameOfTheList(benchmark::State& state) {
    Phone phone;
    if (!phone.up) return state.SkipWithError("the main page did not open");
    CBlockListPage page;
    if (!phone.Show(page)) return state.SkipWithError("the page did not open");
    CQorTouchList& list = Ruleboard().pageList;
    int step = 7;
    for (auto _ : state) {
        // Down and back up again across the whole list, a few pixels a frame.
        if (list.m_offset + step > list.MaxOffset() || list.m_offset + step < 0) step = -step;
        list.ScrollBy(step);
        list.Refresh();
    }
    page.CQorWnd::Destroy();
}
BENCHMARK(CoastingFrameOfTheList)->Unit(benchmark::kMicrosecond);

void AddNumberDialogToFirstFrame(benchmark::State& state) {
    Phone phone;
    if (!phone.up) return state.SkipWithError("the main page did not open");
    CBlockListPage page;
    if (!phone.Show(page)) return state.SkipWithError("the page did not open");
    for (auto _ : state) {
        FirstFrame<CAddNumberDlg> dialog;
        benchmark::DoNotOptimize(dialog.RunModal(page.window, phone.instance, FALSE));
    }
    page.CQorWnd::Destroy();
}
BENCHMARK(AddNumberDialogToFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Each benchmark's time is in its own unit: milliseconds for the two first frames.
    auto line = [&](const char* name, const char* what, double goalUs) {
        double us = reporter.Time(name) * (goalUs >= 50000 ? 1000 : 1);
        if (us > 0)
            std::printf("%s %10.1f us (goal: under %.0f us%s)\n", what, us, goalUs,
                        us < goalUs ? ", met" : ", NOT met");
    };
    line("BlockListPageToFirstFrame", "block-list page of 1,000 entries, tap to first frame", 50000);
    line("CoastingFrameOfTheList", "one coasting frame of its list                      ", 1000);
    line("AddNumberDialogToFirstFrame", "Add Number dialog, tap on \"+ New\" to first frame   ", 50000);
    benchmark::Shutdown();
    return 0;
}
