// The phone's calls against its state values: the order of every write for an incoming call that
// is answered, rejected or missed, call waiting, a late contact and outgoing calls; the call-log
// entry each call leaves; TAPI's line events; battery, signal and operator.
#include <calllogstore.h>
#include <devicetest.h>
#include <hostce/phone.h>
#include <hostce/power.h>
#include <hostce/snapi.h>
#include <hostce/tapi.h>
#include <hostce/win.h>
#include <statevalues.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/utf.h"
#include "device/device.h"
#include "phone/phonemodel.h"
#include "pim/contactprops.h"
#include "pim/contactstore.h"
#include "tapi/phoneradio.h"

using namespace hostce;
using namespace hostce::test;

namespace {

// Only writes to this key are kept by Writes, which compares key names without regard to case.
constexpr char16_t kPhoneKey[] = u"System\\State\\Veduv";

class PhoneCallsTest : public DeviceTest {
protected:
    // Every test starts with one saved contact whose mobile number is written with spaces,
    // brackets and a country code, and with a fresh mark so Writes reports only what the test
    // itself causes. ann holds the contact's OID as decimal text, the form that OID values take in
    // Writes.
    void SetUp() override {
        PropChanges changes;
        changes[kFirstName] = PropValue{u"Ann"};
        changes[kLastName] = PropValue{u"Lee"};
        changes[kMobilePhone] = PropValue{u"+1 (425) 555-0123"};
        ASSERT_EQ(Device::Current()->Service<ContactStore>().Save(annOid, changes), S_OK);
        ann = std::to_string(annOid);
        mark = StateMark();
    }

    PhoneModel& Phone() { return Device::Current()->Service<PhoneModel>(); }

    // The writes to the phone's state values since the last look, "Name=value" or "-Name".
    std::vector<std::string> Writes() {
        // Walks the recorded state writes after the mark and keeps those to the phone key: a
        // deletion becomes "-Name", a number becomes decimal except Status, which is written in
        // hex, and text is converted to UTF-8. A status of 65536 therefore reads "Status=0x10000".
        std::vector<std::string> seen;
        for (const StateWrite& write : StateWritesAfter(mark)) {
            if (FoldedKey(write.key) != FoldedKey(kPhoneKey)) continue;
            std::string name = ToUtf8(write.name);
            if (write.op == "delvalue") {
                seen.push_back("-" + name);
            } else if (write.number) {
                char text[32];
                std::snprintf(text, sizeof text, name == "Status" ? "0x%X" : "%u", *write.number);
                seen.push_back(name + "=" + text);
            } else {
                seen.push_back(name + "=" + ToUtf8(write.text));
            }
        }
        // Moving the mark means each call reports only the writes made since the previous call.
        mark = StateMark();
        return seen;
    }
    // Lowercases only ASCII A to Z and leaves every other character as it is, so "System\State"
    // and "system\state" compare equal.
    static std::u16string FoldedKey(std::u16string key) {
        for (char16_t& c : key) c = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
        return key;
    }

