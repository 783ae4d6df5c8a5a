// The calling rules on a temporary device with contacts, a virtual clock and the calendar's busy
// state: the rule file and its counter, each rule type against callers, and the walk's order.
#include <devicetest.h>
#include <gtest/gtest.h>
#include <phonefiles.h>
#include <testcontacts.h>
#include <virtualclock.h>

#include <hostce/file.h>
#include <hostce/poom.h>
#include <hostce/snapi.h>
#include <hostce/time.h>
#include <string>
#include <vector>

#include "callrules/calloptionlist.h"
#include "framework/qorregistry.h"
#include "pimdata/poomsession.h"
#include "ruleswriter.h"

namespace {

constexpr WCHAR kFile[] = u"\\windows\\vesk_calloptionlist.dat";
constexpr WCHAR kCounter[] = u"Ruleboardchanged";
constexpr WCHAR kAppointment[] = u"System\\State\\Appointments\\Current";

CallOption Rule(DWORD type, const std::u16string& name = u"", LONG oid = 0, DWORD start = 0, DWORD end = 0) {
    return enginetest::Option(type, name, oid, start, end);
}

CallOption Slot(DWORD start, DWORD end) { return Rule(CO_RingerOffTime, u"", 0, start, end); }

CallerInfo Caller(LONG oid) {
    CallerInfo caller{};
    caller.contactOid = oid;
    return caller;
}

class CallOptions : public hostce::test::DeviceTest {
protected:
    void SetUp() override {
        session = new CPoomSession(nullptr);
        ASSERT_EQ(session->IsInitialised(), 1);
        family = Contact(u"Friends, Golf, Family");
        other = Contact(u"Work");
        SetHour(12, 0);
    }
    void TearDown() override { CPoomSession::Shutdown(); }

    // A saved contact with the categories text; its OID.
    LONG Contact(const WCHAR* categories) {
        LONG oid = hostce::test::SaveContact(session->Application(), {{&IContact::put_Categories, categories}});
        EXPECT_FALSE(oid >= -1 && oid <= 1) << "no contact made";
        return oid;
    }
    void SetHour(WORD hour, WORD minute) {
        SYSTEMTIME local{2026, 3, 0, 16, hour, minute, 0, 0};
        ASSERT_TRUE(SetLocalTime(&local));
    }
    static void SetBusy(DWORD value) { RegistrySetDWORD(HKEY_CURRENT_USER, kAppointment, u"Busy Status", value); }

    static void WriteFile(const std::vector<CallOption>& rules, size_t bytes) {
        ASSERT_TRUE(hostce::test::WriteRecords(kFile, rules, bytes));
    }
    static void WriteFile(const std::vector<CallOption>& rules) { WriteFile(rules, rules.size() * sizeof(CallOption)); }
    static std::string FileBytes() { return hostce::test::PhoneFileBytes(kFile); }
    static DWORD Counter() {
        DWORD counter = 99;
        QorRegReadDword(kQorSuiteKey, kCounter, &counter);
        return counter;
    }
    static bool Exists(const WCHAR* path) { return hostce::test::PhoneFileExists(path); }

    // The flags a caller gets from these rules, starting from the rule engine's 0.
    DWORD Flags(const std::vector<CallOption>& rules, LONG oid) {
        WriteFile(rules);
        CCallOptionList list;
        EXPECT_EQ(list.Load(), rules.empty() ? 0 : 1);
        CallerInfo caller = Caller(oid);
        DWORD flags = 0;
        list.Evaluate(&caller, &flags);
        return flags;
    }

    hostce::test::VirtualClock clock;
    CPoomSession* session = nullptr;
    LONG family = 0, other = 0;
};

}  // namespace

