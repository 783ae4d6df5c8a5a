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

#include "commandoutcome.h"
#include "regcommand.h"

// Passed to posix_spawn so that the watcher runs with this test's environment.
extern char** environ;

namespace {

using hostce::test::DeviceTest;

using clitest::Outcome;

// Runs the command in this process; its exit code, and what it printed.
Outcome Reg(std::vector<std::string> args) {
    // Runs the reg command in this process on the fixture's device.
    return clitest::Capture([&](std::ostream& out, std::ostream& err) { return RunRegCommand(args, out, err); });
}

// Reads from the descriptor until a newline count is reached or the deadline passes.
std::string ReadLines(int fd, int lines, int timeoutMs) {
    std::string text;
    // Counts the newlines in everything read so far. The loop ends when there are enough lines,
    // when one poll waits timeoutMs with nothing to read, on a read error, or at end of file. A
    // single read may bring more lines than asked for.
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
    // 0 while no child process is owned.
    pid_t pid = 0;
    // The read end of the watcher's standard output.
    int out = -1;
    // The read end of the watcher's standard error, where it prints its readiness line.
    int ready = -1;
    Watcher() = default;
    // The moved-from watcher's pid is set to 0, so only one object kills and reaps the child.
    Watcher(Watcher&& other) noexcept : pid(other.pid), out(other.out), ready(other.ready) { other.pid = 0; }
    ~Watcher() {
        // Kills and reaps the child only while this object still owns it, so a watcher that
        // EndWatch has handled is left alone.
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

Watcher StartWatch(const char* root, const char* key, const char* value, int count) {
    int out[2], ready[2];
    Watcher w;
    // O_CLOEXEC keeps these pipes out of the child, except the two copies made onto descriptors 1
    // and 2, which do not carry the flag. If a pipe fails, pid stays 0 and the caller's ASSERT_GT
    // fails.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(ready, O_CLOEXEC) != 0) return w;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output goes to the out pipe and its standard error to the ready pipe.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, ready[1], 2);
    std::vector<std::string> args = {VESK_DEVICE_TOOL,     "reg", "watch", root, key, value, "--count",
                                     std::to_string(count)};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // If the spawn fails, pid is reset to 0 so that the caller's check fails.
    if (posix_spawn(&w.pid, VESK_DEVICE_TOOL, &actions, nullptr, argv.data(), environ) != 0) w.pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write ends, so reads reach end of file once the child exits.
    close(out[1]);
    close(ready[1]);
    w.out = out[0];
    w.ready = ready[0];
    return w;
}

// Waits for the watcher to end; true when it ended by itself with exit code 0.
bool EndWatch(Watcher& w) {
    int status = -1;
    // With no child, status stays -1, which is not a normal exit, so the result is false.
    if (w.pid > 0) waitpid(w.pid, &status, 0);
    w.pid = 0;
    close(w.out);
    close(w.ready);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

using RegCommand = DeviceTest;

// A value that already exists keeps its type: Caller Number is a string, so its digits stay a
// string. A new value is typed by its text: 0x10 makes a DWORD, other text a string, and --type
// binary makes hex bytes.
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
    // Fresh became a DWORD above, so text that is not a number is refused with 2.
    EXPECT_EQ(Reg({"set", "HKCU", "Software\\Test", "Fresh", "many"}).rc, 2) << "a number value takes numbers";
    // HKCR is not one of the roots the command takes.
    EXPECT_EQ(Reg({"get", "HKCR", "Software\\Test", "Fresh"}).rc, 2);
}

// Each case checks the exit code and the exact message; where printed is set, it then reads the
// value back with get, and a failed get counts as "(absent)". A refused set must leave the value
// as it was: A stays 777 after 0777, and Fresh, new to this device, stays absent after 08.
TEST_F(RegCommand, RootsNumbersAndTypesAreReadAsTheUsageSays) {
    ASSERT_EQ(Reg({"set", "HKCU", "Software\\Test", "Word", "text", "--type", "sz"}).rc, 0);
    ASSERT_EQ(Reg({"set", "HKCU", "Software\\Test", "Blob", "01", "--type", "binary"}).rc, 0);
    const char* kNoNumber =
        "' is no DWORD: a number is decimal or 0x-hexadecimal up to 0xffffffff, without a leading 0\n";
    struct Case {
        std::vector<std::string> args;
        int rc;
        std::string err;
        const char* printed;  // what get prints of the value afterwards, when not null
    } cases[] = {
        // Roots in either form, in any case.
        {{"set", "hkcu", "Software\\Test", "A", "7"}, 0, "", "0x00000007 (7)\n"},
        {{"set", "hkey_local_machine", "Software\\Test", "A", "0x1F"}, 0, "", nullptr},
        {{"get", "HKCR", "Software\\Test", "A"},
         2,
         "vesk-device: unknown root 'HKCR' (HKCU or HKEY_CURRENT_USER, HKLM or HKEY_LOCAL_MACHINE)\n",
         nullptr},
        // Decimal and 0x-hexadecimal, never octal.
        {{"set", "HKCU", "Software\\Test", "A", "777"}, 0, "", "0x00000309 (777)\n"},
        {{"set", "HKCU", "Software\\Test", "A", "0777"},
         2,
         "vesk-device: '0777" + std::string(kNoNumber),
         "0x00000309 (777)\n"},
        {{"set", "HKCU", "Software\\Test", "Fresh", "08"},
         2,
         "vesk-device: '08" + std::string(kNoNumber),
         "(absent)\n"},
        {{"set", "HKCU", "Software\\Test", "A", "0"}, 0, "", "0x00000000 (0)\n"},
        {{"set", "HKCU", "Software\\Test", "A", "0xffffffff"}, 0, "", "0xffffffff (4294967295)\n"},
        {{"set", "HKCU", "Software\\Test", "A", "4294967296"},
         2,
         "vesk-device: '4294967296" + std::string(kNoNumber),
         nullptr},
        {{"set", "HKCU", "Software\\Test", "A", "-1"}, 2, "vesk-device: '-1" + std::string(kNoNumber), nullptr},
        {{"set", "HKCU", "Software\\Test", "A", "0x"}, 2, "vesk-device: '0x" + std::string(kNoNumber), nullptr},
        // A string value stays a string, digits or not; other data is hex bytes.
        {{"set", "HKCU", "Software\\Test", "Word", "0777"}, 0, "", "0777\n"},
        {{"set", "HKCU", "Software\\Test", "Blob", "0g"},
         2,
         "vesk-device: '0g' is not hex bytes (pairs of hex digits, spaces between bytes allowed)\n",
         "hex: 01\n"},
        {{"set", "HKCU", "Software\\Test", "Blob", "a0 1"},
         2,
         "vesk-device: 'a0 1' is not hex bytes (pairs of hex digits, spaces between bytes allowed)\n",
         nullptr},
        {{"set", "HKCU", "Software\\Test", "A", "1", "--type", "qword"},
         2,
         "vesk-device: unknown type 'qword' (dword, sz or binary)\n",
         nullptr},
        {{"watch", "HKCU", "Software\\Test", "A", "--count", "010"},
         2,
         "vesk-device: '010' is no count: a number is decimal or 0x-hexadecimal up to 0xffffffff, without a leading "
         "0\n",
         nullptr},
    };
    // Cases run in order on one device, so a value's expected reading can depend on the case
    // before it.
    for (const Case& c : cases) {
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        Outcome got = Reg(c.args);
        EXPECT_EQ(got.rc, c.rc);
        EXPECT_EQ(got.err, c.err);
        if (!c.printed) continue;
        Outcome shown = Reg({"get", c.args[1], c.args[2], c.args[3]});
        EXPECT_EQ(shown.rc ? "(absent)\n" : shown.out, c.printed);
    }
}

// Four writes give three lines: the second write of the same value prints nothing. With --count 3
// the watch ends by itself after the third line, which EndWatch checks.
TEST_F(RegCommand, AWatchInItsOwnProcessPrintsEveryChangeAndStopsAfterItsCount) {
    Watcher w = StartWatch("HKLM", "System\\State\\Veduv", "Status", 3);
    ASSERT_GT(w.pid, 0);
    // The readiness line is awaited before any write, so no change is made before the watch is in
    // place.
    ASSERT_EQ(ReadLines(w.ready, 1, 20000), "vesk-device: watching\n");
    for (DWORD v : {0x10000u, 0x10000u, 0x20000000u, 0u})
        ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Veduv", u"Status", v), S_OK);
    EXPECT_EQ(ReadLines(w.out, 3, 20000), "0x00010000 (65536)\n0x20000000 (536870912)\n0x00000000 (0)\n");
    EXPECT_TRUE(EndWatch(w));
}

// The writer never waits, so its writes reach the other program without its help.
TEST_F(RegCommand, AWatchInAnotherProcessSeesEveryWriteOfABurst) {
    // Every one of the 600 writes has a new value, and each must appear as its own line, in order.
    constexpr int kWrites = 600;
    Watcher w = StartWatch("HKCU", "Software\\Test", "Burst", kWrites);
    ASSERT_GT(w.pid, 0);
    ASSERT_EQ(ReadLines(w.ready, 1, 20000), "vesk-device: watching\n");
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Test", 0, nullptr, 0, 0, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    std::string expected;
    for (DWORD i = 1; i <= kWrites; ++i) {
        // 4 is the size of the DWORD i that is written.
        ASSERT_EQ(RegSetValueExW(key, u"Burst", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i), 4), ERROR_SUCCESS);
        char line[48];
        std::snprintf(line, sizeof line, "0x%08x (%u)\n", i, i);
        expected += line;
    }
    // The 20-second timeout applies to each poll, not to the whole read.
    EXPECT_EQ(ReadLines(w.out, kWrites, 20000), expected);
    RegCloseKey(key);
    EXPECT_TRUE(EndWatch(w));
}
