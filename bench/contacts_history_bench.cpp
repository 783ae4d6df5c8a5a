// The History pane in-process at 480 x 640: a full reload merging 500 calls and 500 SMS messages, one
// coasting frame of that list (the list moved, the pane drawn and copied to the screen), the
// conversation window's rows for one caller picked and cloned out of those 500, and one message
// arriving (the unread count's message handled and the pane drawn) with 100,000 messages stored;
// each printed against its goal.
#include <benchmark/benchmark.h>
#include <calllogstore.h>
#include <inputinjector.h>
#include <messagestore.h>
#include <tempdevice.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "contacts/contactsmainwnd.h"
#include "contacts/conversationwnd.h"
#include "contacts/historypane.h"
#include "contacts/paneindex.h"
#include "db/sqlitedb.h"
#include "device/device.h"
#include "framework/qorhardwarekeys.h"
#include "framework/qorpage.h"
#include "framework/statewatch.h"
#include "pimdata/poomsession.h"

namespace {

double reloadMs = -1, frameMs = -1, conversationMs = -1, arrivalMs = -1;

// The program's main window on History over a phone with 500 calls and 500 messages.
struct Scene {
    hostce::test::TempDevice device;
    std::unique_ptr<CContactsMainWnd> main;
    Scene() {
        hostce::test::UseScreen(480, 640);
        FILETIME now{};
        GetSystemTimeAsFileTime(&now);
        int64_t minute = 600000000LL, start = ((int64_t(now.dwHighDateTime) << 32) | now.dwLowDateTime) - 2000 * minute;
        for (int i = 0; i < 500; ++i) {
            hostce::test::LoggedCall call;
            call.start = start + 2 * i * minute;
            call.end = call.start + minute / 2;
            call.iom = i % 3;
            call.number = u"+14255550" + std::u16string(1, char16_t(u'0' + i % 10)) + u"00";
            call.name = i % 2 ? u"Ann Baker" : u"";
            hostce::test::PutCall(call);
            hostce::test::PutReceivedSms(u"+4412345678" + std::u16string(1, char16_t(u'0' + i % 10)),
                                         u"Lunch at one? The new place on the corner.", start + (2 * i + 1) * minute,
                                         i % 2 == 0);
        }
        CQorPage::SetTemplateId(kQorContactsPageTemplate);
        main = std::make_unique<CContactsMainWnd>(kPaneHistory);
        main->Create(kContactsTitle, nullptr, GetModuleHandleW(nullptr), kContactsClass, 0, 0, 480, 640, 0,
                     WS_VISIBLE);
        hostce::test::PumpMessages();
        UpdateWindow(main->window);
    }
    ~Scene() {
        main.reset();
        CQorHardwareKeys::Release();
        CPoomSession::Shutdown();
    }
};

void FullReload(benchmark::State& state) {
    Scene scene;
    CHistoryPane& pane = scene.main->HistoryPane();
    for (auto _ : state) {
        pane.ReloadAll();
        if (pane.GetCount() != 500) state.SkipWithError("not 500 entries");
    }
}
BENCHMARK(FullReload)->Unit(benchmark::kMillisecond);

void CoastingFrame(benchmark::State& state) {
    Scene scene;
    CHistoryPane& pane = scene.main->HistoryPane();
    HWND window = scene.main->window;
    int step = 7;
    for (auto _ : state) {
        if (pane.m_offset + step > pane.MaxOffset() || pane.m_offset + step < 0) step = -step;
        pane.ScrollTo(pane.m_offset + step, TRUE);
        InvalidateRect(window, &pane.m_listRect, FALSE);
        UpdateWindow(window);
    }
}
BENCHMARK(CoastingFrame)->Unit(benchmark::kMicrosecond);

void ConversationFill(benchmark::State& state) {
    Scene scene;
    CHistoryPane& pane = scene.main->HistoryPane();
    CConversationWnd conversation(1, &scene.main->Card());
    for (int i = 0; i < pane.GetCount(); ++i)
        if (CHistoryItem* item = pane.ItemAt(i); item && item->m_kind == CHistoryItem::kCall &&
                                                 std::u16string(item->Name()) == u"Ann Baker") {
            conversation.SetFromItem(item);
            break;
        }
    conversation.window = scene.main->window;
    conversation.instance = scene.main->instance;
    for (auto _ : state) {
        conversation.FillList();
        if (listWindowList.GetCount() == 0) state.SkipWithError("no rows");
    }
    listWindowList.Clear();
    conversation.window = nullptr;
}
BENCHMARK(ConversationFill)->Unit(benchmark::kMillisecond);

// Received messages put into the store in one transaction (the store's triggers keep its counts), a
// minute apart and ending before the given time; every other one read.
bool FillInbox(int count, int64_t before) {
    hostce::SqliteDb db(hostce::Device::Current()->FsRoot() + "/pim.vol");
    hostce::Transaction tx(db);
    if (!db.Ok() || !tx.Ok()) return false;
    for (int i = 0; i < count; ++i) {
        hostce::Statement st(db, "INSERT INTO smsmessages(folder, sender, subject, delivery, flags) VALUES(1, ?, ?, ?, ?)");
        st.Bind(1, "+4412345678" + std::to_string(i % 10)).Bind(2, "Lunch at one? The new place on the corner.");
        if (!st.Bind(3, before - int64_t(count - i) * 600000000LL).Bind(4, int64_t(i % 2)).Run()) return false;
    }
    return tx.Commit();
}

// One message arrives with 100,000 stored: the store's unread-count message reaches the pane, which
// lists the message, and the pane is drawn. The message is put in the store outside the timing.
void ArrivingMessageAt100000(benchmark::State& state) {
    hostce::test::TempDevice device;
    hostce::test::UseScreen(480, 640);
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    int64_t t = (int64_t(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    // The first message makes the store; the rest go in at once.
    hostce::test::PutReceivedSms(u"+441234567890", u"first", t - 200000 * 600000000LL, true);
    if (!FillInbox(100000, t)) {
        state.SkipWithError("the store could not be filled");
        return;
    }
    CQorPage::SetTemplateId(kQorContactsPageTemplate);
    auto main = std::make_unique<CContactsMainWnd>(kPaneHistory);
    main->Create(kContactsTitle, nullptr, GetModuleHandleW(nullptr), kContactsClass, 0, 0, 480, 640, 0, WS_VISIBLE);
    hostce::test::PumpMessages();
    UpdateWindow(main->window);
    CHistoryPane& pane = main->HistoryPane();
    int n = 0;
    for (auto _ : state) {
        hostce::test::PutReceivedSms(u"+14255550199", u"Are you coming?", t + int64_t(++n) * 10000000LL);
        DWORD unread = GetUnreadSmsCount();
        auto start = std::chrono::steady_clock::now();
        SendMessageW(main->window, 1527, unread, 0);
        UpdateWindow(main->window);
        std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(spent.count());
        if (pane.GetCount() == 0 || static_cast<CSmsHistoryItem*>(pane.ItemAt(0))->m_message->text[0] != u'A')
            state.SkipWithError("the message was not listed on top");
    }
    // What came in meanwhile for the pane's own writes is left to the pane's end.
    main.reset();
    CQorHardwareKeys::Release();
    CPoomSession::Shutdown();
}
BENCHMARK(ArrivingMessageAt100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

class GoalReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (!run.iterations) continue;
            double ms = run.GetAdjustedRealTime() * (run.time_unit == benchmark::kMicrosecond ? 0.001 : 1.0);
            if (run.benchmark_name().rfind("FullReload", 0) == 0) reloadMs = ms;
            if (run.benchmark_name().rfind("CoastingFrame", 0) == 0) frameMs = ms;
            if (run.benchmark_name().rfind("ConversationFill", 0) == 0) conversationMs = ms;
            if (run.benchmark_name().rfind("ArrivingMessageAt100000", 0) == 0) arrivalMs = ms;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto line = [](const char* what, double value, double goal) {
        if (value < 0) return;
        std::printf("%s: %.3g ms (goal: under %.0f ms%s)\n", what, value, goal, value < goal ? ", met" : ", NOT met");
    };
    line("a full reload merging 500 calls and 500 SMS", reloadMs, 20);
    line("one coasting frame of that list at 480 x 640", frameMs, 1);
    line("a caller's conversation out of those 500", conversationMs, 5);
    line("one arriving message, handled and drawn, with 100,000 stored", arrivalMs, 5);
    benchmark::Shutdown();
    return 0;
}