TEST_F(CallOptions, FileSizesDecideWhatLoadsAndWhatIsDeleted) {
    const std::vector<CallOption> records = {Rule(CO_AllowCategoryAlways, u"Golf"), Slot(22, 7), Rule(CO_VeduvOffBusy)};
    // Two whole records load in file order, unsorted, and the file stays.
    WriteFile(records, 1056);
    const std::string whole = FileBytes();
    CCallOptionList list;
    EXPECT_EQ(list.Load(), 1);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetAt(0)->type, DWORD(CO_AllowCategoryAlways));
    EXPECT_EQ(list.GetAt(1)->startHour, 22u);
    EXPECT_EQ(FileBytes(), whole);

    // Whole records before a stray tail load; the next save writes them alone.
    WriteFile(records, 1100);
    EXPECT_EQ(list.Load(), 1);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetAt(1)->startHour, 22u);
    EXPECT_EQ(FileBytes().size(), 1100u);
    EXPECT_EQ(list.Save(), 1);
    EXPECT_EQ(FileBytes(), whole);

    // Without a whole record the file is deleted.
    for (size_t bytes : {size_t(527), size_t(0)}) {
        WriteFile(records, bytes);
        EXPECT_EQ(list.Load(), 0) << bytes;
        EXPECT_EQ(list.GetCount(), 0) << bytes;
        EXPECT_FALSE(Exists(kFile)) << bytes;
    }
    EXPECT_EQ(list.Load(), 0);

    // Of more than ten thousand records the first ten thousand load, and the file stays as it is.
    std::vector<CallOption> many(10001, Slot(1, 2));
    many.back() = Rule(CO_VeduvOffBusy);
    WriteFile(many);
    const std::string longFile = FileBytes();
    EXPECT_EQ(list.Load(), 1);
    ASSERT_EQ(list.GetCount(), 10000);
    EXPECT_EQ(list.GetAt(9999)->type, DWORD(CO_RingerOffTime)) << "the record past the most is not read";
    EXPECT_EQ(FileBytes(), longFile);
}

TEST_F(CallOptions, ARecordFromAnotherProgramIsCutToItsFieldAndKeptAsItIs) {
    CallOption odd = Rule(CO_AllowCategoryNever);
    for (WCHAR& c : odd.name) c = u'G';
    CallOption unknown = Rule(9, u"Golf", family, 30, 40);
    WriteFile({odd, unknown});
    CCallOptionList list;
    ASSERT_EQ(list.Load(), 1);
    EXPECT_EQ(std::u16string(list.GetAt(0)->name), std::u16string(255, u'G'));
    ASSERT_EQ(list.Save(), 1);
    CCallOptionList reader;
    ASSERT_EQ(reader.Load(), 1);
    EXPECT_EQ(reader.GetAt(1)->type, 9u);
    EXPECT_EQ(reader.GetAt(1)->endHour, 40u);
    // A type the list does not know changes no call.
    DWORD flags = 0;
    CallerInfo caller = Caller(family);
    reader.Evaluate(&caller, &flags);
    EXPECT_EQ(flags, DWORD(CallFlagAllow));
}

TEST_F(CallOptions, EverySaveMovesTheCounterOnceAndAFailedOneKeepsFileAndCounter) {
    WriteFile({Slot(22, 7)});
    CCallOptionList list;
    ASSERT_EQ(list.Load(), 1);
    ASSERT_EQ(list.Save(), 1);
    EXPECT_EQ(Counter(), 1u);
    QorRegWriteDword(kQorSuiteKey, kCounter, 15);
    ASSERT_EQ(list.Save(), 1);
    EXPECT_EQ(Counter(), 0u);

    // A list of two rules that cannot be written leaves the file of one.
    WriteFile({Slot(22, 7), Slot(1, 2)});
    ASSERT_EQ(list.Load(), 1);
    WriteFile({Slot(22, 7)});
    const std::string before = FileBytes();
    device.FailWrites(kFile, 600);
    EXPECT_EQ(list.Save(), 0);
    device.ClearFileFaults();
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(Counter(), 0u);
    EXPECT_FALSE(Exists(u"\\windows\\vesk_calloptionlist.dat.tmp"));
}

TEST_F(CallOptions, WithoutRulesEveryCallerRings) {
    CCallOptionList list;
    EXPECT_EQ(list.Load(), 0);
    CallerInfo caller = Caller(family);
    DWORD flags = CallFlagNoVibration;
    list.Evaluate(&caller, &flags);
    // The flags keep what they held.
    EXPECT_EQ(flags, DWORD(CallFlagAllow | CallFlagNoVibration));
    list.Evaluate(nullptr, nullptr);
}

