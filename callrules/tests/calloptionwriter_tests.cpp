// The settings program's side of the calling rules on a temporary device: where a new rule goes,
// which rules are refused as duplicates, insertion and removal with their saves, failed saves, and
// how the order the writer keeps decides an incoming call.
#include <devicetest.h>
#include <gtest/gtest.h>
#include <phonefiles.h>
#include <testcontacts.h>
#include <virtualclock.h>

#include <hostce/poom.h>
#include <hostce/snapi.h>
#include <hostce/time.h>
#include <string>
#include <vector>

#include "callrules/calloptionlist.h"
#include "framework/qorrecordfile.h"
#include "framework/qorregistry.h"
#include "pimdata/poomsession.h"
#include "ruleswriter.h"

namespace {

constexpr WCHAR kFile[] = u"\\windows\\vesk_calloptionlist.dat";
constexpr WCHAR kCounter[] = u"Ruleboardchanged";
constexpr WCHAR kAppointment[] = u"System\\State\\Appointments\\Current";

using Types = std::vector<DWORD>;

CallOption Rule(DWORD type, const std::u16string& name = u"", LONG oid = 0, DWORD start = 0, DWORD end = 0) {
    return enginetest::Option(type, name, oid, start, end);
}

// A rule of the type with fields that make it no duplicate of another rule the tests add.
CallOption Distinct(DWORD type, int n) {
    std::u16string name = u"Cat";
    name += char16_t(u'A' + n);
    return Rule(type, name, 100 + n, DWORD(n % 24), DWORD((n + 1) % 24));
}

class CallOptionWriter : public hostce::test::DeviceTest {
protected:
    static void WriteFile(const std::vector<CallOption>& rules) {
        ASSERT_TRUE(hostce::test::WriteRecords(kFile, rules));
    }
    static std::string FileBytes() { return hostce::test::PhoneFileBytes(kFile); }
    static DWORD Counter() {
        DWORD counter = 99;
        if (FAILED(QorRegReadDword(kQorSuiteKey, kCounter, &counter))) return 99;
        return counter;
    }
    static Types ListTypes(const CCallOptionList& list) {
        Types types;
        for (int i = 0; i < list.GetCount(); i++) types.push_back(list.GetAt(i)->type);
        return types;
    }
    // The types of the file's records, read back by a second list.
    static Types FileTypes() {
        CCallOptionList reader;
        reader.Load();
        return ListTypes(reader);
    }
    // A list loaded from a file of rules of these types.
    void LoadTypes(CCallOptionList& list, const Types& types) {
        std::vector<CallOption> rules;
        for (size_t i = 0; i < types.size(); i++) rules.push_back(Distinct(types[i], int(i)));
        if (rules.empty()) {
            WriteFile({});
            EXPECT_EQ(list.Load(), 0);
            return;
        }
        WriteFile(rules);
        ASSERT_EQ(list.Load(), 1);
    }
};

}  // namespace

TEST_F(CallOptionWriter, ANewRuleGoesWhereItsTypeBelongs) {
    struct Case {
        Types before;
        DWORD added;
        Types after;
    };
    const Case cases[] = {
        {{4}, 1, {1, 4}},
        {{1}, 4, {1, 4}},
        {{0, 5}, 3, {0, 3, 5}},
        {{0, 3, 3}, 2, {0, 2, 3, 3}},
        {{0, 1, 2}, 5, {0, 1, 2, 5}},
        {{}, 3, {3}},
        {{0, 0, 2}, 0, {0, 0, 0, 2}},
        // After the last rule of its own type, even in a loaded list out of order.
        {{2, 0, 2}, 2, {2, 0, 2, 2}},
        // A type-5 rule goes before rules of a type the list does not know; the loaded order stays.
        {{9}, 5, {5, 9}},
        {{5, 1}, 2, {2, 5, 1}},
    };
    DWORD counter = 0;
    for (const Case& c : cases) {
        CCallOptionList list;
        LoadTypes(list, c.before);
        CallOption rule = Distinct(c.added, 20);
        EXPECT_EQ(list.Add(&rule), 1) << c.added;
        EXPECT_EQ(ListTypes(list), c.after) << c.added;
        EXPECT_EQ(FileTypes(), c.after) << c.added;
        EXPECT_EQ(Counter(), ++counter);
    }

    // Added one by one, 0, 2, 1, 0 end in type order.
    WriteFile({});
    CCallOptionList list;
    list.Load();
    int n = 0;
    for (DWORD type : {0u, 2u, 1u, 0u}) {
        CallOption rule = Distinct(type, n++);
        ASSERT_EQ(list.Add(&rule), 1);
    }
    EXPECT_EQ(ListTypes(list), (Types{0, 0, 1, 2}));
    EXPECT_EQ(FileTypes(), (Types{0, 0, 1, 2}));
    // The list holds its own copy, name and fields whole.
    EXPECT_EQ(list.GetAt(1)->startHour, 3u);
    EXPECT_EQ(std::u16string(list.GetAt(1)->name), u"CatD");
}

