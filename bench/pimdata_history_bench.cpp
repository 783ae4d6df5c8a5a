// The history's two sources on a full phone: the newest 100 of 5,000 received SMS messages through
// the SMS store, and 500 calls through the phone API's call-log reading.
#include <benchmark/benchmark.h>
#include <calllogstore.h>
#include <messagestore.h>
#include <tempdevice.h>

#include <string>

#include "framework/qorptrarray.h"
#include "pimdata/smsstore.h"

namespace {

// One minute in 100-nanosecond units, the unit FILETIME counts in: 60 × 10,000,000.
constexpr int64_t kMinute = 60LL * 10000000;
constexpr int64_t kBase = 133000000000000000LL;

struct FullPhone {
    hostce::test::TempDevice device;
    FullPhone() {
        for (int i = 0; i < 5000; ++i) {
            // Messages arrive a minute apart, so the highest i is the newest; senders cycle
            // through ten numbers ending 0 to 9.
            hostce::test::PutReceivedSms(u"+1425555" + std::u16string(1, char16_t(u'0' + i % 10)), u"message text",
                                         kBase + i * kMinute, i % 3 == 0);
        }
        for (int i = 0; i < 500; ++i) {
            hostce::test::LoggedCall call;
            // Each call lasts one minute, and iom cycles through 0, 1 and 2.
            call.start = kBase + i * kMinute;
            call.end = call.start + kMinute;
            call.iom = i % 3;
            call.number = u"+14255550100";
            call.name = u"Caller";
            hostce::test::PutCall(call);
        }
    }
};

FullPhone& Phone() {
    // Never deleted, so no destructor runs at exit.
    static auto* phone = new FullPhone;  // kept for the program's life: the benchmarks share it
    return *phone;
}

void BM_NewestHundredOf5000Sms(benchmark::State& state) {
    // Called only so the store is filled before the timed loop starts.
    Phone();
    CQorPtrArray records(0, 8);
    for (auto _ : state) {
        // Asks for at most 100 records from the received folder.
        CSmsStore::Instance()->List(&records, 100, FILETIME{}, kSmsFolderReceived);
        if (records.GetCount() != 100) state.SkipWithError("not 100 records");
        // Frees the records each round, so the array is empty again and the count check holds on
        // the next iteration.
        records.DeleteAll<SmsRecord>();
    }
    records.FreeStorage();
}
BENCHMARK(BM_NewestHundredOf5000Sms)->Unit(benchmark::kMillisecond);

void BM_Read500CallLogEntries(benchmark::State& state) {
    Phone();
    for (auto _ : state) {
        auto calls = hostce::test::ReadCallLog();
        // The fill logged exactly 500 calls.
        if (calls.size() != 500) state.SkipWithError("not 500 calls");
        benchmark::DoNotOptimize(calls);
    }
}
BENCHMARK(BM_Read500CallLogEntries)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
