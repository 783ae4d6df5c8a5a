// Composition: every pixel of a composed area shows the topmost layer over it, or the background,
// for layers of every depth, cut to their surfaces and to the target; and the device's composer
// keeps its screen equal to a full composition while windows rise, sink, move, hide and show.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "deviceproc/screencomposer.h"
#include "gdi/composition.h"
#include "gdi/sharedsurface.h"
#include "gdi/surface.h"

namespace {

using hostce::Layer;
using hostce::Surface;

constexpr COLORREF kBackground = RGB(0, 0, 0);

// A surface whose every pixel has its own colour.
std::shared_ptr<Surface> Patterned(int width, int height, int bpp, uint32_t seed) {
    auto s = Surface::Allocate(width, height, bpp);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            s->Write(x, y, RGB((x * 7 + seed * 40) & 0xFF, (y * 5 + seed * 90) & 0xFF, seed * 23 & 0xFF));
    return s;
}

// What the screen point shows: the topmost layer whose rect and surface hold it, else the background.
COLORREF Expected(const std::vector<Layer>& bottomFirst, LONG x, LONG y) {
    for (auto it = bottomFirst.rbegin(); it != bottomFirst.rend(); ++it) {
        const RECT& r = it->rect;
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom && it->surface->Contains(x - r.left, y - r.top))
            return it->surface->Read(x - r.left, y - r.top);
    }
    return kBackground;
}

// The colour the target keeps of a colour, at its depth.
COLORREF AtDepth(COLORREF c, int bpp) { return hostce::UnpackColour(hostce::PackColour(c, bpp), bpp); }

TEST(Composition, EachPixelShowsTheTopmostLayerOverItOrTheBackground) {
    std::vector<std::shared_ptr<Surface>> surfaces;
    std::vector<Layer> layers;
    const RECT rects[] = {{-20, -10, 60, 50}, {10, 5, 90, 70},  {30, 30, 50, 45}, {0, 40, 120, 60},
                          {70, -5, 130, 30},  {15, 15, 25, 25}, {5, 60, 40, 95}};
    for (int i = 0; i < int(std::size(rects)); ++i) {
        int bpp = i % 3 == 0 ? 32 : i % 3 == 1 ? 16 : 24;
        // Some surfaces are smaller than their rect: only their own part shows.
        int w = rects[i].right - rects[i].left - (i % 2 ? 6 : 0), h = rects[i].bottom - rects[i].top - (i == 3 ? 8 : 0);
        surfaces.push_back(Patterned(w, h, bpp, uint32_t(i + 1)));
        layers.push_back(Layer{surfaces.back().get(), rects[i]});
    }
    for (int bpp : {16, 32}) {
        for (RECT area : {RECT{0, 0, 100, 80}, RECT{12, 7, 61, 66}, RECT{-30, -30, 200, 200}, RECT{31, 31, 32, 32}}) {
            auto target = Surface::Allocate(100, 80, bpp);
            target->Write(0, 0, RGB(1, 2, 3));
            POINT at{0, 0};
            hostce::Compose(*target, at, area, layers, kBackground);
            for (int y = 0; y < 80; ++y)
                for (int x = 0; x < 100; ++x) {
                    bool inside = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
                    if (!inside) continue;
                    ASSERT_EQ(target->Read(x, y), AtDepth(Expected(layers, x, y), bpp))
                        << "at " << x << ", " << y << " of the area " << area.left << "," << area.top << " at " << bpp;
                }
        }
    }
}

