// The reg command: what get prints for each type, how set picks the type, and a watch in its own
// process printing the changes another program makes.
#include <devicetest.h>

#include <fcntl.h>
#include <hostce/snapi.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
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

// A watch in its own process: its pid, its output and its readiness line. A watcher that did not
// end by itself is ended with the test.
struct Watcher {
    pid_t pid = 0;
    int out = -1;
    int ready = -1;
    Watcher() = default;
    Watcher(Watcher&& other) noexcept : pid(other.pid), out(other.out), ready(other.ready) { other.pid = 0; }
    ~Watcher() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

Watcher StartWatch(const char* root, const char* key, const char* value, int count) {
    int out[2], ready[2];
    Watcher w;
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(ready, O_CLOEXEC) != 0) return w;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, ready[1], 2);
    std::vector<std::string> args = {VESK_DEVICE_TOOL,     "reg", "watch", root, key, value, "--count",
                                     std::to_string(count)};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&w.pid, VESK_DEVICE_TOOL, &actions, nullptr, argv.data(), environ) != 0) w.pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(ready[1]);
    w.out = out[0];
    w.ready = ready[0];
    return w;
}

// Waits for the watcher to end; true when it ended by itself with exit code 0.
bool EndWatch(Watcher& w) {
    int status = -1;
    if (w.pid > 0) waitpid(w.pid, &status, 0);
    w.pid = 0;
    close(w.out);
    close(w.ready);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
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
    Watcher w = StartWatch("HKLM", "System\\State\\Veduv", "Status", 3);
    ASSERT_GT(w.pid, 0);
    ASSERT_EQ(ReadLines(w.ready, 1, 20000), "vesk-device: watching\n");
    for (DWORD v : {0x10000u, 0x10000u, 0x20000000u, 0u})
        ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Veduv", u"Status", v), S_OK);
    EXPECT_EQ(ReadLines(w.out, 3, 20000), "0x00010000 (65536)\n0x20000000 (536870912)\n0x00000000 (0)\n");
    EXPECT_TRUE(EndWatch(w));
}

// The writer never waits, so its writes reach the other program without its help.
TEST_F(RegCommand, AWatchInAnotherProcessSeesEveryWriteOfABurst) {
    constexpr int kWrites = 600;
    Watcher w = StartWatch("HKCU", "Software\\Test", "Burst", kWrites);
    ASSERT_GT(w.pid, 0);
    ASSERT_EQ(ReadLines(w.ready, 1, 20000), "vesk-device: watching\n");
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Test", 0, nullptr, 0, 0, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    std::string expected;
    for (DWORD i = 1; i <= kWrites; ++i) {
        ASSERT_EQ(RegSetValueExW(key, u"Burst", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i), 4), ERROR_SUCCESS);
        char line[48];
        std::snprintf(line, sizeof line, "0x%08x (%u)\n", i, i);
        expected += line;
    }
    EXPECT_EQ(ReadLines(w.out, kWrites, 20000), expected);
    RegCloseKey(key);
    EXPECT_TRUE(EndWatch(w));
}
