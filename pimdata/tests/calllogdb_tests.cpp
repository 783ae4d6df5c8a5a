// Deleting calls through the call log's database: the empty log, one key among three, two records
// of one key, records without a key, deletions that fail, and what the phone API reads afterwards.
#include <calllogstore.h>
#include <devicetest.h>
#include <gtest/gtest.h>
#include <hostce/kernel.h>
#include <hostce/windbase.h>

#include <vector>

#include "pimdata/calllogdb.h"

using namespace hostce::test;

namespace {

constexpr int64_t kMinute = 60LL * 10000000;
constexpr int64_t kBase = 133000000000000000LL;

FILETIME Ft(int64_t units) { return FILETIME{DWORD(uint64_t(units)), DWORD(uint64_t(units) >> 32)}; }

LoggedCall Call(int64_t start, const char16_t* number) {
    LoggedCall call;
    call.start = start;
    call.end = start + kMinute;
    call.number = number;
    return call;
}

std::vector<std::u16string> Numbers() {
    std::vector<std::u16string> numbers;
    for (const LoggedCall& call : ReadCallLog()) numbers.push_back(call.number);
    return numbers;
}

// Writes a record as another writer might, straight through the database calls.
void PutRawRecord(std::vector<CEPROPVAL> props) {
    CEGUID volume;
    ASSERT_TRUE(CeMountDBVol(&volume, u"\\pim.vol", OPEN_ALWAYS));
    HANDLE db = CeOpenDatabaseEx2(&volume, nullptr, u"clog.db", nullptr, 0, nullptr);
    ASSERT_NE(db, INVALID_HANDLE_VALUE);
    EXPECT_NE(CeWriteRecordProps(db, 0, WORD(props.size()), props.data()), 0u);
    CloseHandle(db);
    CeUnmountDBVol(&volume);
}

using CallLogDbTest = DeviceTest;

TEST_F(CallLogDbTest, DeletesTheEntryOfAKeyAndNothingForAnUnknownKey) {
    PutCall(Call(kBase, u"+1"));
    PutCall(Call(kBase + kMinute, u"+2"));
    PutCall(Call(kBase + 2 * kMinute, u"+3"));
    FILETIME unknown = Ft(kBase + 9 * kMinute), middle = Ft(kBase + kMinute);
    EXPECT_EQ(CCallLogDb::DeleteEntry(&unknown), S_OK);
    EXPECT_EQ(Numbers(), (std::vector<std::u16string>{u"+3", u"+2", u"+1"}));
    EXPECT_EQ(CCallLogDb::DeleteEntry(&middle), S_OK);
    EXPECT_EQ(Numbers(), (std::vector<std::u16string>{u"+3", u"+1"}));
}

// What was logged after a record is told in the order it was logged, whatever the starts; a record
// gone from the log can tell nothing.
TEST_F(CallLogDbTest, StartsAfterARecordFollowTheLogsOwnOrder) {
    // A phone that never logged a call has no volume yet.
    CEOID last = 99;
    EXPECT_TRUE(FAILED(CCallLogDb::LastRecord(&last)));
    EXPECT_EQ(last, 0u);
    std::vector<FILETIME> starts;
    EXPECT_TRUE(FAILED(CCallLogDb::StartsAfter(&last, &starts)));
    EXPECT_TRUE(starts.empty());

    int64_t first = PutCall(Call(kBase + 5 * kMinute, u"+1"));
    auto startsOf = [](const std::vector<FILETIME>& times) {
        std::vector<int64_t> out;
        for (const FILETIME& t : times) out.push_back((int64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime);
        return out;
    };
    last = 0;
    EXPECT_EQ(CCallLogDb::StartsAfter(&last, &starts), S_OK);
    EXPECT_EQ(startsOf(starts), std::vector<int64_t>{kBase + 5 * kMinute});
    EXPECT_EQ(last, CEOID(first));

    PutCall(Call(kBase + 9 * kMinute, u"+2"));
    int64_t third = PutCall(Call(kBase + 7 * kMinute, u"+3"));
    starts.clear();
    EXPECT_EQ(CCallLogDb::StartsAfter(&last, &starts), S_OK);
    EXPECT_EQ(startsOf(starts), (std::vector<int64_t>{kBase + 9 * kMinute, kBase + 7 * kMinute}));
    EXPECT_EQ(last, CEOID(third));
    CEOID newest = 0;
    EXPECT_EQ(CCallLogDb::LastRecord(&newest), S_OK);
    EXPECT_EQ(newest, CEOID(third));
    starts.clear();
    EXPECT_EQ(CCallLogDb::StartsAfter(&last, &starts), S_OK);
    EXPECT_TRUE(starts.empty());

    FILETIME key = Ft(kBase + 7 * kMinute);
    ASSERT_EQ(CCallLogDb::DeleteEntry(&key), S_OK);
    PutCall(Call(kBase + 11 * kMinute, u"+4"));
    EXPECT_EQ(CCallLogDb::StartsAfter(&last, &starts), S_FALSE);
    EXPECT_TRUE(starts.empty());
    // Emptied: nothing after the beginning.
    ASSERT_EQ(CCallLogDb::DeleteAll(), S_OK);
    last = 0;
    EXPECT_EQ(CCallLogDb::StartsAfter(&last, &starts), S_OK);
    EXPECT_TRUE(starts.empty());
    EXPECT_EQ(CCallLogDb::LastRecord(&last), S_OK);
    EXPECT_EQ(last, 0u);
}

TEST_F(CallLogDbTest, TwoEntriesOfOneKeyLoseTheFirstInDatabaseOrder) {
    PutCall(Call(kBase, u"+first"));
    PutCall(Call(kBase, u"+second"));
    FILETIME key = Ft(kBase);
    EXPECT_EQ(CCallLogDb::DeleteEntry(&key), S_OK);
    EXPECT_EQ(Numbers(), (std::vector<std::u16string>{u"+second"}));
}

TEST_F(CallLogDbTest, RecordsWithoutATimeSecondAreNeverAKey) {
    FILETIME key = Ft(5);
    CEPROPVAL one{};
    one.propid = 0x00010013;
    CEPROPVAL text[2] = {one, {}};
    text[1].propid = 0x0002001F;
    text[1].val.lpwstr = const_cast<LPWSTR>(u"x");
    CEPROPVAL number[2] = {one, {}};
    number[1].propid = 0x00020003;
    number[1].val.lVal = 5;  // the same low word as the key, zero above
    PutRawRecord({one});
    PutRawRecord({text[0], text[1]});
    PutRawRecord({number[0], number[1]});
    PutCall(Call(5, u"+keyed"));
    EXPECT_EQ(CCallLogDb::DeleteEntry(&key), S_OK);
    EXPECT_TRUE(Numbers().empty());
    // The three records without a key are still there.
    EXPECT_EQ(CCallLogDb::DeleteAll(), S_OK);
}

TEST_F(CallLogDbTest, EmptyLogDeletesNothingAndDeleteAllReportsTheLastError) {
    FILETIME key = Ft(kBase);
    // No volume at all: the mount's error.
    EXPECT_EQ(CCallLogDb::DeleteEntry(&key), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    PutCall(Call(kBase, u"+1"));
    ASSERT_EQ(CCallLogDb::DeleteAll(), S_OK);
    EXPECT_TRUE(Numbers().empty());
    EXPECT_EQ(CCallLogDb::DeleteEntry(&key), S_OK);
    EXPECT_EQ(CCallLogDb::DeleteAll(), HRESULT_FROM_WIN32(ERROR_NO_MORE_ITEMS));
}

TEST_F(CallLogDbTest, ARecordThatCannotBeDeletedEndsTheWalkWithItsError) {
    PutCall(Call(kBase, u"+1"));
    PutCall(Call(kBase + kMinute, u"+2"));
    FailCallLogDeletes(true);
    EXPECT_EQ(CCallLogDb::DeleteAll(), HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
    FILETIME key = Ft(kBase);
    EXPECT_EQ(CCallLogDb::DeleteEntry(&key), HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
    FailCallLogDeletes(false);
    EXPECT_EQ(Numbers().size(), 2u);
}

TEST_F(CallLogDbTest, AnInformationReadFailingWithoutACodeIsAFailure) {
    PutCall(Call(kBase, u"+1"));
    FailCallLogInformation(true);
    FILETIME key = Ft(kBase);
    EXPECT_EQ(CCallLogDb::DeleteEntry(&key), E_FAIL);
    EXPECT_EQ(CCallLogDb::DeleteAll(), E_FAIL);
    FailCallLogInformation(false);
    EXPECT_EQ(Numbers().size(), 1u);
}

}  // namespace