TEST_F(CallOptionWriter, ADuplicateOfARuleOfTheSameTypeIsRefusedAndWritesNothing) {
    struct Case {
        CallOption held, added;
        int result;
    };
    const std::u16string longName(255, u'x');
    const Case cases[] = {
        {Rule(CO_RingerOffTime, u"", 0, 22, 7), Rule(CO_RingerOffTime, u"", 0, 22, 7), 0},
        {Rule(CO_RingerOffTime, u"", 0, 22, 7), Rule(CO_RingerOffTime, u"", 0, 22, 8), 1},
        {Rule(CO_VeduvOffBusy), Rule(CO_VeduvOffBusy, u"Other", 5, 3, 4), 0},
        {Rule(CO_AllowContactNever, u"Ann", 40), Rule(CO_AllowContactNever, u"Renamed", 40), 0},
        {Rule(CO_AllowContactNever, u"Ann", 40), Rule(CO_AllowContactNever, u"Ann", 41), 1},
        {Rule(CO_AllowContactNever, u"Ann", 40), Rule(CO_AllowContactAlways, u"Ann", 40), 1},
        {Rule(CO_AllowContactAlways, u"Ann", 40), Rule(CO_AllowContactAlways, u"Ann", 40), 0},
        {Rule(CO_AllowCategoryNever, u"Golf"), Rule(CO_AllowCategoryNever, u"golf"), 1},
        {Rule(CO_AllowCategoryNever, u"Golf"), Rule(CO_AllowCategoryNever, u"Golf", 7), 0},
        {Rule(CO_AllowCategoryAlways, longName), Rule(CO_AllowCategoryAlways, longName), 0},
        {Rule(CO_AllowCategoryAlways, u"Golf"), Rule(CO_AllowCategoryNever, u"Golf"), 1},
    };
    for (const Case& c : cases) {
        WriteFile({c.held});
        CCallOptionList list;
        ASSERT_EQ(list.Load(), 1);
        QorRegWriteDword(kQorSuiteKey, kCounter, 3);
        const std::string before = FileBytes();
        EXPECT_EQ(list.Add(&c.added), c.result) << c.added.type;
        EXPECT_EQ(list.GetCount(), 1 + c.result) << c.added.type;
        EXPECT_EQ(Counter(), DWORD(3 + c.result)) << c.added.type;
        if (!c.result) {
            EXPECT_EQ(FileBytes(), before) << c.added.type;
        }
    }
    CCallOptionList list;
    EXPECT_EQ(list.Add(nullptr), 0);
}

TEST_F(CallOptionWriter, TheCounterWrapsAtSixteenAndStartsFromAbsent) {
    CCallOptionList list;
    CallOption first = Rule(CO_VeduvOffBusy);
    ASSERT_EQ(list.Add(&first), 1);
    EXPECT_EQ(Counter(), 1u);
    QorRegWriteDword(kQorSuiteKey, kCounter, 15);
    CallOption second = Rule(CO_RingerOffTime, u"", 0, 1, 2);
    ASSERT_EQ(list.Add(&second), 1);
    EXPECT_EQ(Counter(), 0u);
}

TEST_F(CallOptionWriter, InsertAtTakesPositionsFromTheTopToTheEndOnly) {
    struct Case {
        int position;
        int result;
        Types after;
    };
    const Case cases[] = {
        {-1, 0, {1, 2}}, {0, 1, {4, 1, 2}}, {2, 1, {1, 2, 4}}, {1, 1, {1, 4, 2}}, {3, 0, {1, 2}},
    };
    for (const Case& c : cases) {
        CCallOptionList list;
        LoadTypes(list, {1, 2});
        QorRegWriteDword(kQorSuiteKey, kCounter, 0);
        CallOption* record = new CallOption(Distinct(CO_AllowContactAlways, 9));
        EXPECT_EQ(list.InsertAt(record, c.position), c.result) << c.position;
        EXPECT_EQ(ListTypes(list), c.after) << c.position;
        EXPECT_EQ(FileTypes(), c.after) << c.position;
        EXPECT_EQ(Counter(), DWORD(c.result)) << c.position;
        // A record the list refused stays with its caller.
        if (!c.result) delete record;
    }
    CCallOptionList list;
    EXPECT_EQ(list.InsertAt(nullptr, 0), 0);
    EXPECT_EQ(list.InsertOrdered(nullptr), 0);
    // A record already in the list is not put in twice.
    LoadTypes(list, {1, 2});
    EXPECT_EQ(list.InsertAt(list.GetAt(0), 2), 0);
    EXPECT_EQ(list.InsertOrdered(list.GetAt(1)), 0);
    EXPECT_EQ(list.GetCount(), 2);
}

