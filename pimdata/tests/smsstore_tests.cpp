// The SMS store over CE MAPI on fixture folders: listing with a maximum and a time bound, read
// flags, marking, counting, and deleting one message or whole folders.
#include <devicetest.h>
#include <gtest/gtest.h>
#include <hostce/time.h>
#include <messagestore.h>

#include <string>
#include <vector>

#include "framework/qorptrarray.h"
#include "framework/qorstringhelper.h"
#include "pimdata/smsstore.h"

using namespace hostce::test;

namespace {

// One minute in FILETIME units, which count 100-nanosecond ticks: 60 seconds times 10,000,000
// ticks each.
constexpr int64_t kMinute = 60LL * 10000000;
// Every fixture message is timed as an offset from this fixed start, so the tests depend only on
// the order of and the gaps between times.
constexpr int64_t kBase = 133000000000000000LL;

// Splits a 64-bit tick count into FILETIME's low and high DWORDs. Going through uint64_t makes the
// right shift a logical one.
FILETIME Ft(int64_t units) { return FILETIME{DWORD(uint64_t(units)), DWORD(uint64_t(units) >> 32)}; }

// The second listing case passes its time bound in this local form. If the conversion fails, the
// zeroed local value is returned.
FILETIME Local(int64_t utc) {
    FILETIME u = Ft(utc), local{};
    FileTimeToLocalFileTime(&u, &local);
    return local;
}

// A comparable copy of a listed SmsRecord. A null address or text becomes "<null>", so an absent
// field is told apart from an empty one.
struct Listed {
    std::u16string address, text;
    DWORD incoming, read;
    bool operator==(const Listed&) const = default;
};

class SmsStoreTest : public DeviceTest {
protected:
    // Clearing the records and destroying the store singleton gives each test a fresh store
    // instance.
    void TearDown() override {
        records.DeleteAll<SmsRecord>();
        CSmsStore::DestroyInstance();
    }
    // Runs after TearDown has already deleted the elements, so only the array's own storage is
    // left to free.
    ~SmsStoreTest() override { records.FreeStorage(); }

    // Clears the previous listing first, so At indices always refer to this call's result. A
    // negative result from the store fails the test.
    std::vector<Listed> List(int max, FILETIME bound, SmsFolderKind kind) {
        records.DeleteAll<SmsRecord>();
        EXPECT_GE(CSmsStore::Instance()->List(&records, max, bound, kind), 0);
        std::vector<Listed> listed;
        for (int i = 0; i < records.GetCount(); ++i) {
            auto* r = static_cast<SmsRecord*>(records.GetAt(i));
            listed.push_back(
                {r->address ? r->address : u"<null>", r->text ? r->text : u"<null>", r->incoming, r->read});
        }
        return listed;
    }
    // The record is owned by records and becomes invalid at the next List call or at TearDown.
    SmsRecord* At(int i) { return static_cast<SmsRecord*>(records.GetAt(i)); }

