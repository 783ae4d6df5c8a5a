// The broker's latency across programs: from the start of a write in one process to the message
// being handled in another, idle one. The program plays both sides: started with "pong" it is the
// writer, which answers each ping with a write stamped with the time the write began.
#include <benchmark/benchmark.h>
#include <hostce/snapi.h>
#include <hostce/win.h>
#include <tempdevice.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

constexpr char16_t kKey[] = u"Software\\Bench";
constexpr UINT kReady = WM_USER + 1;
constexpr UINT kPing = WM_USER + 2;
constexpr UINT kPong = WM_USER + 3;
constexpr DWORD kStop = 0xFFFFFFFF;

// Microseconds on the host's monotonic clock, which both processes share; its low 32 bits.
DWORD NowMicros() {
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return DWORD(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

HWND MakeWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"BrokerBench";
    RegisterClassW(&wc);
    return CreateWindowExW(0, u"BrokerBench", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
}

// Waits for the message on the window and returns its wParam; kStop when the queue ends.
WPARAM WaitFor(HWND window, UINT message) {
    MSG msg{};
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.hwnd == window && msg.message == message) return msg.wParam;
        DispatchMessageW(&msg);
    }
    return kStop;
}

// The writer: answers every ping until the stop value.
int Pong() {
    HWND window = MakeWindow();
    HREGNOTIFY ping = nullptr;
    if (!window || FAILED(RegistryNotifyWindow(HKEY_CURRENT_USER, kKey, u"Ping", window, kPing, 0, nullptr, &ping)))
        return 1;
    RegistrySetDWORD(HKEY_CURRENT_USER, kKey, u"Ready", 1);
    while (WaitFor(window, kPing) != kStop) RegistrySetDWORD(HKEY_CURRENT_USER, kKey, u"Pong", NowMicros());
    RegistryCloseNotification(ping);
    return 0;
}

void BrokerLatencyAcrossPrograms(benchmark::State& state) {
    hostce::test::TempDevice device;
    HWND window = MakeWindow();
    HREGNOTIFY ready = nullptr, pong = nullptr;
    RegistryNotifyWindow(HKEY_CURRENT_USER, kKey, u"Ready", window, kReady, 0, nullptr, &ready);
    RegistryNotifyWindow(HKEY_CURRENT_USER, kKey, u"Pong", window, kPong, 0, nullptr, &pong);
    hostce::test::ChildProcess writer(std::filesystem::read_symlink("/proc/self/exe").string(), {"pong"});
    if (!writer.Started() || WaitFor(window, kReady) != 1) {
        state.SkipWithError("the writer did not start");
        return;
    }
    std::vector<double> micros;
    DWORD round = 0;
    for (auto _ : state) {
        RegistrySetDWORD(HKEY_CURRENT_USER, kKey, u"Ping", ++round);
        DWORD began = DWORD(WaitFor(window, kPong));
        double latency = double(DWORD(NowMicros() - began));
        micros.push_back(latency);
        state.SetIterationTime(latency / 1e6);
    }
    RegistrySetDWORD(HKEY_CURRENT_USER, kKey, u"Ping", kStop);
    writer.Wait();
    RegistryCloseNotification(ready);
    RegistryCloseNotification(pong);
    DestroyWindow(window);
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p90_us"] = micros[micros.size() * 9 / 10];
    state.counters["max_us"] = micros.back();
}
BENCHMARK(BrokerLatencyAcrossPrograms)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(500);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "pong") == 0) return Pong();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
