// The phone API's reading of the newest 100 calls (open, 100 entries, close) from a call log of 500
// and of 50,000 calls, and the ratio of the two.
#include <benchmark/benchmark.h>
#include <hostce/kernel.h>
#include <hostce/phone.h>
#include <tempdevice.h>

#include <cstdio>
#include <string>

#include "calllog/calllogrecords.h"
#include "db/sqlitedb.h"
#include "device/device.h"
#include "ratioreporter.h"

namespace {

// A minute as 60 × 10,000,000 ticks of 100 ns, the spacing between the filled calls' start times.
constexpr int64_t kMinute = 60LL * 10000000;
constexpr int64_t kBase = 133000000000000000LL;

// One call through the store, then copies of it, a minute apart, in one transaction.
bool FillLog(hostce::Device& device, int64_t calls) {
    // One entry goes through the call log service, so the table holds a row whose props the SQL
    // below can copy; if the service is not ready or the add fails, nothing is filled.
    hostce::CallLogDb& log = device.Service<hostce::CallLogDb>();
    hostce::CallLogEntry entry;
    entry.start = kBase;
    entry.end = kBase + kMinute;
    entry.iom = 1;
    entry.flags = hostce::kClogConnected | hostce::kClogEnded;
    entry.number = u"+14255550100";
    entry.name = u"Caller";
    if (!log.Ok() || !log.Add(entry)) return false;
    // The store's file is opened directly, so the remaining copies are made by one SQL statement
    // instead of one Add each.
    hostce::SqliteDb db(device.FsRoot() + "/pim.vol");
    hostce::Transaction tx(db);
    // The recursive n yields 1 up to calls − 1, one copy for each, starting i minutes after the
    // first call and carrying the first row's props: for 500, i runs 1 to 499, and 499 copies plus
    // the added call make 500.
    hostce::Statement st(db,
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) "
                         "INSERT INTO clogrecords(start, props) "
                         "SELECT ? + i * ?, (SELECT props FROM clogrecords ORDER BY oid LIMIT 1) FROM n");
    // Binding and running happen only if the transaction opened, and it commits only if the insert
    // ran.
    return tx.Ok() && st.Bind(1, calls).Bind(2, kBase).Bind(3, kMinute).Run() && tx.Commit();
}

void NewestHundred(benchmark::State& state) {
    hostce::test::TempDevice temp;
    if (!FillLog(*hostce::Device::Current(), state.range(0))) {
        state.SkipWithError("the log could not be filled");
        return;
    }
    for (auto _ : state) {
        HANDLE log = nullptr;
        if (PhoneOpenCallLog(&log) != S_OK) {
            state.SkipWithError("not opened");
            break;
        }
        int read = 0;
        for (; read < 100; ++read) {
            CALLLOGENTRY entry{};
            entry.cbSize = sizeof entry;
            // Reading stops early when the log gives no more entries; each entry's four strings
            // are freed with LocalFree inside the timed loop.
            if (PhoneGetCallLogEntry(log, &entry) != S_OK) break;
            for (LPWSTR text : {entry.pszNumber, entry.pszName, entry.pszNameType, entry.pszNote}) LocalFree(text);
        }
        PhoneCloseCallLog(log);
        if (read != 100) state.SkipWithError("not 100 entries");
    }
}
BENCHMARK(NewestHundred)->Arg(500)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RunAndReport(argc, argv, [](const RatioReporter& reporter) {
        // The lambda gets the reported times after the benchmarks; the ratio is printed only when
        // both sizes ran and reported a time.
        double few = reporter.Time("NewestHundred/500"), many = reporter.Time("NewestHundred/50000");
        if (few > 0 && many > 0) {
            std::printf("newest 100 of 50,000 calls: %.3f ms (goal: under 2 ms%s), %.2fx the 100 of 500 (%.3f ms)\n",
                        many, many < 2 ? ", met" : ", NOT met", many / few, few);
        }
    });
}