    CEOID annOid = 0;
    std::string ann;
    // Position in the state write record; Writes reports only writes recorded after it.
    int64_t mark = 0;
};

using Lines = std::vector<std::string>;

TEST_F(PhoneCallsTest, AnAnsweredCallAnnouncesTheCallerFirstAndEndsWithItsLogEntry) {
    // The number arrives without punctuation yet matches the contact saved with it, so the name is
    // written as "Last, First" with the number kind "m". The incoming values come first, then the
    // call count, with Status last.
    ASSERT_EQ(Phone().Incoming(u"+14255550123", u"", false), PhoneResult::Ok);
    EXPECT_EQ(Writes(), (Lines{"Incoming Caller Number=+14255550123", "Incoming Caller Name=Lee, Ann",
                               "Last Incoming Caller PropName=m", "Incoming Caller OID=" + ann, "Active Call Count=1",
                               "Status=0x10000"}));
    ASSERT_EQ(Phone().Answer(), PhoneResult::Ok);
    // Answering copies the incoming values into the Caller values and sets Status before the
    // incoming values are deleted.
    EXPECT_EQ(Writes(),
              (Lines{"Caller Number=+14255550123", "Caller Name=Lee, Ann", "Caller OID=" + ann, "Status=0x20000000",
                     "-Incoming Caller Number", "-Incoming Caller Name", "-Incoming Caller OID"}));
    // The log stays empty while the call is live; its entry is written only when the call ends.
    EXPECT_TRUE(ReadCallLog().empty());
    ASSERT_EQ(Phone().Hangup(false), PhoneResult::Ok);
    EXPECT_EQ(Writes(), (Lines{"Active Call Count=0", "Status=0x0"}));
    auto log = ReadCallLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].iom, 1);
    // The entry records an incoming call that connected and ended, with the contact's name and
    // number kind.
    EXPECT_TRUE(log[0].connected && log[0].ended && !log[0].outgoing);
    EXPECT_EQ(log[0].name, u"Lee, Ann");
    EXPECT_EQ(log[0].nameType, u"m");
    EXPECT_TRUE(Phone().Calls().empty());
}

TEST_F(PhoneCallsTest, RejectedAndMissedCallsAreLoggedAsMissedAndOnlyMissedOnesCount) {
    // A local Reject and a remote hangup while the call still rings both log an entry that never
    // connected; only the remote hangup adds Missed Call Count=1, written after the incoming
    // values are deleted.
    struct Case {
        bool remote;
        DWORD missedCount;
    };
    for (Case c : {Case{false, 0}, Case{true, 1}}) {
        ASSERT_EQ(Phone().Incoming(u"+19995550000", u"Stranger", false), PhoneResult::Ok);
        // Drops the writes made by the ringing call, so the next look holds only the end of the
        // call.
        Writes();
        ASSERT_EQ(c.remote ? Phone().Hangup(true) : Phone().Reject(), PhoneResult::Ok);
        Lines want{"Active Call Count=0", "Status=0x0", "-Incoming Caller Number", "-Incoming Caller Name",
                   "-Incoming Caller OID"};
        if (c.remote) want.push_back("Missed Call Count=1");
        EXPECT_EQ(Writes(), want);
        EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, kPhoneKey, u"Missed Call Count"), c.missedCount);
        auto log = ReadCallLog();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log[0].iom, 0);
        EXPECT_FALSE(log[0].connected);
        EXPECT_EQ(log[0].name, u"Stranger");
    }
    EXPECT_EQ(ReadCallLog().size(), 2u);
}

// With one call connected, a second one rings: the count becomes 2 and Status is 0x20010000, the
// connected 0x20000000 together with the ringing 0x10000 seen in the first test. A third caller
// gets Busy, and answering the waiting call moves the caller values to it.
TEST_F(PhoneCallsTest, AWaitingCallCountsTwoBeforeItRingsAndHoldsTheFirstWhenAnswered) {
    ASSERT_EQ(Phone().Incoming(u"+19995550000", u"", false), PhoneResult::Ok);
    ASSERT_EQ(Phone().Answer(), PhoneResult::Ok);
    Writes();
    ASSERT_EQ(Phone().Incoming(u"+14255550123", u"", false), PhoneResult::Ok);
    EXPECT_EQ(Writes(), (Lines{"Incoming Caller Number=+14255550123", "Incoming Caller Name=Lee, Ann",
                               "Last Incoming Caller PropName=m", "Incoming Caller OID=" + ann, "Active Call Count=2",
                               "Status=0x20010000"}));
    EXPECT_EQ(Phone().Incoming(u"+15555550000", u"", false), PhoneResult::Busy);
    ASSERT_EQ(Phone().Answer(), PhoneResult::Ok);
    EXPECT_EQ(Writes(),
              (Lines{"Caller Number=+14255550123", "Caller Name=Lee, Ann", "Caller OID=" + ann, "Status=0x20004000",
                     "-Incoming Caller Number", "-Incoming Caller Name", "-Incoming Caller OID"}));
    // The second call ends: the first stays on hold and is the caller again.
    ASSERT_EQ(Phone().Hangup(false), PhoneResult::Ok);
    // The remaining call's caller values are written again; a number that no contact holds gives
    // an empty name and OID 0. Status is not rewritten at this step.
    EXPECT_EQ(Writes(), (Lines{"Caller Number=+19995550000", "Caller Name=", "Caller OID=0", "Active Call Count=1"}));
    ASSERT_EQ(Phone().Hold(), PhoneResult::Ok);
    EXPECT_EQ(Writes(), (Lines{"Status=0x20000000"}));
    ASSERT_EQ(Phone().Hangup(false), PhoneResult::Ok);
    EXPECT_EQ(Writes(), (Lines{"Active Call Count=0", "Status=0x0"}));
    // Both calls leave one log entry each.
    EXPECT_EQ(ReadCallLog().size(), 2u);
}

