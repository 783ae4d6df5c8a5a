// The post-call screen on the phone: the real Ringhost on the device process, a call answered and
// then ended by the far end; the time from the hang-up until the screen's first frame, its header
// "Call Ended", stands on the device's composed screen. Median of the calls, against 50 ms.
#include <benchmark/benchmark.h>
#include <runningdevice.h>
#include <waituntil.h>
#include <tempdevice.h>

#include <hostce/deviceprocess.h>
#include <hostce/phonenetwork.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include "ringhost/postcallwnd.h"
#include "ringhost/ringhostwnd.h"
#include "ringhost/tests/device/postcalltextprobe.h"

namespace {

using Clock = std::chrono::steady_clock;

// The answer is timed, so the wait asks often.
bool WaitUntil(const std::function<bool()>& done, int seconds = 20) {
    return hostce::test::WaitUntil(done, seconds * 1000, std::chrono::milliseconds(2));
}

constexpr char16_t kCaller[] = u"+14255550100";
constexpr double kGoalMs = 50;
double medianMs = -1;

bool Shown(const std::u16string& className) {
    std::vector<hostce::DeviceWindow> windows;
    std::vector<hostce::DeviceProgram> programs;
    if (!hostce::ListDeviceWindows(windows, programs)) return false;
    for (const auto& w : windows)
        if (w.className == className && w.visible) return true;
    return false;
}

// Whether the composed screen shows the probe's header now.
bool HeaderOnScreen(const ringhosttest::PostCallTextProbe& probe) {
    HDC screen = GetDC(nullptr);
    if (!screen) return false;
    bool shown = probe.Mismatch([&](int x, int y) { return GetPixel(screen, x, y); }) < 0.1;
    ReleaseDC(nullptr, screen);
    return shown;
}

void BM_PostCallFirstFrameAfterTheCallEnds(benchmark::State& state) {
    hostce::test::TempDevice device;
    hostce::test::RunningDevice running(VESK_DEVICE_TOOL);
    if (!running.Up()) {
        state.SkipWithError("the device process did not start");
        return;
    }
    hostce::test::ChildProcess ringhost(RINGHOST_PROGRAM, {});
    if (!running.WaitForWindow(kRinghostClass)) {
        state.SkipWithError("the server did not start");
        return;
    }
    int width = 0, height = 0;
    hostce::DeviceScreen(width, height);
    const ringhosttest::PostCallTextProbe ended(CPostCallWnd::Layout(width, height).header, u"Call Ended");
    std::vector<double> samples;
    for (auto _ : state) {
        // A call rings, is answered and talks behind the cheek guard; the screen settles.
        if (hostce::PhoneNetworkIncoming(kCaller, u"", -1) != hostce::PhoneResult::Ok ||
            !WaitUntil([] { return Shown(u"ClassCheekGuard"); }) ||
            hostce::PhoneNetworkAction(hostce::PhoneAction::Answer) != hostce::PhoneResult::Ok || !WaitUntil([] {
                auto calls = hostce::PhoneNetworkCalls();
                return calls.size() == 1 && calls[0].state == hostce::CallState::Connected;
            }) ||
            !hostce::SyncDevice(10000) || HeaderOnScreen(ended)) {
            state.SkipWithError("the call did not connect behind the cheek guard");
            return;
        }
        auto start = Clock::now();
        hostce::PhoneNetworkAction(hostce::PhoneAction::HangupRemote);
        if (!WaitUntil([&] { return HeaderOnScreen(ended); }, 10)) {
            state.SkipWithError("no post-call screen");
            return;
        }
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        samples.push_back(seconds * 1000);
    }
    std::sort(samples.begin(), samples.end());
    if (!samples.empty()) {
        medianMs = samples[samples.size() / 2];
        state.counters["median_ms"] = medianMs;
    }
}
BENCHMARK(BM_PostCallFirstFrameAfterTheCallEnds)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (medianMs >= 0) {
        std::printf("post-call screen's first frame after the call ends: median %.1f ms (goal: under %.0f ms%s)\n",
                    medianMs, kGoalMs, medianMs < kGoalMs ? ", met" : ", NOT met");
    }
    benchmark::Shutdown();
    return 0;
}
