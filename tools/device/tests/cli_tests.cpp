// The device CLI as a person or a script runs it: its command line in this process on the test's
// device, and the tool as a process of its own on a device of the test's choosing, with its exit
// code and what it prints.
#include <devicetest.h>
#include <runningdevice.h>
#include <testpictures.h>

#include "commandline.h"
#include "commandoutcome.h"
#include "commandtable.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

using hostce::test::DeviceTest;

using clitest::Outcome;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class Cli : public DeviceTest {
public:
    // Runs the command line in this process, on the test's device.
    Outcome Here(const std::vector<std::string>& args) {
        return clitest::Capture(
            [&](std::ostream& out, std::ostream& err) { return RunCommandLine(args, VESK_DEVICE_TOOL, out, err); });
    }
    // Runs vesk-device with args on the device at root (the test's own by default).
    Outcome Tool(const std::vector<std::string>& args, std::string root = "") {
        if (root.empty()) root = device.Root();
        std::string outPath = device.Root() + "/cli.out", errPath = device.Root() + "/cli.err";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> words = {VESK_DEVICE_TOOL};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        std::string deviceEnv = "VESK_DEVICE=" + root;
        std::vector<char*> env;
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("VESK_DEVICE=", 0) != 0) env.push_back(*e);
        env.push_back(deviceEnv.data());
        env.push_back(nullptr);
        Outcome run;
        pid_t pid = 0;
        int spawned = posix_spawn(&pid, VESK_DEVICE_TOOL, &actions, nullptr, argv.data(), env.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return run;
        int status = 0;
        waitpid(pid, &status, 0);
        run.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = ReadFile(outPath);
        run.err = ReadFile(errPath);
        return run;
    }
};

// Every command, reads as much as writes.
const std::vector<std::vector<std::string>> kEveryCommand = {
    {"reg", "get", "HKLM", "System\\State\\Veduv", "Status"},
    {"reg", "set", "HKCU", "Software\\Test", "Value", "1"},
    {"reg", "watch", "HKLM", "System\\State\\Veduv", "Status", "--count", "1"},
    {"contacts", "list"},
    {"contacts", "add", "first=Ann"},
    {"phone"},
    {"phone", "radio", "off"},
    {"sound"},
};

void ExpectRefusedEverywhere(Cli& cli, const std::string& root, const std::string& reason) {
    for (const auto& args : kEveryCommand) {
        SCOPED_TRACE(args[0] + " " + (args.size() > 1 ? args[1] : ""));
        Outcome got = cli.Tool(args, root);
        EXPECT_EQ(got.rc, 1);
        EXPECT_EQ(got.out, "");
        EXPECT_EQ(got.err, "vesk-device: the device '" + root + "' cannot be used: " + reason + "\n");
    }
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

// A device that is a file, one below a file, and one whose phone file system is a file: each its
// own case, as each runs every command.
TEST_F(Cli, ADeviceThatIsAFileIsReportedByEveryCommand) {
    std::string file = device.Root() + "/not-a-folder";
    std::ofstream(file) << "keep me";
    ExpectRefusedEverywhere(*this, file, "it is not a directory");
    EXPECT_EQ(ReadFile(file), "keep me");
}

TEST_F(Cli, ADeviceBelowAFileIsReportedByEveryCommand) {
    std::string file = device.Root() + "/not-a-folder";
    std::ofstream(file) << "keep me";
    ExpectRefusedEverywhere(*this, file + "/below", "it cannot be made: Not a directory");
    EXPECT_EQ(ReadFile(file), "keep me");
}

TEST_F(Cli, ADeviceWhosePhoneFilesAreNoFolderIsReportedByEveryCommand) {
    std::string broken = device.Root() + "/broken";
    mkdir(broken.c_str(), 0755);
    std::ofstream(broken + "/fs") << "";
    ExpectRefusedEverywhere(*this, broken, "'" + broken + "/fs' is not a directory");
}

// The command line as a person tries it, on a device whose process does not run: each row's exit
// code and first line (of what it printed on stderr when it failed, else on stdout). A bad usage
// is one line saying what is wrong, then the command's own usage line.
struct Row {
    std::vector<std::string> args;
    int rc;
    std::string first;
};

void ExpectRows(Cli& cli, const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        std::string shown;
        for (const auto& word : row.args) shown += "[" + word + "]";
        SCOPED_TRACE(shown);
        Outcome got = cli.Here(row.args);
        EXPECT_EQ(got.rc, row.rc) << got.err;
        EXPECT_EQ(FirstLine(got.rc == 0 ? got.out : got.err), row.first);
        // A bad argument to a command is followed by that command's usage, and nothing else.
        if (got.rc == 2 && !row.args.empty() && IsCommandWord(row.args[0])) {
            std::string rest = got.err.substr(got.err.find('\n') + 1);
            EXPECT_EQ(rest, UsageOf(row.args[0]));
        }
    }
}

