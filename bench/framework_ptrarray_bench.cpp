// The pointer array filled one add at a time from empty with the suite's grow step of 8: 10,000
// and 200,000 adds, and the time per add of the long run against the short one (linear growth
// keeps it near 1).
#include <benchmark/benchmark.h>

#include <cstdio>

#include "framework/qorptrarray.h"
#include "ratioreporter.h"

namespace {

void Fill(benchmark::State& state) {
    const int adds = int(state.range(0));
    static int element;
    for (auto _ : state) {
        CQorPtrArray array(0, 8);
        for (int i = 0; i < adds; ++i) array.Add(&element);
        benchmark::DoNotOptimize(array.GetAt(adds - 1));
    }
}
BENCHMARK(Fill)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RunAndReport(argc, argv, [](const RatioReporter& reporter) {
        double shortRun = reporter.Time("Fill/10000"), longRun = reporter.Time("Fill/200000");
        if (shortRun > 0 && longRun > 0) {
            std::printf("200,000 adds: %.2f ms (goal: under 20 ms%s); per add %.2fx the 10,000 run (%.3f ms)\n",
                        longRun, longRun < 20 ? ", met" : ", NOT met", (longRun / 200000) / (shortRun / 10000),
                        shortRun);
        }
    });
}