    // Holds the SmsRecords of the latest List call, in the order the store returned them.
    CQorPtrArray records{0, 8};
};

// Six received messages one minute apart; only the odd ones (1, 3, 5) are read.
TEST_F(SmsStoreTest, ListsNewestFirstWithMaximumAndBound) {
    for (int i = 0; i < 6; ++i) {
        // Message i has address +1425555010i and text "ini", so the expected rows can be matched
        // to i.
        PutReceivedSms(u"+1425555010" + std::u16string(1, char16_t(u'0' + i)),
                       u"in" + std::u16string(1, char16_t(u'0' + i)), kBase + i * kMinute, i % 2 == 1);
    }
    // One sent message with two recipients is listed once, under the second recipient's address.
    PutSentSms(kSentItems, {u"+14255550200", u"+14255550201"}, u"out", kBase);
    // An outbox message with no recipient lists its address as "<null>".
    PutSentSms(kOutbox, {}, u"queued", kBase + kMinute);

    struct Case {
        int max;
        FILETIME bound;
        SmsFolderKind kind;
        std::vector<Listed> want;
    };
    // With max 2, only the two newest come back: in5 (read) and in4 (unread). The bound at
    // kBase+3min keeps only messages after it, so in3, timed exactly at the bound, is left out.
    // The outgoing case asks for 5 but gets the single queued message.
    const Case cases[] = {
        {2, {}, kSmsFolderReceived, {{u"+14255550105", u"in5", 1, 1}, {u"+14255550104", u"in4", 1, 0}}},
        {0,
         Local(kBase + 3 * kMinute),
         kSmsFolderReceived,
         {{u"+14255550105", u"in5", 1, 1}, {u"+14255550104", u"in4", 1, 0}}},
        {0, {}, kSmsFolderSent, {{u"+14255550201", u"out", 0, 1}}},
        {5, {}, kSmsFolderOutgoing, {{u"<null>", u"queued", 0, 1}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(List(c.max, c.bound, c.kind), c.want) << "max " << c.max << " kind " << c.kind;
    // A maximum of 5 caps six messages at five; a maximum of 0 sets no cap.
    EXPECT_EQ(List(5, {}, kSmsFolderReceived).size(), 5u);
    EXPECT_EQ(List(0, {}, kSmsFolderReceived).size(), 6u);
}

// Five unread messages except message 3. Newest first, the listing order is messages 4, 3, 2, 1,
// 0.
TEST_F(SmsStoreTest, MarksTheNewestUnreadAndNothingForACountOfZero) {
    for (int i = 0; i < 5; ++i) PutReceivedSms(u"+14255550100", u"m", kBase + i * kMinute, i == 3);
    CSmsStore* store = CSmsStore::Instance();
    // The phone's unread count may be 0: nothing is marked then (nor for a negative count).
    EXPECT_EQ(store->MarkNewestRead(0), S_OK);
    EXPECT_EQ(store->MarkNewestRead(-1), S_OK);
    // Index 4 is message 0, the oldest, which neither count of 0 nor -1 touched.
    EXPECT_EQ(List(0, {}, kSmsFolderReceived)[4].read, 0u);
    // Three unread messages are marked, newest first, skipping those already read. Only index 4,
    // message 0, keeps read 0.
    ASSERT_EQ(store->MarkNewestRead(3), S_OK);
    std::vector<DWORD> read;
    for (const Listed& l : List(0, {}, kSmsFolderReceived)) read.push_back(l.read);
    EXPECT_EQ(read, (std::vector<DWORD>{1, 1, 1, 1, 0}));  // 4 and 2, 1 marked; 3 was read already
}

TEST_F(SmsStoreTest, MarkReadAndRefreshFindTheMessageOfARecord) {
    PutReceivedSms(u"+14255550101", u"a", kBase);
    // The returned oid identifies message "b" in the fixture's inbox.
    int64_t second = PutReceivedSms(u"+14255550102", u"b", kBase + kMinute);
    List(0, {}, kSmsFolderReceived);
    ASSERT_EQ(records.GetCount(), 2);
    // Newest first, so record 0 is message "b".
    SmsRecord* newest = At(0);
    EXPECT_EQ(CSmsStore::Instance()->MarkRead(newest), S_OK);
    EXPECT_EQ(newest->read, 1u);
    // Only the fixture's inbox entry with b's oid became read; a's stays unread.
    EXPECT_TRUE(SmsInFolder(kInbox)[0].read);
    EXPECT_EQ(SmsInFolder(kInbox)[0].oid, second);
    EXPECT_FALSE(SmsInFolder(kInbox)[1].read);

    // The other record learns its message was read elsewhere.
    CSmsStore::Instance()->MarkNewestRead(1);
    // The store now has "a" read, but the record keeps its listed flag until RefreshReadFlags
    // updates it.
    SmsRecord* older = At(1);
    ASSERT_EQ(older->read, 0u);
    EXPECT_EQ(CSmsStore::Instance()->RefreshReadFlags(&records), S_OK);
    EXPECT_EQ(older->read, 1u);
}

// Records listed from the store carry their message's entry identifier and are looked up by it; a
// record made by hand is matched by time and sender, and one whose message went stays as it was.
TEST_F(SmsStoreTest, RefreshLooksListedRecordsUpByEntryAndOthersByTimeAndSender) {
    PutReceivedSms(u"+14255550101", u"a", kBase);
    PutReceivedSms(u"+14255550102", u"b", kBase + kMinute);
    PutReceivedSms(u"+14255550103", u"c", kBase + 2 * kMinute);
    List(0, {}, kSmsFolderReceived);
    ASSERT_EQ(records.GetCount(), 3);
    // Every listed record carries a non-empty entry id, and different messages' ids differ.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(At(i)->entryId && At(i)->entryIdSize > 0) << i;
    EXPECT_FALSE(At(0)->SameEntry(*At(1)));
    // CopyFrom carries the entry id over, so the copy still matches its source.
    SmsRecord copy;
    copy.Init();
    copy.CopyFrom(*At(1));
    EXPECT_TRUE(copy.SameEntry(*At(1)));

    // This record has no entry id; its address and time are those of message "a", so only a
    // time-and-sender match can find it.
    auto* byHand = new SmsRecord;
    byHand->Init();
    byHand->address = CQorStringHelper::Duplicate(u"+14255550101");
    byHand->time = Ft(kBase);
    byHand->read = 0;
    // Removes message "c" from the store while its record stays in records. Then the two messages
    // left, "b" and "a", are marked read.
    ASSERT_EQ(CSmsStore::Instance()->DeleteMessage(At(0)), 0);
    CSmsStore::Instance()->MarkNewestRead(2);
    // gone is c's record and read is b's; both belong to records, which TearDown clears.
    SmsRecord* gone = At(0);
    SmsRecord* read = At(1);
    // some only borrows these pointers. It is emptied before its storage is freed, and byHand is
    // deleted at the end.
    CQorPtrArray some(0, 8);
    some.Add(gone);
    some.Add(read);
    some.Add(byHand);
    EXPECT_EQ(CSmsStore::Instance()->RefreshReadFlags(&some), S_OK);
    EXPECT_EQ(gone->read, 0u);
    EXPECT_EQ(read->read, 1u);
    // byHand was matched to message "a" by time and sender, which was just marked read.
    EXPECT_EQ(byHand->read, 1u);
    some.RemoveAll();
    some.FreeStorage();
    delete byHand;
}

// Two received messages (one read), two in Sent Items and one in the outbox.
TEST_F(SmsStoreTest, CountsTheReceivedAndBothSentFolders) {
    PutReceivedSms(u"+14255550101", u"a", kBase);
    PutReceivedSms(u"+14255550102", u"b", kBase, true);
    PutSentSms(kSentItems, {u"+1"}, u"b", kBase);
    PutSentSms(kSentItems, {u"+2"}, u"c", kBase);
    PutSentSms(kOutbox, {u"+3"}, u"d", kBase);
    // Each output is preset to 9, so an output the store leaves unwritten shows up as a mismatch.
    ULONG received = 9, sent = 9, unread = 9;
    EXPECT_EQ(CSmsStore::Instance()->CountReceived(&received), S_OK);
    EXPECT_EQ(CSmsStore::Instance()->CountSent(&sent), S_OK);
    EXPECT_EQ(CSmsStore::Instance()->CountUnread(&unread), S_OK);
    EXPECT_EQ(received, 2u);
    // The sent count covers both Sent Items and the outbox: 2 + 1.
    EXPECT_EQ(sent, 3u);
    EXPECT_EQ(unread, 1u);
}

TEST_F(SmsStoreTest, DeletesSentAndOutgoingMessagesByTheKeyTheyAreListedWith) {
    PutSentSms(kSentItems, {u"+14255550201"}, u"sent", kBase);
    PutSentSms(kOutbox, {u"+14255550202"}, u"queued", kBase + kMinute);
    // The sent listing holds only the Sent Items message; the queued one is listed under
    // kSmsFolderOutgoing.
    List(0, {}, kSmsFolderSent);
    ASSERT_EQ(records.GetCount(), 1);
    EXPECT_EQ(CSmsStore::Instance()->DeleteMessage(At(0)), 0);
    EXPECT_TRUE(SmsInFolder(kSentItems).empty());
    List(0, {}, kSmsFolderOutgoing);
    EXPECT_EQ(CSmsStore::Instance()->DeleteMessage(At(0)), 0);
    EXPECT_TRUE(SmsInFolder(kOutbox).empty());
    // Gone from the store: all three folders are tried and none holds it, which is no failure.
    EXPECT_EQ(CSmsStore::Instance()->DeleteMessage(At(0)), kSmsNotHeld);
}

TEST_F(SmsStoreTest, AMessageWithoutSenderNeitherCrashesNorMatchesAnotherAddress) {
    // The outgoing message has no sender column at all; at the same time as the received one.
    PutSentSms(kOutbox, {u"+14255550300"}, u"queued", kBase);
    // The outbox message has the same time as this received one, so matching by time alone would
    // hit it.
    PutReceivedSms(u"+14255550101", u"in", kBase);
    // Stored with an empty sender, it is listed with a null address.
    PutReceivedSms(u"", u"anonymous", kBase + kMinute);
    List(0, {}, kSmsFolderReceived);
    ASSERT_EQ(records.GetCount(), 2);
    // The anonymous message is newer, so it comes first and has no address.
    EXPECT_EQ(At(0)->address, nullptr);
    // The copies keep the listed entry ids, and the deletes go through them.
    SmsRecord anonymous, known;
    anonymous.Init();
    known.Init();
    anonymous.CopyFrom(*At(0));
    known.CopyFrom(*At(1));
    EXPECT_EQ(CSmsStore::Instance()->DeleteMessage(&known), 0);
    EXPECT_EQ(CSmsStore::Instance()->DeleteMessage(&anonymous), 0);
    EXPECT_TRUE(SmsInFolder(kInbox).empty());
    // Only the inbox emptied; the outbox message at the same time was not taken.
    EXPECT_EQ(SmsInFolder(kOutbox).size(), 1u);
}

TEST_F(SmsStoreTest, AFailedDeleteIsReportedAsAFailure) {
    PutReceivedSms(u"+14255550101", u"in", kBase);
    List(0, {}, kSmsFolderReceived);
    // From here on, the fixture's deletes fail until this is switched back off.
    FailSmsDeletes(true);
    EXPECT_LT(CSmsStore::Instance()->DeleteFromFolder(At(0), kSmsFolderReceived), 0);
    // Held but not deleted: a failure, not "gone already".
    EXPECT_LT(CSmsStore::Instance()->DeleteMessage(At(0)), 0);
    EXPECT_LT(CSmsStore::Instance()->DeleteAllInFolder(kSmsFolderReceived), 0);
    // The first folder fails: the rest stay and the failure is the result.
    PutSentSms(kSentItems, {u"+1"}, u"out", kBase);
    EXPECT_LT(CSmsStore::Instance()->DeleteAll(), 0);
    FailSmsDeletes(false);
    // With deletes working again, both folders still hold their message: none of the failed calls
    // removed anything.
    EXPECT_EQ(SmsInFolder(kInbox).size(), 1u);
    EXPECT_EQ(SmsInFolder(kSentItems).size(), 1u);
}

TEST_F(SmsStoreTest, DeletingAFolderDeletesEveryMessage) {
    for (int i = 0; i < 5; ++i) PutReceivedSms(u"+14255550101", u"in", kBase + i * kMinute);
    for (int i = 0; i < 3; ++i) PutSentSms(kSentItems, {u"+1"}, u"out", kBase + i * kMinute);
    PutSentSms(kOutbox, {u"+1"}, u"queued", kBase);
    // Only the received folder is emptied; the Sent Items and outbox messages remain for
    // DeleteAll.
    EXPECT_EQ(CSmsStore::Instance()->DeleteAllInFolder(kSmsFolderReceived), S_OK);
    EXPECT_TRUE(SmsInFolder(kInbox).empty());
    EXPECT_EQ(SmsInFolder(kSentItems).size(), 3u);
    EXPECT_EQ(CSmsStore::Instance()->DeleteAll(), S_OK);
    EXPECT_TRUE(SmsInFolder(kSentItems).empty());
    EXPECT_TRUE(SmsInFolder(kOutbox).empty());
}

}  // namespace
