// The touch list and the page at 480 x 640 and 16 bits: one coasting frame of a list of 5,000 text
// rows (the page's background under the list, the visible rows, and the copy of the list's
// rectangle to the screen), Init with 5,000 adds, a list page's whole first paint, and the plain
// full-screen copy printed beside them. Where the work grows: a frame at the top, the middle and
// the end of 100,000 rows against the frame at the top, and Init with 100,000 adds against 10,000.
#include <benchmark/benchmark.h>
#include <hostce/resource.h>
#include <inputinjector.h>
#include <tempdevice.h>
#include <testpictures.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "framework/qorpage.h"
#include "framework/qortouchlist.h"

namespace {

constexpr int kWidth = 480, kHeight = 640, kRows = 5000, kManyRows = 100000;
constexpr UINT kStripId = 3951, kSelectionId = 3952;

void RegisterSkins() {
    static const std::string strip = hostce::test::PngBytes(
        256, 32, [](int x, int y) { return 0xC0000000u | uint32_t(x * 977 + y * 31); }, true);
    static const std::string selection = hostce::test::PngBytes(
        17, 17, [](int, int) { return 0xE060A030u; }, true);
    static const HostceEmbeddedResource table[] = {
        {u"GIF", 0, nullptr, kStripId, reinterpret_cast<const unsigned char*>(strip.data()), DWORD(strip.size())},
        {u"GIF", 0, nullptr, kSelectionId, reinterpret_cast<const unsigned char*>(selection.data()),
         DWORD(selection.size())},
    };
    static bool registered = false;
    if (!registered) HostceRegisterResources(table, 2);
    registered = true;
}

class ListPage : public CQorPage {
public:
    CQorTouchList list;
    int DrawContent(CQorSurface& back, const RECT& client, const RECT& clip) override {
        return list.Draw(back, client, clip);
    }
};

// A device with a visible full-screen window, a list page on it with 5,000 rows and its skins.
struct Scene {
    hostce::test::TempDevice device;
    CQorWnd screenWindow;
    CQorSurface back;
    CQorSkinPainter painter;
    ListPage page;
    HDC screen = nullptr;
    RECT client{0, 0, kWidth, kHeight};
    int rows;

    explicit Scene(int rows = kRows) : rows(rows) {
        hostce::test::UseScreen(kWidth, kHeight);
        RegisterSkins();
        HINSTANCE instance = GetModuleHandleW(nullptr);
        screenWindow.Create(u"Screen", nullptr, instance, u"ClassScreen", 0, 0, kWidth, kHeight, 0,
                            WS_POPUP | WS_VISIBLE);
        screen = GetDC(screenWindow.window);
        painter.Attach(screenWindow.window, instance);
        painter.Rebuild();
        page.SetSkin(&back, &painter, TRUE, TRUE);
        page.OnSize(nullptr, 0, MAKELPARAM(kWidth, kHeight));
        CQorTouchList& list = page.list;
        list.SetGlyphStrip(kStripId);
        list.SetSelectionSkin(kSelectionId);
        list.LoadSkins(screenWindow.window, instance);
        Fill();
        const RECT& c = page.m_contentRect;
        list.SetRect(c.left, c.top, c.right - c.left, c.bottom - c.top);
        back.Create(screen, client, FALSE, TRUE, FALSE, -1);
        page.OnDraw(screen, &client);
    }
    ~Scene() { ReleaseDC(screenWindow.window, screen); }

    void Fill() {
        CQorTouchList& list = page.list;
        list.Init(nullptr, nullptr, GetModuleHandleW(nullptr), 15, FALSE);
        char digits[16];
        for (int i = 0; i < rows; ++i) {
            if (rows > 99999)
                std::snprintf(digits, sizeof digits, "%06d", i);
            else
                std::snprintf(digits, sizeof digits, "%05d", i);
            char16_t text[32] = u"Contact ";
            for (int k = 0; digits[k]; ++k) text[8 + k] = char16_t(digits[k]);
            list.AddTextItem(text, 5000, 0, i);
        }
        list.Select(3, TRUE);
    }
};

void CoastingFrame5000(benchmark::State& state) {
    Scene scene;
    CQorTouchList& list = scene.page.list;
    list.ScrollTo(list.MaxOffset() / 2, TRUE);
    const RECT& r = list.m_listRect;
    int step = 37, band = CQorSkinPainter::BandHeight();
    for (auto _ : state) {
        // What a tick of timer 3100 costs: the offset moves, the page repaints the list's
        // rectangle and copies it to the screen.
        list.ScrollBy(step);
        if (list.m_offset == 0 || list.m_offset == list.MaxOffset()) step = -step;
        scene.painter.DrawBackground(scene.back, r, scene.client, scene.page.m_titleRect.bottom - band);
        list.Draw(scene.back, scene.client, r);
        BitBlt(scene.screen, r.left, r.top, r.right - r.left, r.bottom - r.top, scene.back.dc, r.left, r.top, SRCCOPY);
    }
}
BENCHMARK(CoastingFrame5000)->Unit(benchmark::kMicrosecond);

void InitAndAdd5000(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) scene.Fill();
}
BENCHMARK(InitAndAdd5000)->Unit(benchmark::kMicrosecond);