TEST_F(PhoneCallsTest, TheEndKeyTurnsAWaitingCallAwayAndKeepsTheCallInProgress) {
    // TalkKey with no call returns NoCall and answers a call that rings. EndKey with a call
    // waiting turns away only the waiting one, dropping the count to 1; the next EndKey ends the
    // connected call, and one more finds nothing and returns NoCall.
    EXPECT_EQ(Phone().TalkKey(), PhoneResult::NoCall);
    ASSERT_EQ(Phone().Incoming(u"+19995550000", u"", false), PhoneResult::Ok);
    ASSERT_EQ(Phone().TalkKey(), PhoneResult::Ok);
    ASSERT_EQ(Phone().Incoming(u"+14255550123", u"", false), PhoneResult::Ok);
    Writes();
    ASSERT_EQ(Phone().EndKey(), PhoneResult::Ok);
    EXPECT_EQ(Writes(), (Lines{"Active Call Count=1", "Status=0x20000000", "-Incoming Caller Number",
                               "-Incoming Caller Name", "-Incoming Caller OID"}));
    ASSERT_EQ(Phone().Calls().size(), 1u);
    EXPECT_EQ(Phone().Calls()[0].state, CallState::Connected);
    ASSERT_EQ(Phone().EndKey(), PhoneResult::Ok);
    EXPECT_TRUE(Phone().Calls().empty());
    EXPECT_EQ(Phone().EndKey(), PhoneResult::NoCall);
}

TEST_F(PhoneCallsTest, ALateContactIsWrittenAfterTheCallRings) {
    // With the last argument true the contact is not looked up while ringing: only the number is
    // written, the OID is written as 4294967295 (0xFFFFFFFF), and no name or number kind is
    // written.
    ASSERT_EQ(Phone().Incoming(u"+14255550123", u"", true), PhoneResult::Ok);
    EXPECT_EQ(Writes(), (Lines{"Incoming Caller Number=+14255550123", "Incoming Caller OID=4294967295",
                               "Active Call Count=1", "Status=0x10000"}));
    ASSERT_EQ(Phone().ResolveLateOid(), PhoneResult::Ok);
    // Resolving writes the number kind before the name and OID, the reverse of Incoming's order; a
    // second resolve has nothing pending and returns NoCall.
    EXPECT_EQ(Writes(), (Lines{"Last Incoming Caller PropName=m", "Incoming Caller Name=Lee, Ann",
                               "Incoming Caller OID=" + ann}));
    EXPECT_EQ(Phone().ResolveLateOid(), PhoneResult::NoCall);
}

