// The lookup window at 480 x 640 and 16 bits: one tick of the turning globe (the next frame, the
// globe's box painted through the back buffer and copied to the screen), printed against its goal.
#include <benchmark/benchmark.h>
#include <inputinjector.h>
#include <tempdevice.h>
#include <virtualclock.h>

#include <cstdio>
#include <memory>

#include "codeatlas/codelookupwnd.h"
#include "ratioreporter.h"

namespace {

constexpr int kWidth = 480, kHeight = 640;

void GlobeTick(benchmark::State& state) {
    hostce::test::TempDevice device;
    hostce::test::VirtualClock clock;
    hostce::test::UseScreen(kWidth, kHeight);
    HINSTANCE instance = GetModuleHandleW(nullptr);
    CQorSkinPainter painter(kQorCodeatlasSkin);
    painter.Attach(GetDesktopWindow(), instance);
    CQorSurface back;
    auto window = std::make_unique<CCodeLookupWnd>();
    window->SetSkin(&back, &painter, FALSE, TRUE);
    window->LoadImages(GetDesktopWindow(), instance);
    window->Create(u"Codeatlas", nullptr, instance, u"ClassCodeatlas", 0, 0, kWidth, kHeight, 0, WS_POPUP | WS_VISIBLE);
    hostce::test::PumpMessages();
    if (!window->m_globeStrip.dc || !window->m_table.Find(415, AreaList)) {
        state.SkipWithError("the window has no globe or no code table");
        return;
    }
    for (auto _ : state) {
        // A place the globe never reaches keeps it turning.
        window->m_table.GetSelected()->globeFrame = -1;
        window->OnTimer(window->window, kGlobeTimer, 0);
    }
    window->CQorWnd::Destroy();
}
BENCHMARK(GlobeTick)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double us = reporter.Time("GlobeTick");
    if (us > 0)
        std::printf("one tick of the turning globe at 480 x 640 %8.1f us (goal: under 1000 us%s)\n", us,
                    us < 1000 ? ", met" : ", NOT met");
    benchmark::Shutdown();
    return 0;
}
