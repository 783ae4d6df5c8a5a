// The call rule engine on a temporary device with contacts, a virtual clock and the phone's sounds:
// each road of the decision, the ring-tone choice and its fallbacks, the ring it sounds, the
// reloads on each change message and the phone's own number.
#include <devicetest.h>
#include <gtest/gtest.h>
#include <phonefiles.h>
#include <phoneline.h>
#include <testcontacts.h>
#include <virtualclock.h>

#include <hostce/poom.h>
#include <hostce/snapi.h>
#include <hostce/time.h>
#include <memory>
#include <string>
#include <vector>

#include "callrules/callruleengine.h"
#include "framework/qorregistry.h"
#include "phonesettings.h"
#include "pimdata/poomsession.h"
#include "ruleswriter.h"

using namespace enginetest;
using hostce::test::SoundPlaying;

namespace {

// The key whose "Busy Status" value the busy rule reads; the tests write 1 for a busy calendar and
// 0 otherwise.
constexpr WCHAR kAppointment[] = u"System\\State\\Appointments\\Current";

// Each test starts with a contacts session holding three contacts, friendly in three categories,
// worker in Work and plain in none, and the local clock at noon.
class CallRuleEngine : public hostce::test::DeviceTest {
protected:
    void SetUp() override {
        phonetest::FreshSounds();
        session = new CPoomSession(nullptr);
        ASSERT_EQ(session->IsInitialised(), 1);
        // The spaces around the comma let the tests check that category names are trimmed before
        // they are matched.
        friendly = Contact(u"Golf, Friends , Work");
        worker = Contact(u"Work");
        plain = Contact(u"");
        // Noon lies inside the 11-to-13 and 22-to-13 ringer-off slots the tests use.
        SetHour(12);
    }
    void TearDown() override { CPoomSession::Shutdown(); }

    // A saved contact with the categories text; its OID.
    LONG Contact(const WCHAR* categories) {
        // A failed save is recorded as a test failure, but the returned value is still handed back
        // so the setup can go on.
        LONG oid = hostce::test::SaveContact(session->Application(), {{&IContact::put_Categories, categories}});
        EXPECT_TRUE(IsContactOid(oid)) << "no contact made";
        return oid;
    }
    // Gives the contact a sound file of its own. At most MAX_PATH - 1 characters are copied into
    // the zeroed path, so it stays terminated. The item from ItemFromOid is released after the
    // ring tone is set.
    void SetOwnTone(LONG oid, const std::u16string& path) {
        SoundFileInfo info{};
        path.copy(info.path, MAX_PATH - 1);
        info.soundType = kSoundTypeFile;
        IItem* item = session->ItemFromOid(oid);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(session->SetRingtone(item, &info), 1);
        item->Release();
    }
    // Sets the local time to the given hour, with minutes and seconds at zero.
    static void SetHour(WORD hour) {
        SYSTEMTIME local{2026, 3, 0, 16, hour, 0, 0, 0};
        ASSERT_TRUE(SetLocalTime(&local));
    }
    // Deletes the entry here only when Add did not return 1, then fails the test; on success the
    // entry is not deleted here.
    static void AddBlock(BlockEntry* entry) {
        CBlockList list;
        list.Load();
        if (list.Add(entry) != 1) {
            delete entry;
            FAIL() << "block entry refused";
        }
    }
    // Adds ring-tone rules as the settings program does, after the default rule.
    static void AddTones(const std::vector<RingtoneRule>& rules) {
        CRingtoneRuleList list;
        list.Load();
        for (const RingtoneRule& rule : rules) ASSERT_EQ(list.Add(new RingtoneRule(rule), 1), 1);
    }
    // Writes the stored profile type. The engine reads it when it is built or on a profile
    // message, as EachChangeMessageReloadsWhatItNames shows.
    static void SetProfile(int type) {
        CVeduvProfile profile;
        profile.SetProfile(type);
    }