// The kind of number a caller matched is written with the platform's own labels.
TEST_F(PhoneCallsTest, TheMatchedNumberKindIsWrittenWithThePlatformsLabel) {
    struct Case {
        CEPROPID prop;
        const char16_t* number;
        const char* label;
    } cases[] = {
        {kMobilePhone, u"+1 (425) 555-0123", "m"}, {kHomePhone, u"4255550131", "h"},
        {kHome2Phone, u"4255550132", "h2"},        {kHomeFax, u"4255550133", "hfx"},
        {kBusinessPhone, u"4255550134", "w"},      {kBusiness2Phone, u"4255550135", "w2"},
        {kBusinessFax, u"4255550136", "wfx"},      {kPager, u"4255550137", "pgr"},
        {kCarPhone, u"4255550138", "car"},
    };
    // All nine numbers are saved on the one contact, so each ring must match its own field and
    // write that field's label.
    PropChanges changes;
    for (const Case& c : cases) changes[c.prop] = PropValue{std::u16string(c.number)};
    ASSERT_EQ(Device::Current()->Service<ContactStore>().Save(annOid, changes), S_OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(Phone().Incoming(c.number, u"", false), PhoneResult::Ok);
        WCHAR label[16] = {};
        // The label is read back from HKEY_LOCAL_MACHINE under the same key name; the 16-character
        // buffer holds any of the labels here.
        ASSERT_EQ(RegistryGetString(HKEY_LOCAL_MACHINE, kPhoneKey, u"Last Incoming Caller PropName", label, 16), S_OK);
        EXPECT_EQ(ToUtf8(label), c.label);
        // A remote hangup ends each ringing call, so the next case starts with no call.
        ASSERT_EQ(Phone().Hangup(true), PhoneResult::Ok);
    }
}

TEST_F(PhoneCallsTest, TheMakeCallRequestDialsAndTheFarEndAnswers) {
    PHONEMAKECALLINFO request{sizeof request, 0, u"+14255550123", nullptr, nullptr, nullptr};
    // Dialing writes the caller values, a count of 1 and Status 0x20000 at once.
    ASSERT_EQ(PhoneMakeCall(&request), 0);
    EXPECT_EQ(Writes(), (Lines{"Caller Number=+14255550123", "Caller Name=Lee, Ann", "Caller OID=" + ann,
                               "Active Call Count=1", "Status=0x20000"}));
    EXPECT_EQ(PhoneMakeCall(&request), LONG(ERROR_BUSY));
    request.cbSize = 24;
    // ERROR_INVALID_PARAMETER comes back while a call is still active, so the size check is made
    // before the busy check.
    EXPECT_EQ(PhoneMakeCall(&request), LONG(ERROR_INVALID_PARAMETER));
    // Answer here is the far end answering the dialed call, which moves Status to 0x20000000.
    ASSERT_EQ(Phone().Answer(), PhoneResult::Ok);
    EXPECT_EQ(Writes(), (Lines{"Status=0x20000000"}));
    ASSERT_EQ(Phone().Hangup(false), PhoneResult::Ok);
    auto log = ReadCallLog();
    ASSERT_EQ(log.size(), 1u);
    // The outgoing entry keeps the number exactly as dialed.
    EXPECT_EQ(log[0].iom, 2);
    EXPECT_TRUE(log[0].outgoing && log[0].connected);
    EXPECT_EQ(log[0].number, u"+14255550123");
}

TEST_F(PhoneCallsTest, NoCallComesOrGoesWhileTheRadioIsOff) {
    // The radio is switched off through the radio record, and the Writes call after it drops the
    // radio's own writes.
    ASSERT_TRUE(Device::Current()->Service<PhoneRadio>().Change([](PhoneRecord& phone) { phone.radioOn = false; }));
    Writes();
    EXPECT_EQ(Phone().Incoming(u"+14255550123", u"", false), PhoneResult::RadioOff);
    EXPECT_EQ(Phone().Dial(u"+14255550123"), PhoneResult::RadioOff);
    EXPECT_EQ(Phone().Answer(), PhoneResult::NoCall);
    // Calls refused for the radio write nothing at all.
    EXPECT_TRUE(Writes().empty());
}

