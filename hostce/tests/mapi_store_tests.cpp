// The SMS message store through CE MAPI: stores, folders, sorted live contents tables, missing
// columns, recipients, changes and the unread count in the phone's state values.
#include <devicetest.h>
#include <hostce/mapi.h>
#include <statevalues.h>
#include <virtualclock.h>

#include <cstring>
#include <string>
#include <vector>

#include "db/journalkeeper.h"
#include "db/sqlitedb.h"
#include "device/device.h"
#include "mapi/smsdb.h"

using hostce::test::ReadDword;

namespace {

// Path of the state value whose "Count" entry the tests read as the unread-SMS count.
constexpr char16_t kUnreadKey[] = u"System\\State\\Messages\\SMS\\Unread";
// One minute as a count of delivery-time units; the tests space deliveries by it so that the sort
// order is known.
constexpr int64_t kMinute = 60LL * 10000000;
constexpr int64_t kBase = 133000000000000000LL;

// The tests write messages through the device's SMS store directly, then check what MAPI shows of
// them.
hostce::SmsDb& Db() { return hostce::Device::Current()->Service<hostce::SmsDb>(); }

// Saves a message already marked read, so it never adds to an unread count; the folder defaults to
// sent, and the return value is used as the message's oid.
int64_t Sent(const std::u16string& to, const std::u16string& text, int64_t when, int folder = hostce::kSmsSent) {
    hostce::SmsMessage message;
    message.folder = folder;
    message.subject = text;
    message.delivery = when;
    message.flags = MSGFLAG_READ;
    // The one recipient gets the same string in both of its fields; the recipient-table test reads
    // the address back from column 1.
    message.recipients.push_back({to, to});
    return Db().Save(message);
}

class MapiTest : public hostce::test::DeviceTest {
protected:
    // MAPIInitialize must come before MAPILogonEx; the LogonNeedsTheLibraryInitialised test shows
    // the logon fails without it.
    void SetUp() override {
        ASSERT_EQ(MAPIInitialize(nullptr), S_OK);
        ASSERT_EQ(MAPILogonEx(0, nullptr, nullptr, 0, &session), S_OK);
    }
    void TearDown() override {
        // The store is released before the session logs off, and MAPIUninitialize runs last to
        // balance MAPIInitialize.
        if (store) store->Release();
        if (session) {
            session->Logoff(0, 0, 0);
            session->Release();
        }
        MAPIUninitialize();
    }

    // Opens the store named "SMS" from the session's store table.
    void OpenSms() {
        IMAPITable* table = nullptr;
        ASSERT_EQ(session->GetMsgStoresTable(0, &table), S_OK);
        for (;;) {
            LPSRowSet rows = nullptr;
            // One row is read per call until a call returns none; column 0 is read as the display
            // name and column 1 as the entry ID of the store.
            ASSERT_EQ(table->QueryRows(1, 0, &rows), S_OK);
            if (rows->cRows == 0) {
                FreeProws(rows);
                break;
            }
            SPropValue* props = rows->aRow[0].lpProps;
            if (props[0].ulPropTag == PR_DISPLAY_NAME && std::u16string(props[0].Value.lpszW) == u"SMS") {
                ASSERT_EQ(
                    session->OpenMsgStore(0, props[1].Value.bin.cb, reinterpret_cast<LPENTRYID>(props[1].Value.bin.lpb),
                                          nullptr, 0, &store),
                    S_OK);
            }
            FreeProws(rows);
        }
        table->Release();
        // If no row named "SMS", store stays null and this assertion fails.
        ASSERT_NE(store, nullptr);
    }