const std::string kNoDevice = "vesk-device: no device process runs on this device (vesk-device start)";

// Numbers as a network writes them reach the phone as given; answer, hold and hang-up name the call
// they acted on, the phone's pick or the one --call names.
TEST_F(Cli, CallsTakeNumbersAsWrittenAndTheStepsNameTheirCall) {
    ExpectRows(*this, {
        {{"call", "+1 (425) 555-0100"}, 0, "1 incoming ringing +1 (425) 555-0100"},
        {{"calls"}, 0, "1 incoming ringing +1 (425) 555-0100"},
        {{"answer"}, 0, "answer: call 1 +1 (425) 555-0100"},
        {{"dial", "425.555.0199"}, 0, "1 incoming held +1 (425) 555-0100"},
        {{"hold", "--call", "2"}, 1, "vesk-device: call 2 is dialing; hold takes a connected or held call"},
        {{"answer", "--call", "2"}, 0, "answer: call 2 425.555.0199"},
        {{"hangup", "--call", "1"}, 0, "hangup: call 1 +1 (425) 555-0100"},
        {{"hangup", "--call", "7"}, 1, "vesk-device: there is no call 7 (calls lists them)"},
        {{"hangup"}, 0, "hangup: call 2 425.555.0199"},
        {{"hangup"}, 1, "vesk-device: there is no call to hangup"},
        {{"calllog", "clear"}, 0, "(no calls)"},
        {{"calllog"}, 0, "(no calls)"},
        {{"sms", "+1 425 555 0100", "Call me"}, 0, "received from +1 425 555 0100"},
        {{"sms", "(425) 555-0199", "Two\nlines"}, 0, "received from (425) 555-0199"},
        {{"sms", "list", "--folder", "sent"}, 0, "(no messages)"},
    });
    // The SMS store newest first, each message on one line.
    std::string listed = Here({"sms", "list"}).out;
    size_t second = listed.find(" inbox unread from (425) 555-0199: Two\\x0alines\n");
    size_t first = listed.find(" inbox unread from +1 425 555 0100: Call me\n");
    EXPECT_NE(second, std::string::npos) << listed;
    EXPECT_NE(first, std::string::npos) << listed;
    EXPECT_LT(second, first) << listed;
}

