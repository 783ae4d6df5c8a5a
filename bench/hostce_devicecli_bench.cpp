// The device command line as a script calls it, one command at a time: the tool's own start and
// answer (`vesk-device calls` on a device whose process does not run), and the same command through
// the entry script (`./vesk device calls`) with nothing to rebuild. Goal: under 150 ms through the
// script on an idle machine. The script's run needs the release build's tool built and current
// (`./vesk device help` once); otherwise it would build first, and that case is skipped.
#include <benchmark/benchmark.h>
#include <tempdevice.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>

namespace {

using hostce::test::RunChild;
using hostce::test::TempDevice;

void ToolAlone(benchmark::State& state) {
    TempDevice device;
    for (auto _ : state) {
        if (RunChild(VESK_DEVICE_TOOL, {"calls"}) != 0) state.SkipWithError("the tool failed");
    }
}
BENCHMARK(ToolAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);

// Whether the release build's tool is built and stamped as current by the entry script; otherwise
// the script's run would build first, and what the benchmark timed would be the build.
bool ScriptToolBuilt() {
    const std::string top = VESK_SOURCE_DIR;
    struct stat tool {}, stamp {};
    return stat((top + "/build/release/tools/device/vesk-device").c_str(), &tool) == 0 &&
           stat((top + "/build/release/.vesk-device-stamp").c_str(), &stamp) == 0;
}

void ThroughTheEntryScript(benchmark::State& state) {
    const std::string top = VESK_SOURCE_DIR;
    TempDevice device;
    for (auto _ : state) {
        if (RunChild("/bin/bash", {top + "/vesk", "device", "calls"}) != 0) state.SkipWithError("the script failed");
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (ScriptToolBuilt()) {
        benchmark::RegisterBenchmark("ThroughTheEntryScript", ThroughTheEntryScript)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Repetitions(3)
            ->ReportAggregatesOnly(true);
    } else {
        std::printf("ThroughTheEntryScript: skipped, the release build's tool is not built yet "
                    "(./vesk device help or ./vesk bench builds it)\n");
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
