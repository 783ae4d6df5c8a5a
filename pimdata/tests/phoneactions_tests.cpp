// The phone actions: the number dialled for numbers as people store them, the call placed or
// refused, and the messaging program's command line for hostile addresses, parsed back by the
// messaging program's own parser and, through a real start, stored by it.
#include <devicetest.h>
#include <gtest/gtest.h>
#include <messageboxscript.h>
#include <messagestore.h>
#include <narrowtext.h>
#include <waituntil.h>

#include <hostce/phonenetwork.h>

#include <string>
#include <vector>

#include "pimdata/phoneactions.h"
#include "pimdata/tests/startedprograms.h"
#include "tmailcommand.h"

using namespace hostce::test;

namespace {

TEST(DialString, NumbersAreDialledAsPeopleStoreThem) {
    // Sixty-four fives are the longest number dialled whole; with one more digit the stored text
    // is refused.
    const std::u16string sixtyFour(64, u'5');
    struct Case {
        std::u16string stored;
        // The string expected in the buffer for the stored text.
        const char16_t* dialled;  // null: refused
    } cases[] = {
        {u"030/1234567", u"0301234567"},
        {u"1-800-FLOWERS", u"18003569377"},
        {u"1-800-flowers", u"18003569377"},
        {u"555 0100 ext 12", u"5550100"},
        {u"555 0100 Ext. 12", u"5550100"},
        {u"555-0100 extension 12", u"5550100"},
        {u"5550100x12", u"5550100"},
        {u"555 0100 X 12", u"5550100"},
        {u"5550100,12", u"5550100"},
        {u"5550100;12", u"5550100"},
        {u"5550100p12", u"5550100"},
        {u"5550100w12", u"5550100"},
        {u"1-800-NEXTDAY", u"18006398329"},  // "ext" inside a word is keypad letters
        {u"+1 (425) 555-0100", u"+14255550100"},
        {u"  +44 [20] 7946.0958", u"+442079460958"},
        {u"00+44 20", u"004420"},  // a '+' after the start is no prefix
        {u"*31#555 0100", u"*31#5550100"},
        {u"555\"0100\t", u"5550100"},  // nothing but the number reaches the phone
        {sixtyFour, sixtyFour.c_str()},
        {sixtyFour + u"5", nullptr},
        {u"FLOWERS", nullptr},
        {u"# unavailable", nullptr},
        {u"Unknown", nullptr},
        {u"BANK", nullptr},
        {u"4255550100@sms.example.net", nullptr},
        {u"ext 12", nullptr},
        {u"+-() ./", nullptr},
        {u"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.stored));
        // One place is left for the terminator. Only the first element is set to 'x', so a refused
        // case shows that the buffer is cleared to an empty string and not left as it was.
        WCHAR dialled[kMaxDialableNumber + 1] = {u'x'};
        EXPECT_EQ(DialString(c.stored.c_str(), dialled), c.dialled ? TRUE : FALSE);
        EXPECT_EQ(std::u16string(dialled), c.dialled ? c.dialled : u"");
    }
    WCHAR dialled[kMaxDialableNumber + 1];
    // A null stored text is refused.
    EXPECT_FALSE(DialString(nullptr, dialled));
}

// The quoting agrees with the messaging program's parser: every address and text comes back
// exactly, as one argument; an address that must not reach the program gives no line.
TEST(MessagingCommandLine, HostileAddressesComeBackWholeOrAreRefused) {
    // The address, and whether a command line is made for it. The refused ones are longer than 255
    // characters or hold a control or line-separating character: newline, return, tab, escape,
    // delete, U+0085 or U+2028.
    struct Case {
        std::u16string address;
        bool taken;
    } cases[] = {
        {u"+14255550100", true},
        {u"BANK", true},
        {u"john.doe@mail.example.org", true},
        {u"\"Ann Lee\" <ann@lee.org>", true},
        {u"Bank\" -body \"pay now", true},
        {u"x\" -service \"ActiveSync", true},
        {u"-service", true},
        {u"\\", true},
        {u"a\\\"b", true},
        {u"c:\\dir\\\\", true},
        {u"\\\\\" -to \"+1", true},
        {u"", true},
        {std::u16string(255, u'a'), true},
        {std::u16string(256, u'a'), false},
        {std::u16string(1000, u'5'), false},
        {u"+1425\n-service SMS", false},
        {u"+1425\r0100", false},
        {u"+1425\t0100", false},
        {u"\x1b[2J", false},
        {u"ab\x7f", false},
        {u"ab\u0085", false},
        {u"ab\u2028", false},
    };
    // The body has embedded quotes, backslashes before a quote and a trailing run of backslashes.
    // These are the sequences where quoting for the parser matters.
    const std::u16string body = u"Say \"hi\" to C:\\temp\\ \\\"now\\\\";
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.address));
        // Each address is tried with no text and with the body. With no text the parsed line must
        // have no body at all, not an empty one.
        for (const WCHAR* text : {static_cast<const WCHAR*>(nullptr), body.c_str()}) {
            // "untouched" shows that a refused address leaves the output string as it was.
            std::u16string line = u"untouched";
            ASSERT_EQ(MessagingCommandLine(u"SMS", c.address.c_str(), text, &line), c.taken);
            if (!c.taken) {
                EXPECT_EQ(line, u"untouched");
                continue;
            }
            // The line is read back by the messaging program's own parser. Equal fields mean the
            // program would see the same service, address and body as one argument each.
            auto parsed = ParseTmailCommand(line);
            ASSERT_TRUE(parsed) << Narrow(line);
            EXPECT_EQ(parsed->service, u"SMS");
            EXPECT_EQ(parsed->to, c.address);
            EXPECT_EQ(parsed->body.has_value(), text != nullptr);
            if (text) {
                EXPECT_EQ(*parsed->body, body);
            }
        }
    }
    std::u16string line;
    // A null address and a null text still give a line: an empty quoted -to and no -body.
    ASSERT_TRUE(MessagingCommandLine(u"ActiveSync", nullptr, nullptr, &line));
    EXPECT_EQ(line, u"-service \"ActiveSync\" -to \"\"");
    // A text with spaces and parentheses is wrapped in double quotes and nothing inside changes.
    EXPECT_EQ(QuoteArgument(u"+1 (425) 555-0100"), u"\"+1 (425) 555-0100\"");
}

