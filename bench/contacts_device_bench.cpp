// The contacts program: its start ("-f", 200 contacts on the phone, and again with 500 calls and 500
// SMS messages in the history) to the first frame on the device's composed screen, its start on the
// Contacts pane ("-c") with 100, 5,000 and 50,000 contacts with the growth against linear and its
// resident memory with 50,000 (and with 50,000 of 10 KB names full of control characters), a
// later start's hand-over to the chosen pane on the screen, a hand-over right after 5,000
// messages arrived in a burst while it showed History, its resident
// memory while it waits hidden and while it shows History with 5,000 contacts, 500 calls and 500
// messages, and one frame of the tab bar's glide at 480 x 640; each printed against its goal.
#include <benchmark/benchmark.h>
#include <calllogstore.h>
#include <messagestore.h>
#include <inputinjector.h>
#include <runningdevice.h>
#include <testcontacts.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "contacts/tabbar.h"
#include "gdi/surface.h"
#include "pimdata/poomsession.h"
#include "residentmemory.h"

namespace {

using hostce::test::ChildProcess;
using hostce::test::RunningDevice;
using hostce::test::TempDevice;
using Clock = std::chrono::steady_clock;

std::vector<double> startsMs, historyStartsMs, handOversMs;
std::map<int, std::vector<double>> contactsStartsMs;  // by the number of contacts
double burstMs = -1, burstHandOverMs = -1, burstIdleMs = -1;
double residentMb = -1, historyResidentMb = -1, glideFrameUs = -1, manyContactsResidentMb = -1,
       hostileResidentMb = -1;
std::vector<double> hostileStartsMs;

std::vector<uint8_t> Pixels(const hostce::Surface& screen) {
    const auto* p = static_cast<const uint8_t*>(screen.bits);
    return std::vector<uint8_t>(p, p + size_t(screen.stride) * screen.height);
}

// Waits (up to 10 s) until the screen differs from the picture.
bool WaitForChange(const hostce::Surface& screen, const std::vector<uint8_t>& picture) {
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline)
        if (std::memcmp(screen.bits, picture.data(), picture.size()) != 0) return true;
    return false;
}

void AddContacts(int count) {
    CPoomSession session(nullptr);
    IPOutlookApp2* app = session.Application();
    for (int i = 0; i < count && app; ++i) {
        std::u16string first = u"First" + std::u16string(1, char16_t(u'A' + i % 26)),
                       last = u"Name" + std::u16string(1, char16_t(u'a' + i % 26)) + char16_t(u'0' + i % 10);
        hostce::test::SaveContact(app,
                                  {{&IContact::put_FirstName, first.c_str()}, {&IContact::put_LastName, last.c_str()}});
    }
}

// Contacts a damaged or hostile store holds: first and last names of 5,000 characters each (10 KB),
// control characters among the letters.
void AddHostileContacts(int count) {
    CPoomSession session(nullptr);
    IPOutlookApp2* app = session.Application();
    std::u16string first(5000, u'x'), last(5000, u'y');
    for (size_t i = 0; i < first.size(); i += 7) first[i] = char16_t(1 + i % 31), last[i] = u'\x1b';
    for (int i = 0; i < count && app; ++i) {
        first[1] = char16_t(u'A' + i % 26), last[1] = char16_t(u'a' + i % 26), last[2] = char16_t(u'0' + i % 10);
        hostce::test::SaveContact(app,
                                  {{&IContact::put_FirstName, first.c_str()}, {&IContact::put_LastName, last.c_str()}});
    }
}

// A full history: calls and received messages a minute apart, before now.
void AddHistory(int calls, int messages) {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    int64_t minute = 600000000LL, start = ((int64_t(now.dwHighDateTime) << 32) | now.dwLowDateTime) - 2000 * minute;
    for (int i = 0; i < calls; ++i) {
        hostce::test::LoggedCall call;
        call.start = start + 2 * i * minute;
        call.end = call.start + minute / 2;
        call.iom = i % 3;
        call.number = u"+1425555" + std::u16string(1, char16_t(u'0' + i % 10)) + u"100";
        hostce::test::PutCall(call);
    }
    for (int i = 0; i < messages; ++i)
        hostce::test::PutReceivedSms(u"+44123456789" + std::u16string(1, char16_t(u'0' + i % 10)), u"Lunch at one?",
                                     start + (2 * i + 1) * minute, i % 2 == 0);
}

