// The device process: a SendMessageW round trip from this program to another program's window
// through the device process (goal: a median under 100 us), a tap from the command line's side
// until the program has handled it (goal: under 2 ms), each timed on the clock after a second of
// warming up; the device process's resident memory with four idle programs on the phone (goal:
// under 20 MB), and a screen DC taken as the reference of a picture's bitmap beside one whose
// pixel is read.
#include <benchmark/benchmark.h>
#include <runningdevice.h>

#include <hostce/gdi.h>
#include <hostce/win.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ratioreporter.h"
#include "residentmemory.h"

namespace {

using hostce::test::ChildProcess;
using hostce::test::RunningDevice;
using hostce::test::TempDevice;

// Every send's own time, over all the runs: on a loaded machine the runs' means are set by the few
// sends that waited for a core, which the sends' own median and 90th percentile show apart.
std::vector<double> sendUs;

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
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(SendMessageW(target, WM_USER + 1, 21, 0));
        sendUs.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(CrossProgramSendRoundTrip)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MinWarmUpTime(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A tap through the device and the wait until its program has handled it (sync), as a script
// driving the phone does it.
void TapUntilHandled(benchmark::State& state) {
    TempDevice device;
    RunningDevice running(VESK_DEVICE_TOOL);
    ChildProcess page(VESK_TEST_WINDOW, {"pen", "BenchPage", "0"});
    if (!running.Up() || !running.WaitForShownWindow(u"BenchPage")) {
        state.SkipWithError("the device process or its program did not start");
        return;
    }
    for (auto _ : state) {
        hostce::SendDevicePen(WM_LBUTTONDOWN, 10, 10);
        hostce::SendDevicePen(WM_LBUTTONUP, 10, 10);
        if (!hostce::SyncDevice(5000)) state.SkipWithError("the program stayed busy");
    }
}
BENCHMARK(TapUntilHandled)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MinWarmUpTime(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// GetDC(NULL) on the phone as a picture's reference: a memory DC and a bitmap of the screen's format
// made from it, as every picture the programs load does. Beside it, the same DC with one of its
// pixels read, which needs the screen's picture.
void ScreenDc(benchmark::State& state) {
    TempDevice device;
    RunningDevice running(VESK_DEVICE_TOOL);
    ChildProcess page(VESK_TEST_WINDOW, {"pen", "BenchScreen", "0"});
    if (!running.Up() || !running.WaitForShownWindow(u"BenchScreen")) {
        state.SkipWithError("the device process or its program did not start");
        return;
    }
    const bool read = state.range(0) != 0;
    for (auto _ : state) {
        HDC screen = GetDC(nullptr);
        if (read) {
            benchmark::DoNotOptimize(GetPixel(screen, 10, 10));
        } else {
            HDC memory = CreateCompatibleDC(screen);
            HBITMAP bitmap = CreateCompatibleBitmap(screen, 32, 32);
            DeleteObject(bitmap);
            DeleteDC(memory);
        }
        ReleaseDC(nullptr, screen);
    }
}
BENCHMARK(ScreenDc)->ArgName("read")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Four small programs with a window each, idle on the phone; the counter is the device process's
// resident memory once they all are.
void DeviceMemoryWithFourIdlePrograms(benchmark::State& state) {
    TempDevice device;
    RunningDevice running(VESK_DEVICE_TOOL);
    std::vector<std::unique_ptr<ChildProcess>> programs;
    for (int i = 0; i < 4; ++i) {
        std::string cls = "IdleClass" + std::to_string(i);
        programs.push_back(
            std::make_unique<ChildProcess>(VESK_TEST_WINDOW, std::vector<std::string>{"serve", cls, cls}));
    }
    bool up = running.Up();
    for (int i = 0; up && i < 4; ++i) {
        std::string cls = "IdleClass" + std::to_string(i);
        up = running.WaitForShownWindow(std::u16string(cls.begin(), cls.end())).has_value();
    }
    if (!up || !hostce::SyncDevice(10000)) {
        state.SkipWithError("the device process or its programs did not start");
        return;
    }
    long kb = 0;
    for (auto _ : state) benchmark::DoNotOptimize(kb = ResidentKb(running.Pid()));
    state.counters["device_rss_MB"] = double(kb) / 1024.0;
    state.counters["goal_MB"] = 20;
}
BENCHMARK(DeviceMemoryWithFourIdlePrograms)->Unit(benchmark::kMicrosecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    return RunAndReport(argc, argv, [](const RatioReporter& reporter) {
        auto median = [&](const std::string& benchmark) {
            for (const auto& [name, time] : reporter.times)
                if (name.rfind(benchmark + "/", 0) == 0 && name.ends_with("_median")) return time;
            return 0.0;
        };
        if (double send = median("CrossProgramSendRoundTrip"); send > 0) {
            std::printf("cross-program send round trip: %.0f us, median of 5 runs (goal: under 100 us)", send);
            if (!sendUs.empty()) {
                std::sort(sendUs.begin(), sendUs.end());
                std::printf("; each send: median %.0f us, 90th percentile %.0f us", sendUs[sendUs.size() / 2],
                            sendUs[sendUs.size() * 9 / 10]);
            }
            std::printf("\n");
        }
        if (double tap = median("TapUntilHandled"); tap > 0)
            std::printf("tap until handled: %.0f us, median of 5 runs (goal: under 2000 us)\n", tap);
        double reference = reporter.Time("ScreenDc/read:0"), read = reporter.Time("ScreenDc/read:1");
        if (reference > 0 && read > 0)
            std::printf("GetDC(NULL) as a picture's reference: %.1f us, %.3fx the DC whose pixel is read (%.1f us)\n",
                        reference, reference / read, read);
    });
}
