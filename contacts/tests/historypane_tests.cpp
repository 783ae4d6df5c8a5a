// The History pane: merging and filtering the call log and the SMS folders, the refresh on the
// phone's state messages, the menu and its commands, deleting entries, and a window left open
// while the list changes beneath it.
#include <calllogstore.h>
#include <contactscript.h>
#include <messageboxscript.h>
#include <messagestore.h>
#include <statevalues.h>

#include <hostce/phonenetwork.h>
#include <hostce/reg.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "contacts/historypane.h"
#include "contacts/tests/contactsfixture.h"
#include "framework/statewatch.h"
#include "framework/qorstringhelper.h"
#include "framework/questionbox.h"
#include "pimdata/calllogdb.h"
#include "pimdata/phoneactions.h"
#include "pimdata/smsstore.h"
#include "pimdata/tests/startedprograms.h"

using namespace hostce::test;
using hostce::PhoneAction;
using hostce::PhoneCall;
using hostce::PhoneNetworkAction;
using hostce::PhoneNetworkCalls;

namespace contactstest {
namespace {

// File times count 100-nanosecond units: 60 s × 10,000,000 = 600,000,000 per minute.
constexpr int64_t kMinute = 600000000LL;
// The key under HKEY_CURRENT_USER where the missed-call count is read and written.
constexpr WCHAR kVeduvState[] = u"System\\State\\Veduv";
// The first parameter of an unread-count message as the phone posts it: the count it changed to.
constexpr WPARAM kCountNow = ~WPARAM(0);

// Keeps ASCII and writes any other unit as '?', so expectations can be plain strings; a null
// pointer gives an empty string.
std::string Narrow(const WCHAR* s) {
    std::string out;
    for (; s && *s; ++s) out += *s < 128 ? char(*s) : '?';
    return out;
}

// The third field is the day of the week, which the time conversions don't read; an hour left out
// means noon.
SYSTEMTIME Local(WORD year, WORD month, WORD day, WORD hour = 12, WORD minute = 0) {
    return SYSTEMTIME{year, month, 0, day, hour, minute, 0, 0};
}

// A local time as UTC file-time units.
int64_t Units(const SYSTEMTIME& local) {
    // Goes through the zone SetUp installs and packs the two DWORD halves into one signed count,
    // so cases can add multiples of kMinute to it.
    FILETIME l{}, u{};
    SystemTimeToFileTime(&local, &l);
    LocalFileTimeToFileTime(&l, &u);
    return int64_t((uint64_t(u.dwHighDateTime) << 32) | u.dwLowDateTime);
}

// As the cases use iom, 0 is missed, 1 incoming and 2 outgoing; only 2 is outgoing and only 0 is
// unconnected. Each call lasts half a minute, and the name defaults to "Ann".
void Call(const std::u16string& number, int64_t start, int iom = 1, const std::u16string& name = u"Ann") {
    LoggedCall call;
    call.start = start;
    call.end = start + kMinute / 2;
    call.iom = iom;
    call.outgoing = iom == 2;
    call.connected = iom != 0;
    call.number = number;
    call.name = name;
    PutCall(call);
}

class HistoryPaneTest : public ContactsFixture {
protected:
    // Unlike the item fixture, SetUp opens no pane: each test calls Start with the pane, options
    // and clock it needs.
    void SetUp() override {
        ContactsFixture::SetUp();
        TIME_ZONE_INFORMATION zone = EasternZone();
        ASSERT_TRUE(SetTimeZoneInformation(&zone));
    }
    void TearDown() override {
        // Clears the window hooks one test may install and the delete failures another may turn
        // on, so neither carries into the next test.
        CHistoryPane::SetItemWindows(nullptr, nullptr, nullptr);
        FailSmsDeletes(false);
        FailCallLogDeletes(false);
        ContactsFixture::TearDown();
    }
    void Now(const SYSTEMTIME& local) {
        // Sets the fake clock to the UTC instant of a local wall time, splitting the 64-bit count
        // into FILETIME's low and high halves.
        int64_t u = Units(local);
        FILETIME f{DWORD(u), DWORD(uint64_t(u) >> 32)};
        SYSTEMTIME utc{};
        FileTimeToSystemTime(&f, &utc);
        clock.SetUtc(utc);
    }
    CHistoryPane& Pane() { return main->HistoryPane(); }
    // The list as "c:number", "r:address" (received) and "s:address" (sent), top to bottom.
    std::vector<std::string> Listed() {
        std::vector<std::string> out;
        for (int i = 0; i < Pane().GetCount(); ++i) {
            CHistoryItem* item = Pane().ItemAt(i);
            // Rows without an item are skipped rather than listed.
            if (!item) continue;
            auto* sms = dynamic_cast<CSmsHistoryItem*>(item);
            // An SMS item whose record is null counts as sent.
            std::string kind = !sms ? "c:" : sms->m_message && sms->m_message->incoming ? "r:" : "s:";
            out.push_back(kind + Narrow(item->Number()));
        }
        return out;
    }
    bool NewestFirst() {
        // Equal neighbouring times pass; the check fails only where a row is older than the row
        // below it.
        for (int i = 1; i < Pane().GetCount(); ++i) {
            FILETIME a = Pane().ItemAt(i - 1)->Time(nullptr), b = Pane().ItemAt(i)->Time(nullptr);
            if (CompareFileTime(&a, &b) < 0) return false;
        }
        return true;
    }
    void Select(int index) { ASSERT_EQ(Pane().Select(index, TRUE), S_OK); }
    // A missing value reads as 999, which matches neither the 0 nor the 3 the tests expect.
    DWORD MissedCount() { return ReadDword(HKEY_CURRENT_USER, kVeduvState, u"Missed Call Count").value_or(999); }
    void SetMissedCount(DWORD count) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kVeduvState, 0, nullptr, 0, 0, nullptr, &key, nullptr), 0);
        // The count is written as a 4-byte REG_DWORD.
        RegSetValueExW(key, u"Missed Call Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), 4);
        RegCloseKey(key);
    }
    // Tests compare this before and after a command and check the difference.
    size_t Beeps() { return MessageBoxScript().Beeps().size(); }
};

// ---- Merging and filters -----------------------------------------------------------------------

