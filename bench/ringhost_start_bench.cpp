// The phone server's start on the device process at 480 x 640: from the start of the program's
// process until it is ready, its server, cheek guard and post-call windows on the device and a sync
// answered, as a median of the runs, printed against its goal and beside a bare window program's
// start to its window and a sync in the same run.
#include <cstdio>
#include <string>
#include <vector>

#include <hostce/snapi.h>

#include "devicescreen.h"

namespace {

std::vector<double> ringhostMs, bareMs;

constexpr WCHAR kSuiteKey[] = u"SOFTWARE\\Tovrani\\VeduvZelkin";

// Whether the process has a top-level window of every class on the device.
bool HasWindows(int pid, const std::vector<std::u16string>& classes) {
    std::vector<hostce::DeviceWindow> windows;
    std::vector<hostce::DeviceProgram> programs;
    if (!hostce::ListDeviceWindows(windows, programs)) return false;
    for (const auto& name : classes)
        if (std::none_of(windows.begin(), windows.end(),
                         [&](const auto& w) { return w.processId == pid && w.className == name; }))
            return false;
    return true;
}

// Each iteration starts the program on a running device and times it until its windows are up and
// the device answers a sync; the program is ended before the next.
void TimeReady(benchmark::State& state, const char* program, const std::vector<std::string>& args,
               const std::vector<std::u16string>& classes, std::vector<double>& samples) {
    hostce::test::TempDevice device;
    // Every screen of the server: incoming, cheek guard and post-call.
    RegistrySetDWORD(HKEY_CURRENT_USER, kSuiteKey, u"GeneralOptions", 0xF);
    if (!hostce::SetDeviceScreen(480, 640)) {
        state.SkipWithError("the screen cannot be set");
        return;
    }
    hostce::test::RunningDevice running(VESK_DEVICE_TOOL);
    if (!running.Up()) {
        state.SkipWithError("the device process did not start");
        return;
    }
    for (auto _ : state) {
        int pid = 0;
        {
            auto start = devicebench::Clock::now();
            hostce::test::ChildProcess started(program, args);
            pid = started.Pid();
            auto deadline = start + std::chrono::seconds(10);
            while (!HasWindows(pid, classes))
                if (devicebench::Clock::now() > deadline) {
                    state.SkipWithError("the program's windows never came");
                    return;
                }
            if (!hostce::SyncDevice(10000)) {
                state.SkipWithError("the device did not answer the sync");
                return;
            }
            std::chrono::duration<double> spent = devicebench::Clock::now() - start;
            state.SetIterationTime(spent.count());
            samples.push_back(spent.count() * 1000);
        }  // the program is ended here
        if (!devicebench::GoneFromTheDevice(pid) || !hostce::SyncDevice(10000)) {
            state.SkipWithError("the program's windows stayed on the device");
            return;
        }
    }
}

void RinghostStartToReady(benchmark::State& state) {
    TimeReady(state, RINGHOST_PROGRAM, {}, {u"ClassRinghost", u"ClassCheekGuard", u"ClassPostCall"}, ringhostMs);
}
BENCHMARK(RinghostStartToReady)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

void BareWindowStartToReady(benchmark::State& state) {
    TimeReady(state, VESK_TEST_WINDOW, {"serve", "BenchBareWindow", "bare"}, {u"BenchBareWindow"}, bareMs);
}
BENCHMARK(BareWindowStartToReady)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (!ringhostMs.empty()) {
        double median = devicebench::Median(ringhostMs), bare = devicebench::Median(bareMs);
        std::printf(
            "the phone server's process start to ready (its three windows and a sync) at 480 x 640, median of "
            "%zu: %.1f ms (goal: under 150 ms%s); a bare window program: %.1f ms, ratio %.1fx\n",
            ringhostMs.size(), median, median < 150 ? ", met" : ", NOT met", bare, bare > 0 ? median / bare : 0.0);
    }
    benchmark::Shutdown();
    return 0;
}