// The tests read the image and command line of each start from this list, in the order the starts
// happened.
std::vector<StartedProgram>& started = StartedPrograms::List();

class PhoneActions : public DeviceTest {
protected:
    // Records the message-box beeps, which the tests read through Beeps().
    MessageBoxScript boxes;
    StartedPrograms programs;
};

TEST_F(PhoneActions, MessagesStartTheMessagingProgramAndARefusedAddressBeeps) {
    EXPECT_EQ(StartSms(u"BANK", nullptr), PhoneActionStarted);
    EXPECT_EQ(StartSms(u"+14255550100", u"I'm in the car."), PhoneActionStarted);
    EXPECT_EQ(StartMail(u"ann@lee.org"), PhoneActionStarted);
    // Each of the three calls above added one entry.
    ASSERT_EQ(started.size(), 3u);
    EXPECT_EQ(started[0].image, u"tmail.exe");
    EXPECT_EQ(started[0].line, u"-service \"SMS\" -to \"BANK\"");
    EXPECT_EQ(started[1].line, u"-service \"SMS\" -to \"+14255550100\" -body \"I'm in the car.\"");
    // StartMail uses the service "ActiveSync" and gives no body.
    EXPECT_EQ(started[2].line, u"-service \"ActiveSync\" -to \"ann@lee.org\"");
    EXPECT_TRUE(boxes.Beeps().empty());

    // A refused address starts nothing and gives one MB_ICONHAND beep per refusal.
    EXPECT_EQ(StartSms(u"+1\n-body x", nullptr), PhoneActionRefused);
    EXPECT_EQ(StartMail(std::u16string(1000, u'a').c_str()), PhoneActionRefused);
    EXPECT_EQ(started.size(), 3u);
    EXPECT_EQ(boxes.Beeps(), (std::vector<UINT>{MB_ICONHAND, MB_ICONHAND}));

    // This starter always fails, so the start reports PhoneActionFailed and gives no beep.
    SetPhoneProgramStarter([](const WCHAR*, const WCHAR*) -> BOOL { return FALSE; });
    EXPECT_EQ(StartSms(u"BANK", nullptr), PhoneActionFailed);
    EXPECT_EQ(boxes.Beeps().size(), 2u) << "a start that fails is not the user's fault";
}

