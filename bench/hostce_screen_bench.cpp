// What the screen adds to a frame: a full-screen window drawn through its window DC and composed
// over the window below it when the DC is released, and the composition of three full-screen
// windows on its own, alone and in turn with pixman composing only the parts that show.
#include <benchmark/benchmark.h>
#include <hostce/gdi.h>
#include <hostce/win.h>
#include <tempdevice.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "gdi/composition.h"
#include "gdi/surface.h"
#include "pairedtimes.h"

#if VESK_WITH_PIXMAN
#include <pixman.h>
#endif

namespace {

constexpr int kWidth = 480, kHeight = 640;

// Each run has a device of its own, and so a window manager without the class yet.
HWND FullScreenWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"BenchWindow";
    RegisterClassW(&wc);
    return CreateWindowExW(0, u"BenchWindow", u"", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr,
                           nullptr, nullptr);
}

void ScreenWindowFrame16(benchmark::State& state) {
    hostce::test::TempDevice device;
    HWND below = FullScreenWindow();
    HWND page = FullScreenWindow();
    HDC picture = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(picture, kWidth, kHeight);
    HGDIOBJ old = SelectObject(picture, bitmap);
    for (auto _ : state) {
        HDC dc = GetDC(page);
        BitBlt(dc, 0, 0, kWidth, kHeight, picture, 0, 0, SRCCOPY);
        ReleaseDC(page, dc);
    }
    SelectObject(picture, old);
    DeleteObject(bitmap);
    DeleteDC(picture);
    DestroyWindow(page);
    DestroyWindow(below);
}
BENCHMARK(ScreenWindowFrame16)->Unit(benchmark::kMicrosecond);

// A DC of the screen: the whole screen composed, here from a window over half the background.
void ScreenDesktopDc16(benchmark::State& state) {
    hostce::test::TempDevice device;
    HWND half = FullScreenWindow();
    MoveWindow(half, 0, kHeight / 2, kWidth, kHeight / 2, FALSE);
    for (auto _ : state) ReleaseDC(nullptr, GetDC(nullptr));
    DestroyWindow(half);
}
BENCHMARK(ScreenDesktopDc16)->Unit(benchmark::kMicrosecond);

// The composition alone: each layer is shorter than the one below it, so every one is copied.
void ScreenComposeThreeLayers16(benchmark::State& state) {
    auto screen = hostce::Surface::Allocate(kWidth, kHeight, 16);
    std::vector<std::shared_ptr<hostce::Surface>> windows;
    std::vector<hostce::Layer> layers;
    for (int i = 0; i < 3; ++i) {
        windows.push_back(hostce::Surface::Allocate(kWidth, kHeight, 16));
        layers.push_back(hostce::Layer{windows.back().get(), RECT{0, 0, kWidth, kHeight - 80 * i}});
    }
    for (auto _ : state) hostce::Compose(*screen, POINT{0, 0}, RECT{0, 0, kWidth, kHeight}, layers, 0);
}
BENCHMARK(ScreenComposeThreeLayers16)->Unit(benchmark::kMicrosecond);

#if VESK_WITH_PIXMAN
PairedTimes threeBesidePixman;
bool threeSamePixels = false;

// The same three layers, each with pixels of its own; pixman copies the part of each that shows
// (the top one's 480 rows, then 80 of the middle one's and 80 of the bottom one's).
void ComposeThreeLayersBesidePixman16(benchmark::State& state) {
    auto ours = hostce::Surface::Allocate(kWidth, kHeight, 16, false);
    auto theirs = hostce::Surface::Allocate(kWidth, kHeight, 16, false);
    std::vector<std::shared_ptr<hostce::Surface>> windows;
    std::vector<hostce::Layer> layers;
    std::vector<pixman_image_t*> images;
    for (int i = 0; i < 3; ++i) {
        windows.push_back(hostce::Surface::Allocate(kWidth, kHeight, 16, false));
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) windows.back()->Write(x, y, RGB((x + 60 * i) & 0xFF, y & 0xFF, i * 80));
        layers.push_back(hostce::Layer{windows.back().get(), RECT{0, 0, kWidth, kHeight - 80 * i}});
        images.push_back(pixman_image_create_bits(PIXMAN_r5g6b5, kWidth, kHeight,
                                                  reinterpret_cast<uint32_t*>(windows.back()->bits),
                                                  windows.back()->stride));
    }
    pixman_image_t* to = pixman_image_create_bits(PIXMAN_r5g6b5, kWidth, kHeight,
                                                  reinterpret_cast<uint32_t*>(theirs->bits), theirs->stride);
    TimeInTurn(
        state, threeBesidePixman,
        [&] { hostce::Compose(*ours, POINT{0, 0}, RECT{0, 0, kWidth, kHeight}, layers, 0); },
        [&] {
            pixman_image_composite32(PIXMAN_OP_SRC, images[2], nullptr, to, 0, 0, 0, 0, 0, 0, kWidth, kHeight - 160);
            pixman_image_composite32(PIXMAN_OP_SRC, images[1], nullptr, to, 0, kHeight - 160, 0, 0, 0, kHeight - 160,
                                     kWidth, 80);
            pixman_image_composite32(PIXMAN_OP_SRC, images[0], nullptr, to, 0, kHeight - 80, 0, 0, 0, kHeight - 80,
                                     kWidth, 80);
        });
    threeSamePixels = std::memcmp(ours->bits, theirs->bits, size_t(ours->stride) * kHeight) == 0;
    for (pixman_image_t* image : images) pixman_image_unref(image);
    pixman_image_unref(to);
}
BENCHMARK(ComposeThreeLayersBesidePixman16)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
#endif

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
#if VESK_WITH_PIXMAN
    if (double ratio = threeBesidePixman.Ratio(); ratio > 0)
        std::printf(
            "three full-screen layers composed, 480x640, beside pixman composing the parts that show in turn: %.1f "
            "us, %.2fx pixman's %.1f us (goal: at most 1.1x%s); pixels %s\n",
            threeBesidePixman.FirstUs(), ratio, threeBesidePixman.SecondUs(), ratio <= 1.1 ? ", met" : ", NOT met",
            threeSamePixels ? "the same" : "DIFFER");
#endif
    benchmark::Shutdown();
    return 0;
}