TEST_F(Cli, EachBadArgumentIsOneLineAndTheCommandsUsage) {
    const std::string notANumber = "' is none of its characters (digits with a leading '+', '*', '#', blanks, "
                                   "brackets, hyphens and dots)";
    ExpectRows(*this, {
        {{"help"}, 0, "usage: vesk-device COMMAND [ARGS]   (* needs the running device process: start)"},
        {{"--help"}, 0, "usage: vesk-device COMMAND [ARGS]   (* needs the running device process: start)"},
        {{}, 2, "usage: vesk-device COMMAND [ARGS]   (* needs the running device process: start)"},
        {{"nosuch"}, 2, "vesk-device: unknown command 'nosuch' (vesk-device help lists them)"},
        {{"answer", "--call", "one"}, 2, "vesk-device: --call takes the call's number N, as calls lists it"},
        {{"hangup", "now"}, 2, "vesk-device: unknown option 'now'"},
        {{"call", "42x"}, 2, "vesk-device: '42x' is not a phone number: 'x" + notANumber},
        {{"call", "+1 555", "--name"}, 2, "vesk-device: --name needs a value"},
        {{"dial", "()"}, 2, "vesk-device: '()' is not a phone number: it has no digit"},
        {{"sms", "555+1", "Hi"}, 2, "vesk-device: '555+1' is not a phone number: '+" + notANumber},
        {{"signal", "150"}, 2, "vesk-device: '150' is not a signal of 0 to 100"},
        {{"battery", "101"}, 2, "vesk-device: '101' is not a battery charge of 0 to 100"},
        {{"battery", "100"}, 0, "battery: 100%"},
        {{"key", "F9"}, 2,
         "vesk-device: 'F9' is not a key (softleft, softright (or f1, f2), talk, end, up, down, left, right, enter, "
         "escape, backspace, star, pound, a letter or a digit)"},
        {{"key", "softleft", "--sideways"}, 2, "vesk-device: '--sideways' is not --down or --up"},
        {{"key", "softleft"}, 1, kNoDevice},
        {{"text", "hi!"}, 2, "vesk-device: text is letters, digits, '*', '#' and blanks; '!' is none"},
        {{"log", "Nope"}, 2, "vesk-device: the phone has no program 'Nope' and the log names none"},
        {{"screenshot", "shot.jpg"}, 2, "vesk-device: 'shot.jpg' does not end in .png (a screenshot is PNG)"},
        {{"screenshot", "-"}, 1, kNoDevice},
        {{"tap", "1"}, 2, "vesk-device: tap takes X Y"},
        {{"screen", "640x480"}, 1, kNoDevice},
        {{"screen", "wide"}, 2, "vesk-device: 'wide' is not a screen size (WIDTHxHEIGHT, as 480x640)"},
        {{"close", "Codeatlas"}, 1, kNoDevice},
        {{"reg", "get", "HKXX", "K", "V"}, 2,
         "vesk-device: unknown root 'HKXX' (HKCU or HKEY_CURRENT_USER, HKLM or HKEY_LOCAL_MACHINE)"},
        {{"contacts", "list"}, 0, "(no contacts)"},
        {{"sms", "list"}, 0, "(no messages)"},
        {{"sms", "list", "--folder", "trash"}, 2, "vesk-device: 'trash' is not a folder (inbox, sent or outbox)"},
        {{"start", "--screen", "119x320"}, 2, "vesk-device: a screen's sides are 120 to 4096 pixels"},
        {{"start", "--screen", "240x4097"}, 2, "vesk-device: a screen's sides are 120 to 4096 pixels"},
        {{"start", "--screen", "0x0"}, 2, "vesk-device: a screen's sides are 120 to 4096 pixels"},
    });
    // The tool itself prints the same: the whole usage for help, a bad argument's line and usage.
    EXPECT_EQ(Tool({"help"}).out, FullUsage());
    Outcome bad = Tool({"battery", "101"});
    EXPECT_EQ(bad.rc, 2);
    EXPECT_EQ(bad.err, "vesk-device: '101' is not a battery charge of 0 to 100\nusage: vesk-device battery 0-100\n");
}