TEST_F(HistoryPaneTest, SourcesMergeNewestFirstUnderTheFiltersLimitAndMonth) {
    struct Case {
        const char* what;
        SYSTEMTIME now;
        ContactOptions options;
        std::function<void()> fill;
        size_t count;
        std::vector<std::string> head;  // the first rows
    };
    // As the cases use the options, historyRange 1 is the last month and 2 the last 100;
    // callHistory 1 is incoming only, 3 missed only and 4 off; smsHistory 1 is received only, 2
    // sent only and 3 off.
    ContactOptions all;
    ContactOptions last100 = all, missedMonth = all, month = all, smsOff = all, incoming = all, sentOnly = all;
    last100.historyRange = 2;
    missedMonth.callHistory = 3, missedMonth.historyRange = 1;
    month.historyRange = 1;
    smsOff.smsHistory = 3;
    incoming.callHistory = 1, incoming.smsHistory = 1;
    sentOnly.callHistory = 4, sentOnly.smsHistory = 2;
    const Case cases[] = {
        {"Last 100 of 150 calls and 80 SMS", Local(2026, 1, 5), last100,
         [] {
             // Calls fall on even minutes 0–298 after base and messages on odd minutes 221–379;
             // the 41 messages from minute 299 on are later than every call, so the first rows are
             // messages.
             int64_t base = Units(Local(2026, 1, 4));
             for (int i = 0; i < 150; ++i) Call(u"c" + std::u16string(1, u'0' + i % 10), base + i * 2 * kMinute);
             for (int i = 0; i < 80; ++i) PutReceivedSms(u"r", u"m", base + (i * 2 + 221) * kMinute);
         },
         100,
         {"r:r", "r:r"}},
        {"a call and a message at the same time: the later listed goes first", Local(2026, 1, 5), all,
         [] {
             // The call and the received message share one instant; the message is listed above
             // the call, and the sent one a minute earlier comes last.
             int64_t t = Units(Local(2026, 1, 4));
             Call(u"c1", t);
             PutReceivedSms(u"r1", u"m", t);
             PutSentSms(kSentItems, {u"s1"}, u"m", t - kMinute);
         },
         3,
         {"r:r1", "c:c1", "s:s1"}},
        {"Missed and Last month stop at the first missed call not later than the cut-off", Local(2026, 3, 31), missedMonth,
         [] {
             // Now is noon on 31 March, so the cut-off is noon on 28 February. c1 and c2 are
             // missed calls after it and c3 is missed but earlier; the incoming and the outgoing
             // calls fall to the missed filter.
             Call(u"c1", Units(Local(2026, 3, 30)), 0);
             Call(u"old-incoming", Units(Local(2026, 2, 1)), 1);
             Call(u"c2", Units(Local(2026, 3, 1)), 0);
             Call(u"c3", Units(Local(2026, 2, 20)), 0);
             Call(u"c4", Units(Local(2026, 3, 2)), 2);
         },
         2,
         {"c:c1", "c:c2"}},
        {"31 March of a leap year: the cut-off is 29 February, a call exactly there is not listed", Local(2024, 3, 31),
         month,
         [] {
             // The cut-off keeps now's time of day, noon: the call and the message exactly at
             // 12:00 on 29 February are left out, while those at 12:01 and 12:02 are listed.
             Call(u"at", Units(Local(2024, 2, 29)));
             Call(u"after", Units(Local(2024, 2, 29, 12, 1)));
             PutReceivedSms(u"r-at", u"m", Units(Local(2024, 2, 29)));
             PutReceivedSms(u"r-after", u"m", Units(Local(2024, 2, 29, 12, 2)));
         },
         2,
         {"r:r-after", "c:after"}},
        {"31 March of a common year: the cut-off is 28 February", Local(2026, 3, 31), month,
         [] {
             Call(u"at", Units(Local(2026, 2, 28)));
             Call(u"after", Units(Local(2026, 2, 28, 12, 1)));
         },
         1,
         {"c:after"}},
        {"15 January: the cut-off is 15 December of the year before", Local(2026, 1, 15), month,
         [] {
             // 11:59 on 15 December falls before the noon cut-off and 12:01 after it.
             Call(u"before", Units(Local(2025, 12, 15, 11, 59)));
             Call(u"after", Units(Local(2025, 12, 15, 12, 1)));
         },
         1,
         {"c:after"}},
        {"daylight time began between the cut-off and now: the cut-off is the same wall time", Local(2026, 3, 20),
         month,
         [] {
             // The cut-off is noon local time on 20 February even though the zone's offset changed
             // between then and 20 March.
             Call(u"at", Units(Local(2026, 2, 20)));
             Call(u"after", Units(Local(2026, 2, 20, 12, 1)));
         },
         1,
         {"c:after"}},
        {"SMS Off reads no message", Local(2026, 1, 5), smsOff,
         [] {
             Call(u"c1", Units(Local(2026, 1, 4)));
             PutReceivedSms(u"r1", u"m", Units(Local(2026, 1, 4, 13)));
         },
         1,
         {"c:c1"}},
        {"incoming calls and received messages only", Local(2026, 1, 5), incoming,
         [] {
             int64_t t = Units(Local(2026, 1, 4));
             Call(u"in", t, 1);
             Call(u"out", t + kMinute, 2);
             Call(u"missed", t + 2 * kMinute, 0);
             PutReceivedSms(u"r1", u"m", t + 3 * kMinute);
             PutSentSms(kOutbox, {u"s1"}, u"m", t + 4 * kMinute);
         },
         2,
         {"r:r1", "c:in"}},
        {"calls Off and sent messages of both folders", Local(2026, 1, 5), sentOnly,
         [] {
             int64_t t = Units(Local(2026, 1, 4));
             Call(u"c1", t + 5 * kMinute);
             PutReceivedSms(u"r1", u"m", t);
             PutSentSms(kOutbox, {u"s-queued"}, u"m", t + 2 * kMinute);
             PutSentSms(kSentItems, {u"s-sent"}, u"m", t + kMinute);
         },
         2,
         {"s:s-queued", "s:s-sent"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Now(c.now);
        c.fill();
        Start(kPaneHistory);
        // The options are set after Start, so it is ReloadAll that reads the stores under them.
        main->Options() = c.options;
        Pane().ReloadAll();
        std::vector<std::string> listed = Listed();
        EXPECT_EQ(listed.size(), c.count);
        EXPECT_TRUE(NewestFirst());
        // Only the head rows are compared one by one; the count covers the rest.
        for (size_t i = 0; i < c.head.size() && i < listed.size(); ++i) EXPECT_EQ(listed[i], c.head[i]) << i;
        Stop();
        // Emptying both stores keeps one case's entries out of the next.
        CSmsStore::Instance()->DeleteAll();
        CCallLogDb::DeleteAll();
    }
}

TEST_F(HistoryPaneTest, IncrementalLoadsAddNewEntriesOnceAndKeepTheLimit) {
    ContactOptions last100;
    // The last-100 range holds the list at 100 as new entries push out the oldest.
    last100.historyRange = 2;
    int64_t base = Units(Local(2026, 1, 4));
    for (int i = 0; i < 100; ++i) PutReceivedSms(u"old", u"m", base + i * kMinute);
    Start(kPaneHistory);
    main->Options() = last100;
    Pane().ReloadAll();
    ASSERT_EQ(Pane().GetCount(), 100);
    // Two calls ended between two ticks, and a message: each listed once, newest first. (Without a
    // listed call the newest call time is the load's: calls after it are new.)
    int64_t now = Units(Local(2026, 1, 5, 4));
    Call(u"first", now + 10 * kMinute);
    Call(u"second", now + 11 * kMinute);
    PutReceivedSms(u"new", u"m", now + 12 * kMinute);
    Pane().RefreshNew(TRUE, TRUE, TRUE);
    // The second RefreshNew finds nothing newer than what the first listed, so no entry appears
    // twice.
    Pane().RefreshNew(TRUE, TRUE, TRUE);
    std::vector<std::string> listed = Listed();
    ASSERT_EQ(listed.size(), 100u);
    EXPECT_EQ(listed[0], "r:new");
    EXPECT_EQ(listed[1], "c:second");
    // Three new rows on top with the limit kept means the three oldest messages dropped out, and
    // the fourth row is the newest old message.
    EXPECT_EQ(listed[2], "c:first");
    EXPECT_EQ(listed[3], "r:old");
    // A listed item of the same kind and time is a duplicate; another kind is not.
    SmsRecord* record = new SmsRecord;
    record->Init();
    record->time = Pane().ItemAt(0)->Time(nullptr);
    CSmsHistoryItem sameSms(record);
    // No address is set on this record, so the match rests on kind and time alone.
    EXPECT_TRUE(Pane().Contains(&sameSms));
    CALLLOGENTRY entry{};
    entry.ftStartTime = record->time;
    CCallHistoryItem sameTimeCall(entry);
    EXPECT_FALSE(Pane().Contains(&sameTimeCall));
}

TEST_F(HistoryPaneTest, NothingListedShowsNoEntriesAndTakesNowAsTheNewestTimes) {
    Start(kPaneHistory);
    EXPECT_EQ(Pane().GetCount(), 0);
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    // With nothing listed, all three newest-times equal the current clock reading, so later
    // refreshes take anything after the load as new.
    EXPECT_EQ(CompareFileTime(&Pane().m_newestCall, &now), 0);
    EXPECT_EQ(CompareFileTime(&Pane().m_newestReceived, &now), 0);
    EXPECT_EQ(CompareFileTime(&Pane().m_newestSent, &now), 0);
}

// ---- The refresh -------------------------------------------------------------------------------

TEST_F(HistoryPaneTest, StateMessagesReadWhatMayHaveChanged) {
    // As the cases name them, 1524 is the minute tick, 1526 a missed-count change, 1527 an
    // unread-count change and 1531 a phone status change. Reads counts the pane's full and
    // incremental reads for each kind; each case compares the counts before and after one message.
    struct Reads {
        int fullCalls, fullReceived, fullSent, newCalls, newReceived, newSent;
    };
    struct Case {
        const char* what;
        UINT message;
        WPARAM wParam;
        bool visible;
        int pane;
        ContactOptions options;
        std::function<void()> change;
        Reads reads;
        // Marks the cases where the missed count must drop from 3 to 0.
        bool reset;
    };
    ContactOptions all, callsOff, smsOff;
    // callHistory 4 turns calls off and smsHistory 3 turns messages off.
    callsOff.callHistory = 4;
    smsOff.smsHistory = 3;
    // After the load's time (09:00 UTC): newer than "now" when nothing of a kind was listed.
    int64_t later = Units(Local(2026, 1, 5, 5));
    auto newSms = [=] { PutReceivedSms(u"new", u"m", later); };
    auto newSent = [=] { PutSentSms(kSentItems, {u"to"}, u"m", later); };
    auto newCall = [=] { Call(u"new", later); };
    auto callGone = [] { CCallLogDb::DeleteAll(); };
    // Removes the received folder's messages without telling the pane.
    auto smsGone = [] { CSmsStore::Instance()->DeleteAllInFolder(kSmsFolderReceived); };
    auto nothing = [] {};
    // Hidden, the minute tick reads nothing, yet phone status and unread-count messages still
    // read. A status with bit 0x20000000 is ignored, and on the contacts pane a full reload leaves
    // the missed count alone.
    const Case cases[] = {
        {"the minute tick finds a new message", 1524, 0, true, kPaneHistory, all, newSms, {0, 0, 0, 0, 1, 0}, false},
        {"the minute tick while hidden reads nothing", 1524, 0, false, kPaneHistory, all, newSms, {}, false},
        {"the minute tick with nothing new", 1524, 0, true, kPaneHistory, all, nothing, {}, false},
        {"a call gone elsewhere reloads calls in full", 1524, 0, true, kPaneHistory, all, callGone,
         {1, 0, 0, 0, 0, 0}, true},
        {"on another pane the reload leaves the missed count", 1524, 0, true, kPaneContacts, all, callGone,
         {1, 0, 0, 0, 0, 0}, false},
        {"a message gone elsewhere reloads received messages", 1524, 0, true, kPaneHistory, all, smsGone,
         {0, 1, 0, 0, 0, 0}, true},
        {"the missed count reads the newest call", 1526, 3, true, kPaneHistory, all, newCall, {0, 0, 0, 1, 0, 0}, false},
        {"the missed count with calls Off", 1526, 3, true, kPaneHistory, callsOff, newCall, {}, false},
        {"a phone status change reads the newest call", 1531, 0x10, false, kPaneHistory, all, newCall,
         {0, 0, 0, 1, 0, 0}, false},
        {"a phone status with bit 0x20000000 causes nothing", 1531, 0x20000010, true, kPaneHistory, all, newCall, {},
         false},
        {"the unread count reads both directions", 1527, kCountNow, false, kPaneHistory, all,
         [=] {
             newSms();
             newSent();
         },
         {0, 0, 0, 0, 1, 1}, false},
        {"an unread count a later change overtook leaves the reading to that one's message", 1527, 1, true,
         kPaneHistory, all, newSms, {}, false},
        {"the unread count with SMS Off", 1527, kCountNow, true, kPaneHistory, smsOff, newSms, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with a call at 01:00 and a message at 02:00 local, both before the
        // later entries at 05:00.
        Call(u"old", Units(Local(2026, 1, 5, 1)));
        PutReceivedSms(u"old", u"m", Units(Local(2026, 1, 5, 2)));
        Start(c.pane, c.visible);
        main->Options() = c.options;
        Pane().ReloadAll();
        // Set after the load so that only the message under test can reset it.
        SetMissedCount(3);
        // Run delivers whatever the start and the load posted, so the snapshot taken next counts
        // none of their reads.
        Run();
        CHistoryPane::Reads before = Pane().m_reads;
        c.change();
        // Where the case holds kCountNow, the message carries the unread count read after the
        // change; the case passing 1 carries a count that no longer matches, and the pane reads
        // nothing for it.
        Pane().UserMessage(main->window, c.message, c.wParam == kCountNow ? GetUnreadSmsCount() : c.wParam, 0);
        const CHistoryPane::Reads& after = Pane().m_reads;
        EXPECT_EQ(after.fullCalls - before.fullCalls, c.reads.fullCalls);
        EXPECT_EQ(after.fullReceived - before.fullReceived, c.reads.fullReceived);
        EXPECT_EQ(after.fullSent - before.fullSent, c.reads.fullSent);
        EXPECT_EQ(after.newCalls - before.newCalls, c.reads.newCalls);
        EXPECT_EQ(after.newReceived - before.newReceived, c.reads.newReceived);
        EXPECT_EQ(after.newSent - before.newSent, c.reads.newSent);
        EXPECT_EQ(MissedCount(), c.reset ? 0u : 3u);
        // Stop and the emptied stores let the next case build its window from the same two
        // entries.
        Stop();
        CSmsStore::Instance()->DeleteAll();
        CCallLogDb::DeleteAll();
    }
}

TEST_F(HistoryPaneTest, ShowingThePaneResetsTheMissedCountUnlessCallsAreOff) {
    Start(kPaneContacts);
    for (int callHistory : {0, 4}) {
        SCOPED_TRACE(callHistory);
        main->Options().callHistory = callHistory;
        SetMissedCount(2);
        // The switch is posted, so Run must deliver it before the count is read.
        PostMessageW(main->window, kPaneSwitchMessage, kPaneHistory, 0);
        Run();
        EXPECT_EQ(MissedCount(), callHistory == 4 ? 2u : 0u);
        // Switching back makes the next round's switch to History a new showing.
        PostMessageW(main->window, kPaneSwitchMessage, kPaneContacts, 0);
        Run();
    }
}

TEST_F(HistoryPaneTest, SyncingTheReadStateMarksMessagesReadElsewhere) {
    int64_t t = Units(Local(2026, 1, 5, 1));
    PutReceivedSms(u"+441234", u"m", t);
    Start(kPaneHistory);
    auto* sms = dynamic_cast<CSmsHistoryItem*>(Pane().ItemAt(0));
    ASSERT_NE(sms, nullptr);
    EXPECT_EQ(sms->m_message->read, 0u);
    CSmsStore::Instance()->MarkNewestRead(1);
    // With the only message marked read the unread count is 0, which is the wParam passed, so it
    // matches the live count and the pane reads the flag again.
    Pane().UserMessage(main->window, 1527, 0, 0);
    EXPECT_EQ(sms->m_message->read, 1u);
}

// The read flags follow what changed: messages that come in are listed with their own flags and
// cost no look-up; a message read elsewhere is found among the listed unread ones.
TEST_F(HistoryPaneTest, TheReadStateIsLookedUpOnlyWhenMoreChangedThanWasListed) {
    int64_t t = Units(Local(2026, 1, 5, 1));
    for (int i = 0; i < 5; ++i) PutReceivedSms(u"+4412345" + std::u16string(1, u'0' + i), u"m", t + i * kMinute);
    Start(kPaneHistory);
    ASSERT_EQ(Pane().GetCount(), 5);
    auto unreadListed = [&] {
        int n = 0;
        for (int i = 0; i < Pane().GetCount(); ++i)
            if (auto* sms = dynamic_cast<CSmsHistoryItem*>(Pane().ItemAt(i)); sms && !sms->m_message->read) ++n;
        return n;
    };
    auto unreadMessage = [&] { Pane().UserMessage(main->window, 1527, GetUnreadSmsCount(), 0); };
    // readFlags counts look-ups of the listed messages' read state in the store.
    int lookups = Pane().m_reads.readFlags;
    // Three come in, one after the other and two at once: listed unread, nothing looked up.
    PutReceivedSms(u"+4499", u"new", t + 10 * kMinute);
    unreadMessage();
    PutReceivedSms(u"+4498", u"new", t + 11 * kMinute);
    // This message is listed with its own flag: of the eight rows after these arrivals, only seven
    // are unread.
    PutReceivedSms(u"+4497", u"new", t + 12 * kMinute, true);
    unreadMessage();
    EXPECT_EQ(Pane().GetCount(), 8);
    EXPECT_EQ(unreadListed(), 7);
    // New arrivals alone explain the change in the count, so no look-up happens.
    EXPECT_EQ(Pane().m_reads.readFlags, lookups);
    // The oldest is read elsewhere: looked up once, and only it changes.
    std::vector<StoredSms> inbox = SmsInFolder(kInbox);
    SmsRecord oldest;
    oldest.Init();
    oldest.address = CQorStringHelper::Duplicate(inbox.back().sender.c_str());
    oldest.time = FILETIME{DWORD(inbox.back().utcFileTime), DWORD(uint64_t(inbox.back().utcFileTime) >> 32)};
    // MarkRead finds the stored message by address and time and also sets the flag on the record
    // passed in, as the ASSERT checks.
    CSmsStore::Instance()->MarkRead(&oldest);
    ASSERT_EQ(oldest.read, 1u);
    unreadMessage();
    // Exactly one look-up is made, and only row 7's flag changes.
    EXPECT_EQ(Pane().m_reads.readFlags, lookups + 1);
    EXPECT_EQ(unreadListed(), 6);
    EXPECT_EQ(static_cast<CSmsHistoryItem*>(Pane().ItemAt(7))->m_message->read, 1u);
    // A message deleted elsewhere and one that comes in at once: the counts do not add up to what
    // was listed, so the listed flags are looked up again.
    ASSERT_EQ(CSmsStore::Instance()->DeleteMessage(static_cast<CSmsHistoryItem*>(Pane().ItemAt(0))->m_message), 0);
    PutReceivedSms(u"+4496", u"new", t + 13 * kMinute);
    unreadMessage();
    EXPECT_EQ(Pane().m_reads.readFlags, lookups + 2);
}

// ---- The incremental load of calls ---------------------------------------------------------------

// The call log records a call when it ends: an answered call and a waiting call that rang after it
// began are logged in the order they ended, whatever their starts. Every call logged is listed once,
// in its place by start, and a record gone from the log makes the next load read the calls anew.
TEST_F(HistoryPaneTest, CallsLoggedOutOfStartOrderAreEachListedInTheirPlace) {
    int64_t t = Units(Local(2026, 1, 5, 1));
    Call(u"old", t);
    Start(kPaneHistory);
    ASSERT_EQ(Listed(), std::vector<std::string>{"c:old"});
    // Each step logs its calls in the order given, sends one message and expects the whole list.
    // Starts are minutes after t: old 0, answered 10, waiting 20, early 30, late 40.
    struct Step {
        const char* what;
        std::vector<std::pair<std::u16string, int64_t>> logged;  // in log order: number, start
        UINT message;
        std::vector<std::string> listed;
    } steps[] = {
        {"the waiting call, missed", {{u"waiting", t + 20 * kMinute}}, 1526, {"c:waiting", "c:old"}},
        {"the answered call ends: it began before the waiting call", {{u"answered", t + 10 * kMinute}}, 1531,
         {"c:waiting", "c:answered", "c:old"}},
        {"two ended between two ticks, the later start logged first",
         {{u"late", t + 40 * kMinute}, {u"early", t + 30 * kMinute}}, 1524,
         {"c:late", "c:early", "c:waiting", "c:answered", "c:old"}},
        {"nothing new", {}, 1531, {"c:late", "c:early", "c:waiting", "c:answered", "c:old"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        for (const auto& [number, start] : step.logged) Call(number, start);
        // Each of the three messages used here is enough to pick up the newly logged calls.
        Pane().UserMessage(main->window, step.message, 0, 0);
        EXPECT_EQ(Listed(), step.listed);
    }
    // The last record read leaves the log (deleted elsewhere), and a call is logged: calls are read
    // anew, the deleted one gone and the new one listed.
    FILETIME early{DWORD(t + 30 * kMinute), DWORD(uint64_t(t + 30 * kMinute) >> 32)};
    // early was logged last, so it is the last record the pane read.
    ASSERT_EQ(CCallLogDb::DeleteEntry(&early), S_OK);
    Call(u"after", t + 5 * kMinute);
    int full = Pane().m_reads.fullCalls;
    // The next read finds that record gone and reads the whole log again, which counts as one full
    // read.
    Pane().UserMessage(main->window, 1526, 0, 0);
    EXPECT_EQ(Pane().m_reads.fullCalls, full + 1);
    // after starts 5 minutes past t, so it sits between answered (10) and old (0), and early is
    // gone.
    EXPECT_EQ(Listed(), (std::vector<std::string>{"c:late", "c:waiting", "c:answered", "c:after", "c:old"}));
}

// ---- Selection and the menu's entry ----------------------------------------------------------------

TEST_F(HistoryPaneTest, ALoadKeepsTheChosenEntrySelectedWhileItIsListed) {
    int64_t t = Units(Local(2026, 1, 5, 1));
    // A missed call with an empty name; Number gives "caller".
    Call(u"caller", t, 0, u"");
    PutReceivedSms(u"+441111", u"older", t - kMinute);
    PutReceivedSms(u"+442222", u"oldest", t - 2 * kMinute);
    Start(kPaneHistory);
    ASSERT_EQ(Listed(), (std::vector<std::string>{"c:caller", "r:+441111", "r:+442222"}));
    auto selected = [&] {
        CHistoryItem* item = Pane().SelectedItem();
        return item ? Narrow(item->Number()) : std::string("(none)");
    };
    // Row 1 is the message from +441111.
    Select(1);
    // A message comes in, a call is logged, the options are saved again: the message stays chosen.
    PutReceivedSms(u"+443333", u"new", t + kMinute);
    Pane().UserMessage(main->window, 1527, GetUnreadSmsCount(), 0);
    EXPECT_EQ(selected(), "+441111");
    Call(u"next", t + 2 * kMinute);
    Pane().UserMessage(main->window, 1526, 0, 0);
    EXPECT_EQ(selected(), "+441111");
    Pane().ReloadAll();
    EXPECT_EQ(selected(), "+441111");
    // The rows are now next (t+2), +443333 (t+1), caller (t) and +441111 (t−1), so the selection
    // followed the message to row 3.
    EXPECT_EQ(Pane().m_selected, 3);
    // Deleted elsewhere: the next full reload chooses the first row.
    std::vector<StoredSms> inbox = SmsInFolder(kInbox);
    // Finds the stored message by sender and deletes it by its address and time.
    for (const StoredSms& m : inbox)
        if (m.sender == u"+441111") {
            SmsRecord r;
            r.Init();
            r.address = CQorStringHelper::Duplicate(m.sender.c_str());
            r.time = FILETIME{DWORD(m.utcFileTime), DWORD(uint64_t(m.utcFileTime) >> 32)};
            ASSERT_EQ(CSmsStore::Instance()->DeleteMessage(&r), 0);
        }
    // The tick's full reload no longer finds the chosen message and falls back to row 0, the
    // newest call.
    Pane().UserMessage(main->window, 1524, 0, 0);
    EXPECT_EQ(Pane().m_selected, 0);
    EXPECT_EQ(selected(), "next");
}

// ---- Menu and commands -------------------------------------------------------------------------

std::vector<StartedProgram>& started = StartedPrograms::List();

// Rows, newest first: 0 the message, 1 Bob's call, 2 the unnamed call with a number, 3 the call
// with neither.
TEST_F(HistoryPaneTest, TheMenuOffersWhatTheSelectedEntryAllows) {
    int64_t t = Units(Local(2026, 1, 5, 1));
    Call(u"", t, 1, u"");                            // 3: no name, no number
    Call(u"5550100", t + kMinute, 2, u"");           // 2: no name, a number
    Call(u"5550199", t + 2 * kMinute, 1, u"Bob");    // 1: named
    PutReceivedSms(u"+441234567890", u"m", t + 3 * kMinute);  // 0
    Start(kPaneHistory);
    ASSERT_EQ(Pane().GetCount(), 4);
    struct Case {
        const char* what;
        int select;  // -1: an empty list
        std::vector<std::string> items;  // text, "(off)" when disabled
    } cases[] = {
        {"an SMS", 0,
         {"SMS Reply", "Call", "Compose SMS", "Conversation history", "Mark All as Read", "Delete"}},
        {"a named call", 1, {"Call", "Compose SMS", "Conversation history", "Mark All as Read", "Delete"}},
        {"a call without a name", 2,
         {"Add to Contacts", "Call", "Compose SMS", "Conversation history", "Mark All as Read", "Delete"}},
        {"a call without a number", 3, {"Compose SMS", "Conversation history", "Mark All as Read", "Delete"}},
        {"no entry", -1, {"Call(off)", "Compose SMS", "Conversation history(off)", "Mark All as Read", "Delete"}},
    };
    // SMS Reply appears only for a message, and Add to Contacts only for a number without a name.
    // Call is left out when the entry has no number, but with no entry at all Call and
    // Conversation history are shown disabled. Mark All as Read and Delete appear in every case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.select < 0)
            Pane().Clear();
        else
            Select(c.select);
        // Cleared first so each case reads only what AddMenuItems adds.
        main->Menu().Clear();
        Pane().AddMenuItems();
        std::vector<std::string> items;
        for (int i = 0; i < main->Menu().GetCount(); ++i) {
            QorListItem* item = main->Menu().GetItem(i);
            items.push_back(Narrow(item->text) + (item->flags & QorListItem::Disabled ? "(off)" : ""));
        }
        EXPECT_EQ(items, c.items);
    }
}

// The notices a command puts up: their texts, each answered with Ok as it shows.
std::vector<std::u16string> notices;
// Runs on a 20 ms timer. If the foreground window's user data holds a question box, it records the
// text and sends the F1 key-up, the Ok answer, so the command waiting on the box can return.
void CALLBACK AnswerNotice(HWND, UINT, UINT_PTR, DWORD) {
    auto* box =
        dynamic_cast<CQuestionBox*>(reinterpret_cast<CQorWnd*>(GetWindowLongPtrW(GetForegroundWindow(), GWL_USERDATA)));
    if (!box || !box->window) return;
    // A box without text is recorded as empty.
    notices.push_back(box->m_text ? box->m_text : u"");
    SendMessageW(box->window, WM_KEYUP, VK_F1, 0);
}

TEST_F(HistoryPaneTest, CommandsCallTheNumberAsStoredAndAnswerAnySender) {
    int64_t t = Units(Local(2026, 1, 5, 1));
    Call(u"5550100", t, 2, u"");
    // A sender holding quotes and a -body switch checks that the reply line keeps it inside one
    // quoted -to value.
    PutReceivedSms(u"Bank\" -body \"x", u"m", t + kMinute);
    PutReceivedSms(u"+441234567890", u"m", t + 2 * kMinute);
    PutReceivedSms(u"BANK", u"m", t + 3 * kMinute);
    Start(kPaneHistory);
    StartedPrograms programs;
    ContactScreenScript screens;
    // Any notice a command shows is answered within about 20 ms by AnswerNotice.
    UINT_PTR answering = SetTimer(nullptr, 0, 20, &AnswerNotice);
    // The entries by what they list (a call placed here adds its own entry on top).
    const std::string sender = "r:+441234567890", quoted = "r:Bank\" -body \"x", caller = "c:5550100",
                      alphabetic = "r:BANK";
    struct Case {
        const char* what;
        std::string select;
        UINT command;
        std::u16string dialled, startedLine;
        bool beep, notice, editor;
    } cases[] = {
        {"call back a sender", sender, kHistoryCallCommand, u"+441234567890", u"", false, false, false},
        {"reply to a sender", sender, kHistorySmsReplyCommand, u"", u"-service \"SMS\" -to \"+441234567890\"", false,
         false, false},
        {"reply to an alphabetic sender", alphabetic, kHistorySmsReplyCommand, u"", u"-service \"SMS\" -to \"BANK\"",
         false, false, false},
        {"an alphabetic sender has no number to call", alphabetic, kHistoryCallCommand, u"", u"", true, true, false},
        {"a sender with quotes is answered, quoted", quoted, kHistorySmsReplyCommand, u"",
         u"-service \"SMS\" -to \"Bank\\\" -body \\\"x\"", false, false, false},
        {"a sender with quotes has no number to call", quoted, kHistoryCallCommand, u"", u"", true, true, false},
        {"compose a new message", quoted, kHistoryComposeSmsCommand, u"", u"-service \"SMS\" -to \"\"", false, false,
         false},
        {"call back a call", caller, kHistoryCallCommand, u"5550100", u"", false, false, false},
        {"add a caller to the contacts", caller, kHistoryAddToContactsCommand, u"", u"", false, false, true},
        {"a call gets no SMS reply", caller, kHistorySmsReplyCommand, u"", u"", false, false, false},
    };
    // In the cases, a call dials the number exactly as stored, while an alphabetic or quoted
    // sender can't be called and gets one beep and the no-number notice. Replies start tmail.exe
    // with -service "SMS" and the sender quoted after -to, each inner quote escaped with a
    // backslash. Compose leaves -to empty, and Add to Contacts opens the contact editor once.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> listed = Listed();
        auto found = std::find(listed.begin(), listed.end(), c.select);
        ASSERT_NE(found, listed.end());
        Select(int(found - listed.begin()));
        // The recorders are cleared for each case; beeps are checked as a difference.
        started.clear();
        notices.clear();
        screens.calls.clear();
        size_t beeps = Beeps();
        Pane().Command(c.command, 0);
        Run();
        std::vector<PhoneCall> calls = PhoneNetworkCalls();
        EXPECT_EQ(calls.empty() ? std::u16string() : calls.back().number, c.dialled);
        // Hanging up ends this case's call before the next case dials.
        if (!calls.empty()) PhoneNetworkAction(PhoneAction::Hangup);
        EXPECT_EQ(started.empty() ? std::u16string() : started[0].line, c.startedLine);
        if (!started.empty()) {
            EXPECT_EQ(started[0].image, u"tmail.exe");
        }
        EXPECT_EQ(Beeps() - beeps, c.beep ? 1u : 0u);
        EXPECT_EQ(notices, c.notice ? std::vector<std::u16string>{kNoNumberToDialText} : std::vector<std::u16string>{});
        EXPECT_EQ(screens.calls.size(), c.editor ? 1u : 0u);
        Run();
    }
    KillTimer(nullptr, answering);
    // The new contact has the caller's number; the window shows again.
    EXPECT_TRUE(Shown());
    // Without a selected entry the entry's commands do nothing.
    Pane().Clear();
    started.clear();
    size_t beeps = Beeps();
    // With the list cleared, none of these commands starts a program, dials or beeps.
    for (UINT command : {kHistoryCallCommand, kHistorySmsReplyCommand, kHistoryConversationCommand,
                         kHistoryDeleteEntryCommand, kHistoryAddToContactsCommand})
        Pane().Command(command, 0);
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(PhoneNetworkCalls().empty());
    EXPECT_EQ(Beeps(), beeps);
}

TEST_F(HistoryPaneTest, TheMenusCommandsActOnTheEntryItWasMadeForOrBeepWhenItWent) {
    int64_t t = Units(Local(2026, 1, 5, 1));
    Call(u"+15550002", t, 0, u"");
    PutReceivedSms(u"+15550007", u"older", t - kMinute);
    struct Case {
        const char* what;
        UINT command;
        bool entryGoes;
        std::u16string dialled;
        std::vector<std::string> listed;  // after the command
        bool beep;
    } cases[] = {
        {"Call, a message arriving meanwhile", kHistoryCallCommand, false, u"+15550002",
         {"r:+15550008", "c:+15550002", "r:+15550007"}, false},
        {"Delete entry, a message arriving meanwhile", kHistoryDeleteEntryCommand, false, u"",
         {"r:+15550008", "r:+15550007"}, false},
        {"Call, the entry deleted elsewhere meanwhile", kHistoryCallCommand, true, u"",
         {"r:+15550008", "r:+15550007"}, true},
        {"Delete entry, the entry deleted elsewhere meanwhile", kHistoryDeleteEntryCommand, true, u"",
         {"r:+15550008", "r:+15550007"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(kPaneHistory);
        // Row 0 is the missed call at t and row 1 the older message.
        ASSERT_EQ(Listed(), (std::vector<std::string>{"c:+15550002", "r:+15550007"}));
        Select(0);
        main->Menu().Clear();
        Pane().AddMenuItems();
        // While the menu is open: a message comes in, and the entry may go.
        PutReceivedSms(u"+15550008", u"just arrived", t + kMinute);
        // The new message lands on row 0, so the call the menu was built for moves to row 1; the
        // command must still act on that call, not on whatever row 0 now holds.
        Pane().UserMessage(main->window, 1527, GetUnreadSmsCount(), 0);
        if (c.entryGoes) {
            FILETIME start{DWORD(t), DWORD(uint64_t(t) >> 32)};
            // Deleting the call from the log and then ticking makes the pane drop it before the
            // command runs.
            ASSERT_EQ(CCallLogDb::DeleteEntry(&start), S_OK);
            Pane().UserMessage(main->window, 1524, 0, 0);
        }
        size_t beeps = Beeps();
        if (c.command == kHistoryDeleteEntryCommand) {
            Pane().Command(kHistoryDeleteMenuCommand, 0);
            ASSERT_GT(main->Menu().GetCount(), 1);
            // Item 1 of the Delete submenu, Delete entry, is disabled exactly when the entry went.
            EXPECT_EQ(bool(main->Menu().GetItem(1)->flags & QorListItem::Disabled), c.entryGoes);
            main->Menu().Close();
        }
        Pane().Command(c.command, 0);
        EXPECT_EQ(Beeps() - beeps, c.beep ? 1u : 0u);
        EXPECT_EQ(Listed(), c.listed);
        // Both messages stay in the inbox in every case, so no command fell on the new message at
        // row 0.
        EXPECT_EQ(SmsInFolder(kInbox).size(), 2u);
        std::vector<PhoneCall> calls = PhoneNetworkCalls();
        EXPECT_EQ(calls.empty() ? std::u16string() : calls.back().number, c.dialled);
        if (!calls.empty()) PhoneNetworkAction(PhoneAction::Hangup);
        Stop();
        CSmsStore::Instance()->DeleteAll();
        CCallLogDb::DeleteAll();
        // Refilled for the next case, whose Start expects these two entries.
        Call(u"+15550002", t, 0, u"");
        PutReceivedSms(u"+15550007", u"older", t - kMinute);
    }
}

TEST_F(HistoryPaneTest, MarkAllAsReadFollowsTheOptions) {
    int64_t t = Units(Local(2026, 1, 5, 1));
    struct Case {
        int callHistory, smsHistory;
        bool reset, marked;
    } cases[] = {{0, 0, true, true}, {4, 0, false, true}, {0, 3, true, false}};
    // callHistory 4 (calls off) leaves the missed count at 2, smsHistory 3 (messages off) leaves
    // both messages unread, and with both at 0 the command does both.
    for (const Case& c : cases) {
        // The trace reads 0, 40 or 3 for the three cases.
        SCOPED_TRACE(c.callHistory * 10 + c.smsHistory);
        PutReceivedSms(u"a", u"m", t);
        PutReceivedSms(u"b", u"m", t + kMinute);
        Start(kPaneContacts);
        main->Options().callHistory = c.callHistory;
        main->Options().smsHistory = c.smsHistory;
        SetMissedCount(2);
        HKEY key = nullptr;
        // The unread count under the SMS state key is set to 2, matching the two unread messages.
        RegCreateKeyExW(HKEY_CURRENT_USER, u"System\\State\\Messages\\SMS\\Unread", 0, nullptr, 0, 0, nullptr, &key,
                        nullptr);
        DWORD unread = 2;
        RegSetValueExW(key, u"Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&unread), 4);
        RegCloseKey(key);
        Pane().Command(kHistoryMarkAllReadCommand, 0);
        EXPECT_EQ(MissedCount(), c.reset ? 0u : 2u);
        std::vector<StoredSms> inbox = SmsInFolder(kInbox);
        ASSERT_EQ(inbox.size(), 2u);
        // With both && and || matching, the two messages are either both marked or neither is.
        EXPECT_EQ(inbox[0].read && inbox[1].read, c.marked);
        EXPECT_EQ(inbox[0].read || inbox[1].read, c.marked);
        Stop();
        CSmsStore::Instance()->DeleteAll();
    }
}

// ---- Deleting ----------------------------------------------------------------------------------

TEST_F(HistoryPaneTest, DeletionsRemoveWhatTheStoresNoLongerHold) {
    // Deleted: the command removes the entry; GoneAlready: the store loses it first; Failed: the
    // stores' deletes are made to fail.
    enum Answer { Deleted, GoneAlready, Failed };
    struct Case {
        const char* what;
        UINT command;
        int select;  // the entry, for Delete entry
        Answer answer;
        INT_PTR question;  // 0: none asked
        std::vector<std::string> listed;
        size_t calls, received, sent;
        bool beep;
    } cases[] = {
        {"one SMS", kHistoryDeleteEntryCommand, 0, Deleted, 0, {"s:s1", "c:c2", "c:c1", "r:r1"}, 2, 1, 1, false},
        {"one SMS gone already", kHistoryDeleteEntryCommand, 0, GoneAlready, 0, {"s:s1", "c:c2", "c:c1", "r:r1"}, 2, 1,
         1, false},
        {"one SMS failing", kHistoryDeleteEntryCommand, 0, Failed, 0, {"r:r2", "s:s1", "c:c2", "c:c1", "r:r1"}, 2, 2, 1,
         true},
        {"one call", kHistoryDeleteEntryCommand, 2, Deleted, 0, {"r:r2", "s:s1", "c:c1", "r:r1"}, 1, 2, 1, false},
        {"one call gone already", kHistoryDeleteEntryCommand, 2, GoneAlready, 0, {"r:r2", "s:s1", "c:c1", "r:r1"}, 1, 2,
         1, false},
        {"one call failing", kHistoryDeleteEntryCommand, 2, Failed, 0, {"r:r2", "s:s1", "c:c2", "c:c1", "r:r1"}, 2, 2,
         1, true},
        {"all SMS", kHistoryDeleteAllSmsCommand, 0, Deleted, CQuestionBox::kYes, {"c:c2", "c:c1"}, 2, 0, 0, false},
        {"all SMS, answered No", kHistoryDeleteAllSmsCommand, 0, Deleted, CQuestionBox::kNo,
         {"r:r2", "s:s1", "c:c2", "c:c1", "r:r1"}, 2, 2, 1, false},
        {"all SMS with a failing folder", kHistoryDeleteAllSmsCommand, 0, Failed, CQuestionBox::kYes,
         {"r:r2", "s:s1", "c:c2", "c:c1", "r:r1"}, 2, 2, 1, true},
        {"all calls", kHistoryDeleteAllCallsCommand, 0, Deleted, CQuestionBox::kYes, {"r:r2", "s:s1", "r:r1"}, 0, 2, 1,
         false},
        {"all calls failing", kHistoryDeleteAllCallsCommand, 0, Failed, CQuestionBox::kYes,
         {"r:r2", "s:s1", "c:c2", "c:c1", "r:r1"}, 2, 2, 1, true},
        {"everything", kHistoryDeleteAllCommand, 0, Deleted, CQuestionBox::kYes, {}, 0, 0, 0, false},
        {"everything, answered No", kHistoryDeleteAllCommand, 0, Deleted, CQuestionBox::kNo,
         {"r:r2", "s:s1", "c:c2", "c:c1", "r:r1"}, 2, 2, 1, false},
    };
    int64_t t = Units(Local(2026, 1, 5, 1));
    // An entry already gone counts like a deletion, with no beep. A failure keeps all listed
    // entries and beeps once. Answering No changes nothing, and deleting all SMS takes both
    // received and sent messages.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutReceivedSms(u"r1", u"m", t);
        Call(u"c1", t + kMinute);
        Call(u"c2", t + 2 * kMinute);
        PutSentSms(kSentItems, {u"s1"}, u"m", t + 3 * kMinute);
        PutReceivedSms(u"r2", u"m", t + 4 * kMinute);
        // The rows are r2 (t+4), s1 (t+3), c2 (t+2), c1 (t+1) and r1 (t), so select 0 is r2 and
        // select 2 is c2.
        Start(kPaneHistory);
        ASSERT_EQ(Pane().GetCount(), 5);
        Select(c.select);
        if (c.answer == GoneAlready) {
            CHistoryItem* item = Pane().SelectedItem();
            if (auto* sms = dynamic_cast<CSmsHistoryItem*>(item)) {
                ASSERT_EQ(CSmsStore::Instance()->DeleteMessage(sms->m_message), S_OK);
            } else {
                FILETIME start = item->Time(nullptr);
                ASSERT_EQ(CCallLogDb::DeleteEntry(&start), S_OK);
            }
        }
        FailSmsDeletes(c.answer == Failed);
        FailCallLogDeletes(c.answer == Failed);
        size_t beeps = Beeps();
        std::u16string asked;
        {
            // The scoped question answers with the case's choice and records the text asked;
            // leaving the block ends it before the checks.
            ScriptedQuestion question(c.question, &asked);
            Pane().Command(c.command, 0);
        }
        EXPECT_EQ(!asked.empty(), c.question != 0);
        // Failures are turned off at once so that only the command meets them.
        FailSmsDeletes(false);
        FailCallLogDeletes(false);
        EXPECT_EQ(Listed(), c.listed);
        EXPECT_EQ(ReadCallLog().size(), c.calls);
        EXPECT_EQ(SmsInFolder(kInbox).size(), c.received);
        EXPECT_EQ(SmsInFolder(kSentItems).size(), c.sent);
        EXPECT_EQ(Beeps() - beeps, c.beep ? 1u : 0u);
        Stop();
        CSmsStore::Instance()->DeleteAll();
        CCallLogDb::DeleteAll();
    }
}

TEST_F(HistoryPaneTest, DeleteEntryIsDisabledWithoutASelectedEntry) {
    Start(kPaneHistory);
    clock.SetReadStep(0);
    // Opens the Delete submenu on an empty list: item 0 reads Delete, and item 1, Delete entry,
    // must be disabled.
    Pane().Command(kHistoryDeleteMenuCommand, 0);
    Run();
    ASSERT_GT(main->Menu().GetCount(), 1);
    EXPECT_EQ(Narrow(main->Menu().GetItem(0)->text), "Delete");
    QorListItem* entry = main->Menu().GetItem(1);
    EXPECT_EQ(Narrow(entry->text), "Delete entry");
    EXPECT_TRUE(entry->flags & QorListItem::Disabled);
    main->Menu().Close();
}

// ---- A window open while the list changes ----------------------------------------------------------

CHistoryPane* runningPane = nullptr;
// Called from inside the window call, so it can change the stores and send messages while the
// window is still open.
std::function<void()> whileOpen;

// Installed as the item window runner: it records which pane opened it, runs whileOpen and returns
// 1 as the window's result.
INT_PTR RunWindow(CHistoryPane* pane, const CHistoryItem*) {
    runningPane = pane;
    if (whileOpen) whileOpen();
    return 1;
}

TEST_F(HistoryPaneTest, AWindowOpenWhileTheListIsRebuiltMarksTheRightMessageOnReturn) {
    int64_t t = Units(Local(2026, 1, 4));
    // 100 unread messages a minute apart; row 99, the oldest, is the one opened.
    for (int i = 0; i < 100; ++i) PutReceivedSms(u"+44" + std::u16string(1, u'0' + i % 10), u"m", t + i * kMinute);
    Start(kPaneHistory);
    main->Options().historyRange = 2;  // Last 100
    Pane().ReloadAll();
    ASSERT_EQ(Pane().GetCount(), 100);
    Select(99);
    FILETIME opened = Pane().SelectedItem()->Time(nullptr);
    std::u16string address = Pane().SelectedItem()->Number();
    // Routes the window that the SMS item command opens to RunWindow.
    CHistoryPane::SetItemWindows(&RunWindow, nullptr, nullptr);
    whileOpen = [&] {
        // New messages push the opened one out of the list...
        for (int i = 0; i < 6; ++i) PutReceivedSms(u"new", u"m", t + (200 + i) * kMinute);
        SendMessageW(main->window, 1527, GetUnreadSmsCount(), 0);
        EXPECT_EQ(Pane().Find(CHistoryItem::kSms, opened, address.c_str()), -1);
        // ...and their deletion elsewhere brings it back in a full reload at the next tick.
        for (int i = 0; i < 7; ++i) {
            std::vector<StoredSms> inbox = SmsInFolder(kInbox);
            SmsRecord r;
            r.Init();
            r.address = CQorStringHelper::Duplicate(inbox[0].sender.c_str());
            r.time = FILETIME{DWORD(inbox[0].utcFileTime), DWORD(uint64_t(inbox[0].utcFileTime) >> 32)};
            CSmsStore::Instance()->DeleteMessage(&r);
        }
        // The tick's full reload lists the opened message again, now at row 98.
        SendMessageW(main->window, 1524, 0, 0);
    };
    Pane().Command(kHistorySmsItemCommand, 0);
    // Cleared so later sends don't run the lambda, which refers to this test's locals.
    whileOpen = nullptr;
    EXPECT_EQ(runningPane, &Pane());
    // Found by kind, time and address rather than by the row chosen before the window opened.
    int index = Pane().Find(CHistoryItem::kSms, opened, address.c_str());
    ASSERT_GE(index, 0);
    int read = 0;
    for (int i = 0; i < Pane().GetCount(); ++i) {
        auto* sms = dynamic_cast<CSmsHistoryItem*>(Pane().ItemAt(i));
        if (sms && sms->m_message->read) ++read;
    }
    // Exactly one message is read, and it is the opened one: marking on return went by the message
    // itself, not by row 99, which a list of 99 rows no longer has.
    EXPECT_EQ(read, 1);
    EXPECT_EQ(static_cast<CSmsHistoryItem*>(Pane().ItemAt(index))->m_message->read, 1u);
}

}  // namespace
}  // namespace contactstest
