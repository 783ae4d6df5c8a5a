// Ruleboard on the device process at 480 x 640: from the start of the program's process to its
// main page's first frame on the phone's composed screen, and its resident memory once the main
// page shows; medians of the runs, printed against their goals.
#include <cstdio>
#include <vector>

#include <hostce/deviceprocess.h>

#include "devicescreen.h"
#include "residentmemory.h"

namespace {

std::vector<double> startsMs, residentKb;

void StartToMainPageOnTheDevice(benchmark::State& state) {
    devicebench::StartToFirstFrame(state, RULEBOARD_PROGRAM, VESK_DEVICE_TOOL, startsMs, [](int pid) {
        // The page fully painted and idle before its memory is read.
        if (hostce::SyncDevice(10000)) residentKb.push_back(double(ResidentKb(pid)));
    });
}
BENCHMARK(StartToMainPageOnTheDevice)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (!startsMs.empty()) {
        double median = devicebench::Median(startsMs);
        std::printf(
            "the program's process start to its main page's first frame on the device at 480 x 640, "
            "median of %zu: %.1f ms (goal: under 150 ms%s)\n",
            startsMs.size(), median, median < 150 ? ", met" : ", NOT met");
    }
    if (!residentKb.empty()) {
        double mb = devicebench::Median(residentKb) / 1024.0;
        std::printf("the program's resident memory with the main page shown: %.1f MB (goal: under 20 MB%s)\n", mb,
                    mb < 20 ? ", met" : ", NOT met");
    }
    benchmark::Shutdown();
    return 0;
}