// A running phone turns between the two forms of its screen and refuses a screen of the other
// class, which a phone gets when it starts.
TEST_F(Cli, ARunningPhoneTurnsWithinItsScreenClassAndRefusesTheOther) {
    hostce::test::RunningDevice running(VESK_DEVICE_TOOL);
    ASSERT_TRUE(running.Up());
    struct Case {
        std::string size;
        int rc;
        std::string said, screen;
    } cases[] = {
        {"640x480", 0, "screen: 640x480\n", "640x480"},
        {"240x320", 1,
         "vesk-device: a running phone keeps its screen class: 640x480 turns to 480x640 only; for 240x320, stop it "
         "and start it with --screen 240x320\n",
         "640x480"},
        {"320x240", 1,
         "vesk-device: a running phone keeps its screen class: 640x480 turns to 480x640 only; for 320x240, stop it "
         "and start it with --screen 320x240\n",
         "640x480"},
        {"480x640", 0, "screen: 480x640\n", "480x640"},
        {"300x400", 2, "vesk-device: the screen is 240x320, 480x640, 320x240 or 640x480\n", "480x640"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        Outcome got = Tool({"screen", c.size});
        EXPECT_EQ(got.rc, c.rc);
        EXPECT_EQ(got.rc == 0 ? got.out : FirstLine(got.err) + "\n", c.said);
        EXPECT_NE(Tool({"status"}).out.find("screen: " + c.screen + "\n"), std::string::npos);
    }
    // The device itself keeps the class, whoever asks.
    EXPECT_FALSE(hostce::ResizeDeviceScreen(320, 240));
    EXPECT_TRUE(hostce::ResizeDeviceScreen(640, 480));
    EXPECT_NE(Tool({"status"}).out.find("screen: 640x480\n"), std::string::npos);
}

// The README's list of commands is the tool's own, from the one table.
TEST(CommandTable, TheReadmesCommandListIsTheTablesList) {
    std::string readme = ReadFile(VESK_SOURCE_DIR "/README.md");
    size_t section = readme.find("## The device CLI");
    ASSERT_NE(section, std::string::npos);
    size_t open = readme.find("```\n", section);
    ASSERT_NE(open, std::string::npos);
    size_t close = readme.find("```\n", open + 4);
    ASSERT_NE(close, std::string::npos);
    EXPECT_EQ(readme.substr(open + 4, close - open - 4), CommandList());
}

TEST_F(Cli, ADeviceFolderThatCannotBeWrittenIsReportedByEveryCommand) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes to any folder";
    std::string locked = device.Root() + "/locked";
    mkdir(locked.c_str(), 0555);
    ExpectRefusedEverywhere(*this, locked, "it cannot be written: Permission denied");
    chmod(locked.c_str(), 0755);
}

TEST_F(Cli, APictureMustBeARegularFileNoLargerThanTheCap) {
    Outcome made = Tool({"contacts", "add", "fileas=P"});
    ASSERT_EQ(made.rc, 0) << made.err;
    std::string oid = made.out.substr(0, made.out.size() - 1);
    std::string big = device.Root() + "/big.png", full = device.Root() + "/full.png";
    // Sparse files, so the test writes next to nothing.
    { std::ofstream(big).close(); }
    ASSERT_EQ(truncate(big.c_str(), 8 * 1024 * 1024 + 1), 0);
    // A picture padded to the cap: what follows its end is no part of it.
    { std::ofstream(full, std::ios::binary) << hostce::test::SolidPng(2, 2, 0x0000FF); }
    ASSERT_EQ(truncate(full.c_str(), 8 * 1024 * 1024), 0);
    struct Case {
        std::string file;
        int rc;
        std::string err;
    } cases[] = {
        {device.Root(), 1, "vesk-device: '" + device.Root() + "' is not a regular file\n"},
        {"/dev/zero", 1, "vesk-device: '/dev/zero' is not a regular file\n"},
        {big, 1, "vesk-device: '" + big + "' is larger than a contact's picture may be (8388608 bytes)\n"},
        {device.Root() + "/missing.png", 1,
         "vesk-device: cannot read '" + device.Root() + "/missing.png': No such file or directory\n"},
        {full, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Outcome got = Tool({"contacts", "picture", oid, c.file});
        EXPECT_EQ(got.rc, c.rc);
        EXPECT_EQ(got.err, c.err);
    }
    EXPECT_EQ(Tool({"contacts", "list"}).out, "1 oid=" + oid + " fileas=\"P\" picture=8388608bytes\n");
}
