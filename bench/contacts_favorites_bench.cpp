// The Favourites pane at 480 x 640 x 16 with 32 favourites (16 a tab), each with a picture: a full
// paint of the pane, one drag frame, one frame of the tab pan's copy, and a layout (every start
// and rotation), each printed against its goal.
#include <benchmark/benchmark.h>
#include <inputinjector.h>
#include <tempdevice.h>
#include <testcontacts.h>
#include <testpictures.h>

#include <cstdio>
#include <memory>
#include <string>

#include "contacts/contactsmainwnd.h"
#include "contacts/paneindex.h"
#include "framework/qorpage.h"
#include "framework/qorregistry.h"
#include "pimdata/poomsession.h"

namespace {

double paintUs = -1, dragUs = -1, panUs = -1, layoutUs = -1;

// The program's main window on the Favourites pane with 16 favourites on each tab.
struct Program {
    hostce::test::TempDevice device;
    std::unique_ptr<CContactsMainWnd> main;
    bool Up() {
        hostce::test::UseScreen(480, 640);
        CQorPage::SetTemplateId(kQorContactsPageTemplate);
        main = std::make_unique<CContactsMainWnd>(kPaneFavorites);
        if (main->Create(kContactsTitle, nullptr, GetModuleHandleW(nullptr), kContactsClass, 0, 0, 480, 640, 0,
                         WS_VISIBLE) != 1)
            return false;
        hostce::test::WritePhoneFile(u"\\face.jpg", hostce::test::JpegBytes(320, 240, [](int x, int y) {
                                         return COLORREF((x * 255 / 320) | ((y * 255 / 240) << 8) | 0x400000);
                                     }));
        CPoomSession* session = CPoomSession::Instance();
        for (int i = 0; i < 32; ++i) {
            std::u16string last = u"Name" + std::u16string(1, char16_t(u'a' + i % 26));
            LONG oid = hostce::test::SaveContact(session->Application(), {{&IContact::put_FirstName, u"First"},
                                                                          {&IContact::put_LastName, last.c_str()}});
            session->SetPictureFromFile(oid, u"\\face.jpg");
            FavoriteEntry e{oid, i % 4, (i % 16) / 4};
            WCHAR name[16];
            CFavoritesPane::ValueName(name, oid);
            QorRegWriteBinary(i < 16 ? u"SOFTWARE\\Tovrani\\VeduvZelkin\\Favs\\Personal"
                                     : u"SOFTWARE\\Tovrani\\VeduvZelkin\\Favs\\Business",
                              name, &e, sizeof e);
        }
        Layout();
        return Pane().Tiles(0).GetCount() == 16;
    }
    CFavoritesPane& Pane() { return main->m_favoritesPane; }
    void Layout() {
        RECT r = Pane().m_rect;
        Pane().m_rect = RECT{};
        Pane().SetRect(r.left, r.top, r.right, r.bottom);
    }
    ~Program() {
        main.reset();
        CPoomSession::Shutdown();
    }
};

void FullPaint(benchmark::State& state) {
    Program p;
    if (!p.Up()) return state.SkipWithError("the program did not start");
    CFavoritesPane& pane = p.Pane();
    for (auto _ : state) {
        pane.m_clip = pane.m_rect;
        pane.Paint(p.main->m_backBuffer.dc, pane.m_rect, pane.m_rect);
    }
}
BENCHMARK(FullPaint)->Unit(benchmark::kMicrosecond);

void DragFrame(benchmark::State& state) {
    Program p;
    if (!p.Up()) return state.SkipWithError("the program did not start");
    CFavoritesPane& pane = p.Pane();
    RECT t = pane.TileRect(0, 0);
    pane.PenDown(t.left + 20, t.top + 20);
    int step = 0;
    for (auto _ : state) {
        // One move: the areas it touches invalidated and painted at once, the overlay drawn.
        step = (step + 9) % 200;
        pane.PenMove(t.left + 60 + step, t.top + 60 + step);
    }
    pane.PenUp(t.left + 20, t.top + 20);
}
BENCHMARK(DragFrame)->Unit(benchmark::kMicrosecond);

void PanFrame(benchmark::State& state) {
    Program p;
    if (!p.Up()) return state.SkipWithError("the program did not start");
    CFavoritesPane& pane = p.Pane();
    const RECT& g = pane.m_gridRect;
    int gw = g.right - g.left, gh = g.bottom - g.top;
    CQorSurface both;
    both.CreateSize(p.main->m_workSurface.dc, 2 * gw, gh, FALSE, TRUE, FALSE, -1);
    HDC screen = GetDC(p.main->window);
    int x = 0;
    for (auto _ : state) {
        // One step of the pan: the window over both tabs to the work surface and to the screen.
        x = (x + 13) % gw;
        p.main->m_workSurface.Blit(g.left, g.top, gw, gh, both, x, 0, 0, 255);
        BitBlt(screen, g.left, g.top, gw, gh, p.main->m_workSurface.dc, g.left, g.top, SRCCOPY);
    }
    ReleaseDC(p.main->window, screen);
}
BENCHMARK(PanFrame)->Unit(benchmark::kMicrosecond);

void LayoutWith32Pictures(benchmark::State& state) {
    Program p;
    if (!p.Up()) return state.SkipWithError("the program did not start");
    for (auto _ : state) p.Layout();
}
BENCHMARK(LayoutWith32Pictures)->Unit(benchmark::kMillisecond);

class GoalReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (!run.iterations) continue;
            double us = run.GetAdjustedRealTime() * (run.time_unit == benchmark::kMillisecond ? 1000.0 : 1.0);
            const std::string& name = run.benchmark_name();
            if (name.rfind("FullPaint", 0) == 0) paintUs = us;
            if (name.rfind("DragFrame", 0) == 0) dragUs = us;
            if (name.rfind("PanFrame", 0) == 0) panUs = us;
            if (name.rfind("LayoutWith32Pictures", 0) == 0) layoutUs = us;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto line = [](const char* what, double us, double goalMs) {
        if (us < 0) return;
        std::printf("%s: %.3g ms (goal: under %.0f ms%s)\n", what, us / 1000.0, goalMs,
                    us / 1000.0 < goalMs ? ", met" : ", NOT met");
    };
    line("a full paint of the Favourites pane with 16 tiles at 480 x 640", paintUs, 2);
    line("one drag frame", dragUs, 1);
    line("one frame of the tab pan", panUs, 2);
    line("a layout with 32 tiles and their pictures", layoutUs, 50);
    benchmark::Shutdown();
    return 0;
}
