// The reg command: what get prints for each type, how set picks the type, and a watch in its own
// process printing the changes another program makes.
#include <devicetest.h>

#include <hostce/snapi.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

#include "regcommand.h"

extern char** environ;

namespace {

using hostce::test::DeviceTest;

// Runs the command in this process; its exit code, and what it printed.
struct Outcome {
    int rc;
    std::string out;
};

Outcome Reg(std::vector<std::string> args) {
    std::ostringstream out, err;
    int rc = RunRegCommand(args, out, err);
    return Outcome{rc, out.str()};
}

// Reads from the descriptor until a newline count is reached or the deadline passes.
std::string ReadLines(int fd, int lines, int timeoutMs) {
    std::string text;
    while (std::count(text.begin(), text.end(), '\n') < lines) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) break;
        char buffer[256];
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, size_t(n));
    }
    return text;
}

}  // namespace

using RegCommand = DeviceTest;

TEST_F(RegCommand, SetKeepsTheValuesTypeAndGetPrintsEachType) {
    EXPECT_EQ(Reg({"set", "HKLM", "System\\State\\Veduv", "Caller Number", "4255550123"}).rc, 0);
    EXPECT_EQ(Reg({"set", "HKCU", "Software\\Test", "Fresh", "0x10"}).rc, 0);
    EXPECT_EQ(Reg({"set", "HKCU", "Software\\Test", "Word", "hello there"}).rc, 0);
    EXPECT_EQ(Reg({"set", "HKCU", "Software\\Test", "Blob", "01 0a ff", "--type", "binary"}).rc, 0);
    struct Case {
        const char* root;
        const char* key;
        const char* name;
        const char* printed;
    } cases[] = {
        // A string value stays a string though the text is all digits.
        {"HKLM", "System\\State\\Veduv", "Caller Number", "4255550123\n"},
        {"HKLM", "System\\State\\Veduv", "Status", "0x00000000 (0)\n"},
        {"HKCU", "Software\\Test", "Fresh", "0x00000010 (16)\n"},
        {"HKCU", "Software\\Test", "Word", "hello there\n"},
        {"HKCU", "Software\\Test", "Blob", "hex: 01 0a ff\n"},
    };
    for (const Case& c : cases) {
        Outcome got = Reg({"get", c.root, c.key, c.name});
        EXPECT_EQ(got.rc, 0) << c.name;
        EXPECT_EQ(got.out, c.printed);
    }
    EXPECT_EQ(Reg({"get", "HKCU", "Software\\Test", "Missing"}).rc, 1);
    EXPECT_EQ(Reg({"set", "HKCU", "Software\\Test", "Fresh", "many"}).rc, 2) << "a number value takes numbers";
    EXPECT_EQ(Reg({"get", "HKCR", "Software\\Test", "Fresh"}).rc, 2);
}

TEST_F(RegCommand, AWatchInItsOwnProcessPrintsEveryChangeAndStopsAfterItsCount) {
    int out[2], ready[2];
    ASSERT_EQ(pipe(out), 0);
    ASSERT_EQ(pipe(ready), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, ready[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, ready[0]);
    std::vector<std::string> args = {VESK_DEVICE_TOOL,       "reg",    "watch",   "HKLM",
                                     "System\\State\\Veduv", "Status", "--count", "3"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, VESK_DEVICE_TOOL, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(ready[1]);

    ASSERT_EQ(ReadLines(ready[0], 1, 20000), "vesk-device: watching\n");
    for (DWORD v : {0x10000u, 0x10000u, 0x20000000u, 0u})
        ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Veduv", u"Status", v), S_OK);
    EXPECT_EQ(ReadLines(out[0], 3, 20000), "0x00010000 (65536)\n0x20000000 (536870912)\n0x00000000 (0)\n");
    int status = -1;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(out[0]);
    close(ready[0]);
}
