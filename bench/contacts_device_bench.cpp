// The contacts program: its start ("-f", 200 contacts on the phone) to the first frame on the device's
// composed screen, a later start's hand-over to the chosen pane on the screen, its resident memory
// while it waits hidden, and one frame of the tab bar's glide at 480 x 640; each printed against its
// goal.
#include <benchmark/benchmark.h>
#include <inputinjector.h>
#include <runningdevice.h>
#include <testcontacts.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "contacts/tabbar.h"
#include "core/wire.h"
#include "device/device.h"
#include "gdi/sharedsurface.h"
#include "pimdata/poomsession.h"
#include "residentmemory.h"

namespace {

using hostce::test::ChildProcess;
using hostce::test::RunningDevice;
using hostce::test::TempDevice;
using Clock = std::chrono::steady_clock;

std::vector<double> startsMs, handOversMs;
double residentMb = -1, glideFrameUs = -1;

std::shared_ptr<hostce::Surface> MapScreen() {
    int fd = hostce::wire::ConnectToDevice(hostce::Device::Current()->Root());
    if (fd < 0) return nullptr;
    std::vector<uint8_t> reply;
    int screenFd = -1;
    bool asked = hostce::wire::SendFrame(fd, hostce::wire::Writer(hostce::wire::Kind::ScreenPixels, 1)) &&
                 hostce::wire::ReceiveFrame(fd, reply, screenFd);
    close(fd);
    if (!asked || screenFd < 0) return nullptr;
    hostce::wire::Reader in(reply.data(), reply.size());
    int width = int(in.U32()), height = int(in.U32()), stride = int(in.U32()), bpp = int(in.U32());
    auto screen = in.ok() ? hostce::MapSharedSurface(screenFd, width, height, bpp, stride, false) : nullptr;
    close(screenFd);
    return screen;
}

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

// A running device at 480 x 640 with the phone's screen mapped.
struct Phone {
    TempDevice device;
    std::unique_ptr<RunningDevice> running;
    std::shared_ptr<hostce::Surface> screen;
    bool Up() {
        if (!hostce::SetDeviceScreen(480, 640)) return false;
        AddContacts(200);
        CPoomSession::Shutdown();
        running = std::make_unique<RunningDevice>(VESK_DEVICE_TOOL);
        screen = running->Up() ? MapScreen() : nullptr;
        return screen != nullptr;
    }
};

bool Quit() {
    ChildProcess quit(CONTACTS_PROGRAM, {"-q"});
    int code = -1;
    return quit.WaitFor(10000, code) && code == 0;
}

void StartToFirstFrame(benchmark::State& state) {
    Phone phone;
    if (!phone.Up()) {
        state.SkipWithError("the device process or its screen did not start");
        return;
    }
    for (auto _ : state) {
        std::vector<uint8_t> idle = Pixels(*phone.screen);
        auto start = Clock::now();
        ChildProcess program(CONTACTS_PROGRAM, {"-f"});
        if (!WaitForChange(*phone.screen, idle)) {
            state.SkipWithError("the program never drew");
            return;
        }
        std::chrono::duration<double> spent = Clock::now() - start;
        state.SetIterationTime(spent.count());
        startsMs.push_back(spent.count() * 1000);
        int code = -1;
        if (!hostce::SyncDevice(10000) || !Quit() || !program.WaitFor(10000, code) || !hostce::SyncDevice(10000)) {
            state.SkipWithError("the program did not end");
            return;
        }
    }
}
BENCHMARK(StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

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
    long last = -1, now = ResidentKb(resident.Pid());
    for (int i = 0; i < 50 && (now <= 0 || now != last); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        last = now;
        now = ResidentKb(resident.Pid());
    }
    residentMb = double(now) / 1024.0;
    state.counters["resident_MB"] = residentMb;
    Quit();
    int code = -1;
    resident.WaitFor(10000, code);
}
BENCHMARK(HandOverToThePane)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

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
    line("a later start's hand-over to the chosen pane on the screen, median", Median(handOversMs), "ms", 100);
    line("one glide frame of the tab bar at 480 x 640", glideFrameUs / 1000.0, "ms", 1);
    line("resident memory while idle and hidden", residentMb, "MB", 25);
    benchmark::Shutdown();
    return 0;
}
