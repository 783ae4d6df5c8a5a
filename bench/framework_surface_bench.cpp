// The surface's pixel operations over a full 480 x 640 screen at 16 bits, each beside pixman doing
// the same work in the same run: the blend of a picture through its alpha mask, a vertical
// gradient and a tint. After the run each is printed as a ratio of our time to pixman's.
#include <benchmark/benchmark.h>
#include <tempdevice.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "framework/qorsurface.h"
#include "ratioreporter.h"

#if VESK_WITH_PIXMAN
#include <pixman.h>
#endif

namespace {

constexpr int kWidth = 480, kHeight = 640;

// A 16-bit picture with colours and an alpha mask that takes every value across it.
void MakePicture(CQorSurface& s) {
    s.CreateSize(nullptr, kWidth, kHeight, FALSE, TRUE, FALSE, 16);
    // The alpha plane cycles through 0 to 255 along each diagonal, so the blend meets fully clear,
    // fully opaque and every partial mask value; at (200, 100) the alpha is 300 & 0xFF = 44.
    s.EnsureAlpha(FALSE);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            s.SetPixel(x, y, RGB(x & 0xFF, y & 0xFF, (x + y) & 0xFF));
            s.SetAlpha(x, y, BYTE((x + y) & 0xFF));
        }
}

void MakeScreen(CQorSurface& s) {
    s.CreateSize(nullptr, kWidth, kHeight, FALSE, TRUE, FALSE, 16);
    s.VerticalGradient(RECT{0, 0, kWidth, kHeight}, 0x666666, 0x000000, TRUE);
}

void OursAlphaBlendMask16(benchmark::State& state) {
    hostce::test::TempDevice device;
    CQorSurface picture, screen;
    MakePicture(picture);
    MakeScreen(screen);
    for (auto _ : state) screen.Blit(0, 0, kWidth, kHeight, picture, 0, 0, 1, 255);
}
BENCHMARK(OursAlphaBlendMask16)->Unit(benchmark::kMicrosecond);

void OursVerticalGradient16(benchmark::State& state) {
    hostce::test::TempDevice device;
    CQorSurface screen;
    MakeScreen(screen);
    // The screen already holds this same gradient, so each pass rewrites every pixel with no
    // blend, like pixman's SRC below.
    for (auto _ : state) screen.VerticalGradient(RECT{0, 0, kWidth, kHeight}, 0x666666, 0x000000, TRUE);
}
BENCHMARK(OursVerticalGradient16)->Unit(benchmark::kMicrosecond);

void OursTint16(benchmark::State& state) {
    hostce::test::TempDevice device;
    CQorSurface screen;
    MakeScreen(screen);
    for (auto _ : state) {
        RECT all{0, 0, kWidth, kHeight};
        // A strength of 128 is the same opacity as pixman's 0x8080 below, since 128 * 257 =
        // 0x8080.
        screen.Tint(&all, 0x39AF77, 128);
    }
}
BENCHMARK(OursTint16)->Unit(benchmark::kMicrosecond);

#if VESK_WITH_PIXMAN
// Pixman reads rows top-down; the order of the rows does not change the work.
pixman_image_t* Wrap(CQorSurface& s) {
    // Pixman uses the surface's own pixels, so the surface must outlive the image; each benchmark
    // releases its images before its surfaces go out of scope.
    return pixman_image_create_bits(PIXMAN_r5g6b5, kWidth, kHeight, reinterpret_cast<uint32_t*>(s.pixels), s.Stride());
}

void PixmanAlphaBlendMask16(benchmark::State& state) {
    hostce::test::TempDevice device;
    CQorSurface picture, screen;
    MakePicture(picture);
    MakeScreen(screen);
    pixman_image_t *src = Wrap(picture), *dst = Wrap(screen);
    pixman_image_t* mask =
        pixman_image_create_bits(PIXMAN_a8, kWidth, kHeight, reinterpret_cast<uint32_t*>(picture.alpha), kWidth);
    // The r5g6b5 source has no alpha of its own, so OVER through the mask blends each pixel by the
    // mask value alone, the same work as the Blit above.
    for (auto _ : state) pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    pixman_image_unref(mask);
    pixman_image_unref(src);
    pixman_image_unref(dst);
}
BENCHMARK(PixmanAlphaBlendMask16)->Unit(benchmark::kMicrosecond);

