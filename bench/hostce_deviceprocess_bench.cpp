// The device process: a SendMessageW round trip from this program to another program's window
// through the device process (goal: a median under 100 us).
#include <benchmark/benchmark.h>
#include <runningdevice.h>

#include <hostce/win.h>

namespace {

using hostce::test::ChildProcess;
using hostce::test::RunningDevice;
using hostce::test::TempDevice;

void CrossProgramSendRoundTrip(benchmark::State& state) {
    TempDevice device;
    RunningDevice running(VESK_DEVICE_TOOL);
    ChildProcess receiver(VESK_TEST_WINDOW, {"serve", "BenchClass", "Bench"});
    auto window = running.Up() ? running.WaitForWindow(u"BenchClass") : std::nullopt;
    if (!window) {
        state.SkipWithError("the device process or its program did not start");
        return;
    }
    HWND target = reinterpret_cast<HWND>(window->handle);
    for (auto _ : state) benchmark::DoNotOptimize(SendMessageW(target, WM_USER + 1, 21, 0));
}
BENCHMARK(CrossProgramSendRoundTrip)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
