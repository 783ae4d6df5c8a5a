// The device process's screen: a full-screen damage of one program's 480 x 640 window composed
// into the phone's screen from the window's shared surface, beside a plain 16-bit copy of the
// same screen as the ratio's base.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "deviceproc/screencomposer.h"
#include "gdi/sharedsurface.h"
#include "ratioreporter.h"

namespace {

constexpr int kWidth = 480, kHeight = 640;

void DeviceScreenFullDamage16(benchmark::State& state) {
    hostce::ScreenComposer composer(kWidth, kHeight);
    int fd = -1;
    auto window = hostce::NewSharedSurface(kWidth, kHeight, 16, fd);
    if (!composer.Ready() || !window) {
        state.SkipWithError("no shared memory");
        return;
    }
    const uint64_t hwnd = 0x10;
    composer.Follow({hostce::ScreenWindow{hwnd, RECT{0, 0, kWidth, kHeight}, true}});
    composer.Attach(hwnd, fd, kWidth, kHeight, window->stride, false);
    for (auto _ : state) {
        composer.Damaged(hwnd, RECT{0, 0, kWidth, kHeight});
        benchmark::ClobberMemory();
    }
    close(fd);
}
BENCHMARK(DeviceScreenFullDamage16)->Unit(benchmark::kMicrosecond);

void PlainCopy16(benchmark::State& state) {
    size_t bytes = size_t(kWidth) * kHeight * 2;
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(PlainCopy16)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double composed = reporter.Time("DeviceScreenFullDamage16"), copy = reporter.Time("PlainCopy16");
    if (composed > 0 && copy > 0) {
        std::printf("full-screen damage composed, 480x640: %.1f us (goal: under 1000 us%s), %.2fx a plain copy\n",
                    composed, composed < 1000 ? ", met" : ", NOT met", composed / copy);
    }
    benchmark::Shutdown();
    return 0;
}
