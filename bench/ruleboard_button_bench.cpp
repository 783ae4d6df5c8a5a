// The drawn button at 480 x 640: both faces of a page-sized button of the program's style rendered,
// printed against its goal.
#include <benchmark/benchmark.h>
#include <inputinjector.h>
#include <tempdevice.h>

#include <cstdio>

#include "framework/qordraw.h"
#include "ratioreporter.h"
#include "ruleboard/qorbutton.h"

namespace {

// Times one Render of a full-screen button per iteration; the window, colors and button are set up
// once, outside the timed loop.
void PageSizedButtonBothFaces(benchmark::State& state) {
    hostce::test::TempDevice device;
    hostce::test::UseScreen(480, 640);
    QorForgetDisplayBpp();
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = u"ButtonOwner";
    RegisterClassW(&wc);
    // The owner popup covers the whole 480 x 640 screen, the same rectangle the button is created
    // with.
    HWND owner = CreateWindowExW(0, u"ButtonOwner", u"Owner", WS_POPUP, 0, 0, 480, 640, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    CQorButton button;
    button.SetColors(0xC3C3C3, 0x5C5D5C, 0x121312, 0x8A8C8A);
    if (FAILED(button.Create(0, 0, 480, 640, u"Ok", owner, WM_USER, 0, kButtonBands))) {
        state.SkipWithError("the button did not render");
        return;
    }
    // DoNotOptimize keeps Render's result alive so the call is not optimized away.
    for (auto _ : state) benchmark::DoNotOptimize(button.Render());
    button.Reset();
    DestroyWindow(owner);
}
BENCHMARK(PageSizedButtonBothFaces)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // No manual time here, so the name has no "/manual_time" suffix; the value is in microseconds
    // from Unit(kMicrosecond), and 0 when the benchmark was skipped, which prints nothing.
    double us = reporter.Time("PageSizedButtonBothFaces");
    if (us > 0)
        std::printf("both faces of a 480 x 640 style-9 button rendered %8.1f us (goal: under 500 us%s)\n", us,
                    us < 500 ? ", met" : ", NOT met");
    benchmark::Shutdown();
    return 0;
}