    IMAPIFolder* OpenFolder(ULONG storeProp) {
        // Asks the store for one property, such as PR_CE_IPM_INBOX_ENTRYID, that holds the wanted
        // folder's entry ID.
        SizedSPropTagArray(1, tags) = {1, {storeProp}};
        ULONG count = 0;
        LPSPropValue value = nullptr;
        EXPECT_EQ(store->GetProps(reinterpret_cast<LPSPropTagArray>(&tags), 0, &count, &value), S_OK);
        ULONG type = 0;
        IUnknown* folder = nullptr;
        EXPECT_EQ(store->OpenEntry(value->Value.bin.cb, reinterpret_cast<LPENTRYID>(value->Value.bin.lpb), nullptr, 0,
                                   &type, &folder),
                  S_OK);
        // The entry ID bytes live in value, so value is freed only after OpenEntry has used them.
        MAPIFreeBuffer(value);
        EXPECT_EQ(type, ULONG(MAPI_FOLDER));
        return static_cast<IMAPIFolder*>(folder);
    }

    // The subjects of a folder's rows, newest first, read one row at a time.
    std::vector<std::u16string> Subjects(IMAPITable* table) {
        std::vector<std::u16string> subjects;
        // Reading starts at the table's current cursor, not its beginning, so after a SeekRow only
        // the rows past the cursor come back.
        for (;;) {
            LPSRowSet rows = nullptr;
            if (table->QueryRows(1, 0, &rows) != S_OK || rows->cRows == 0) {
                FreeProws(rows);
                return subjects;
            }
            // Index 2 is PR_SUBJECT in the column set NewestFirst applies.
            subjects.push_back(rows->aRow[0].lpProps[2].Value.lpszW);
            FreeProws(rows);
        }
    }