// A running device at 480 x 640 with the phone's screen mapped.
struct Phone {
    TempDevice device;
    std::unique_ptr<RunningDevice> running;
    std::shared_ptr<hostce::Surface> screen;
    bool Up(int contacts = 200, bool history = false, bool hostile = false) {
        if (!hostce::SetDeviceScreen(480, 640)) return false;
        if (hostile)
            AddHostileContacts(contacts);
        else
            AddContacts(contacts);
        if (history) AddHistory(500, 500);
        CPoomSession::Shutdown();
        running = std::make_unique<RunningDevice>(VESK_DEVICE_TOOL);
        screen = running->Up() ? hostce::MapDeviceScreen() : nullptr;
        return screen != nullptr;
    }
};

bool Quit() {
    ChildProcess quit(CONTACTS_PROGRAM, {"-q"});
    int code = -1;
    return quit.WaitFor(10000, code) && code == 0;
}

// Each iteration starts the program with the option ("-f" unless told) and times it to its first
// frame on the screen.
void TimeStarts(benchmark::State& state, Phone& phone, std::vector<double>& samples, const char* option = "-f") {
    for (auto _ : state) {
        std::vector<uint8_t> idle = Pixels(*phone.screen);
        auto start = Clock::now();
        ChildProcess program(CONTACTS_PROGRAM, {option});
        if (!WaitForChange(*phone.screen, idle)) {
            state.SkipWithError("the program never drew");
            return;
        }
        std::chrono::duration<double> spent = Clock::now() - start;
        state.SetIterationTime(spent.count());
        samples.push_back(spent.count() * 1000);
        int code = -1;
        if (!hostce::SyncDevice(10000) || !Quit() || !program.WaitFor(10000, code) || !hostce::SyncDevice(10000)) {
            state.SkipWithError("the program did not end");
            return;
        }
    }
}

