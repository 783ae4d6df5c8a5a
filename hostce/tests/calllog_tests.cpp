// The call log's two views: the phone API's reading (newest first, strings on the local heap, seek)
// and the database "clog.db" on "\pim.vol" (records in the order made, the start time second).
#include <calllogstore.h>
#include <devicetest.h>
#include <hostce/kernel.h>
#include <hostce/phone.h>
#include <hostce/windbase.h>
#include <virtualclock.h>

#include <vector>

#include "db/journalkeeper.h"
#include "db/sqlitedb.h"

using namespace hostce::test;

namespace {

// kMinute is a minute in 100-ns units: 60 × 10,000,000 = 600,000,000.
constexpr int64_t kMinute = 60LL * 10000000;
constexpr int64_t kBase = 133000000000000000LL;

// PutThree logs three calls whose start times are out of the order they were made. This lets the
// phone API's newest-first order be told apart from the database's order made.
class CallLogTest : public DeviceTest {
protected:
    void PutThree() {
        // The starts are kBase + 1 minute, then kBase, then kBase + 5 minutes. Newest first, the
        // reading is therefore the third call, the first, then the second.
        PutCall(
            {kBase + kMinute, kBase + 2 * kMinute, 1, false, true, true, false, u"+14255550101", u"Ann", u"m", u""});
        PutCall({kBase, kBase, 0, false, false, false, false, u"+14255550102", u"", u"", u""});
        PutCall({kBase + 5 * kMinute, kBase + 6 * kMinute, 2, true, true, true, true, u"+14255550103", u"Bob", u"w",
                 u"note"});
    }
};

TEST_F(CallLogTest, PhoneApiReadsNewestFirstAndSeeks) {
    PutThree();
    std::vector<LoggedCall> calls = ReadCallLog();
    ASSERT_EQ(calls.size(), 3u);
    // calls[0] is the third call made, which starts latest at kBase + 5 minutes.
    EXPECT_EQ(calls[0].number, u"+14255550103");
    EXPECT_EQ(calls[0].iom, 2);
    EXPECT_TRUE(calls[0].outgoing && calls[0].roam);
    EXPECT_EQ(calls[0].note, u"note");
    EXPECT_EQ(calls[1].name, u"Ann");
    EXPECT_EQ(calls[1].end, kBase + 2 * kMinute);
    EXPECT_EQ(calls[2].iom, 0);
    EXPECT_FALSE(calls[2].connected);
    // The second call was logged with an empty name, and the reading gives it back as an empty
    // string.
    EXPECT_EQ(calls[2].name, u"");

    HANDLE log = nullptr;
    ASSERT_EQ(PhoneOpenCallLog(&log), S_OK);
    DWORD index = 99;
    // Seeking 0 from the end lands on the last of three entries, index 2.
    EXPECT_EQ(PhoneSeekCallLog(log, CALLLOGSEEK_END, 0, &index), S_OK);
    EXPECT_EQ(index, 2u);
    // With three entries the indexes run 0 to 2, so index 3 from the beginning is refused.
    EXPECT_EQ(PhoneSeekCallLog(log, CALLLOGSEEK_BEGINNING, 3, &index), E_FAIL);
    CALLLOGENTRY entry{};
    // A cbSize one byte short of the structure is refused with E_INVALIDARG.
    entry.cbSize = sizeof entry - 1;
    EXPECT_EQ(PhoneGetCallLogEntry(log, &entry), E_INVALIDARG);
    entry.cbSize = sizeof entry;
    ASSERT_EQ(PhoneSeekCallLog(log, CALLLOGSEEK_BEGINNING, 2, &index), S_OK);
    ASSERT_EQ(PhoneGetCallLogEntry(log, &entry), S_OK);
    // Entry 2 is the oldest call, whose name was empty; the entry gives a null pointer rather than
    // an empty string.
    EXPECT_EQ(entry.pszName, nullptr);
    // The number is allocated on the local heap, and LocalFree returns null when it succeeds.
    EXPECT_EQ(LocalFree(entry.pszNumber), nullptr);
    // The read moves past the last entry, so the next read reports S_FALSE.
    EXPECT_EQ(PhoneGetCallLogEntry(log, &entry), S_FALSE);
    EXPECT_EQ(PhoneCloseCallLog(log), S_OK);
    // Once closed, the same handle is refused with E_INVALIDARG.
    EXPECT_EQ(PhoneCloseCallLog(log), E_INVALIDARG);
}

// A log longer than the pages a reading fetches: the order holds across them (ties on the start
// by the newest record first), seeks reach any entry, and a call logged after the open is not part
// of the reading.
TEST_F(CallLogTest, PhoneApiReadsALongLogInOrderAcrossItsPages) {
    // 700 calls are enough to span more than one page of a reading.
    constexpr int kCalls = 700;
    for (int i = 0; i < kCalls; ++i) {
        // Pairs of calls share a start time.
        LoggedCall call{kBase + (i / 2) * kMinute,
                        kBase + (i / 2) * kMinute,
                        1,
                        false,
                        true,
                        true,
                        false,
                        u"+1425555" + std::u16string(1, char16_t(u'0' + i % 10)),
                        u"",
                        u"",
                        u""};
        // The note holds one character, 0x100 + i, so any entry can be traced back to the call
        // that made it.
        call.note = std::u16string(1, char16_t(0x100 + i));  // which call this is
        PutCall(call);
    }
    std::vector<LoggedCall> calls = ReadCallLog();
    ASSERT_EQ(calls.size(), size_t(kCalls));
    // Position n must hold call 699 − n. Position 0 is call 699, which starts at minute 349.
    // Position 1 is call 698, with the same start but made earlier, so it comes second.
    for (int n = 0; n < kCalls; ++n) ASSERT_EQ(calls[size_t(n)].note[0], char16_t(0x100 + kCalls - 1 - n)) << n;

    HANDLE log = nullptr;
    ASSERT_EQ(PhoneOpenCallLog(&log), S_OK);
    // This call starts at minute 700, later than every other call, so it would be entry 0 if the
    // open reading included it.
    PutCall({kBase + kCalls * kMinute, kBase, 1, false, true, true, false, u"+14255550199", u"Late", u"", u""});
    // Seeks, reads one entry and returns its call number, or -1 if the seek or the read fails. The
    // entry's four strings are freed before returning.
    auto noteAt = [&](DWORD record, CALLLOGSEEK from) -> int {
        DWORD index = 0;
        if (PhoneSeekCallLog(log, from, record, &index) != S_OK) return -1;
        CALLLOGENTRY entry{};
        entry.cbSize = sizeof entry;
        if (PhoneGetCallLogEntry(log, &entry) != S_OK) return -1;
        // Subtracting 0x100 undoes the note's encoding and gives back i.
        int note = entry.pszNote ? entry.pszNote[0] - 0x100 : -1;
        for (LPWSTR text : {entry.pszNumber, entry.pszName, entry.pszNameType, entry.pszNote}) LocalFree(text);
        return note;
    };
    EXPECT_EQ(noteAt(0, CALLLOGSEEK_BEGINNING), kCalls - 1) << "the late call is not in the reading";
    EXPECT_EQ(noteAt(0, CALLLOGSEEK_END), 0);
    // Index 500 from the newest holds call 699 − 500 = 199.
    EXPECT_EQ(noteAt(500, CALLLOGSEEK_BEGINNING), kCalls - 1 - 500);
    EXPECT_EQ(noteAt(130, CALLLOGSEEK_BEGINNING), kCalls - 1 - 130);
    // Indexes run 0 to 699, so 700 fails and gives -1.
    EXPECT_EQ(noteAt(kCalls, CALLLOGSEEK_BEGINNING), -1);
    DWORD index = 0;
    ASSERT_EQ(PhoneSeekCallLog(log, CALLLOGSEEK_END, 0, &index), S_OK);
    EXPECT_EQ(index, DWORD(kCalls - 1));
    EXPECT_EQ(PhoneCloseCallLog(log), S_OK);
    // A reading begun after the close counts the late call as well: 700 + 1.
    EXPECT_EQ(ReadCallLog().size(), size_t(kCalls + 1));
}

TEST_F(CallLogTest, DatabaseViewWalksRecordsInTheOrderMadeAndDeletesForBothViews) {
    CEGUID volume;
    CREATE_INVALIDGUID(&volume);
    // A fresh phone without the volume: mounting an existing volume fails.
    EXPECT_FALSE(CeMountDBVolEx(&volume, u"\\pim.vol", nullptr, OPEN_EXISTING));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    PutThree();
    // Logging the calls creates the volume, so the same mount now succeeds.
    ASSERT_TRUE(CeMountDBVolEx(&volume, u"\\pim.vol", nullptr, OPEN_EXISTING));
    CEOID oid = 0;
    HANDLE db = CeOpenDatabaseInSession(nullptr, &volume, &oid, u"clog.db", nullptr, CEDB_AUTOINCREMENT, nullptr);
    ASSERT_NE(db, INVALID_HANDLE_VALUE);
    BY_HANDLE_DB_INFORMATION info{};
    EXPECT_FALSE(CeGetDBInformationByHandle(db, &info));  // the version must be set
    // Without this version the same call fails, as checked just above.
    info.wVersion = BY_HANDLE_DB_INFORMATION_VERSION;
    ASSERT_TRUE(CeGetDBInformationByHandle(db, &info));
    EXPECT_EQ(info.infDatabase.dwNumRecords, 3u);

    DWORD index = 0;
    // Reading a record moves the position on. A seek of 0 from the current record then gives the
    // next record's CEOID, or 0 after the last, which ends the loop.
    CEOID first = CeSeekDatabaseEx(db, CEDB_SEEK_BEGINNING, 0, 0, &index);
    ASSERT_NE(first, 0u);
    std::vector<int64_t> starts;
    std::vector<CEOID> oids;
    for (CEOID at = first; at != 0; at = CeSeekDatabaseEx(db, CEDB_SEEK_CURRENT, 0, 0, &index)) {
        LPBYTE buffer = nullptr;
        DWORD size = 0;
        WORD count = 0;
        // With CEDB_ALLOWREALLOC and a null buffer, the call allocates the buffer, which the loop
        // frees with LocalFree. The null property list asks for every property.
        CEOID read = CeReadRecordPropsEx(db, CEDB_ALLOWREALLOC, &count, nullptr, &buffer, &size, nullptr);
        ASSERT_EQ(read, at);
        ASSERT_GE(count, 2);
        auto* props = reinterpret_cast<CEPROPVAL*>(buffer);
        // Property 1 is the call's start time, a FILETIME that is joined into one 64-bit value as
        // in the phone test.
        ASSERT_EQ(TypeFromPropID(props[1].propid), CEVT_FILETIME);
        starts.push_back(
            int64_t((uint64_t(props[1].val.filetime.dwHighDateTime) << 32) | props[1].val.filetime.dwLowDateTime));
        oids.push_back(read);
        EXPECT_EQ(LocalFree(buffer), nullptr);
    }
    // Records come back in the order they were made: kBase + 1 minute, kBase, kBase + 5 minutes.
    EXPECT_EQ(starts, (std::vector<int64_t>{kBase + kMinute, kBase, kBase + 5 * kMinute}));

    // Without reallocation a small buffer is refused with the size needed.
    ASSERT_EQ(CeSeekDatabaseEx(db, CEDB_SEEK_CEOID, oids[0], 0, &index), oids[0]);
    BYTE small[8];
    LPBYTE buffer = small;
    DWORD size = sizeof small;
    WORD count = 0;
    // With flags 0 the 8-byte buffer is not grown: the read returns 0 and writes the needed size
    // into size.
    EXPECT_EQ(CeReadRecordPropsEx(db, 0, &count, nullptr, &buffer, &size, nullptr), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_GT(size, sizeof small);

    // oids[2] is the third call made, the newest. Once it is deleted, the phone API's newest entry
    // is the call numbered ...0101.
    ASSERT_TRUE(CeDeleteRecord(db, oids[2]));
    EXPECT_TRUE(CloseHandle(db));
    EXPECT_TRUE(CeFlushDBVol(&volume));
    EXPECT_TRUE(CeUnmountDBVol(&volume));
    std::vector<LoggedCall> calls = ReadCallLog();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].number, u"+14255550101");
}

