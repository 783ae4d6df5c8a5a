// Saving one received SMS (the store's write and the unread count it shows in the phone's state
// values) into a received folder of 1,000 and of 100,000 messages, a third of them read, and the
// ratio of the two.
#include <benchmark/benchmark.h>
#include <tempdevice.h>

#include <cstdio>
#include <string>

#include "db/sqlitedb.h"
#include "device/device.h"
#include "mapi/smsdb.h"
#include "ratioreporter.h"

namespace {

constexpr int64_t kBase = 133000000000000000LL;

// Fills the received folder with this many messages in one transaction.
bool FillReceived(hostce::Device& device, int64_t messages) {
    hostce::SqliteDb db(device.FsRoot() + "/pim.vol");
    hostce::Transaction tx(db);
    hostce::Statement st(db,
                         "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) "
                         "INSERT INTO smsmessages(folder, sender, subject, delivery, flags) "
                         "SELECT 1, '+1425555' || (i % 10), 'message text', ? + i * 600000000, i % 3 = 0 FROM n");
    return tx.Ok() && st.Bind(1, messages).Bind(2, kBase).Run() && tx.Commit();
}

void SaveReceived(benchmark::State& state) {
    hostce::test::TempDevice temp;
    auto device = hostce::Device::Current();
    hostce::SmsDb& sms = device->Service<hostce::SmsDb>();
    if (!sms.Ok() || !FillReceived(*device, state.range(0))) {
        state.SkipWithError("the store could not be filled");
        return;
    }
    int64_t at = kBase + state.range(0) * 600000000LL;
    for (auto _ : state) {
        if (!sms.Deliver(u"+14255550123", u"one more", at++)) state.SkipWithError("not saved");
    }
}
BENCHMARK(SaveReceived)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RunAndReport(argc, argv, [](const RatioReporter& reporter) {
        double few = reporter.Time("SaveReceived/1000"), many = reporter.Time("SaveReceived/100000");
        if (few > 0 && many > 0) {
            std::printf(
                "one save at 100,000 messages: %.3f ms (goal: under 1 ms%s), %.2fx the save at 1,000 (%.3f ms)\n", many,
                many < 1 ? ", met" : ", NOT met", many / few, few);
        }
    });
}
