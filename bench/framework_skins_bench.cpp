// Painting pages and transitions over a full 480 x 640 screen at 16 bits: the page background
// from the skin painter's cached bitmaps, a whole page skin, one frame of a slide and one frame of
// a cross-fade, each printed after the run beside the plain full-screen copy as the ratio's base.
#include <benchmark/benchmark.h>
#include <tempdevice.h>
#include <virtualclock.h>

#include <chrono>
#include <cstdio>

#include "framework/qorskinpainter.h"
#include "framework/qortransition.h"
#include "ratioreporter.h"

namespace {

constexpr int kWidth = 480, kHeight = 640;
const RECT kScreen{0, 0, kWidth, kHeight};

void MakeScreen(CQorSurface& s, COLORREF top, COLORREF bottom) {
    s.CreateSize(nullptr, kWidth, kHeight, FALSE, TRUE, FALSE, 16);
    s.VerticalGradient(kScreen, top, bottom, TRUE);
}

void PlainCopy(benchmark::State& state) {
    hostce::test::TempDevice device;
    CQorSurface from, to;
    MakeScreen(from, 0x666666, 0);
    MakeScreen(to, 0, 0x666666);
    for (auto _ : state) BitBlt(to.dc, 0, 0, kWidth, kHeight, from.dc, 0, 0, SRCCOPY);
}
BENCHMARK(PlainCopy)->Unit(benchmark::kMicrosecond);

// The bitmaps are built before the loop, as a page finds them after its first paint; the backdrop
// picture changes only what is built, not what a paint copies.
void PageBackground(benchmark::State& state) {
    hostce::test::TempDevice device;
    CQorSkinPainter painter;
    CQorSurface page;
    MakeScreen(page, 0, 0);
    painter.DrawBackground(page, kScreen, kScreen, 0);
    for (auto _ : state) painter.DrawBackground(page, kScreen, kScreen, 0);
}
BENCHMARK(PageBackground)->Unit(benchmark::kMicrosecond);

void PageSkin(benchmark::State& state) {
    hostce::test::TempDevice device;
    CQorSkinPainter painter;
    CQorSurface page;
    MakeScreen(page, 0, 0);
    painter.DrawBackground(page, kScreen, kScreen, 22);
    for (auto _ : state) {
        painter.DrawBackground(page, kScreen, kScreen, 22);
        painter.DrawBand(page, kScreen, kScreen);
        painter.DrawHeader(page, kScreen, kScreen);
        painter.DrawSoftKeyBar(page, kScreen, kScreen);
    }
}
BENCHMARK(PageSkin)->Unit(benchmark::kMicrosecond);

// A whole transition on the virtual clock, timed and divided by the frames it drew: the time of
// one frame.
int framesDrawn = 0;
void CountFrame(HDC, int, void*) { ++framesDrawn; }

template <typename Run>
void PerFrame(benchmark::State& state, Run run) {
    hostce::test::TempDevice device;
    hostce::test::VirtualClock clock;
    clock.SetReadStep(2);
    CQorSurface target, picture;
    MakeScreen(target, 0x666666, 0);
    MakeScreen(picture, 0x2030F0, 0xF03020);
    QorWatchTransitionFrames(&CountFrame, nullptr);
    for (auto _ : state) {
        framesDrawn = 0;
        auto start = std::chrono::steady_clock::now();
        run(target, picture);
        std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(spent.count() / (framesDrawn ? framesDrawn : 1));
    }
    QorWatchTransitionFrames(nullptr, nullptr);
}

void SlideFrame(benchmark::State& state) {
    PerFrame(state, [](CQorSurface& target, CQorSurface& picture) { QorSlideLeft(target.dc, picture, 900.0); });
}
BENCHMARK(SlideFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void CrossFadeFrame(benchmark::State& state) {
    PerFrame(state, [](CQorSurface& target, CQorSurface& picture) {
        QorCrossFadeScreen(target.dc, picture, 900.0, nullptr, nullptr);
    });
}
BENCHMARK(CrossFadeFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double copy = reporter.Time("PlainCopy");
    struct Line {
        const char *what, *name;
        double goalUs;  // 0: none
    } lines[] = {
        {"page background from the cached bitmaps", "PageBackground", 500},
        {"page skin: background, band, header, bar", "PageSkin", 0},
        {"one slide frame", "SlideFrame/manual_time", 0},
        {"one cross-fade frame", "CrossFadeFrame/manual_time", 2000},
    };
    for (const auto& l : lines) {
        double us = reporter.Time(l.name);
        if (us <= 0 || copy <= 0) continue;
        std::printf("%-44s %8.1f us, %.2fx the plain full-screen copy (%.1f us)", l.what, us, us / copy, copy);
        if (l.goalUs > 0) std::printf(" (goal: under %.0f us%s)", l.goalUs, us < l.goalUs ? ", met" : ", NOT met");
        std::printf("\n");
    }
    benchmark::Shutdown();
    return 0;
}