TEST_F(CallOptionWriter, RemoveTakesOnlyTheListsOwnRecords) {
    CCallOptionList list;
    LoadTypes(list, {0, 1, 2});
    QorRegWriteDword(kQorSuiteKey, kCounter, 0);
    CallOption stranger = Distinct(CO_VeduvOffBusy, 1);
    const std::string before = FileBytes();
    EXPECT_EQ(list.Remove(&stranger), 0);
    EXPECT_EQ(list.Remove(nullptr), 0);
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(Counter(), 0u);
    EXPECT_EQ(list.Remove(list.GetAt(1)), 1);
    EXPECT_EQ(ListTypes(list), (Types{0, 2}));
    EXPECT_EQ(FileTypes(), (Types{0, 2}));
    EXPECT_EQ(Counter(), 1u);
}

TEST_F(CallOptionWriter, AFailedSaveLeavesListFileAndCounterAsTheyWere) {
    // A file that cannot be created, then a short write.
    for (long allowed : {-1L, 600L}) {
        CCallOptionList list;
        LoadTypes(list, {0, 1, 2});
        QorRegWriteDword(kQorSuiteKey, kCounter, 5);
        const std::string before = FileBytes();
        CallOption* held = list.GetAt(1);
        device.FailWrites(kFile, allowed);

        CallOption rule = Distinct(CO_AllowCategoryNever, 7);
        EXPECT_EQ(list.Add(&rule), 0) << allowed;
        CallOption* record = new CallOption(Distinct(CO_AllowContactAlways, 8));
        EXPECT_EQ(list.InsertOrdered(record), 0) << allowed;
        EXPECT_EQ(list.InsertAt(record, 0), 0) << allowed;
        delete record;
        EXPECT_EQ(list.Remove(held), 0) << allowed;

        device.ClearFileFaults();
        EXPECT_EQ(ListTypes(list), (Types{0, 1, 2})) << allowed;
        EXPECT_EQ(list.GetAt(1), held) << allowed;
        EXPECT_EQ(FileBytes(), before) << allowed;
        EXPECT_EQ(Counter(), 5u) << allowed;
        // With the disk back, the same list saves.
        EXPECT_EQ(list.Remove(held), 1) << allowed;
        EXPECT_EQ(FileTypes(), (Types{0, 2})) << allowed;
    }
}

TEST_F(CallOptionWriter, AFileTooLongKeepsItsFirstRulesAndAFullListTakesNoMore) {
    // Of 10,001 rules the first 10,000 are the list, which is full: no rule goes in, by any road,
    // and nothing is written.
    std::vector<CallOption> many(10001, Rule(CO_RingerOffTime, u"", 0, 3, 4));
    WriteFile(many);
    const std::string before = FileBytes();
    CCallOptionList tooLong;
    ASSERT_EQ(tooLong.Load(), 1);
    EXPECT_EQ(tooLong.GetCount(), kQorMaxRecordFileRecords);
    EXPECT_TRUE(tooLong.IsFull());
    CallOption rule = Rule(CO_VeduvOffBusy);
    EXPECT_EQ(tooLong.Add(&rule), 0);
    CallOption* record = new CallOption(rule);
    EXPECT_EQ(tooLong.InsertAt(record, 0), 0);
    EXPECT_EQ(tooLong.InsertOrdered(record), 0);
    delete record;
    EXPECT_EQ(tooLong.GetCount(), kQorMaxRecordFileRecords);
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(Counter(), 99u);

    // A full list of ten thousand rules takes no more.
    std::vector<CallOption> full(kQorMaxRecordFileRecords, Rule(CO_RingerOffTime, u"", 0, 3, 4));
    WriteFile(full);
    CCallOptionList list;
    ASSERT_EQ(list.Load(), 1);
    CallOption busy = Rule(CO_VeduvOffBusy);
    EXPECT_EQ(list.Add(&busy), 0);
    EXPECT_EQ(list.GetCount(), kQorMaxRecordFileRecords);
    EXPECT_EQ(Counter(), 99u);
    // Removing one makes room again.
    ASSERT_EQ(list.Remove(list.GetAt(0)), 1);
    EXPECT_EQ(list.Add(&busy), 1);
}

