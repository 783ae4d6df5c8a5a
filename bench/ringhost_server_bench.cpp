// The phone server on one phone: from the incoming bit to the End key for a blocked caller, in one
// process with the server's own windows, and the resident memory of the real program while it
// waits for calls.
#include <benchmark/benchmark.h>
#include <hostce/sound.h>
#include <hostce/win.h>
#include <inputinjector.h>
#include <tempdevice.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "callrules/blocklist.h"
#include "device/device.h"
#include "phone/phonemodel.h"
#include "pimdata/poomsession.h"
#include "ringhost/ringhostwnd.h"
#include "residentmemory.h"

namespace {

constexpr WCHAR kBlocked[] = u"+14255550100";

// The phone's End key: set when the server presses it, and the phone turns the call away.
bool s_endPressed = false;
LRESULT CALLBACK PhoneKeys(int code, WPARAM wParam, LPARAM lParam) {
    auto* key = reinterpret_cast<KBDLLHOOKSTRUCT*>(lParam);
    if (code == HC_ACTION && wParam == WM_KEYDOWN && key->vkCode == CCheekGuardWnd::kEndKey) {
        s_endPressed = true;
        hostce::Device::Current()->Service<hostce::PhoneModel>().EndKey();
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void BM_BlockedCallerEndedInOneProcess(benchmark::State& state) {
    hostce::test::TempDevice device;
    SNDFILEINFO sound{};
    SndGetSound(SND_EVENT_RINGTONELINE1, &sound);
    {
        CBlockList list;
        list.Load();
        BlockEntry* entry = new BlockEntry;
        entry->kind = BlockEntryFullNumber;
        std::u16string(kBlocked).copy(entry->text, 255);
        if (list.Add(entry) != 1) delete entry;
    }
    HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, PhoneKeys, nullptr, 0);
    auto server = std::make_unique<CRinghostWnd>();
    if (!server->Start(GetModuleHandleW(nullptr))) {
        state.SkipWithError("the server did not start");
        return;
    }
    hostce::test::PumpMessages();
    auto& phone = hostce::Device::Current()->Service<hostce::PhoneModel>();
    for (auto _ : state) {
        s_endPressed = false;
        phone.Incoming(kBlocked, u"", false);
        while (!s_endPressed) hostce::test::PumpMessages();
        state.PauseTiming();
        hostce::test::PumpMessages();
        state.ResumeTiming();
    }
    server.reset();
    UnhookWindowsHookEx(hook);
    CPoomSession::Shutdown();
}
BENCHMARK(BM_BlockedCallerEndedInOneProcess)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The real program alone on a fresh device, once it has settled: its resident set in MB.
void BM_IdleServerResidentMemory(benchmark::State& state) {
    hostce::test::TempDevice device;
    for (auto _ : state) {
        hostce::test::ChildProcess server(RINGHOST_PROGRAM, {});
        if (!server.Started()) {
            state.SkipWithError("the program did not start");
            return;
        }
        long last = -1, now = ResidentKb(server.Pid());
        for (int i = 0; i < 100 && (now <= 0 || now != last); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            last = now;
            now = ResidentKb(server.Pid());
        }
        state.counters["resident_MB"] = double(now) / 1024.0;
    }
}
BENCHMARK(BM_IdleServerResidentMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
