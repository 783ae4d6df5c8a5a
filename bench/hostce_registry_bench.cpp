// The registry's cost per call: what every settings read and counter bump pays.
#include <benchmark/benchmark.h>
#include <hostce/reg.h>
#include <hostce/win.h>
#include <tempdevice.h>

namespace {

// Writes that follow each other, as a program writes its settings in one go.
void RegistryWriteDword(benchmark::State& state) {
    hostce::test::TempDevice device;
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Tovrani\\VeduvZelkin", 0, nullptr, 0, 0, nullptr, &key, nullptr);
    DWORD value = 0;
    for (auto _ : state) {
        ++value;
        RegSetValueExW(key, u"Blocklistchanged", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4);
    }
    RegCloseKey(key);
}
BENCHMARK(RegistryWriteDword);

// One write and the program's return to its message loop, where the write is committed.
void RegistryWriteDwordThenWait(benchmark::State& state) {
    hostce::test::TempDevice device;
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Tovrani\\VeduvZelkin", 0, nullptr, 0, 0, nullptr, &key, nullptr);
    DWORD value = 0;
    MSG msg{};
    for (auto _ : state) {
        ++value;
        RegSetValueExW(key, u"Blocklistchanged", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4);
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    }
    RegCloseKey(key);
}
BENCHMARK(RegistryWriteDwordThenWait);

void PeekOnly(benchmark::State& state) {
    hostce::test::TempDevice device;
    MSG msg{};
    for (auto _ : state) PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
}
BENCHMARK(PeekOnly);

void RegistryReadDword(benchmark::State& state) {
    hostce::test::TempDevice device;
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Tovrani\\VeduvZelkin", 0, nullptr, 0, 0, nullptr, &key, nullptr);
    DWORD value = 7, size = 4;
    RegSetValueExW(key, u"GeneralOptions", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4);
    for (auto _ : state) {
        size = 4;
        RegQueryValueExW(key, u"GeneralOptions", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
        benchmark::DoNotOptimize(value);
    }
    RegCloseKey(key);
}
BENCHMARK(RegistryReadDword);

}  // namespace

BENCHMARK_MAIN();