// Nobody reads the call log's journal yet: a phone that logs a call a second keeps only the rows of
// its last minute or two.
TEST_F(CallLogTest, TheCallLogJournalKeepsOnlyItsRecentRows) {
    VirtualClock clock;
    for (int i = 0; i < 300; ++i) {
        // The start times differ by one 100-ns unit each, while the clock moves a second per call,
        // so 300 calls span 300 seconds.
        ASSERT_NE(PutCall({kBase + i, kBase + i, 0, false, false, false, false, u"+14255550102", u"", u"", u""}), 0);
        clock.Advance(1000);
    }
    // The volume's file is opened directly with SQLite to count the journal rows kept.
    hostce::SqliteDb db(device.Root() + "/fs/pim.vol");
    hostce::Statement rows(db, "SELECT COUNT(*), MAX(seq) FROM clogjournal");
    ASSERT_TRUE(rows.Step());
    // At one row per logged second, the rows kept cannot exceed the seconds in kKeepMs + kPruneMs,
    // with a margin of 2.
    EXPECT_LE(rows.Int(0), (hostce::JournalKeeper::kKeepMs + hostce::JournalKeeper::kPruneMs) / 1000 + 2);
    // seq follows each logged call, so after 300 calls the newest row has 300.
    EXPECT_EQ(rows.Int(1), 300) << "the last row stays";
}

}  // namespace
