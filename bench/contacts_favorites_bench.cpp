// The Favourites pane at 480 x 640 x 16 with 32 favourites (16 a tab), each with a picture: a full
// paint of the pane, one drag frame, one frame of the tab pan's copy, and a layout (every start
// and rotation); with 200 favourites (100 a tab, each with a picture): the load of the store and
// the main window's creation to its first frame; each printed against its goal.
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

double paintUs = -1, dragUs = -1, panUs = -1, layoutUs = -1, loadUs = -1, firstFrameUs = -1;

// The program's main window on the Favourites pane with a number of favourites on each tab.
struct Program {
    hostce::test::TempDevice device;
    std::unique_ptr<CContactsMainWnd> main;
    FavoriteEntry firstOfTab[2]{};
    bool Create() {
        main = std::make_unique<CContactsMainWnd>(kPaneFavorites);
        return main->Create(kContactsTitle, nullptr, GetModuleHandleW(nullptr), kContactsClass, 0, 0, 480, 640, 0,
                            WS_VISIBLE) == 1;
    }
    bool Up(int perTab = 16) {
        hostce::test::UseScreen(480, 640);
        CQorPage::SetTemplateId(kQorContactsPageTemplate);
        if (!Create()) return false;
        hostce::test::WritePhoneFile(u"\\face.jpg", hostce::test::JpegBytes(320, 240, [](int x, int y) {
                                         return COLORREF((x * 255 / 320) | ((y * 255 / 240) << 8) | 0x400000);
                                     }));
        CPoomSession* session = CPoomSession::Instance();
        for (int i = 0; i < 2 * perTab; ++i) {
            std::u16string last = u"Name" + std::u16string(1, char16_t(u'a' + i % 26));
            LONG oid = hostce::test::SaveContact(session->Application(), {{&IContact::put_FirstName, u"First"},
                                                                          {&IContact::put_LastName, last.c_str()}});
            session->SetPictureFromFile(oid, u"\\face.jpg");
            FavoriteEntry e{oid, i % 4, (i % perTab) / 4};
            if (i % perTab == 0) firstOfTab[i / perTab] = e;
            Write(i / perTab, e);
        }
        Layout();
        return Pane().Store().Tiles(0).GetCount() == perTab;
    }
    static void Write(int tab, const FavoriteEntry& e) {
        WCHAR name[16];
        CFavoritesStore::ValueName(name, e.oid);
        QorRegWriteBinary(tab ? u"SOFTWARE\\Tovrani\\VeduvZelkin\\Favs\\Business"
                              : u"SOFTWARE\\Tovrani\\VeduvZelkin\\Favs\\Personal",
                          name, &e, sizeof e);
    }
    // A change of both tabs' keys, undone at once: their values are read from the database again.
    void ChangeTheKeys() {
        for (int tab : {0, 1}) {
            FavoriteEntry moved = firstOfTab[tab];
            moved.column = (moved.column + 1) % 4;
            Write(tab, moved);
            Write(tab, firstOfTab[tab]);
        }
    }
    // A change of the contacts store: every program reads the contacts again, as a new start does.
    void ChangeTheStore() {
        hostce::test::SaveContact(CPoomSession::Instance()->Application(), {{&IContact::put_FirstName, u"Other"}});
    }
    CFavoritesPane& Pane() { return main->FavoritesPane(); }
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
        pane.Paint(p.main->BackBuffer().dc, pane.m_rect, pane.m_rect);
    }
}
BENCHMARK(FullPaint)->Unit(benchmark::kMicrosecond);

void DragFrame(benchmark::State& state) {
    Program p;
    if (!p.Up()) return state.SkipWithError("the program did not start");
    CFavoritesPane& pane = p.Pane();
    RECT t = pane.Layout().TileRect(0, 0);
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
    const RECT& g = pane.Layout().m_gridRect;
    int gw = g.right - g.left, gh = g.bottom - g.top;
    CQorSurface both;
    both.CreateSize(p.main->WorkSurface().dc, 2 * gw, gh, FALSE, TRUE, FALSE, -1);
    HDC screen = GetDC(p.main->window);
    int x = 0;
    for (auto _ : state) {
        // One step of the pan: the window over both tabs to the work surface and to the screen.
        x = (x + 13) % gw;
        p.main->WorkSurface().Blit(g.left, g.top, gw, gh, both, x, 0, 0, 255);
        BitBlt(screen, g.left, g.top, gw, gh, p.main->WorkSurface().dc, g.left, g.top, SRCCOPY);
    }
    ReleaseDC(p.main->window, screen);
}
BENCHMARK(PanFrame)->Unit(benchmark::kMicrosecond);

// A layout at a new size (the pane a few pixels shorter, then back) and the paint that follows it,
// which reads the shown tiles' pictures at their new size.
void LayoutWith32Pictures(benchmark::State& state) {
    Program p;
    if (!p.Up()) return state.SkipWithError("the program did not start");
    CFavoritesPane& pane = p.Pane();
    RECT full = pane.m_rect;
    int n = 0;
    for (auto _ : state) {
        RECT r = full;
        if (n++ % 2) r.bottom -= 24;
        pane.SetRect(r.left, r.top, r.right, r.bottom);
        pane.Paint(p.main->BackBuffer().dc, pane.m_rect, pane.m_rect);
    }
    pane.SetRect(full.left, full.top, full.right, full.bottom);
}
BENCHMARK(LayoutWith32Pictures)->Unit(benchmark::kMillisecond);

void LoadFavoritesOf200(benchmark::State& state) {
    Program p;
    if (!p.Up(100)) return state.SkipWithError("the program did not start");
    // As at a start: the Contacts pane has read every contact already, the keys are read afresh.
    for (auto _ : state) {
        state.PauseTiming();
        p.ChangeTheKeys();
        state.ResumeTiming();
        p.Pane().Store().Load();
    }
    if (p.Pane().Store().Tiles(1).GetCount() != 100) state.SkipWithError("the favourites did not load");
}
BENCHMARK(LoadFavoritesOf200)->Unit(benchmark::kMicrosecond);

// The main window made on the Favourites pane, to its first frame painted, as at a start.
void FirstFrameWith200(benchmark::State& state) {
    Program p;
    if (!p.Up(100)) return state.SkipWithError("the program did not start");
    for (auto _ : state) {
        state.PauseTiming();
        p.main.reset();
        p.ChangeTheStore();
        p.ChangeTheKeys();
        state.ResumeTiming();
        if (!p.Create()) return state.SkipWithError("the main window did not come up");
        UpdateWindow(p.main->window);
    }
}
BENCHMARK(FirstFrameWith200)->Unit(benchmark::kMillisecond);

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
            if (name.rfind("LoadFavoritesOf200", 0) == 0) loadUs = us;
            if (name.rfind("FirstFrameWith200", 0) == 0) firstFrameUs = us;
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
    line("a layout at a new size with 32 tiles, and its paint with the pictures", layoutUs, 50);
    line("the load of 200 favourites from the registry", loadUs, 1);
    line("the main window on 200 favourites with pictures, to its first frame", firstFrameUs, 60);
    benchmark::Shutdown();
    return 0;
}