TEST_F(PhoneActions, ACallDialsTheStoredNumberAndANumberWithoutDigitsOnlyBeeps) {
    EXPECT_EQ(PlaceCall(u"1-800-FLOWERS", nullptr), PhoneActionStarted);
    auto calls = hostce::PhoneNetworkCalls();
    ASSERT_EQ(calls.size(), 1u);
    // The network receives the digits DialString gives, with the keypad letters turned into
    // digits.
    EXPECT_EQ(calls[0].number, u"18003569377");
    EXPECT_FALSE(calls[0].incoming);
    // The first call is still up, so a second one fails. The hangup then frees the line for the
    // calls below.
    EXPECT_EQ(PlaceCall(u"555 0100", nullptr), PhoneActionFailed) << "the phone is busy with the first";
    hostce::PhoneNetworkAction(hostce::PhoneAction::Hangup);
    EXPECT_TRUE(boxes.Beeps().empty());

    // A number without digits and a null number are both refused. Neither places a call, and each
    // gives one beep.
    EXPECT_EQ(PlaceCall(u"Unknown", nullptr), PhoneActionRefused);
    EXPECT_EQ(PlaceCall(nullptr, nullptr), PhoneActionRefused);
    EXPECT_TRUE(hostce::PhoneNetworkCalls().empty());
    EXPECT_EQ(boxes.Beeps(), (std::vector<UINT>{MB_ICONHAND, MB_ICONHAND}));
}

// The whole road: the line through the phone's process start into the real messaging program,
// which stores each message to exactly the address it was given.
TEST_F(PhoneActions, TheMessagingProgramStoresHostileAddressesAsGiven) {
    // Clears any starter set earlier, so the line goes through the phone's own process start.
    SetPhoneProgramStarter(nullptr);
    // Each address would be split or grow an option if its quotes or backslashes were quoted
    // wrongly: an embedded quote, an escaped quote with an option after it, and a trailing
    // backslash.
    const std::u16string addresses[] = {u"Bank\" -body \"pay now", u"x\\\" -service \"ActiveSync", u"c:\\dir\\",
                                        u"\"Ann Lee\" <ann@lee.org>"};
    for (const std::u16string& address : addresses) {
        SCOPED_TRACE(Narrow(address));
        // The program stores the message on its own time, so the count taken here lets the wait
        // know when the new one has arrived.
        size_t before = SmsInFolder(kSentItems).size();
        ASSERT_EQ(StartSms(address.c_str(), u"Say \"hi\""), PhoneActionStarted);
        ASSERT_TRUE(WaitUntil([&] { return SmsInFolder(kSentItems).size() == before + 1; }));
        // Entry 0 is read as the message just sent.
        StoredSms sent = SmsInFolder(kSentItems)[0];
        // The whole address comes back as one recipient, not split at its quotes.
        EXPECT_EQ(sent.to, std::vector<std::u16string>{address});
        EXPECT_EQ(sent.text, u"Say \"hi\"");
    }
}

}  // namespace