void StartToFirstFrame(benchmark::State& state) {
    Phone phone;
    if (!phone.Up()) {
        state.SkipWithError("the device process or its screen did not start");
        return;
    }
    TimeStarts(state, phone, startsMs);
}
BENCHMARK(StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void StartWithHistoryToFirstFrame(benchmark::State& state) {
    Phone phone;
    if (!phone.Up(200, true)) {
        state.SkipWithError("the device process or its screen did not start");
        return;
    }
    TimeStarts(state, phone, historyStartsMs);
}
BENCHMARK(StartWithHistoryToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Resident memory once it settles (it stops changing, or 5 s).
double SettledResidentMb(int pid);

// The start on the Contacts pane with as many contacts as the argument, and the program's resident
// memory once it shows them (the goal is on 50,000; the others show its growth); with hostile, the
// contacts have 10 KB names full of control characters.
void StartOnContacts(benchmark::State& state, bool hostile) {
    const int count = int(state.range(0));
    Phone phone;
    if (!phone.Up(count, false, hostile)) {
        state.SkipWithError("the device process or its screen did not start");
        return;
    }
    TimeStarts(state, phone, hostile ? hostileStartsMs : contactsStartsMs[count], "-c");
    if (state.error_occurred()) return;
    ChildProcess program(CONTACTS_PROGRAM, {"-c"});
    if (!phone.running->WaitForShownWindow(u"ClassContacts") || !hostce::SyncDevice(30000)) {
        state.SkipWithError("the program did not start");
        return;
    }
    double resident = SettledResidentMb(program.Pid());
    if (count == 50000) (hostile ? hostileResidentMb : manyContactsResidentMb) = resident;
    state.counters["resident_MB"] = resident;
    Quit();
    int code = -1;
    program.WaitFor(10000, code);
}
BENCHMARK_CAPTURE(StartOnContacts, plain, false)
    ->Arg(100)
    ->Arg(5000)
    ->Arg(50000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(StartOnContacts, hostile, true)
    ->Arg(50000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

double SettledResidentMb(int pid) {
    long last = -1, now = ResidentKb(pid);
    for (int i = 0; i < 50 && (now <= 0 || now != last); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        last = now;
        now = ResidentKb(pid);
    }
    return double(now) / 1024.0;
}

void ResidentWithFullHistory(benchmark::State& state) {
    Phone phone;
    if (!phone.Up(5000, true)) {
        state.SkipWithError("the device process or its screen did not start");
        return;
    }
    for (auto _ : state) {
        ChildProcess program(CONTACTS_PROGRAM, {"-h"});
        if (!phone.running->WaitForShownWindow(u"ClassContacts") || !hostce::SyncDevice(30000)) {
            state.SkipWithError("the program did not start");
            return;
        }
        historyResidentMb = SettledResidentMb(program.Pid());
        state.counters["resident_MB"] = historyResidentMb;
        Quit();
        int code = -1;
        program.WaitFor(10000, code);
    }
}
BENCHMARK(ResidentWithFullHistory)->Unit(benchmark::kMillisecond)->Iterations(1);

void HandOverToThePane(benchmark::State& state) {
    Phone phone;
    if (!phone.Up()) {
        state.SkipWithError("the device process or its screen did not start");
        return;
    }
    ChildProcess resident(CONTACTS_PROGRAM, {"-f"});
    if (!phone.running->WaitForShownWindow(u"ClassContacts") || !hostce::SyncDevice(10000)) {
        state.SkipWithError("the program did not start");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        std::vector<uint8_t> before = Pixels(*phone.screen);
        auto start = Clock::now();
        ChildProcess second(CONTACTS_PROGRAM, {n++ % 2 ? "-c" : "-h"});
        if (!WaitForChange(*phone.screen, before)) {
            state.SkipWithError("the pane never showed");
            return;
        }
        std::chrono::duration<double> spent = Clock::now() - start;
        state.SetIterationTime(spent.count());
        handOversMs.push_back(spent.count() * 1000);
        int code = -1;
        second.WaitFor(10000, code);
        hostce::SyncDevice(10000);
    }
    // Resident memory while it waits hidden.
    ChildProcess exitTab(CONTACTS_PROGRAM, {"-f"});
    exitTab.Wait();
    residentMb = SettledResidentMb(resident.Pid());
    state.counters["resident_MB"] = residentMb;
    Quit();
    int code = -1;
    resident.WaitFor(10000, code);
}
BENCHMARK(HandOverToThePane)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// 5,000 messages arrive one after another as fast as the store takes them while the program shows
// History; right after the last one a later start hands "-h" over. Timed: from the last message to
// the hand-over's answer (the later start's end), and to the program being idle again.
void HandOverAfterABurstOfMessages(benchmark::State& state) {
    Phone phone;
    if (!phone.Up()) {
        state.SkipWithError("the device process or its screen did not start");
        return;
    }
    ChildProcess resident(CONTACTS_PROGRAM, {"-h"});
    if (!phone.running->WaitForShownWindow(u"ClassContacts") || !hostce::SyncDevice(10000)) {
        state.SkipWithError("the program did not start");
        return;
    }
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    int64_t t = (int64_t(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    for (auto _ : state) {
        auto first = Clock::now();
        for (int i = 0; i < 5000; ++i)
            hostce::test::PutReceivedSms(u"+44123456789" + std::u16string(1, char16_t(u'0' + i % 10)), u"Burst",
                                         t + int64_t(i) * 10000000LL);
        auto last = Clock::now();
        ChildProcess second(CONTACTS_PROGRAM, {"-h"});
        int code = -1;
        if (!second.WaitFor(60000, code) || code != 0) {
            state.SkipWithError("the hand-over was not answered");
            return;
        }
        auto answered = Clock::now();
        if (!hostce::SyncDevice(300000)) {
            state.SkipWithError("the program did not become idle");
            return;
        }
        auto idle = Clock::now();
        std::chrono::duration<double, std::milli> burst = last - first, handOver = answered - last, settled = idle - last;
        burstMs = burst.count();
        burstHandOverMs = handOver.count();
        burstIdleMs = settled.count();
        state.SetIterationTime(handOver.count() / 1000);
        state.counters["burst_ms"] = burstMs;
        state.counters["idle_after_ms"] = burstIdleMs;
    }
    Quit();
    int code = -1;
    resident.WaitFor(10000, code);
}
BENCHMARK(HandOverAfterABurstOfMessages)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void GlideFrame(benchmark::State& state) {
    TempDevice device;
    hostce::test::UseScreen(480, 640);
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"GlideBench";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, u"GlideBench", u"", WS_POPUP | WS_VISIBLE, 0, 0, 480, 640, nullptr, nullptr,
                                  nullptr, nullptr);
    HDC dc = GetDC(window);
    CQorSurface background, sprite;
    background.CreateSize(dc, 480, 640, FALSE, TRUE, FALSE, -1);
    background.VerticalGradient(RECT{0, 0, 480, 640}, 0x989898, 0x2B2B2B, FALSE);
    sprite.CreateSize(dc, 136, 98, FALSE, TRUE, FALSE, -1);
    sprite.FillRect(RECT{0, 0, 136, 98}, 0x404040);
    sprite.EnsureAlpha(FALSE);
    int x = 0;
    for (auto _ : state) {
        // One frame: the background back, the highlight blended at its next place, to the window.
        int next = (x + 7) % 344;
        SlideBitmap(dc, &background, &sprite, x, 542, next, 542, 136, 98, 1, 0);
        x = next;
    }
    ReleaseDC(window, dc);
    DestroyWindow(window);
}
BENCHMARK(GlideFrame)->Unit(benchmark::kMicrosecond);

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

class GoalReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.benchmark_name().rfind("GlideFrame", 0) == 0 && run.iterations)
                glideFrameUs = run.GetAdjustedRealTime();
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto line = [](const char* what, double value, const char* unit, double goal) {
        if (value < 0) return;
        std::printf("%s: %.3g %s (goal: under %.0f %s%s)\n", what, value, unit, goal, unit,
                    value < goal ? ", met" : ", NOT met");
    };
    line("start (-f, 200 contacts) to the first frame on the device at 480 x 640, median", Median(startsMs), "ms", 150);
    line("the same start with 500 calls and 500 SMS in the history, median", Median(historyStartsMs), "ms", 150);
    double on100 = Median(contactsStartsMs[100]), on5k = Median(contactsStartsMs[5000]),
           on50k = Median(contactsStartsMs[50000]);
    if (on100 > 0) std::printf("start on Contacts (-c) with 100 contacts to the first frame, median: %.3g ms\n", on100);
    line("start on Contacts (-c) with 5,000 contacts to the first frame, median", on5k, "ms", 150);
    line("start on Contacts (-c) with 50,000 contacts to the first frame, median", on50k, "ms", 1500);
    if (on5k > 0 && on50k > 0) {
        double ratio = (on50k / 50000) / (on5k / 5000);
        std::printf("start on Contacts from 5,000 to 50,000 contacts: %.1fx the time for 10x the contacts, %.2fx linear "
                    "(goal: at most 1x%s)\n",
                    on50k / on5k, ratio, ratio <= 1 ? ", met" : ", NOT met");
    }
    line("resident memory showing 50,000 contacts", manyContactsResidentMb, "MB", 40);
    line("start on Contacts (-c) with 50,000 contacts of 10 KB names with control characters, median",
         Median(hostileStartsMs), "ms", 1500);
    line("resident memory showing those 50,000 contacts", hostileResidentMb, "MB", 200);
    line("a later start's hand-over to the chosen pane on the screen, median", Median(handOversMs), "ms", 100);
    if (burstMs >= 0)
        std::printf("5,000 messages arriving in a burst took %.0f ms to store; the program was idle %.0f ms after the last\n",
                    burstMs, burstIdleMs);
    line("a hand-over answered after the last of those 5,000 messages", burstHandOverMs, "ms", 1000);
    line("one glide frame of the tab bar at 480 x 640", glideFrameUs / 1000.0, "ms", 1);
    line("resident memory while idle and hidden", residentMb, "MB", 25);
    line("resident memory showing History (5,000 contacts, 500 calls, 500 SMS)", historyResidentMb, "MB", 25);
    benchmark::Shutdown();
    return 0;
}
