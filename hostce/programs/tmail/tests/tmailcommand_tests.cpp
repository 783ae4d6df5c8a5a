// The messaging program's stand-in: the command lines it takes and refuses, the message it puts
// into the sent folder, and what it logs.
#include <devicetest.h>
#include <gtest/gtest.h>
#include <messagestore.h>

#include <fstream>
#include <sstream>

#include "device/device.h"
#include "tmailcommand.h"

using namespace hostce::test;

namespace {

// The whole log is read each time, so a search also matches lines written by earlier runs in the
// same test.
std::string TmailLog() {
    std::ifstream in(hostce::Device::Current()->LogDir() + "/tmail.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(TmailCommand, TakesTheLinesThePhoneWritesAndRefusesOthers) {
    struct Case {
        const char16_t* line;
        bool parses;
        const char16_t* to;
        const char16_t* body;  // null: none
    };
    // Quotes are optional for one-word values, and a body is optional. Inside quotes, a backslash
    // before a quote gives a literal quote, and a doubled backslash gives one backslash. A
    // repeated -to, a bare inner quote, text right after a closing quote, a -cc, a missing -to
    // value, an unknown service, or ActiveSync with a body are all refused.
    const Case cases[] = {
        {u"-service \"SMS\" -to \"+14255550123\" -body \"On my way\"", true, u"+14255550123", u"On my way"},
        {u"-service \"SMS\" -to \"+14255550123\"", true, u"+14255550123", nullptr},
        {u"-service \"SMS\" -to \"\"", true, u"", nullptr},
        {u"-service SMS -to +14255550123 -body \"two words\"", true, u"+14255550123", u"two words"},
        {u"-service \"ActiveSync\" -to \"ann@example.com\"", true, u"ann@example.com", nullptr},
        {u"-service \"SMS\" -to \"+1", false, nullptr, nullptr},
        {u"-service \"SMS\" -to \"+1\" -body \"a\" -to \"+2\"", false, nullptr, nullptr},
        {u"-service \"SMS\" -to \"+1\" -body \"say \"hi\"\"", false, nullptr, nullptr},
        {u"-service \"SMS\" -to \"Bank\\\" -body \\\"x\"", true, u"Bank\" -body \"x", nullptr},
        {u"-service \"SMS\" -to \"+1\" -body \"say \\\"hi\\\"\"", true, u"+1", u"say \"hi\""},
        {u"-service \"SMS\" -to \"a\\\\\" -body \"c:\\dir\\\\\\\"x\"", true, u"a\\", u"c:\\dir\\\"x"},
        {u"-service \"SMS\" -to \"a\\\\\"b\"", false, nullptr, nullptr},
        {u"-service \"SMS\" -body \"no recipient\"", false, nullptr, nullptr},
        {u"-service \"Fax\" -to \"+1\"", false, nullptr, nullptr},
        {u"-service \"ActiveSync\" -to \"a@b\" -body \"x\"", false, nullptr, nullptr},
        {u"-service \"SMS\" -to", false, nullptr, nullptr},
        {u"-service \"SMS\" -to \"+1\" -cc \"+2\"", false, nullptr, nullptr},
        {u"", false, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        auto command = ParseTmailCommand(c.line);
        // ASSERT stops at the first mismatch. The line is narrowed char by char for the message,
        // which works because every case is ASCII.
        ASSERT_EQ(command.has_value(), c.parses)
            << std::string(c.line, c.line + std::char_traits<char16_t>::length(c.line));
        if (!command) continue;
        EXPECT_EQ(command->to, c.to);
        // A null body in the table means the command has none, as opposed to an empty one.
        EXPECT_EQ(command->body.has_value(), c.body != nullptr);
        if (c.body) {
            EXPECT_EQ(*command->body, c.body);
        }
    }
}

using Tmail = DeviceTest;

TEST_F(Tmail, AMessageWithTextGoesIntoTheSentFolderAndTheLog) {
    auto command = ParseTmailCommand(u"-service \"SMS\" -to \"+14255550123\" -body \"On my way\"");
    ASSERT_TRUE(command);
    EXPECT_EQ(RunTmailCommand(*command), 0);
    auto sent = SmsInFolder(kSentItems);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].text, u"On my way");
    EXPECT_EQ(sent[0].to, (std::vector<std::u16string>{u"+14255550123"}));
    EXPECT_TRUE(sent[0].read);
    EXPECT_NE(TmailLog().find("sent SMS to \"+14255550123\": \"On my way\""), std::string::npos);

    // Without a text the program only opens its compose screen: nothing is stored.
    EXPECT_EQ(RunTmailCommand(*ParseTmailCommand(u"-service \"SMS\" -to \"+1\"")), 0);
    // The count stays 1, so the compose step stored nothing.
    EXPECT_EQ(SmsInFolder(kSentItems).size(), 1u);
    EXPECT_NE(TmailLog().find("compose SMS to \"+1\""), std::string::npos);
    // An empty text ("Custom..." on the post-call screen) opens the compose step too.
    EXPECT_EQ(RunTmailCommand(*ParseTmailCommand(u"-service \"SMS\" -to \"+14255550100\" -body \"\"")), 0);
    EXPECT_EQ(SmsInFolder(kSentItems).size(), 1u) << "nothing stored as sent";
    EXPECT_NE(TmailLog().find("compose SMS to \"+14255550100\""), std::string::npos);
    // This checks the whole log, so no sent line was written for this recipient.
    EXPECT_EQ(TmailLog().find("sent SMS to \"+14255550100\""), std::string::npos);
}

TEST_F(Tmail, ControlCharactersOfTheCommandLineAreEscapedInTheLog) {
    // CR, LF, ESC, DEL and U+0085 are logged as \x followed by two hex digits. This keeps the
    // newline in the recipient from starting a log line of its own.
    auto command = ParseTmailCommand(u"-service \"SMS\" -to \"+1\nforged\" -body \"a\r\nb\x1b[2J\x7f\u0085\"");
    ASSERT_TRUE(command);
    EXPECT_EQ(RunTmailCommand(*command), 0);
    std::string log = TmailLog();
    EXPECT_NE(log.find("sent SMS to \"+1\\x0aforged\": \"a\\x0d\\x0ab\\x1b[2J\\x7f\\x85\""), std::string::npos) << log;
    EXPECT_EQ(log.find("\nforged"), std::string::npos) << log;
}

TEST_F(Tmail, TheProgramRefusesALineItCannotParse) {
    // "-to" without a value exits with 2, and the arguments are logged as refused, joined by
    // single spaces.
    EXPECT_EQ(RunChild(TMAIL_TOOL, {"-service", "SMS", "-to"}), 2);
    EXPECT_NE(TmailLog().find("refused command line: -service SMS -to"), std::string::npos);
    // Unquoted arguments are taken too: the run exits with 0 and stores the text as one sent
    // message.
    EXPECT_EQ(RunChild(TMAIL_TOOL, {"-service", "SMS", "-to", "+14255550123", "-body", "Running late"}), 0);
    ASSERT_EQ(SmsInFolder(kSentItems).size(), 1u);
    EXPECT_EQ(SmsInFolder(kSentItems)[0].text, u"Running late");
}

}  // namespace
