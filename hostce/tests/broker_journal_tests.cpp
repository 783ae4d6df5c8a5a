// The registry journal's pruning as its readers see it: a live reader keeps what it has not read,
// a program that died holds nothing back, and a reader away past pruning reads the values afresh.
#include <virtualclock.h>

#include "broker_fixture.h"
#include "db/journalkeeper.h"
#include "device/device.h"
#include "registry/registrystore.h"

using hostce::JournalKeeper;
using hostce::test::BrokerTest;
using hostce::test::Note;

namespace {

constexpr char16_t kSuite[] = u"SOFTWARE\\Tovrani\\VeduvZelkin";

hostce::RegistryStore& Store() { return hostce::Device::Current()->Service<hostce::RegistryStore>(); }

void Set(const char16_t* name, DWORD value) {
    ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kSuite, name, value), S_OK);
}

// The number of rows of a query on the device's registry, read past the program's own connections.
int64_t Count(const char* sql) {
    hostce::SettleRegistryWrites();
    hostce::SqliteDb db(hostce::Device::Current()->RegistryPath());
    hostce::Statement st(db, sql);
    return st.Step() ? st.Int(0) : -1;
}

}  // namespace

using RegistryJournal = BrokerTest;

TEST_F(RegistryJournal, ALiveReaderKeepsTheRowsItHasNotReadAndTheRestGoAfterAMinute) {
    hostce::test::VirtualClock clock;
    Watch(HKEY_CURRENT_USER, kSuite, u"Counter", 1700);
    // Five minutes of a write a second, each read at once: only the last minute or two stays.
    std::vector<Note> got;
    for (DWORD i = 1; i <= 300; ++i) {
        Set(u"Counter", 1000 + i);
        clock.Advance(1000);
        for (const Note& n : Pump()) got.push_back(n);
    }
    std::vector<Note> read;
    for (DWORD i = 1; i <= 300; ++i) read.push_back({1700, 1000 + i, 0});
    EXPECT_EQ(got, read);
    // Younger than a minute at the last pruning, which is at most a minute old; the reader writes
    // its place down every few seconds.
    int64_t bound = (JournalKeeper::kKeepMs + JournalKeeper::kPruneMs + JournalKeeper::kRecordMs) / 1000 + 2;
    int64_t kept = Count("SELECT COUNT(*) FROM journal");
    EXPECT_LE(kept, bound);
    EXPECT_GE(kept, JournalKeeper::kKeepMs / 1000 - 1) << "the last minute always stays";

    // Five more minutes while the program does not read: none of those rows goes, so each write
    // is told in order with its own value, not just the last one.
    std::vector<Note> away;
    for (DWORD i = 1; i <= 300; ++i) {
        Set(u"Counter", 2000 + i);
        away.push_back({1700, 2000 + i, 0});
        clock.Advance(1000);
        hostce::SettleRegistryWrites();
    }
    EXPECT_GE(Count("SELECT COUNT(*) FROM journal"), 300);
    EXPECT_EQ(Pump(), away);
}

TEST_F(RegistryJournal, AProgramThatDiedHoldsNoRowsBack) {
    hostce::test::VirtualClock clock;
    Set(u"Counter", 1);
    hostce::test::ChildProcess child(HOSTCE_CHILD, {"leavereader", "SOFTWARE\\Tovrani\\VeduvZelkin", "Counter"});
    std::string ofChild = "SELECT COUNT(*) FROM journalreaders WHERE pid = " + std::to_string(child.Pid());
    ASSERT_EQ(child.Wait(), 0);
    ASSERT_EQ(Count(ofChild.c_str()), 1) << "the child left its place behind";

    for (DWORD i = 2; i <= 200; ++i) {
        Set(u"Counter", i);
        clock.Advance(1000);
        hostce::SettleRegistryWrites();
    }
    // The child's place is older than every row written since, and the child's heartbeat is on
    // another clock: only its being gone lets the rows go.
    EXPECT_EQ(Count(ofChild.c_str()), 0);
    EXPECT_LE(Count("SELECT COUNT(*) FROM journal"), (JournalKeeper::kKeepMs + JournalKeeper::kPruneMs) / 1000 + 2);
}

TEST_F(RegistryJournal, AReaderAwayPastPruningRereadsAndIsToldEachRealChangeOnce) {
    hostce::test::VirtualClock clock;
    Set(u"Moved", 1);
    Set(u"Back", 1);
    Set(u"Rewritten", 5);
    Set(u"Deleted", 7);
    Watch(HKEY_CURRENT_USER, kSuite, u"Moved", 1701);
    Watch(HKEY_CURRENT_USER, kSuite, u"Back", 1702);
    Watch(HKEY_CURRENT_USER, kSuite, u"Rewritten", 1703);
    Watch(HKEY_CURRENT_USER, kSuite, u"Deleted", 1704);
    Watch(HKEY_CURRENT_USER, kSuite, u"Created", 1705);
    Set(u"Moved", 2);
    EXPECT_EQ(Pump(), (std::vector<Note>{{1701, 2, 0}}));

    // Away: the program reads nothing for longer than a reader is waited for.
    int64_t mark = Store().LastJournalSeq();
    Set(u"Moved", 3);
    Set(u"Moved", 4);
    Set(u"Back", 2);
    Set(u"Back", 1);
    Set(u"Rewritten", 5);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kSuite, 0, 0, &key), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteValueW(key, u"Deleted"), ERROR_SUCCESS);
    RegCloseKey(key);
    Set(u"Created", 9);
    hostce::SettleRegistryWrites();
    clock.Advance(uint32_t(JournalKeeper::kStaleMs + JournalKeeper::kPruneMs));
    Set(u"Unwatched", 1);
    hostce::SettleRegistryWrites();
    bool lost = false;
    Store().JournalAfter(mark, 1000, lost);
    ASSERT_TRUE(lost) << "the rows the reader had not read are gone";

    // Each value that differs from what its registration last saw, once, in registration order.
    EXPECT_EQ(Pump(), (std::vector<Note>{{1701, 4, 0}, {1704, 0, 0}, {1705, 9, 0}}));
    Set(u"Moved", 5);
    EXPECT_EQ(Pump(), (std::vector<Note>{{1701, 5, 0}})) << "followed on from the journal, nothing told twice";
}