    IMAPISession* session = nullptr;
    IMsgStore* store = nullptr;
};

IMAPITable* NewestFirst(IMAPIFolder* folder) {
    IMAPITable* table = nullptr;
    EXPECT_EQ(folder->GetContentsTable(0, &table), S_OK);
    // One sort key, no categories and none expanded: rows are ordered by delivery time, latest
    // first.
    SizedSSortOrderSet(1, sort) = {1, 0, 0, {{PR_MESSAGE_DELIVERY_TIME, TABLE_SORT_DESCEND}}};
    EXPECT_EQ(table->SortTable(reinterpret_cast<LPSSortOrderSet>(&sort), 0), S_OK);
    // The tests index rows by this order: 0 entry ID, 1 sender name, 2 subject, 3 delivery time, 4
    // flags.
    SizedSPropTagArray(5, columns) = {
        5, {PR_ENTRYID, PR_SENDER_NAME, PR_SUBJECT, PR_MESSAGE_DELIVERY_TIME, PR_MESSAGE_FLAGS}};
    EXPECT_EQ(table->SetColumns(reinterpret_cast<LPSPropTagArray>(&columns), 0), S_OK);
    return table;
}

TEST(Mapi, LogonNeedsTheLibraryInitialised) {
    hostce::test::TempDevice device;
    // Preset to non-null to prove that the refused logon writes null.
    IMAPISession* session = reinterpret_cast<IMAPISession*>(1);
    EXPECT_EQ(MAPILogonEx(0, nullptr, nullptr, 0, &session), MAPI_E_NOT_INITIALIZED);
    EXPECT_EQ(session, nullptr);
}

TEST_F(MapiTest, ContentsTableListsNewestFirstAndFollowsDeletions) {
    Db().Deliver(u"+14255550101", u"first", kBase);
    // Messages are delivered out of order, so the expected order can only come from sorting on
    // delivery time.
    Db().Deliver(u"+14255550102", u"third", kBase + 2 * kMinute);
    Db().Deliver(u"+14255550103", u"second", kBase + kMinute);
    OpenSms();
    IMAPIFolder* inbox = OpenFolder(PR_CE_IPM_INBOX_ENTRYID);
    IMAPITable* table = NewestFirst(inbox);
    EXPECT_EQ(Subjects(table), (std::vector<std::u16string>{u"third", u"second", u"first"}));

    // A table follows the folder: a message deleted before the cursor moves the rest up by one.
    ASSERT_EQ(table->SeekRow(BOOKMARK_BEGINNING, 1, nullptr), S_OK);
    // This fetches the newest received message, "third", the row the cursor has already passed.
    auto newest = Db().Rows(hostce::kSmsReceived, hostce::SmsOrder::DeliveryDescending, 0, 1);
    ASSERT_TRUE(Db().Delete(newest[0].oid));
    // After the seek the cursor sat at 1 on "second"; deleting "third" above it moves both rows
    // up, so the cursor now stands on "first" and only that row remains.
    EXPECT_EQ(Subjects(table), (std::vector<std::u16string>{u"first"}));
    table->Release();
    inbox->Release();
}

TEST_F(MapiTest, ColumnAMessageLacksComesBackAsAnError) {
    Sent(u"+14255550111", u"hello", kBase);
    OpenSms();
    IMAPIFolder* sent = OpenFolder(PR_IPM_SENTMAIL_ENTRYID);
    IMAPITable* table = NewestFirst(sent);
    LPSRowSet rows = nullptr;
    ASSERT_EQ(table->QueryRows(10, 0, &rows), S_OK);
    ASSERT_EQ(rows->cRows, 1u);
    SPropValue* props = rows->aRow[0].lpProps;
    // A sent message has no sender, so that column comes back with the PT_ERROR type and
    // MAPI_E_NOT_FOUND instead of a value.
    EXPECT_EQ(props[1].ulPropTag, ULONG(PROP_TAG(PT_ERROR, PROP_ID(PR_SENDER_NAME))));
    EXPECT_EQ(props[1].Value.err, MAPI_E_NOT_FOUND);
    // The flags column shows the MSGFLAG_READ that Sent stored.
    EXPECT_EQ(props[4].Value.l, MSGFLAG_READ);

    // The message's recipient table names the address it went to.
    ULONG type = 0;
    IUnknown* opened = nullptr;
    ASSERT_EQ(store->OpenEntry(props[0].Value.bin.cb, reinterpret_cast<LPENTRYID>(props[0].Value.bin.lpb), nullptr, 0,
                               &type, &opened),
              S_OK);
    // The row set owns the entry ID bytes, so it is freed only after OpenEntry has used them.
    FreeProws(rows);
    auto* message = static_cast<IMessage*>(opened);
    IMAPITable* recipients = nullptr;
    ASSERT_EQ(message->GetRecipientTable(0, &recipients), S_OK);
    ASSERT_EQ(recipients->QueryRows(5, 0, &rows), S_OK);
    ASSERT_EQ(rows->cRows, 1u);
    EXPECT_EQ(std::u16string(rows->aRow[0].lpProps[1].Value.lpszW), u"+14255550111");
    FreeProws(rows);
    recipients->Release();

    // Opened without MAPI_MODIFY, the message refuses changes.
    SPropValue flags{PR_MESSAGE_FLAGS, 0, {}};
    EXPECT_EQ(message->SetProps(1, &flags, nullptr), MAPI_E_NO_ACCESS);
    message->Release();
    table->Release();
    sent->Release();
}

TEST_F(MapiTest, ArrivingMessagesRaiseTheUnreadCountAndMarkingReadLowersIt) {
    // No message has arrived yet, so the count starts at zero.
    EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, kUnreadKey, u"Count"), 0u);
    int64_t first = Db().Deliver(u"+14255550101", u"one", kBase);
    Db().Deliver(u"+14255550102", u"two", kBase + kMinute);
    // Each delivered message arrives unread, so two deliveries raise the count to 2.
    EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, kUnreadKey, u"Count"), 2u);

    OpenSms();
    std::string id(16, '\0');
    {
        IMAPIFolder* inbox = OpenFolder(PR_CE_IPM_INBOX_ENTRYID);
        SizedSPropTagArray(1, tags) = {1, {PR_CONTENT_COUNT}};
        ULONG count = 0;
        LPSPropValue value = nullptr;
        EXPECT_EQ(inbox->GetProps(reinterpret_cast<LPSPropTagArray>(&tags), 0, &count, &value), S_OK);
        EXPECT_EQ(value->Value.l, 2);
        MAPIFreeBuffer(value);
        IMAPITable* table = NewestFirst(inbox);
        // Skipping the newest row, "two", puts the cursor on "one", whose oid is first.
        ASSERT_EQ(table->SeekRow(BOOKMARK_BEGINNING, 1, nullptr), S_OK);
        LPSRowSet rows = nullptr;
        ASSERT_EQ(table->QueryRows(1, 0, &rows), S_OK);
        // The 16-byte entry ID is copied out because the row set is freed before the message is
        // opened.
        id.assign(reinterpret_cast<char*>(rows->aRow[0].lpProps[0].Value.bin.lpb), 16);
        FreeProws(rows);
        table->Release();
        inbox->Release();
    }
    ULONG type = 0;
    IUnknown* opened = nullptr;
    // MAPI_MODIFY is what lets SetProps succeed here, while the same call on a message opened
    // without it is refused.
    ASSERT_EQ(store->OpenEntry(16, reinterpret_cast<LPENTRYID>(id.data()), nullptr, MAPI_MODIFY, &type, &opened), S_OK);
    auto* message = static_cast<IMessage*>(opened);
    SPropValue flags{PR_MESSAGE_FLAGS, 0, {}};
    flags.Value.l = MSGFLAG_READ;
    EXPECT_EQ(message->SetProps(1, &flags, nullptr), S_OK);
    message->Release();
    EXPECT_EQ(Db().Get(first)->flags, ULONG(MSGFLAG_READ));
    // Marking one of the two unread messages as read lowers the count to 1.
    EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, kUnreadKey, u"Count"), 1u);
}

