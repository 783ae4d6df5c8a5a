// Codeatlas on the device process at 480 x 640: from the start of the program's process to its
// first frame on the phone's composed screen, as a median of the runs, printed against its goal.
#include <cstdio>
#include <vector>

#include "devicescreen.h"

namespace {

std::vector<double> startsMs;

void StartToFirstFrameOnTheDevice(benchmark::State& state) {
    devicebench::StartToFirstFrame(state, CODEATLAS_PROGRAM, VESK_DEVICE_TOOL, startsMs, [](int) {});
}
BENCHMARK(StartToFirstFrameOnTheDevice)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (!startsMs.empty()) {
        double median = devicebench::Median(startsMs);
        std::printf(
            "the program's process start to its first frame on the device at 480 x 640, median of %zu: "
            "%.1f ms (goal: under 100 ms%s)\n",
            startsMs.size(), median, median < 100 ? ", met" : ", NOT met");
    }
    benchmark::Shutdown();
    return 0;
}
