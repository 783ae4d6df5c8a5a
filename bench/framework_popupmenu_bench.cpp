// The popup menu at 480 x 640 and 16 bits: a menu of 8 items from Show to its first frame on the
// screen (the window made, the screen under it copied, the frame blended over, the rows drawn and
// the whole copied out), printed against its goal.
#include <benchmark/benchmark.h>
#include <hostce/resource.h>
#include <inputinjector.h>
#include <tempdevice.h>
#include <testpictures.h>
#include <virtualclock.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "framework/qorpopupmenu.h"
#include "ratioreporter.h"

namespace {

constexpr int kWidth = 480, kHeight = 640;
constexpr UINT kFrameId = 3961, kStripId = 3962, kSelectionId = 3963;

void RegisterSkins() {
    static const std::string frame = hostce::test::PngBytes(
        25, 25, [](int x, int y) { return (x == 0 || y == 0 || x == 24 || y == 24 ? 0xFFC8C8C8u : 0xF01E1E1Eu); },
        true);
    static const std::string strip = hostce::test::PngBytes(
        256, 32, [](int x, int y) { return 0xC0000000u | uint32_t(x * 977 + y * 31); }, true);
    static const std::string selection = hostce::test::PngBytes(
        17, 17, [](int, int) { return 0xE060A030u; }, true);
    static const HostceEmbeddedResource table[] = {
        {u"GIF", 0, nullptr, kFrameId, reinterpret_cast<const unsigned char*>(frame.data()), DWORD(frame.size())},
        {u"GIF", 0, nullptr, kStripId, reinterpret_cast<const unsigned char*>(strip.data()), DWORD(strip.size())},
        {u"GIF", 0, nullptr, kSelectionId, reinterpret_cast<const unsigned char*>(selection.data()),
         DWORD(selection.size())},
    };
    static bool registered = false;
    if (!registered) HostceRegisterResources(table, 3);
    registered = true;
}

class Opener : public CQorWnd {
public:
    LRESULT OnDraw(HDC dc, RECT* client) override {
        BitBlt(dc, 0, 0, client->right, client->bottom, nullptr, 0, 0, BLACKNESS);
        return 1;
    }
};

// The menu as the contacts program opens it: the right three quarters of the screen above the
// soft-key bar, the bottom edge kept; the skins are loaded once, as the program does at start.
void ShowToFirstFrame(benchmark::State& state) {
    hostce::test::TempDevice device;
    hostce::test::VirtualClock clock;
    hostce::test::UseScreen(kWidth, kHeight);
    RegisterSkins();
    HINSTANCE instance = GetModuleHandleW(nullptr);
    Opener opener;
    opener.Create(u"Opener", nullptr, instance, u"ClassOpener", 0, 0, kWidth, kHeight, 0, WS_POPUP | WS_VISIBLE);
    hostce::test::PumpMessages();
    CQorPopupMenu menu;
    menu.SetFrameSkin(kFrameId);
    menu.SetGlyphStrip(kStripId);
    menu.SetSelectionSkin(kSelectionId);
    for (int i = 0; i < 8; ++i) menu.AddTextItem(u"Menu item", 100 + i, 0, 0);
    menu.LoadSkins(opener.window, instance);
    menu.Select(0, TRUE);
    int icon = GetSystemMetrics(SM_CXICON);
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        menu.Show(opener.window, instance, 12, kWidth / 4, 0, kWidth * 3 / 4, kHeight - icon * 3 / 4, 1);
        UpdateWindow(menu.window);
        std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(spent.count());
        menu.Close();
        hostce::test::PumpMessages();
        clock.Advance(CQorPopupMenu::kRefuseAfterClose);
    }
}
BENCHMARK(ShowToFirstFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double us = reporter.Time("ShowToFirstFrame/manual_time");
    if (us > 0)
        std::printf("a menu of 8 items from Show to its first frame %8.1f us (goal: under 5000 us%s)\n", us,
                    us < 5000 ? ", met" : ", NOT met");
    benchmark::Shutdown();
    return 0;
}
