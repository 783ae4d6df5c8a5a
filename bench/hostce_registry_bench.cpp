// The registry's cost per call: what every settings read and counter bump pays.
#include <benchmark/benchmark.h>
#include <hostce/reg.h>
#include <hostce/win.h>
#include <sys/stat.h>
#include <tempdevice.h>
#include <virtualclock.h>

#include "db/sqlitedb.h"
#include "device/device.h"
#include "registry/registrystore.h"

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

// The registry's size on disk after 100,000 writes. With the clock moving 10 ms a write (about 17
// minutes in all) the journal is pruned to its last minute or two as it goes; with the clock
// standing still no row is ever a minute old, so every row stays, as without pruning.
void RegistrySizeAfter100000Writes(benchmark::State& state) {
    const bool pruned = state.range(0) != 0;
    for (auto _ : state) {
        hostce::test::TempDevice device;
        hostce::test::VirtualClock clock;
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Tovrani\\VeduvZelkin", 0, nullptr, 0, 0, nullptr, &key, nullptr);
        for (DWORD value = 1; value <= 100000; ++value) {
            RegSetValueExW(key, u"Blocklistchanged", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4);
            if (pruned) clock.Advance(10);
        }
        RegCloseKey(key);
        hostce::SettleRegistryWrites();
        std::string path = hostce::Device::Current()->RegistryPath();
        hostce::SqliteDb db(path);
        db.Exec("PRAGMA wal_checkpoint(TRUNCATE)");
        hostce::Statement rows(db, "SELECT COUNT(*) FROM journal");
        struct stat file {};
        stat(path.c_str(), &file);
        state.counters["journal_rows"] = double(rows.Step() ? rows.Int(0) : -1);
        state.counters["registry_kB"] = double(file.st_size) / 1024;
    }
}
BENCHMARK(RegistrySizeAfter100000Writes)
    ->ArgName("pruned")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
