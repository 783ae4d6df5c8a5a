// The phone server as it runs on the phone, across processes: the real Ringhost program on a
// running device process, the calls offered by the device's phone from this program.
//   - a blocked caller: from the incoming bit set to the End key the server pressed having turned
//     the call away (the phone clears the bit again), goal a median under 20 ms;
//   - a caller that rings: from the incoming bit set to the incoming-call screen's first frame on
//     the device's composed screen, goal a median under 50 ms.
#include <benchmark/benchmark.h>
#include <runningdevice.h>
#include <waituntil.h>
#include <tempdevice.h>

#include <hostce/deviceprocess.h>
#include <hostce/gdi.h>
#include <hostce/phonenetwork.h>
#include <hostce/snapi.h>
#include <hostce/win.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "callrules/blocklist.h"
#include "ringhost/cheekguardwnd.h"
#include "ringhost/ringhostwnd.h"

namespace {

using Clock = std::chrono::steady_clock;
using hostce::test::ChildProcess;
using hostce::test::RunningDevice;
using hostce::test::TempDevice;

// The answer is timed, so the wait asks often.
bool WaitUntil(const std::function<bool()>& done, int seconds = 20) {
    return hostce::test::WaitUntil(done, seconds * 1000, std::chrono::microseconds(200));
}

constexpr WCHAR kPhoneKey[] = u"System\\State\\Veduv";
constexpr WCHAR kSuiteKey[] = u"SOFTWARE\\Tovrani\\VeduvZelkin";
constexpr DWORD kIncomingBit = 0x10000;
constexpr UINT kStatusMessage = WM_USER + 1;

// Each call's time, and their median and worst in milliseconds as the benchmark's counters.
struct Samples {
    std::vector<double> ms;
    void Add(std::chrono::duration<double> took, benchmark::State& state) {
        state.SetIterationTime(took.count());
        ms.push_back(took.count() * 1000);
    }
    void Report(benchmark::State& state) {
        if (ms.empty()) return;
        std::sort(ms.begin(), ms.end());
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["max_ms"] = ms.back();
    }
};

bool NoCalls() { return hostce::PhoneNetworkCalls().empty(); }

std::optional<hostce::DeviceWindow> DeviceWindowOf(const std::u16string& className) {
    std::vector<hostce::DeviceWindow> windows;
    std::vector<hostce::DeviceProgram> programs;
    if (!hostce::ListDeviceWindows(windows, programs)) return std::nullopt;
    for (const auto& w : windows)
        if (w.className == className) return w;
    return std::nullopt;
}

// The real server on a running device, settled and waiting for calls.
struct ServerOnTheDevice {
    TempDevice device;
    std::unique_ptr<RunningDevice> running;
    std::unique_ptr<ChildProcess> server;

    bool Start(DWORD options) {
        RegistrySetDWORD(HKEY_CURRENT_USER, kSuiteKey, u"GeneralOptions", options);
        running = std::make_unique<RunningDevice>(VESK_DEVICE_TOOL);
        if (!running->Up()) return false;
        server = std::make_unique<ChildProcess>(RINGHOST_PROGRAM, std::vector<std::string>{});
        return running->WaitForWindow(kRinghostClass) && running->WaitForWindow(u"ClassCheekGuard") &&
               hostce::SyncDevice(10000);
    }
    ~ServerOnTheDevice() {
        server.reset();
        running.reset();
    }
};

// The phone's "Status" as this program's broker tells it, on a window of its own.
class StatusWatch {
public:
    StatusWatch() {
        WNDCLASSW cls{};
        cls.lpfnWndProc = DefWindowProcW;
        cls.lpszClassName = u"BenchStatusWatch";
        RegisterClassW(&cls);
        window_ = CreateWindowExW(0, u"BenchStatusWatch", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        NOTIFICATIONCONDITION when{};
        when.ctComparisonType = REG_CT_ANYCHANGE;
        when.dwMask = kIncomingBit;
        RegistryNotifyWindow(HKEY_LOCAL_MACHINE, kPhoneKey, u"Status", window_, kStatusMessage, 0, &when, &notify_);
    }
    ~StatusWatch() {
        if (notify_) RegistryCloseNotification(notify_);
        if (window_) DestroyWindow(window_);
    }
    bool Ok() const { return window_ && notify_; }
    // Waits for the incoming bit to clear, up to timeoutMs.
    bool WaitForIncomingCleared(int timeoutMs) {
        auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == kStatusMessage && !(msg.wParam & kIncomingBit)) return true;
                DispatchMessageW(&msg);
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return false;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(left), QS_ALLINPUT);
        }
    }

