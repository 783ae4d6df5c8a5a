// What the screen adds to a frame: a full-screen window drawn through its window DC and composed
// over the window below it when the DC is released, and the composition of three full-screen
// windows on its own.
#include <benchmark/benchmark.h>
#include <hostce/gdi.h>
#include <hostce/win.h>
#include <tempdevice.h>

#include <memory>
#include <vector>

#include "gdi/composition.h"
#include "gdi/surface.h"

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

}  // namespace

BENCHMARK_MAIN();