TEST_F(PhoneCallsTest, LinesOfTheProgramHearTheCallOfferedConnectedAndGone) {
    HLINEAPP app = nullptr;
    DWORD devices = 0, version = 0;
    // The app asks for event notification, so line messages wait in the app's queue until
    // lineGetMessage reads them after all three steps.
    LINEINITIALIZEEXPARAMS params{sizeof params, 0, 0, LINEINITIALIZEEXOPTION_USEEVENT, {}, 0};
    ASSERT_EQ(lineInitializeEx(&app, nullptr, nullptr, u"ExTapi_Lib", &devices, &version, &params), 0);
    HLINE line = nullptr;
    // Line device 1 is opened as owner for interactive voice.
    ASSERT_EQ(lineOpen(app, 1, &line, 0x20000, 0, 0, LINECALLPRIVILEGE_OWNER, LINEMEDIAMODE_INTERACTIVEVOICE, nullptr),
              0);
    // The program looks at its messages after each step, so its watch on the call table reads each
    // change too: the lines still hear of every step once.
    MSG pending{};
    ASSERT_EQ(Phone().Incoming(u"+14255550123", u"", false), PhoneResult::Ok);
    PeekMessageW(&pending, nullptr, 0, 0, PM_NOREMOVE);
    ASSERT_EQ(Phone().Answer(), PhoneResult::Ok);
    PeekMessageW(&pending, nullptr, 0, 0, PM_NOREMOVE);
    ASSERT_EQ(Phone().Hangup(true), PhoneResult::Ok);
    PeekMessageW(&pending, nullptr, 0, 0, PM_NOREMOVE);
    std::vector<DWORD> events;
    LINEMESSAGE msg{};
    // A zero timeout drains only the messages already waiting and stops at the first failure; any
    // other message ids are skipped.
    while (lineGetMessage(app, &msg, 0) == 0) {
        if (msg.dwMessageID == LINE_APPNEWCALL) events.push_back(0);
        if (msg.dwMessageID == LINE_CALLSTATE) events.push_back(DWORD(msg.dwParam1));
    }
    // A new-call message is recorded as 0 and comes before the call states; the remote hangup
    // gives both disconnected and idle.
    EXPECT_EQ(events, (std::vector<DWORD>{0, LINECALLSTATE_OFFERING, LINECALLSTATE_CONNECTED,
                                          LINECALLSTATE_DISCONNECTED, LINECALLSTATE_IDLE}));
    lineShutdown(app);
}

TEST_F(PhoneCallsTest, BatterySignalAndOperatorFollowTheDevice) {
    // The level shows up in three places: the power status as 4 percent with the critical flag,
    // and the upper 16 bits of Battery\Main.
    ASSERT_TRUE(Phone().SetBattery(4));
    SYSTEM_POWER_STATUS_EX power{};
    ASSERT_TRUE(GetSystemPowerStatusEx(&power, TRUE));
    EXPECT_EQ(power.BatteryLifePercent, 4);
    EXPECT_EQ(power.BatteryFlag, BATTERY_FLAG_CRITICAL);
    // A stored value of 0x0004xxxx shifted right by 16 reads back as 4; a missing value reads as
    // 0.
    EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, u"System\\State\\Battery", u"Main").value_or(0) >> 16, 4u);
    // Levels above 100 and a signal below 0 are refused.
    EXPECT_FALSE(Phone().SetBattery(101));
    ASSERT_TRUE(Phone().SetSignal(55));
    EXPECT_FALSE(Phone().SetSignal(-1));
    ASSERT_TRUE(Phone().SetOperator(u"Other Net"));
    // The radio record shows itself whole: its status bits are written again unchanged.
    EXPECT_EQ(Writes(), (Lines{"Signal Strength Raw=55", "Status=0x0", "Current Operator Name=Other Net"}));
}

}  // namespace