TEST_F(CallOptionWriter, ARingerOffRuleIsWrittenOnlyWithHoursOfTheDay) {
    WriteFile({Rule(CO_VeduvOffBusy)});
    const std::string before = FileBytes();
    CCallOptionList list;
    ASSERT_EQ(list.Load(), 1);
    for (auto [start, end] : {std::pair<DWORD, DWORD>{0, 24}, {24, 3}, {30, 40}, {0xFFFFFFFF, 5}}) {
        SCOPED_TRACE(::testing::Message() << start << "-" << end);
        CallOption rule = Rule(CO_RingerOffTime, u"", 0, start, end);
        EXPECT_EQ(list.Add(&rule), 0);
        CallOption* record = new CallOption(rule);
        EXPECT_EQ(list.InsertAt(record, 0), 0);
        EXPECT_EQ(list.InsertOrdered(record), 0);
        delete record;
    }
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(Counter(), 99u);
    // The first and the last hour of the day are hours like the others.
    CallOption night = Rule(CO_RingerOffTime, u"", 0, 23, 0);
    EXPECT_EQ(list.Add(&night), 1);
    EXPECT_EQ(FileTypes(), (Types{0, 1}));
}

namespace {

class CallOptionWriterOrder : public CallOptionWriter {
protected:
    void SetUp() override {
        session = new CPoomSession(nullptr);
        ASSERT_EQ(session->IsInitialised(), 1);
        ann = hostce::test::SaveContact(session->Application(), {{&IContact::put_Categories, u"Golf"}});
        bob = hostce::test::SaveContact(session->Application(), {{&IContact::put_Categories, u"Golf"}});
        SYSTEMTIME local{2026, 3, 0, 16, 12, 0, 0, 0};
        ASSERT_TRUE(SetLocalTime(&local));
    }
    void TearDown() override { CPoomSession::Shutdown(); }

    // The flags of a caller after the rules were added in this order through the writer.
    DWORD Flags(const std::vector<CallOption>& rules, LONG oid) {
        WriteFile({});
        CCallOptionList writer;
        writer.Load();
        for (const CallOption& rule : rules) EXPECT_EQ(writer.Add(&rule), 1);
        CCallOptionList reader;
        reader.Load();
        CallerInfo caller{};
        caller.contactOid = oid;
        DWORD flags = 0;
        reader.Evaluate(&caller, &flags);
        return flags;
    }

    hostce::test::VirtualClock clock;
    CPoomSession* session = nullptr;
    LONG ann = 0, bob = 0;
};

}  // namespace

TEST_F(CallOptionWriterOrder, RulesAddedInEitherOrderTreatACallAlike) {
    RegistrySetDWORD(HKEY_CURRENT_USER, kAppointment, u"Busy Status", 1);
    const CallOption busy = Rule(CO_VeduvOffBusy);
    const CallOption alwaysAnn = Rule(CO_AllowContactAlways, u"Ann", ann);
    for (const auto& rules : {std::vector<CallOption>{busy, alwaysAnn}, std::vector<CallOption>{alwaysAnn, busy}}) {
        EXPECT_EQ(Flags(rules, ann), DWORD(CallFlagAllow));
        EXPECT_EQ(Flags(rules, bob), 0u);
    }
    RegistrySetDWORD(HKEY_CURRENT_USER, kAppointment, u"Busy Status", 0);

    // The ringer-off rule comes first, so "Never" for the category clears it with the call.
    const CallOption slot = Rule(CO_RingerOffTime, u"", 0, 11, 13);
    const CallOption neverGolf = Rule(CO_AllowCategoryNever, u"Golf");
    for (const auto& rules : {std::vector<CallOption>{slot, neverGolf}, std::vector<CallOption>{neverGolf, slot}}) {
        EXPECT_EQ(Flags(rules, ann), 0u);
        // "Always" for the caller lets the call through, with the ringer on.
        std::vector<CallOption> withAlways = rules;
        withAlways.push_back(alwaysAnn);
        EXPECT_EQ(Flags(withAlways, ann), DWORD(CallFlagAllow));
        EXPECT_EQ(Flags(withAlways, bob), 0u);
    }
}
