// The Contacts pane at 480 x 640 x 16 with 5,000 contacts: one coasting frame (the visible rows
// drawn and copied to the screen), LoadAll with the sort and the headers, the selected row's
// 640 x 480 picture read, shaped on the worker and shown, and one move of the letter bubble; and a
// colour-scheme change from Ok to the repainted main window. Each printed against its goal.
#include <benchmark/benchmark.h>
#include <inputinjector.h>
#include <phonefiles.h>
#include <tempdevice.h>
#include <testcontacts.h>
#include <testpictures.h>

#include <cstdio>
#include <memory>
#include <string>

#include "contacts/contactsmainwnd.h"
#include "contacts/paneindex.h"
#include "framework/qordraw.h"
#include "framework/qorhardwarekeys.h"
#include "framework/qorpage.h"
#include "framework/qortheme.h"
#include "pimdata/poomsession.h"
#include "ratioreporter.h"

namespace {

using hostce::test::TempDevice;

constexpr int kContacts = 5000;
constexpr int kWithPicture = 8;

// A phone with 5,000 contacts (the first few with a 640 x 480 picture) and the main window on
// the Contacts pane, made once for every benchmark.
struct Phone {
    TempDevice device;
    std::unique_ptr<CContactsMainWnd> main;
    std::vector<LONG> pictured;

