// The incoming-call screen's turning globe: one tick of the globe's timer with the screen's redraw of
// the globe box, on a 480 x 640 screen with a located caller ringing, printed against its goal; and
// the globe strip scaled to that screen's globe once, as the phone server does at its start.
#include <benchmark/benchmark.h>
#include <hostce/sound.h>
#include <hostce/win.h>
#include <inputinjector.h>
#include <tempdevice.h>
#include <virtualclock.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "device/device.h"
#include "framework/qorpicture.h"
#include "framework/qorscale.h"
#include "phone/phonemodel.h"
#include "pimdata/poomsession.h"
#include "ratioreporter.h"
#include "ringhost/location/callerlocation.h"
#include "ringhost/ringhostwnd.h"

namespace {

void GlobeTickWithRedraw(benchmark::State& state) {
    hostce::test::TempDevice device;
    hostce::test::VirtualClock clock;
    hostce::test::UseScreen(480, 640);
    SNDFILEINFO sound{};
    SndGetSound(SND_EVENT_RINGTONELINE1, &sound);
    auto server = std::make_unique<CRinghostWnd>();
    if (!server->Start(GetModuleHandleW(nullptr))) {
        state.SkipWithError("the server did not start");
        return;
    }
    hostce::test::PumpMessages();
    auto& phone = hostce::Device::Current()->Service<hostce::PhoneModel>();
    phone.Incoming(u"+12065550100", u"", false);
    hostce::test::PumpMessages();
    HWND screen = server->InCall().window;
    if (!IsWindowVisible(screen) || !server->InCall().CodeTable().GetSelected()) {
        state.SkipWithError("the incoming-call screen is not up with a located caller");
        return;
    }
    UpdateWindow(screen);
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        SendMessageW(screen, WM_TIMER, CCheekGuardWnd::kTimerGlobe, 0);
        std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(spent.count());
    }
    server.reset();
    CPoomSession::Shutdown();
}
BENCHMARK(GlobeTickWithRedraw)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The strip (picture 144) of 31 frames of 100 x 100 enlarged to the globe box of three icon widths
// at 480 x 640.
void GlobeStripScaled(benchmark::State& state) {
    hostce::test::TempDevice device;
    hostce::test::UseScreen(480, 640);
    int side = 3 * GetSystemMetrics(SM_CXICON);
    CQorSurface strip;
    if (FAILED(QorLoadGif(&strip, 144, GetDesktopWindow(), GetModuleHandleW(nullptr), TRUE))) {
        state.SkipWithError("the globe strip did not load");
        return;
    }
    for (auto _ : state) {
        CQorSurface scaled;
        auto start = std::chrono::steady_clock::now();
        HRESULT hr = QorScaleSurface(&strip, &scaled, kGlobeFrames * side, side, FALSE, kQorKeyColor);
        std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(spent.count());
        if (FAILED(hr)) state.SkipWithError("the strip did not scale");
    }
}
BENCHMARK(GlobeStripScaled)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double us = reporter.Time("GlobeTickWithRedraw/manual_time");
    if (us > 0)
        std::printf("one globe tick with the screen's redraw %8.1f us (goal: under 2000 us%s)\n", us,
                    us < 2000 ? ", met" : ", NOT met");
    // No goal of its own: it is a part of the phone server's start (goal: under 150 ms).
    if (double ms = reporter.Time("GlobeStripScaled/manual_time"); ms > 0)
        std::printf("the globe strip scaled for 480 x 640                %8.2f ms\n", ms);
    benchmark::Shutdown();
    return 0;
}