// Layers as wide as the target at its depth go in whole bands of rows; every other kind row by row:
// the pixels are the same either way, for both row orders of target and layers.
TEST(Composition, LayersAsWideAsTheTargetShowTheSamePixelsAsAnyOther) {
    auto patterned = [](int width, int height, int bpp, bool bottomUp, uint32_t seed) {
        auto s = Surface::Allocate(width, height, bpp, bottomUp);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                s->Write(x, y, RGB((x * 3 + seed * 50) & 0xFF, (y * 11 + seed * 70) & 0xFF, seed * 31 & 0xFF));
        return s;
    };
    struct Case {
        const char* what;
        int bpp;
        bool bottomUp;  // of the layer
        int width;      // of the layer
        LONG left;      // of the layer, on the screen
    } cases[] = {
        {"same depth and order: whole bands", 16, true, 100, 10},
        {"rows in the other order", 16, false, 100, 10},
        {"another depth", 32, true, 100, 10},
        {"rows with padding", 16, true, 99, 10},
        {"not at the target's left edge", 16, true, 100, 11},
    };
    for (bool targetBottomUp : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (targetBottomUp ? ", bottom-up target" : ", top-down target"));
            // The target's (0, 0) lies at the screen's (10, 5); two layers over a third, all as wide as
            // the target but the one under test.
            auto target = Surface::Allocate(100, 80, 16, targetBottomUp);
            auto under = patterned(100, 80, 16, targetBottomUp, 1), over = patterned(100, 20, 16, targetBottomUp, 2);
            auto tested = patterned(c.width, 50, c.bpp, c.bottomUp, 3);
            std::vector<Layer> layers{Layer{under.get(), RECT{10, 5, 110, 85}},
                                      Layer{tested.get(), RECT{c.left, 15, c.left + c.width, 65}},
                                      Layer{over.get(), RECT{10, 40, 110, 60}}};
            for (RECT area : {RECT{10, 5, 110, 85}, RECT{0, 0, 200, 70}, RECT{10, 30, 110, 31}}) {
                hostce::Compose(*target, POINT{10, 5}, area, layers, kBackground);
                for (int y = 0; y < 80; ++y)
                    for (int x = 0; x < 100; ++x) {
                        LONG sx = x + 10, sy = y + 5;
                        if (sx < area.left || sx >= area.right || sy < area.top || sy >= area.bottom) continue;
                        ASSERT_EQ(target->Read(x, y), AtDepth(Expected(layers, sx, sy), 16)) << "at " << x << ", " << y;
                    }
            }
        }
}

struct ComposedWindow {
    hostce::ScreenWindow place;
    std::shared_ptr<Surface> surface;
};

// The composer's screen against every visible window composed at once, topmost first.
void ExpectScreenMatches(const hostce::ScreenComposer& composer, const std::vector<ComposedWindow>& topFirst,
                         const char* step) {
    std::vector<Layer> bottomFirst;
    for (auto it = topFirst.rbegin(); it != topFirst.rend(); ++it)
        if (it->place.visible) bottomFirst.push_back(Layer{it->surface.get(), it->place.rect});
    const Surface& screen = composer.Screen();
    int differing = 0;
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x)
            differing += screen.Read(x, y) != AtDepth(Expected(bottomFirst, x, y), 16);
    EXPECT_EQ(differing, 0) << step;
}

TEST(Composition, TheDeviceScreenFollowsWindowsThatRiseSinkMoveHideAndShow) {
    hostce::ScreenComposer composer(160, 200);
    ASSERT_TRUE(composer.Ready());
    std::vector<ComposedWindow> windows;
    for (int i = 0; i < 12; ++i) {
        RECT r{5 * i, 6 * i, 5 * i + 80, 6 * i + 100};
        windows.push_back(ComposedWindow{hostce::ScreenWindow{uint64_t(0x10 + 2 * i), r, true}, nullptr});
    }
    auto follow = [&] {
        std::vector<hostce::ScreenWindow> places;
        for (const auto& w : windows) places.push_back(w.place);
        composer.Follow(places);
    };
    follow();
    for (size_t i = 0; i < windows.size(); ++i) {
        int fd = -1;
        auto surface = hostce::NewSharedSurface(80, 100, 16, fd);
        ASSERT_TRUE(surface);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 80; ++x) surface->Write(x, y, RGB(20 * i, x * 3, y * 2));
        ASSERT_TRUE(composer.Attach(windows[i].place.hwnd, fd, 80, 100, surface->stride, false));
        close(fd);
        windows[i].surface = surface;
    }
    ExpectScreenMatches(composer, windows, "attached");

    std::rotate(windows.rbegin(), windows.rbegin() + 1, windows.rend());  // the bottom one to the top
    follow();
    ExpectScreenMatches(composer, windows, "the bottom raised");
    std::rotate(windows.begin(), windows.begin() + 1, windows.end());  // the top one to the bottom
    follow();
    ExpectScreenMatches(composer, windows, "the top lowered");
    windows[3].place.visible = false;
    windows[7].place.rect = RECT{100, 120, 180, 220};
    follow();
    ExpectScreenMatches(composer, windows, "one hidden, one moved partly off the screen");
    windows[3].place.visible = true;
    std::swap(windows[2], windows[9]);
    follow();
    ExpectScreenMatches(composer, windows, "shown again, and two swapped");
}

}  // namespace