// The store keeps each folder's message and unread counts as messages come, are marked, move and
// go, and a store made before it kept them is counted when it is opened.
TEST_F(MapiTest, TheFolderCountsFollowEveryChangeAndAnOlderStoreIsCountedOnOpen) {
    hostce::SqliteDb db(hostce::Device::Current()->FsRoot() + "/pim.vol");
    // Counts straight from the table as a check on the store's own counts: rows of the folder, or
    // only those whose lowest flag bit is clear; -1 means the query gave no row.
    auto counted = [&](int folder, bool unreadOnly) {
        hostce::Statement st(db, unreadOnly ? "SELECT COUNT(*) FROM smsmessages WHERE folder = ? AND (flags & 1) = 0"
                                            : "SELECT COUNT(*) FROM smsmessages WHERE folder = ?");
        st.Bind(1, int64_t(folder));
        return st.Step() ? st.Int(0) : -1;
    };
    auto expectCounts = [&](const char* step) {
        for (int folder : {hostce::kSmsReceived, hostce::kSmsOutgoing, hostce::kSmsSent}) {
            EXPECT_EQ(Db().Unread(folder), counted(folder, true)) << step << ", folder " << folder;
            EXPECT_EQ(Db().Count(folder), counted(folder, false)) << step << ", folder " << folder;
        }
    };
    int64_t a = Db().Deliver(u"+14255550101", u"one", kBase);
    int64_t b = Db().Deliver(u"+14255550102", u"two", kBase + kMinute);
    Db().Deliver(u"+14255550103", u"three", kBase + 2 * kMinute);
    Sent(u"+14255550111", u"read already", kBase);
    expectCounts("delivered");
    // All three delivered messages are unread; the sent one was saved as read.
    EXPECT_EQ(Db().Unread(hostce::kSmsReceived), 3);

    hostce::SmsMessage message = *Db().Get(a);
    message.flags = MSGFLAG_READ;
    // Saving an existing message returns its own oid, so this updates a rather than adding a row.
    ASSERT_EQ(Db().Save(message), a);
    expectCounts("marked read");
    message.flags = 0;
    message.folder = hostce::kSmsOutgoing;
    // Moving a, now unread again, to the outgoing folder must take it out of the received folder's
    // counts and add it to outgoing.
    ASSERT_EQ(Db().Save(message), a);
    expectCounts("moved unread");
    ASSERT_TRUE(Db().Delete(b));
    expectCounts("deleted");
    // Received now holds only "three", unread, and outgoing holds a, unread too; the state value
    // reads 1, not 2, so it follows the received folder alone.
    EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, kUnreadKey, u"Count"), 1u);

    // A store from before the counts: the next store opened on it counts what is there.
    ASSERT_TRUE(
        db.Exec("DROP TRIGGER smsunread_insert; DROP TRIGGER smsunread_delete; "
                "DROP TRIGGER smsunread_update; DROP TABLE smsunread; DROP TRIGGER smscount_insert; "
                "DROP TRIGGER smscount_delete; DROP TRIGGER smscount_update; DROP TABLE smscount;"));
    // A new SmsDb on the same device must count the rows it finds: received has "three", outgoing
    // has a, sent has "read already", one each.
    hostce::SmsDb reopened(*hostce::Device::Current());
    ASSERT_TRUE(reopened.Ok());
    EXPECT_EQ(reopened.Unread(hostce::kSmsReceived), 1);
    EXPECT_EQ(reopened.Unread(hostce::kSmsOutgoing), 1);
    EXPECT_EQ(reopened.Count(hostce::kSmsReceived), 1);
    EXPECT_EQ(reopened.Count(hostce::kSmsOutgoing), 1);
    EXPECT_EQ(reopened.Count(hostce::kSmsSent), 1);
    reopened.Deliver(u"+14255550104", u"four", kBase + 3 * kMinute);
    expectCounts("after the reopening");
    // The delivery through the reopened store is counted as well: "three" and "four" make 2
    // unread.
    EXPECT_EQ(reopened.Unread(hostce::kSmsReceived), 2);
}

