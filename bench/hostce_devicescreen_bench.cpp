// The device process's screen: a full-screen damage of one program's 480 x 640 window composed
// into the phone's screen from the window's shared surface, beside a plain 16-bit copy of the
// same screen as the ratio's base and beside pixman copying the same pixels, the two timed in turn;
// and the bottom one of 8 and of 64 cascaded windows raised to the top, with the ratio of the two.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "deviceproc/screencomposer.h"
#include "gdi/sharedsurface.h"
#include "pairedtimes.h"
#include "ratioreporter.h"

#if VESK_WITH_PIXMAN
#include <pixman.h>
#endif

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

#if VESK_WITH_PIXMAN
PairedTimes damageBesidePixman;
bool damageSamePixels = false;

// The same window's damage composed, and pixman's SRC composite of the window's pixels into a
// screen of the same format: the same pixels written.
void FullDamageBesidePixman16(benchmark::State& state) {
    hostce::ScreenComposer composer(kWidth, kHeight);
    int fd = -1;
    auto window = hostce::NewSharedSurface(kWidth, kHeight, 16, fd);
    auto theirs = hostce::Surface::Allocate(kWidth, kHeight, 16, composer.Ready() && composer.Screen().bottomUp);
    if (!composer.Ready() || !window || !theirs) {
        state.SkipWithError("no shared memory");
        return;
    }
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) window->Write(x, y, RGB(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF));
    const uint64_t hwnd = 0x10;
    composer.Follow({hostce::ScreenWindow{hwnd, RECT{0, 0, kWidth, kHeight}, true}});
    composer.Attach(hwnd, fd, kWidth, kHeight, window->stride, false);
    pixman_image_t* from = pixman_image_create_bits(PIXMAN_r5g6b5, kWidth, kHeight,
                                                    reinterpret_cast<uint32_t*>(window->bits), window->stride);
    pixman_image_t* to = pixman_image_create_bits(PIXMAN_r5g6b5, kWidth, kHeight,
                                                  reinterpret_cast<uint32_t*>(theirs->bits), theirs->stride);
    TimeInTurn(
        state, damageBesidePixman, [&] { composer.Damaged(hwnd, RECT{0, 0, kWidth, kHeight}); },
        [&] { pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, kWidth, kHeight); });
    const hostce::Surface& screen = composer.Screen();
    damageSamePixels = screen.stride == theirs->stride &&
                       std::memcmp(screen.bits, theirs->bits, size_t(screen.stride) * kHeight) == 0;
    pixman_image_unref(from);
    pixman_image_unref(to);
    close(fd);
}
BENCHMARK(FullDamageBesidePixman16)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
#endif

void PlainCopy16(benchmark::State& state) {
    size_t bytes = size_t(kWidth) * kHeight * 2;
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(PlainCopy16)->Unit(benchmark::kMicrosecond);

// Windows of half the screen, each 6 pixels right of and 8 below the one beneath it; every turn
// the bottom one comes to the top.
void RaiseBottomWindow(benchmark::State& state) {
    const int windows = int(state.range(0));
    hostce::ScreenComposer composer(kWidth, kHeight);
    std::vector<hostce::ScreenWindow> topFirst;
    for (int i = windows - 1; i >= 0; --i) {
        RECT r{6 * i, 8 * i, 6 * i + kWidth / 2, 8 * i + kHeight / 2};
        topFirst.push_back(hostce::ScreenWindow{uint64_t(0x10 + 2 * i), r, true});
    }
    composer.Follow(topFirst);
    for (const auto& w : topFirst) {
        int fd = -1;
        auto surface = hostce::NewSharedSurface(kWidth / 2, kHeight / 2, 16, fd);
        if (!composer.Ready() || !surface ||
            !composer.Attach(w.hwnd, fd, kWidth / 2, kHeight / 2, surface->stride, false)) {
            state.SkipWithError("no shared memory");
            return;
        }
        close(fd);
    }
    for (auto _ : state) {
        std::rotate(topFirst.rbegin(), topFirst.rbegin() + 1, topFirst.rend());
        composer.Follow(topFirst);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(RaiseBottomWindow)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return RunAndReport(argc, argv, [](const RatioReporter& reporter) {
        double composed = reporter.Time("DeviceScreenFullDamage16"), copy = reporter.Time("PlainCopy16");
        if (composed > 0 && copy > 0) {
            std::printf("full-screen damage composed, 480x640: %.1f us (goal: under 1000 us%s), %.2fx a plain copy\n",
                        composed, composed < 1000 ? ", met" : ", NOT met", composed / copy);
        }
#if VESK_WITH_PIXMAN
        if (double ratio = damageBesidePixman.Ratio(); ratio > 0)
            std::printf(
                "full-screen damage composed, 480x640, beside pixman's copy of the same pixels in turn: %.1f us, "
                "%.2fx pixman's %.1f us (goal: at most 1.1x%s); pixels %s\n",
                damageBesidePixman.FirstUs(), ratio, damageBesidePixman.SecondUs(), ratio <= 1.1 ? ", met" : ", NOT met",
                damageSamePixels ? "the same" : "DIFFER");
#endif
        double few = reporter.Time("RaiseBottomWindow/8"), many = reporter.Time("RaiseBottomWindow/64");
        if (few > 0 && many > 0) {
            std::printf(
                "the bottom of 64 windows raised: %.1f us (goal: under 1000 us%s), %.1fx the bottom of 8 (%.1f us)\n",
                many, many < 1000 ? ", met" : ", NOT met", many / few, few);
        }
    });
}