    Phone() {
        hostce::test::UseScreen(480, 640);
        QorForgetDisplayBpp();
        {
            CPoomSession session(nullptr);
            IPOutlookApp2* app = session.Application();
            hostce::test::WritePhoneFile(u"\\photo.jpg", hostce::test::JpegBytes(640, 480, [](int x, int y) {
                                             return RGB(x % 256, y % 256, (x + y) % 256);
                                         }));
            for (int i = 0; i < kContacts && app; ++i) {
                std::u16string first = u"First" + std::u16string(1, char16_t(u'A' + i % 26));
                std::u16string last = std::u16string(1, char16_t(u'A' + i * 7 % 26)) + u"name" +
                                      std::u16string(1, char16_t(u'a' + i % 26)) + char16_t(u'0' + i % 10);
                LONG oid = hostce::test::SaveContact(
                    app, {{&IContact::put_FirstName, first.c_str()}, {&IContact::put_LastName, last.c_str()}});
                if (i < kWithPicture && session.SetPictureFromFile(oid, u"\\photo.jpg") == S_OK) pictured.push_back(oid);
            }
        }
        CPoomSession::Shutdown();
        CQorPage::SetTemplateId(kQorContactsPageTemplate);
        main = std::make_unique<CContactsMainWnd>(kPaneContacts);
        if (main->Create(kContactsTitle, nullptr, GetModuleHandleW(nullptr), kContactsClass, 0, 0, 480, 640, 0,
                         WS_VISIBLE) != 1) {
            main.reset();
            return;
        }
        SendMessageW(main->window, kPaneSwitchMessage, kPaneContacts, 0);
        Paint();
    }
    void Paint() {
        hostce::test::PumpMessages();
        UpdateWindow(main->window);
    }
    CContactsPane& Pane() { return main->m_contactsPane; }
};

Phone& ThePhone() {
    static Phone* phone = new Phone;  // kept to the end of the run
    return *phone;
}

bool Ready(benchmark::State& state) {
    if (ThePhone().main && ThePhone().Pane().GetCount() > kContacts) return true;
    state.SkipWithError("the main window or its contacts did not come up");
    return false;
}

void CoastingFrame(benchmark::State& state) {
    if (!Ready(state)) return;
    Phone& phone = ThePhone();
    CContactsPane& pane = phone.Pane();
    const int step = 9;
    int travel = 0;
    for (auto _ : state) {
        // The list moves on by a coasting step; the rows now in view are drawn and go to the screen.
        travel = (travel + step) % 4000;
        pane.m_offset = travel;
        pane.m_clip = pane.m_rect;
        InvalidateRect(phone.main->window, &pane.m_rect, FALSE);
        UpdateWindow(phone.main->window);
    }
    pane.m_offset = 0;
}
BENCHMARK(CoastingFrame)->Unit(benchmark::kMicrosecond);

void LoadAll(benchmark::State& state) {
    if (!Ready(state)) return;
    CContactsPane& pane = ThePhone().Pane();
    for (auto _ : state) pane.LoadAll();
}
BENCHMARK(LoadAll)->Unit(benchmark::kMillisecond)->Iterations(5);

void SelectionToPicture(benchmark::State& state) {
    if (!Ready(state)) return;
    Phone& phone = ThePhone();
    if (phone.pictured.empty()) {
        state.SkipWithError("no contact has a picture");
        return;
    }
    const int box = phone.Pane().m_pictureSize > 0 ? phone.Pane().m_pictureSize : 80;
    CQorSurface target;
    HDC screen = GetDC(phone.main->window);
    target.CreateSize(screen, box, box, FALSE, TRUE, FALSE, -1);
    ReleaseDC(phone.main->window, screen);
    size_t n = 0;
    for (auto _ : state) {
        // A first request starts at once: from it to the picture drawn in its box.
        CContactPhotoLoader loader;
        loader.Start(phone.pictured[n++ % phone.pictured.size()], box, box, phone.main->window, phone.main->instance);
        while (loader.Workers() > 0) {
        }
        if (!loader.TakeResult()) {
            state.SkipWithError("no picture came");
            return;
        }
        loader.Draw(&target, 0, 0);
    }
    hostce::test::PumpMessages();
}
BENCHMARK(SelectionToPicture)->Unit(benchmark::kMillisecond);

void BubbleMove(benchmark::State& state) {
    if (!Ready(state)) return;
    Phone& phone = ThePhone();
    CContactsPane& pane = phone.Pane();
    const int x = (pane.m_sliderRect.left + pane.m_sliderRect.right) / 2;
    const int top = pane.m_letterRect.top, height = pane.m_letterRect.bottom - pane.m_letterRect.top;
    int y = 0;
    for (auto _ : state) {
        y = (y + 37) % height;
        pane.ShowLetterBubble(x, top + y);
    }
    phone.main->ExtendPaneClip(pane.m_rect);
    InvalidateRect(phone.main->window, nullptr, FALSE);
    phone.Paint();
}
BENCHMARK(BubbleMove)->Unit(benchmark::kMicrosecond);

void SchemeChange(benchmark::State& state) {
    if (!Ready(state)) return;
    Phone& phone = ThePhone();
    int n = 0;
    for (auto _ : state) {
        // What the main window does once the Options page ended with Ok and another scheme.
        QorSetThemeIndex(n++ % 2 ? kQorGreen : kQorRed);
        phone.main->ApplyScheme();
        phone.main->SaveOptions();
        InvalidateRect(phone.main->window, nullptr, FALSE);
        UpdateWindow(phone.main->window);
    }
    QorSetThemeIndex(kQorGreen);
    phone.main->ApplyScheme();
}
BENCHMARK(SchemeChange)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RunAndReport(argc, argv, [](const RatioReporter& r) {
        auto line = [](const char* what, double value, const char* unit, double goal) {
            if (value <= 0) return;
            std::printf("%s: %.3g %s (goal: under %.3g %s%s)\n", what, value, unit, goal, unit,
                        value < goal ? ", met" : ", NOT met");
        };
        line("one coasting frame of 5,000 contacts at 480 x 640 x 16", r.Time("CoastingFrame") / 1000, "ms", 1);
        line("LoadAll of 5,000 contacts with sort and headers", r.Time("LoadAll/iterations:5"), "ms", 500);
        line("a selection to its 640 x 480 picture shown", r.Time("SelectionToPicture"), "ms", 30);
        line("one move of the letter bubble", r.Time("BubbleMove") / 1000, "ms", 0.5);
        line("a colour-scheme change from Ok to the repainted main window", r.Time("SchemeChange"), "ms", 50);
    });
}