    // The decision and flags for a caller on a freshly built engine.
    struct Outcome {
        int decision;
        DWORD flags;
    };
    // The OID is written after SetCaller, because SetCaller resets it to 0. Flags start at 0, so
    // the returned flags are only those the engine set.
    static Outcome Judge(CCallRuleEngine& engine, const std::u16string& number, LONG oid) {
        engine.SetCaller(number.c_str());
        engine.Caller()->contactOid = oid;
        DWORD flags = 0;
        int decision = engine.Decide(&flags);
        return {decision, flags};
    }
    // A new engine each time, so it reads the files and profile as they are at the moment of the
    // call.
    static Outcome Judge(const std::u16string& number, LONG oid) {
        CCallRuleEngine engine;
        return Judge(engine, number, oid);
    }

    hostce::test::VirtualClock clock;
    CPoomSession* session = nullptr;
    LONG friendly = 0, worker = 0, plain = 0;
};

// Always rules cover friendly and the Work category, yet each kind of block entry still wins. A
// blocked call (1) leaves the flags at 0x40. A rung call (0) adds 1, giving 0x41: for example,
// "0171 300" from worker matches no entry and rings.
TEST_F(CallRuleEngine, EveryKindOfBlockEntryBlocksOverAnAlwaysRuleAndLeavesTheFlags) {
    WriteCallOptions({Option(CO_AllowContactAlways, u"", friendly), Option(CO_AllowCategoryAlways, u"Work")});
    AddBlock(NewBlock(BlockEntryContact, u"Friendly", friendly));
    AddBlock(NewBlock(BlockEntryFullNumber, u"+49 (170) 555-01"));
    AddBlock(NewBlock(BlockEntryStartsWith, u"0900"));
    AddBlock(NewBlock(BlockEntryAreaCode, u"(030)"));
    struct Case {
        std::u16string number;
        LONG oid;
        int decision;
    } cases[] = {
        {u"+4917612345", friendly, 1},  // by the contact, whatever the number
        {u"4917055501", 0, 1},          // the same digits as the full number
        {u"491705550", 0, 0},           // a digit short of it
        {u"0900 123 456", -1, 1},
        {u"030 1234567", 1, 1},
        {u"0301", worker, 1},
        {u"0171 300", worker, 0},
        // Callers without a contact never match the contact entry.
        {u"777", -1, 0},
        {u"777", 0, 0},
        {u"777", 1, 0},
    };
    CCallRuleEngine engine;
    for (const Case& c : cases) {
        engine.SetCaller(c.number.c_str());
        engine.Caller()->contactOid = c.oid;
        // The 0x40 bit stands for a value the caller already had in flags before Decide.
        DWORD flags = 0x40;  // a blocked call leaves whatever the caller put there
        EXPECT_EQ(engine.Decide(&flags), c.decision) << std::string(c.number.begin(), c.number.end());
        EXPECT_EQ(flags, c.decision == 1 ? 0x40u : 0x41u);
    }
}

// The entries are written straight to the file rather than through the list's Add, so the engine
// loads all three. Even so, a caller with the same OID, -1, 0 or 1, is not blocked.
TEST_F(CallRuleEngine, AContactEntryOfNoContactFromTheFileBlocksNoCaller) {
    std::vector<BlockEntry> entries;
    // NewBlock gives a heap entry; it is copied into the vector and then deleted.
    for (LONG none : {-1, 0, 1}) {
        BlockEntry* entry = NewBlock(BlockEntryContact, u"Nobody", none);
        entries.push_back(*entry);
        delete entry;
    }
    ASSERT_TRUE(hostce::test::WriteRecords(u"\\windows\\vesk_blocklist.dat", entries));
    CCallRuleEngine engine;
    ASSERT_EQ(engine.BlockList()->GetCount(), 3);
    for (LONG none : {-1, 0, 1}) EXPECT_EQ(Judge(engine, u"5550100", none).decision, 0) << none;
}

// With the Loud profile, an ignored call (2) ends with flags 0, and any other call ends with 1. A
// Never category rule with an empty name matches no caller without a contact. An Always rule for
// plain, put after the busy rule, lets plain's call ring even though the calendar is busy.
TEST_F(CallRuleEngine, NeverRulesAndABusyCalendarIgnoreTheCallWhateverTheProfile) {
    SetProfile(VeduvProfileLoud);
    struct Case {
        const char* what;
        std::vector<CallOption> rules;
        DWORD busy;
        LONG oid;
        int decision;
    } cases[] = {
        {"never contact", {Option(CO_AllowContactNever, u"", friendly)}, 0, friendly, 2},
        {"never contact, other caller", {Option(CO_AllowContactNever, u"", friendly)}, 0, worker, 0},
        {"never category", {Option(CO_AllowCategoryNever, u"Work")}, 0, worker, 2},
        {"never category, no contact", {Option(CO_AllowCategoryNever, u"")}, 0, -1, 0},
        {"busy", {Option(CO_VeduvOffBusy)}, 1, plain, 2},
        {"busy, always contact after",
         {Option(CO_VeduvOffBusy), Option(CO_AllowContactAlways, u"", plain)},
         1,
         plain,
         0},
        {"not busy", {Option(CO_VeduvOffBusy)}, 0, plain, 0},
    };
    for (const Case& c : cases) {
        WriteCallOptions(c.rules);
        // Each case writes its own busy value, so no case depends on the one before it.
        RegistrySetDWORD(HKEY_CURRENT_USER, kAppointment, u"Busy Status", c.busy);
        Outcome got = Judge(u"5550100", c.oid);
        EXPECT_EQ(got.decision, c.decision) << c.what;
        EXPECT_EQ(got.flags, c.decision == 2 ? 0u : 1u) << c.what;
    }
}

// The profile's flags are added to those of the calling rules: Normal and Loud give 1, Vibrate 3,
// and the silent ones 7. The slot from 11 to 13 at noon adds 2, so Normal with the slot gives 3
// and Vibrate with the slot stays 3. Airplane ignores the call with 0 either way.
TEST_F(CallRuleEngine, EachProfileAddsItsFlagsToThoseOfTheCallingRules) {
    struct Case {
        int profile;
        bool slot;
        int decision;
        DWORD flags;
    } cases[] = {
        {VeduvProfileNormal, false, 0, 1},       {VeduvProfileLoud, false, 0, 1},
        {VeduvProfileAirplane, false, 2, 0},     {VeduvProfileVibrate, false, 0, 3},
        {VeduvProfileSilent, false, 0, 7},       {VeduvProfileSilent1Hour, false, 0, 7},
        {VeduvProfileSilent3Hours, false, 0, 7}, {VeduvProfileNormal, true, 0, 3},
        {VeduvProfileVibrate, true, 0, 3},       {VeduvProfileAirplane, true, 2, 0},
    };
    for (const Case& c : cases) {
        // Without a slot, an empty rule file is written, so a slot from the previous case does not
        // carry over.
        WriteCallOptions(c.slot ? std::vector<CallOption>{Option(CO_RingerOffTime, u"", 0, 11, 13)}
                                : std::vector<CallOption>{});
        SetProfile(c.profile);
        Outcome got = Judge(u"5550100", -1);
        EXPECT_EQ(got.decision, c.decision) << c.profile << "/" << c.slot;
        EXPECT_EQ(got.flags, c.flags) << c.profile << "/" << c.slot;
    }
}

TEST_F(CallRuleEngine, AirplaneWithTheRadioOnRingsTheCall) {
    // The radio switched on elsewhere while the engine runs: no message tells it, the call does.
    SetProfile(VeduvProfileAirplane);
    // The radio is off at the start, as Airplane expects.
    ASSERT_FALSE(hostce::test::RadioOn());
    CCallRuleEngine engine;
    ASSERT_EQ(engine.Profile()->GetType(), VeduvProfileAirplane);
    // The engine read Airplane when it was built, so the call is ignored while the radio is off.
    EXPECT_EQ(Judge(engine, u"5550100", -1).decision, CallDecisionIgnored);
    // With the radio on, the same engine rings with only the allow flag and stores Normal as the
    // profile, with no message in between.
    hostce::test::SetRadio(true);
    Outcome got = Judge(engine, u"5550100", -1);
    EXPECT_EQ(got.decision, CallDecisionRing);
    EXPECT_EQ(got.flags, DWORD(CallFlagAllow));
    EXPECT_EQ(phonetest::Number(phonetest::kSuite, u"VeduvProfile"), DWORD(VeduvProfileNormal));

    // The telephony wrapper could not switch the radio off: the stored Airplane never held.
    hostce::test::SetApiVersion(0x10004);
    SetProfile(VeduvProfileAirplane);
    ASSERT_TRUE(hostce::test::RadioOn());
    EXPECT_EQ(Judge(u"5550100", -1).decision, CallDecisionRing);
}

// Type 42 is in no table. ProfileFlags returns each of the three flag values unchanged, Decide
// gives only the allow flag, and the stored type is still 42 afterwards.
TEST_F(CallRuleEngine, AStoredProfileOutsideTheTableLeavesTheCallingRulesFlags) {
    // A silent ring volume with a real sound re-derives to nothing, so the stored type stays.
    phonetest::SetNumber(phonetest::kRing, u"InitVol", 0);
    QorRegWriteDword(kQorSuiteKey, u"VeduvProfile", 42);
    CCallRuleEngine engine;
    ASSERT_EQ(engine.Profile()->GetType(), 42);
    for (DWORD before : {DWORD(0), DWORD(CallFlagRingerOff), DWORD(CallFlagAllow | CallFlagNoVibration)}) {
        DWORD flags = before;
        engine.ProfileFlags(&flags);
        EXPECT_EQ(flags, before);
    }
    Outcome got = Judge(engine, u"5550100", -1);
    EXPECT_EQ(got.decision, CallDecisionRing);
    EXPECT_EQ(got.flags, DWORD(CallFlagAllow));
    EXPECT_EQ(engine.Profile()->GetType(), 42);
}

// worker and plain get their own tone, kHorn. The rules are added after the default rule at index
// 0.
TEST_F(CallRuleEngine, TheRingToneFollowsCategoryThenContactThenOwnToneThenDefault) {
    SetOwnTone(worker, kHorn);
    SetOwnTone(plain, kHorn);
    AddTones({Tone(RingtoneRuleCategory, u"Work", 0, RingTypeOnce, kChime),
              Tone(RingtoneRuleContact, u"Friendly", friendly, RingTypeVibrate, kHorn),
              Tone(RingtoneRuleCategory, u"Friends", 0, RingTypeIncreasing, kBells),
              Tone(RingtoneRuleCategory, u"friends", 0, RingTypeRing, kHorn)});
    CRingtoneRuleList rules;
    rules.Load();
    // The default rule's sound and ring type are kept as the answer for every caller with no other
    // match.
    ASSERT_EQ(rules.GetAt(0)->kind, DWORD(RingtoneRuleDefault));
    const std::u16string defaultSound = rules.GetAt(0)->sound.path;
    const DWORD defaultType = rules.GetAt(0)->ringType;
    // stranger is only in Golf, which has no rule, and has no tone of its own.
    const LONG stranger = Contact(u"Golf");
    struct Case {
        const char* what;
        LONG oid;
        DWORD kind, ringType;
        std::u16string sound;
    } cases[] = {
        // Friends comes before Work in the contact's text, Golf has no rule, Friends is trimmed.
        {"first category with a rule", friendly, RingtoneRuleCategory, RingTypeIncreasing, kBells},
        {"category over own tone", worker, RingtoneRuleCategory, RingTypeOnce, kChime},
        {"own tone with the default ring type", plain, RingtoneRuleContact, defaultType, kHorn},
        {"contact without anything", stranger, RingtoneRuleDefault, defaultType, defaultSound},
        {"no contact", -1, RingtoneRuleDefault, defaultType, defaultSound},
        {"no contact", 1, RingtoneRuleDefault, defaultType, defaultSound},
        {"a contact no longer in the store", 987654, RingtoneRuleDefault, defaultType, defaultSound},
    };
    for (const Case& c : cases) {
        CallerInfo caller{};
        caller.contactOid = c.oid;
        RingtoneRule got;
        ASSERT_EQ(FindCallerRingTone(&rules, &caller, &got), 1) << c.what;
        EXPECT_EQ(got.kind, c.kind) << c.what;
        EXPECT_EQ(got.ringType, c.ringType) << c.what;
        EXPECT_EQ(std::u16string(got.sound.path), c.sound) << c.what;
    }
    // The contact's own rule applies when none of its categories has one.
    AddTones({Tone(RingtoneRuleContact, u"Stranger", stranger, RingTypeVibrateAndRing, kChime)});
    rules.Load();
    CallerInfo caller{};
    caller.contactOid = stranger;
    RingtoneRule got;
    ASSERT_EQ(FindCallerRingTone(&rules, &caller, &got), 1);
    EXPECT_EQ(got.ringType, DWORD(RingTypeVibrateAndRing));
    EXPECT_EQ(got.contactOid, stranger);
}

TEST_F(CallRuleEngine, WithoutRulesThereIsNoRingToneAndWithoutAContactsSessionTheFirstRuleRings) {
    CRingtoneRuleList empty;
    CallerInfo caller{};
    caller.contactOid = -1;
    RingtoneRule got;
    // An empty list and a null list both give 0, and no rule is filled in.
    EXPECT_EQ(FindCallerRingTone(&empty, &caller, &got), 0);
    EXPECT_EQ(FindCallerRingTone(nullptr, &caller, &got), 0);

    // A contact with its own rule, on a phone whose contacts cannot be opened.
    CPoomSession::Shutdown();
    // The temporary device lasts until the end of the test, so the broken store holds for the rest
    // of it.
    hostce::test::TempDevice noContacts;
    hostce::test::BreakContactsStore();
    phonetest::FreshSounds();
    AddTones({Tone(RingtoneRuleContact, u"Friendly", friendly, RingTypeVibrate, kHorn)});
    CRingtoneRuleList rules;
    rules.Load();
    // Two rules: the default and the contact rule just added.
    ASSERT_EQ(rules.GetCount(), 2);
    ASSERT_EQ(CPoomSession::Instance()->IsInitialised(), 0);
    caller.contactOid = friendly;
    // Without a usable session, the contact rule is passed over and the first rule, the default,
    // is returned.
    ASSERT_EQ(FindCallerRingTone(&rules, &caller, &got), 1);
    EXPECT_EQ(got.kind, DWORD(RingtoneRuleDefault));
    EXPECT_EQ(std::u16string(got.sound.path), std::u16string(rules.GetAt(0)->sound.path));
    CPoomSession::Shutdown();
}

// With the allow flag alone (1), the rule's tone plays with its script. Flags 5 keep the tone but
// change the script. Flags 3 keep the script but play "*none*". A ring type of 1000, outside the
// table, plays the tone with the script of no ring type.
TEST_F(CallRuleEngine, TheRingSoundsTheRulesToneAndScriptThroughTheCategory) {
    AddTones({Tone(RingtoneRuleCategory, u"Work", 0, RingTypeVibrateAndRing, kChime),
              Tone(RingtoneRuleContact, u"Odd", plain, 1000, kBells)});
    CCallRuleEngine engine;
    struct Case {
        LONG oid;
        DWORD flags;
        std::u16string sound, script;
    } cases[] = {
        {worker, 1, kChime, u"f15av0pw3r"},
        {worker, 5, kChime, u"f15apw3r"},
        {worker, 3, u"*none*", u"f15av0pw3r"},
        {plain, 1, kBells, u"f15w3r"},  // a ring type outside the table rings as none
    };
    for (const Case& c : cases) {
        engine.SetCaller(u"5550100");
        engine.Caller()->contactOid = c.oid;
        EXPECT_EQ(engine.ApplyRingRule(&c.flags), 1);
        auto playing = SoundPlaying();
        ASSERT_TRUE(playing) << c.oid << "/" << c.flags;
        EXPECT_EQ(playing->category, u"RingToneVesk");
        EXPECT_EQ(playing->sound, c.sound) << c.oid << "/" << c.flags;
        EXPECT_EQ(playing->script, c.script) << c.oid << "/" << c.flags;
        // StopRing returns 1, and after it nothing is playing, so the next case starts silent.
        EXPECT_EQ(engine.StopRing(), 1);
        EXPECT_FALSE(SoundPlaying());
    }
}

// The slot from 22 to 13 runs past midnight and takes in noon, so with Vibrate the flags are 3.
// While the ring plays, the stored profile reads Normal; StopRing puts Vibrate back.
TEST_F(CallRuleEngine, AVibrateRingInARingerOffSlotSwitchesToNormalUntilItStops) {
    WriteCallOptions({Option(CO_RingerOffTime, u"", 0, 22, 13)});
    SetProfile(VeduvProfileVibrate);
    CCallRuleEngine engine;
    engine.SetCaller(u"5550100");
    DWORD flags = 0;
    ASSERT_EQ(engine.Decide(&flags), 0);
    ASSERT_EQ(flags, 3u);
    engine.ApplyRingRule(&flags);
    EXPECT_EQ(engine.Profile()->GetType(), VeduvProfileNormal);
    ASSERT_TRUE(SoundPlaying());
    EXPECT_EQ(SoundPlaying()->sound, u"*vibrate*");
    EXPECT_EQ(SoundPlaying()->script, u"f15yn6j7l");
    engine.StopRing();
    EXPECT_EQ(engine.Profile()->GetType(), VeduvProfileVibrate);
}

TEST_F(CallRuleEngine, GeneralOptionsDecidesWhetherTheEngineRingsItself) {
    using namespace phonetest;
    {
        // Absent: on, with the category made and the phone's ring reduced.
        CCallRuleEngine engine;
        // With the value absent, ring rules are on: the category exists and the phone's own
        // RingTone script is "a".
        EXPECT_NE(RingRulesEnabled(), 0u);
        EXPECT_TRUE(KeyExists(kCategory));
        EXPECT_EQ(Text(kRingTone, u"Script"), u"a");
        // Switched off: the category goes and the phone's ring comes back; a ring sounds nothing.
        QorRegWriteDword(kQorSuiteKey, kGeneralOptionsValue, 7);
        // Value 7 lacks bit 8, so OnNotify switches the rules off: the category goes, the phone's
        // script changes back, and ApplyRingRule still returns 1 but plays nothing.
        engine.OnNotify(kMsgGeneralOptionsChanged, 0, 0);
        EXPECT_FALSE(KeyExists(kCategory));
        EXPECT_NE(Text(kRingTone, u"Script"), u"a");
        DWORD flags = 1;
        engine.SetCaller(u"5550100");
        EXPECT_EQ(engine.ApplyRingRule(&flags), 1);
        EXPECT_FALSE(SoundPlaying());
        // Value 8 switches the rules back on at the next message, and a ring plays again.
        QorRegWriteDword(kQorSuiteKey, kGeneralOptionsValue, 8);
        engine.OnNotify(kMsgGeneralOptionsChanged, 0, 0);
        EXPECT_TRUE(KeyExists(kCategory));
        engine.ApplyRingRule(&flags);
        EXPECT_TRUE(SoundPlaying());
        engine.StopRing();
    }
    // An engine built while the value is 8 keeps the category.
    CCallRuleEngine off;  // bit 8 still set
    EXPECT_TRUE(KeyExists(kCategory));
    QorRegWriteDword(kQorSuiteKey, kGeneralOptionsValue, 0);
    // With the value at 0, a newly built engine removes the category, with no message needed.
    CCallRuleEngine restarted;
    EXPECT_FALSE(KeyExists(kCategory));
    EXPECT_EQ(RingRulesEnabled(), 0u);
}

TEST_F(CallRuleEngine, OnlyAReadableGeneralOptionsWithoutBitEightSwitchesRingTonesOff) {
    using namespace phonetest;
    const DWORD eight[2] = {0, 0};
    struct Case {
        const char* what;
        DWORD type;
        const void* data;
        DWORD size;
        bool enabled;
    } cases[] = {
        {"7", REG_DWORD, "\x07\0\0\0", 4, false},
        {"8", REG_DWORD, "\x08\0\0\0", 4, true},
        {"all but 8", REG_DWORD, "\xF7\xFF\xFF\xFF", 4, false},
        {"4 bytes of binary", REG_BINARY, "\x0F\0\0\0", 4, true},
        {"2 bytes", REG_BINARY, "\0\0", 2, true},
        {"8 bytes", REG_BINARY, eight, 8, true},
    };
    // Only the DWORD cases without bit 8 switch ring tones off. The binary cases and the 2- and
    // 8-byte sizes leave them on.
    for (const Case& c : cases) {
        SetBinary(kSuite, kGeneralOptionsValue, c.type, c.data, c.size);
        EXPECT_EQ(RingRulesEnabled() != 0, c.enabled) << c.what;
    }
    // Deleting the value turns ring tones back on, as when it was absent.
    Delete(kSuite, kGeneralOptionsValue);
    EXPECT_NE(RingRulesEnabled(), 0u);
}

// The engine keeps its loaded copy of each list until the message naming that list arrives. Each
// step judges before and after the message, so the change must come from the reload.
TEST_F(CallRuleEngine, EachChangeMessageReloadsWhatItNames) {
    CCallRuleEngine engine;
    // Another copy of each list changes the files, as the settings program does.
    AddBlock(NewBlock(BlockEntryFullNumber, u"5550100"));
    EXPECT_EQ(Judge(engine, u"5550100", -1).decision, 0);
    engine.OnNotify(kMsgBlockListChanged, 0, 0);
    EXPECT_EQ(Judge(engine, u"5550100", -1).decision, 1);

    WriteCallOptions({Option(CO_AllowCategoryNever, u"Work")});
    EXPECT_EQ(Judge(engine, u"5550111", worker).decision, 0);
    engine.OnNotify(kMsgCallOptionsChanged, 0, 0);
    EXPECT_EQ(Judge(engine, u"5550111", worker).decision, 2);

    AddTones({Tone(RingtoneRuleContact, u"Plain", plain, RingTypeOnce, kBells)});
    // Before the message, the engine still holds only the default rule.
    EXPECT_EQ(engine.RingRules()->GetCount(), 1);
    engine.OnNotify(kMsgRingtoneRulesChanged, 0, 0);
    ASSERT_EQ(engine.RingRules()->GetCount(), 2);
    EXPECT_EQ(engine.RingRules()->GetAt(1)->contactOid, plain);

    // Each profile message, and the calling rules' one, re-reads the profile; others do nothing.
    int profile = VeduvProfileNormal;
    // The profile alternates between Normal and Airplane, so each message must re-read a value
    // different from the one held. The messages 1529, 1539, 1541 and 1600 are sent first and leave
    // the old type.
    for (UINT message : {1534u, 1535u, 1536u, 1537u, 1538u, 1528u}) {
        profile = profile == VeduvProfileNormal ? VeduvProfileAirplane : VeduvProfileNormal;
        SetProfile(profile);
        for (UINT other : {1529u, 1539u, 1541u, 1600u}) engine.OnNotify(other, 0, 0);
        EXPECT_NE(engine.Profile()->GetType(), profile) << message;
        engine.OnNotify(message, 0, 0);
        EXPECT_EQ(engine.Profile()->GetType(), profile) << message;
    }
}

// SetCaller clears the earlier name and OID. A number of 300 characters is cut to its first 255,
// and nullptr gives an empty number.
TEST_F(CallRuleEngine, SetCallerStartsAFreshCallerWithTheNumberCut) {
    CCallRuleEngine engine;
    engine.Caller()->contactOid = friendly;
    engine.Caller()->name[0] = u'X';
    const std::u16string longNumber(300, u'7');
    engine.SetCaller(longNumber.c_str());
    EXPECT_EQ(std::u16string(engine.Caller()->number), longNumber.substr(0, 255));
    EXPECT_EQ(engine.Caller()->name[0], 0);
    EXPECT_EQ(engine.Caller()->contactOid, 0);
    engine.SetCaller(nullptr);
    EXPECT_EQ(engine.Caller()->number[0], 0);
}

// The own number fills the buffer and returns 1. A null buffer or a size of 0 returns 0. After the
// line names change to "Other Line", the call still returns 1 but the buffer is empty.
TEST_F(CallRuleEngine, GetOwnNumberGivesTheLinesFirstAddress) {
    hostce::test::SetOwnNumber(u"+4917099887");
    WCHAR buffer[64] = {};
    EXPECT_EQ(GetOwnNumber(buffer, 64), 1);
    EXPECT_EQ(std::u16string(buffer), u"+4917099887");
    EXPECT_EQ(GetOwnNumber(nullptr, 64), 0);
    EXPECT_EQ(GetOwnNumber(buffer, 0), 0);
    hostce::test::SetLineNames({u"Other Line"});
    WCHAR empty[8] = {};
    EXPECT_EQ(GetOwnNumber(empty, 8), 1);
    EXPECT_EQ(empty[0], 0);
}

}  // namespace