TEST_F(CallOptions, ARingerOffSlotAppliesFromItsStartHourUntilItsEndHour) {
    struct Case {
        DWORD start, end;
        WORD hour, minute;
        DWORD flags;
    };
    const Case cases[] = {
        // Over midnight.
        {22, 7, 22, 0, 3},
        {22, 7, 23, 59, 3},
        {22, 7, 6, 59, 3},
        {22, 7, 7, 0, 1},
        {22, 7, 21, 59, 1},
        // Within one day.
        {0, 23, 0, 0, 3},
        {0, 23, 22, 59, 3},
        {0, 23, 23, 0, 1},
        {9, 17, 8, 59, 1},
        {9, 17, 9, 0, 3},
        // A slot that ends where it starts is empty.
        {9, 9, 9, 0, 1},
        {9, 9, 8, 0, 1},
        {0, 0, 0, 0, 1},
        // An hour that is no hour of the day puts the rule out of force, whichever way it runs.
        {30, 5, 3, 0, 1},
        {22, 24, 23, 0, 1},
        {30, 40, 12, 0, 1},
        {0xFFFFFFFF, 3, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SetHour(c.hour, c.minute);
        // The slot does not depend on the caller.
        for (LONG oid : {family, LONG(-1)}) {
            EXPECT_EQ(Flags({Slot(c.start, c.end)}, oid), c.flags)
                << c.start << "-" << c.end << " at " << c.hour << ":" << c.minute;
        }
    }
}

TEST_F(CallOptions, ABusyRuleIgnoresCallsWhileTheCalendarShowsBusy) {
    EXPECT_EQ(ReadBusyStatus(), 0);
    EXPECT_EQ(Flags({Rule(CO_VeduvOffBusy)}, family), 1u);
    for (DWORD busy : {DWORD(1), DWORD(2), DWORD(0xFFFFFFFF)}) {
        SetBusy(busy);
        EXPECT_EQ(ReadBusyStatus(), 1) << busy;
        EXPECT_EQ(Flags({Rule(CO_VeduvOffBusy)}, family), 0u) << busy;
        EXPECT_EQ(Flags({Rule(CO_VeduvOffBusy)}, -1), 0u) << busy;
    }
    SetBusy(0);
    EXPECT_EQ(ReadBusyStatus(), 0);
    EXPECT_EQ(Flags({Rule(CO_VeduvOffBusy)}, family), 1u);
}

TEST_F(CallOptions, ContactRulesApplyToTheirOwnContactOnly) {
    struct Case {
        DWORD type;
        LONG ruleOid;
        LONG callerOid;
        DWORD flags;
    };
    const Case cases[] = {
        {CO_AllowContactNever, family, family, 0},
        {CO_AllowContactNever, family, other, 1},
        {CO_AllowContactNever, family, -1, 1},
        // A rule without a real contact meets no caller, not even one without a contact.
        {CO_AllowContactNever, -1, -1, 1},
        {CO_AllowContactNever, 0, 0, 1},
        {CO_AllowContactNever, 1, 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Flags({Rule(c.type, u"", c.ruleOid)}, c.callerOid), c.flags) << c.ruleOid << " " << c.callerOid;
    }
    // An always rule turns an ignored call back into a ringing one for its contact alone.
    SetBusy(1);
    for (LONG oid : {LONG(-1), LONG(0), LONG(1)}) {
        EXPECT_EQ(Flags({Rule(CO_VeduvOffBusy), Rule(CO_AllowContactAlways, u"", oid)}, oid), 0u) << oid;
    }
    EXPECT_EQ(Flags({Rule(CO_VeduvOffBusy), Rule(CO_AllowContactAlways, u"", family)}, family), 1u);
    EXPECT_EQ(Flags({Rule(CO_VeduvOffBusy), Rule(CO_AllowContactAlways, u"", family)}, other), 0u);
}

TEST_F(CallOptions, CategoryRulesFindTheirNameAnywhereInTheCategoriesWithItsCase) {
    struct Case {
        const char16_t* name;
        bool holds;
    };
    const Case cases[] = {
        {u"Friend", true}, {u"friend", false}, {u"Golf", true},     {u"s, G", true},
        {u"", true},       {u"Chess", false},  {u"Family ", false},
    };
    CCallOptionList list;
    CallerInfo withContact = Caller(family);
    for (const Case& c : cases) {
        CallOption rule = Rule(CO_AllowCategoryNever, c.name);
        EXPECT_EQ(ContactInCategory(&list, &withContact, &rule), c.holds ? 1 : 0) << std::u16string(c.name).size();
        EXPECT_EQ(Flags({rule}, family), c.holds ? 0u : 1u);
        // A caller without a contact carries no category, not even the empty one.
        for (LONG oid : {LONG(-1), LONG(0), LONG(1)}) {
            CallerInfo caller = Caller(oid);
            EXPECT_EQ(ContactInCategory(&list, &caller, &rule), 0) << oid;
            EXPECT_EQ(Flags({rule}, oid), 1u) << oid;
        }
    }
    CallOption familyRule = Rule(CO_AllowCategoryAlways, u"Family");
    EXPECT_EQ(ContactInCategory(&list, nullptr, &familyRule), 0);
}

TEST_F(CallOptions, CategoryRulesApplyOnlyWhenTheCategoriesWereRead) {
    // A contact the store does not know, and any contact without a contacts session: no category
    // rule applies, not even one with an empty name.
    CCallOptionList list;
    const CallOption anyCategory = Rule(CO_AllowCategoryNever, u"");
    CallerInfo stranger = Caller(other + 1000);
    EXPECT_EQ(ContactInCategory(&list, &stranger, &anyCategory), 0);
    EXPECT_EQ(Flags({anyCategory}, other + 1000), 1u);
    CallerInfo known = Caller(family);
    EXPECT_EQ(ContactInCategory(&list, &known, &anyCategory), 1);

    CPoomSession::Shutdown();
    {
        hostce::test::TempDevice noContacts;
        hostce::test::BreakContactsStore();
        ASSERT_EQ(CPoomSession::Instance()->IsInitialised(), 0);
        EXPECT_EQ(ContactInCategory(&list, &known, &anyCategory), 0);
        EXPECT_EQ(Flags({anyCategory}, family), 1u);
        CPoomSession::Shutdown();
    }
}

TEST_F(CallOptions, TheWalkOrderDecidesBetweenRulesThatDisagree) {
    SetHour(23, 0);
    SetBusy(1);
    const CallOption neverFamily = Rule(CO_AllowContactNever, u"", family);
    const CallOption alwaysFamily = Rule(CO_AllowContactAlways, u"", family);
    const CallOption busy = Rule(CO_VeduvOffBusy);
    const CallOption night = Slot(22, 7);
    const CallOption alwaysCategory = Rule(CO_AllowCategoryAlways, u"Family");
    const CallOption neverCategory = Rule(CO_AllowCategoryNever, u"Family");
    struct Case {
        std::vector<CallOption> rules;
        LONG oid;
        DWORD flags;
    };
    const Case cases[] = {
        // The never rule for a contact ends the walk: no later rule allows that contact again.
        {{neverFamily, alwaysFamily}, family, 0},
        {{alwaysFamily, neverFamily}, family, 0},
        {{neverFamily, night}, family, 0},
        // An always rule after the busy rule lets its category ring and nobody else.
        {{busy, alwaysCategory}, family, 1},
        {{busy, alwaysCategory}, other, 0},
        {{busy, alwaysCategory}, -1, 0},
        {{alwaysCategory, busy}, family, 0},
        // A ringer-off rule after a clearing rings with the ringer off; before it, it is lost.
        {{neverCategory, night}, family, 2},
        {{neverCategory, night}, other, 3},
        {{night, neverCategory}, family, 0},
        {{night, busy, alwaysFamily}, family, 1},
        {{night, alwaysCategory}, family, 3},
    };
    for (size_t i = 0; i < std::size(cases); i++) {
        EXPECT_EQ(Flags(cases[i].rules, cases[i].oid), cases[i].flags) << "case " << i;
    }
}
