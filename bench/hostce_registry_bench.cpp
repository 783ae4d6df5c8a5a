// The registry's cost per call: what every settings read and counter bump pays.
#include <benchmark/benchmark.h>
#include <hostce/reg.h>
#include <tempdevice.h>

namespace {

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