private:
    HWND window_ = nullptr;
    HREGNOTIFY notify_ = nullptr;
};

void BM_BlockedCallerEndedAcrossProcesses(benchmark::State& state) {
    ServerOnTheDevice phone;
    constexpr WCHAR kBlocked[] = u"+14255550100";
    {
        CBlockList list;
        list.Load();
        auto* entry = new BlockEntry;
        entry->kind = BlockEntryFullNumber;
        std::u16string(kBlocked).copy(entry->text, 255);
        if (list.Add(entry) != 1) delete entry;
    }
    if (!phone.Start(0xF)) {
        state.SkipWithError("the device or the server did not start");
        return;
    }
    StatusWatch status;
    if (!status.Ok()) {
        state.SkipWithError("no watch on the phone's status");
        return;
    }
    Samples samples;
    for (auto _ : state) {
        auto start = Clock::now();
        if (hostce::PhoneNetworkIncoming(kBlocked, u"", -1) != hostce::PhoneResult::Ok ||
            !status.WaitForIncomingCleared(5000) || !NoCalls()) {
            state.SkipWithError("the blocked call was not turned away");
            return;
        }
        samples.Add(Clock::now() - start, state);
    }
    samples.Report(state);
}
BENCHMARK(BM_BlockedCallerEndedAcrossProcesses)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60);

// A sparse picture of one rectangle of the device's composed screen.
std::vector<COLORREF> ScreenPixels(const RECT& r) {
    std::vector<COLORREF> pixels;
    HDC screen = GetDC(nullptr);
    if (!screen) return pixels;
    for (int y = r.top + 1; y < r.bottom; y += 3)
        for (int x = r.left + 1; x < r.right; x += 3) pixels.push_back(GetPixel(screen, x, y));
    ReleaseDC(nullptr, screen);
    return pixels;
}

// The time from the incoming bit to the ringing screen's first frame: ANSWER and IGNORE drawn on
// the device's screen. Between calls the screen shows the cheek guard's slider in their place
// (each call is answered, then hung up by the far end), so what the screen kept from the last call
// never passes for the next one's frame.
void BM_IncomingScreenFirstFrameOnTheDevice(benchmark::State& state) {
    ServerOnTheDevice phone;
    // The incoming-call screen and the cheek guard, without the post-call screen.
    if (!phone.Start(0xF & ~DWORD(2))) {
        state.SkipWithError("the device or the server did not start");
        return;
    }
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    CheekGuardLayout layout = CCheekGuardWnd::Layout(width, height);
    RECT buttons{layout.answer.left, layout.answer.top, layout.ignore.right, layout.ignore.bottom};
    constexpr WCHAR kCaller[] = u"+12065550100";
    auto shown = [] {
        auto w = DeviceWindowOf(u"ClassCheekGuard");
        return w && w->visible;
    };
    auto endCall = [&] {
        return hostce::PhoneNetworkAction(hostce::PhoneAction::Answer) == hostce::PhoneResult::Ok &&
               WaitUntil(shown) && hostce::SyncDevice(10000) &&
               hostce::PhoneNetworkAction(hostce::PhoneAction::HangupRemote) == hostce::PhoneResult::Ok &&
               WaitUntil([&] { return !shown() && NoCalls(); }) && hostce::SyncDevice(10000);
    };
    // One call to learn the ringing screen's buttons.
    if (hostce::PhoneNetworkIncoming(kCaller, u"", -1) != hostce::PhoneResult::Ok || !WaitUntil(shown) ||
        !hostce::SyncDevice(10000)) {
        state.SkipWithError("the first call showed no screen");
        return;
    }
    std::vector<COLORREF> ringing = ScreenPixels(buttons);
    if (!endCall() || ScreenPixels(buttons) == ringing) {
        state.SkipWithError("the first call did not end with the guard's slider on the screen");
        return;
    }
    Samples samples;
    for (auto _ : state) {
        auto start = Clock::now();
        if (hostce::PhoneNetworkIncoming(kCaller, u"", -1) != hostce::PhoneResult::Ok ||
            !WaitUntil([&] { return ScreenPixels(buttons) == ringing; }, 5)) {
            state.SkipWithError("the ringing screen did not come");
            return;
        }
        samples.Add(Clock::now() - start, state);
        if (!hostce::SyncDevice(10000) || !endCall()) {
            state.SkipWithError("the call did not end");
            return;
        }
    }
    samples.Report(state);
}
BENCHMARK(BM_IncomingScreenFirstFrameOnTheDevice)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

}  // namespace

BENCHMARK_MAIN();