TEST_F(MapiTest, DeletingNamesOnlyMessagesOfTheFolder) {
    int64_t inboxOid = Db().Deliver(u"+14255550101", u"one", kBase);
    int64_t sentOid = Sent(u"+14255550111", u"hello", kBase);
    OpenSms();
    IMAPIFolder* sent = OpenFolder(PR_IPM_SENTMAIL_ENTRYID);
    auto id = [](int64_t oid) {
        std::string bytes(16, '\0');
        uint32_t kind = 3;
        // The 16-byte entry ID built here: four zero bytes, the 32-bit kind 3, then the 64-bit
        // oid; the sent folder accepts this form for its own message.
        std::memcpy(&bytes[4], &kind, 4);
        std::memcpy(&bytes[8], &oid, 8);
        return bytes;
    };
    std::string wrong = id(inboxOid), right = id(sentOid);
    SBinary one{16, reinterpret_cast<LPBYTE>(wrong.data())};
    ENTRYLIST list{1, &one};
    // The inbox message's ID is refused by the sent folder with MAPI_E_NOT_FOUND, and the check
    // below shows it was not deleted.
    EXPECT_EQ(sent->DeleteMessages(&list, 0, nullptr, 0), MAPI_E_NOT_FOUND);
    one.lpb = reinterpret_cast<LPBYTE>(right.data());
    EXPECT_EQ(sent->DeleteMessages(&list, 0, nullptr, 0), S_OK);
    EXPECT_TRUE(Db().Get(inboxOid));
    EXPECT_FALSE(Db().Get(sentOid));
    sent->Release();
}

// Nobody reads the message journal yet: a phone that gets a message a second keeps only the rows of
// its last minute or two.
TEST_F(MapiTest, TheMessageJournalKeepsOnlyItsRecentRows) {
    hostce::test::VirtualClock clock;
    // 300 deliveries with the clock moved 1000 between them, each with its own delivery time.
    for (int i = 0; i < 300; ++i) {
        ASSERT_NE(Db().Deliver(u"+14255550101", u"Hello", kBase + i), 0);
        clock.Advance(1000);
    }
    hostce::SqliteDb db(device.Root() + "/fs/pim.vol");
    hostce::Statement rows(db, "SELECT COUNT(*), MAX(seq) FROM smsjournal");
    ASSERT_TRUE(rows.Step());
    // The journal may keep only about one row per second of kKeepMs + kPruneMs, plus 2 for
    // rounding, not all 300.
    EXPECT_LE(rows.Int(0), (hostce::JournalKeeper::kKeepMs + hostce::JournalKeeper::kPruneMs) / 1000 + 2);
    // Pruning drops the oldest rows, so the row of the last delivery, seq 300, is still there.
    EXPECT_EQ(rows.Int(1), 300) << "the last row stays";
}

}  // namespace
