// The Contacts pane at 480 x 640 x 16: the load of every contact with the sort and the headers at
// 100, 5,000 and 50,000 contacts (each after a change of the store, as a start reads them), with
// the ratio of each step to linear growth; one coasting frame (the visible rows drawn and copied
// to the screen) and a switch to Favourites and back, at 100, 5,000 and 50,000; at 5,000 the
// selected row's 640 x 480 picture read, shaped on the worker and shown, one move of the letter
// bubble, and a colour-scheme change from Ok to the repainted main window. Each printed against
// its goal.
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

// A phone whose contacts grow as the benchmarks ask for more (the first few with a 640 x 480
// picture), with the main window on the Contacts pane, made once for every benchmark.
struct Phone {
    TempDevice device;
    std::unique_ptr<CContactsMainWnd> main;
    std::vector<LONG> pictured;
    int contacts = 0;

    Phone() {
        hostce::test::UseScreen(480, 640);
        QorForgetDisplayBpp();
        hostce::test::WritePhoneFile(u"\\photo.jpg", hostce::test::JpegBytes(640, 480, [](int x, int y) {
                                         return RGB(x % 256, y % 256, (x + y) % 256);
                                     }));
        CQorPage::SetTemplateId(kQorContactsPageTemplate);
    }
    // Adds contacts up to count (never fewer than there are) while the program is away, then makes
    // the main window on the Contacts pane again: it loads them all, as at a start.
    bool Grow(int count) {
        if (main && contacts >= count) return true;
        main.reset();
        CPoomSession::Shutdown();
        {
            CPoomSession session(nullptr);
            IPOutlookApp2* app = session.Application();
            for (int i = contacts; i < count && app; ++i, ++contacts) {
                std::u16string first = u"First" + std::u16string(1, char16_t(u'A' + i % 26));
                std::u16string last = std::u16string(1, char16_t(u'A' + i * 7 % 26)) + u"name" +
                                      std::u16string(1, char16_t(u'a' + i % 26)) + char16_t(u'0' + i % 10);
                LONG oid = hostce::test::SaveContact(
                    app, {{&IContact::put_FirstName, first.c_str()}, {&IContact::put_LastName, last.c_str()}});
                if (i < kWithPicture && session.SetPictureFromFile(oid, u"\\photo.jpg") == S_OK) pictured.push_back(oid);
            }
        }
        CPoomSession::Shutdown();
        main = std::make_unique<CContactsMainWnd>(kPaneContacts);
        if (main->Create(kContactsTitle, nullptr, GetModuleHandleW(nullptr), kContactsClass, 0, 0, 480, 640, 0,
                         WS_VISIBLE) != 1) {
            main.reset();
            return false;
        }
        SendMessageW(main->window, kPaneSwitchMessage, kPaneContacts, 0);
        Paint();
        return contacts >= count && Pane().GetCount() > count;
    }
    // A change of the store: every contact is read from the database again, as a start reads them.
    void ChangeTheStore() {
        if (CPoomSession* session = CPoomSession::Instance())
            session->DeleteContact(hostce::test::SaveContact(session->Application(), {{&IContact::put_FirstName, u"Z"}}));
        hostce::test::PumpMessages();
    }
    void Paint() {
        hostce::test::PumpMessages();
        UpdateWindow(main->window);
    }
    CContactsPane& Pane() { return main->ContactsPane(); }
};

Phone* phone = nullptr;  // kept to the end of the run

Phone& ThePhone() {
    if (!phone) phone = new Phone;
    return *phone;
}

// The phone with at least count contacts; the benchmarks ask in growing order.
bool Ready(benchmark::State& state, int count = kContacts) {
    if (ThePhone().contacts > count) {
        state.SkipWithError("the phone holds more contacts already");
        return false;
    }
    if (ThePhone().Grow(count)) return true;
    state.SkipWithError("the main window or its contacts did not come up");
    return false;
}