void PixmanVerticalGradient16(benchmark::State& state) {
    hostce::test::TempDevice device;
    CQorSurface screen;
    MakeScreen(screen);
    pixman_image_t* dst = Wrap(screen);
    // The gradient runs from the top row to the bottom row in 16.16 fixed point, so it varies only
    // down the screen.
    pixman_point_fixed_t p1{0, 0}, p2{0, pixman_int_to_fixed(kHeight - 1)};
    // Each channel 0x6666 matches the 0x666666 grey at the top, and pixman_fixed_1 puts the black
    // stop at the gradient's end.
    pixman_gradient_stop_t stops[2] = {{0, {0x6666, 0x6666, 0x6666, 0xFFFF}}, {pixman_fixed_1, {0, 0, 0, 0xFFFF}}};
    pixman_image_t* gradient = pixman_image_create_linear_gradient(&p1, &p2, stops, 2);
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_SRC, gradient, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    pixman_image_unref(gradient);
    pixman_image_unref(dst);
}
BENCHMARK(PixmanVerticalGradient16)->Unit(benchmark::kMicrosecond);

// A tint is the colour laid over the screen at the strength's opacity.
void PixmanTint16(benchmark::State& state) {
    hostce::test::TempDevice device;
    CQorSurface screen;
    MakeScreen(screen);
    pixman_image_t* dst = Wrap(screen);
    const uint16_t a = 0x8080;  // 128 of 255, premultiplied below
    // The COLORREF 0x39AF77 holds red 0x77, green 0xAF and blue 0x39, and each is scaled by 0x8080
    // / 0xFFFF, about one half, because the solid fill expects premultiplied colour.
    pixman_color_t colour{uint16_t(0x7777 * a / 0xFFFF), uint16_t(0xAFAF * a / 0xFFFF), uint16_t(0x3939 * a / 0xFFFF),
                          a};
    pixman_image_t* solid = pixman_image_create_solid_fill(&colour);
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_OVER, solid, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    pixman_image_unref(solid);
    pixman_image_unref(dst);
}
BENCHMARK(PixmanTint16)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    struct Pair {
        const char *what, *ours, *pixman;
        double goal;  // 0: none
    } pairs[] = {
        {"alpha blend with mask, 16 bits, 480x640", "OursAlphaBlendMask16", "PixmanAlphaBlendMask16", 1.5},
        {"vertical gradient, 16 bits, 480x640", "OursVerticalGradient16", "PixmanVerticalGradient16", 0},
        {"tint, 16 bits, 480x640", "OursTint16", "PixmanTint16", 0},
    };
    for (const auto& p : pairs) {
        // Without pixman the pixman names never report, so every pair is skipped and nothing is
        // printed.
        auto ours = reporter.times.find(p.ours), pixman = reporter.times.find(p.pixman);
        // A zero or missing pixman time would make the division meaningless, so that pair prints
        // nothing.
        if (ours == reporter.times.end() || pixman == reporter.times.end() || pixman->second <= 0) continue;
        // For example, 900 us against pixman's 600 us gives 1.50, which meets a 1.5 goal because
        // the test is at most, not under.
        double ratio = ours->second / pixman->second;
        std::printf("%-44s %.2fx pixman's time", p.what, ratio);
        // A goal of 0 prints the ratio with no verdict.
        if (p.goal > 0) std::printf(" (goal: at most %.1fx%s)", p.goal, ratio <= p.goal ? ", met" : ", NOT met");
        std::printf("\n");
    }
    benchmark::Shutdown();
    return 0;
}
