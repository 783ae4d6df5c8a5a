// The device CLI as a person or a script runs it: each case a process of its own on a device of
// the test's choosing, with its exit code and the one line it prints on stderr.
#include <devicetest.h>
#include <testpictures.h>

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

struct Outcome {
    int rc = -1;
    std::string out;
    std::string err;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class Cli : public DeviceTest {
public:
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

}  // namespace

TEST_F(Cli, AnUnusableDeviceIsReportedByEveryCommand) {
    std::string file = device.Root() + "/not-a-folder";
    std::ofstream(file) << "keep me";
    ExpectRefusedEverywhere(*this, file, "it is not a directory");
    ExpectRefusedEverywhere(*this, file + "/below", "it cannot be made: Not a directory");
    EXPECT_EQ(ReadFile(file), "keep me");

    // A device whose phone file system is no folder.
    std::string broken = device.Root() + "/broken";
    mkdir(broken.c_str(), 0755);
    std::ofstream(broken + "/fs") << "";
    ExpectRefusedEverywhere(*this, broken, "'" + broken + "/fs' is not a directory");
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

TEST_F(Cli, AScreenWithASideOutsideTheRangeIsRefusedWithTheReason) {
    for (const char* size : {"0x640", "0x0", "119x320", "240x4097"}) {
        SCOPED_TRACE(size);
        Outcome got = Tool({"start", "--screen", size});
        EXPECT_EQ(got.rc, 2);
        EXPECT_EQ(got.err.rfind("vesk-device: a screen's sides are 120 to 4096 pixels\n", 0), 0u) << got.err;
    }
}