// Init and the adds of a long list: the time per row should not grow with the rows.
void InitAndAdd(benchmark::State& state) {
    Scene scene(int(state.range(0)));
    for (auto _ : state) scene.Fill();
}
BENCHMARK(InitAndAdd)->Arg(10000)->Arg(kManyRows)->Unit(benchmark::kMillisecond);

// One frame (the list's rows and the copy to the screen) of 100,000 rows, the view at the top
// (0), the middle (1) or the end (2), moving back and forth by a few pixels there.
void FrameOf100000(benchmark::State& state) {
    Scene scene(kManyRows);
    CQorTouchList& list = scene.page.list;
    int at = int(state.range(0)) * (list.MaxOffset() / 2);
    const RECT& r = list.m_listRect;
    int step = 0;
    for (auto _ : state) {
        step = step == 0 ? 37 : 0;
        list.ScrollTo(std::max(0, std::min(list.MaxOffset(), at - step)), TRUE);
        list.Draw(scene.back, scene.client, r);
        BitBlt(scene.screen, r.left, r.top, r.right - r.left, r.bottom - r.top, scene.back.dc, r.left, r.top, SRCCOPY);
    }
}
BENCHMARK(FrameOf100000)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void PageFirstPaint(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        // A page's first paint covers the whole client area: background, header, soft-key bar,
        // the rows, and the copy of the whole back buffer.
        InvalidateRect(scene.screenWindow.window, nullptr, FALSE);
        scene.page.OnDraw(scene.screen, &scene.client);
    }
}
BENCHMARK(PageFirstPaint)->Unit(benchmark::kMicrosecond);

void FullScreenCopy(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) BitBlt(scene.screen, 0, 0, kWidth, kHeight, scene.back.dc, 0, 0, SRCCOPY);
}
BENCHMARK(FullScreenCopy)->Unit(benchmark::kMicrosecond);

class TimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration) times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;  // microseconds
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto copy = reporter.times.find("FullScreenCopy");
    if (copy != reporter.times.end() && copy->second > 0) {
        for (const char* name : {"CoastingFrame5000", "InitAndAdd5000", "PageFirstPaint"}) {
            auto t = reporter.times.find(name);
            if (t == reporter.times.end()) continue;
            std::printf("%-20s %9.1f us, %6.1fx the full-screen copy (%.1f us)", name, t->second,
                        t->second / copy->second, copy->second);
            if (std::string(name) == "CoastingFrame5000")
                std::printf(" (goal: under 1000 us%s)", t->second < 1000 ? ", met" : ", NOT met");
            std::printf("\n");
        }
    }
    double top = reporter.times["FrameOf100000/0"];
    for (const char* name : {"FrameOf100000/0", "FrameOf100000/1", "FrameOf100000/2"}) {
        double t = reporter.times[name];
        if (t <= 0 || top <= 0) continue;
        std::printf("%-20s %9.1f us, %5.2fx the frame at the top (goal: under 300 us%s)\n", name, t, t / top,
                    t < 300 ? ", met" : ", NOT met");
    }
    double few = reporter.times["InitAndAdd/10000"], many = reporter.times["InitAndAdd/100000"];
    if (few > 0 && many > 0)
        std::printf("InitAndAdd/100000    %9.1f ms, per row %.2fx the 10,000 rows (%.2f ms)\n", many,
                    (many / 100000) / (few / 10000), few);
    benchmark::Shutdown();
    return 0;
}