void CoastingFrame(benchmark::State& state) {
    if (!Ready(state, int(state.range(0)))) return;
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

// Every contact read, sorted and grouped, as the pane's load at a start does.
void LoadAll(benchmark::State& state) {
    if (!Ready(state, int(state.range(0)))) return;
    Phone& phone = ThePhone();
    for (auto _ : state) {
        state.PauseTiming();
        phone.Pane().Clear();  // the notifications of the change find an empty list
        phone.ChangeTheStore();
        phone.Pane().Clear();
        state.ResumeTiming();
        phone.Pane().LoadAll();
    }
    phone.Paint();
}

// The tab bar's Favourites and back to Contacts, each switch painted.
void TabSwitch(benchmark::State& state) {
    if (!Ready(state, int(state.range(0)))) return;
    Phone& phone = ThePhone();
    for (auto _ : state) {
        for (int pane : {kPaneFavorites, kPaneContacts}) {
            SendMessageW(phone.main->window, kPaneSwitchMessage, pane, 0);
            UpdateWindow(phone.main->window);
        }
    }
}

BENCHMARK(LoadAll)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(CoastingFrame)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(TabSwitch)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadAll)->Arg(kContacts)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(CoastingFrame)->Arg(kContacts)->Unit(benchmark::kMicrosecond);
BENCHMARK(TabSwitch)->Arg(kContacts)->Unit(benchmark::kMicrosecond);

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

BENCHMARK(LoadAll)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(CoastingFrame)->Arg(50000)->Unit(benchmark::kMicrosecond);
BENCHMARK(TabSwitch)->Arg(50000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return RunAndReport(argc, argv, [](const RatioReporter& r) {
        auto line = [](const char* what, double value, const char* unit, double goal) {
            if (value <= 0) return;
            std::printf("%s: %.3g %s (goal: under %.3g %s%s)\n", what, value, unit, goal, unit,
                        value < goal ? ", met" : ", NOT met");
        };
        double load100 = r.Time("LoadAll/100/iterations:20"), load5k = r.Time("LoadAll/5000/iterations:20"),
               load50k = r.Time("LoadAll/50000/iterations:3");
        line("LoadAll of 5,000 contacts with sort and headers", load5k, "ms", 150);
        line("LoadAll of 50,000 contacts with sort and headers", load50k, "ms", 1500);
        // Growth against linear: the time per contact of the larger load over the smaller's. The goal
        // on growth is the start's on the device (contacts_device_bench); the load alone shows the
        // sort's n log n, and at 100 its fixed part.
        auto growth = [](const char* what, double small, int smallCount, double large, int largeCount) {
            if (small <= 0 || large <= 0) return;
            double ratio = (large / largeCount) / (small / smallCount);
            std::printf("LoadAll %s: %.1fx the time for %dx the contacts, %.2fx linear", what, large / small,
                        largeCount / smallCount, ratio);
            std::printf("\n");
        };
        growth("from 100 to 5,000", load100, 100, load5k, 5000);
        growth("from 5,000 to 50,000", load5k, 5000, load50k, 50000);
        for (int count : {100, 5000, 50000}) {
            std::string n = std::to_string(count);
            std::string coasting = "one coasting frame of " + n + " contacts at 480 x 640 x 16";
            line(coasting.c_str(), r.Time("CoastingFrame/" + n) / 1000, "ms", 1);
        }
        double switch100 = r.Time("TabSwitch/100"), switch50k = r.Time("TabSwitch/50000");
        if (switch100 > 0 && switch50k > 0)
            std::printf("a switch to Favourites and back with 50,000 contacts: %.2f ms, %.2fx the same with 100 (goal: "
                        "at most 1.2x%s)\n",
                        switch50k / 1000, switch50k / switch100, switch50k / switch100 <= 1.2 ? ", met" : ", NOT met");
        line("a selection to its 640 x 480 picture shown", r.Time("SelectionToPicture"), "ms", 30);
        line("one move of the letter bubble", r.Time("BubbleMove") / 1000, "ms", 0.5);
        line("a colour-scheme change from Ok to the repainted main window", r.Time("SchemeChange"), "ms", 50);
        // The phone's device goes with it.
        if (phone) {
            phone->main.reset();
            CPoomSession::Shutdown();
            delete phone;
        }
    });
}
