// The calls a program or the command line makes to the device process: start and stop it, ask
// whether it runs, and one request each (sync, a key, the pen, the screen, the windows on the
// phone) answered over the device socket.
#include <hostce/deviceprocess.h>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "core/wire.h"
#include "core/wireframes.h"
#include "device/device.h"
#include "gdi/screenformat.h"

extern char** environ;

namespace hostce {

namespace {

using wire::Kind;
using wire::Reader;
using wire::Writer;

using SteadyClock = std::chrono::steady_clock;

// Milliseconds left until the deadline, never below 0.
int Left(SteadyClock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return int(std::clamp<int64_t>(left, 0, INT_MAX));
}

// Sends the request on a connection to the device process and waits for the reply with its
// sequence number (joined, when it comes in parts); false when the device is gone or (with a
// deadline) none came by then. sent: whether the request went out.
bool Exchange(int fd, const Writer& request, std::vector<uint8_t>& reply,
              std::optional<SteadyClock::time_point> deadline, bool& sent) {
    // A device that reads nothing holds a send only until the deadline.
    int sendMs = deadline ? std::max(Left(*deadline), 1) : 0;
    timeval limit{sendMs / 1000, (sendMs % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    sent = wire::SendFrame(fd, request);
    if (!sent) return false;
    uint32_t seq = Reader(request.Data().data(), request.Data().size()).seq();
    wire::ReplyJoiner joiner;
    for (;;) {
        if (deadline) {
            pollfd ready{fd, POLLIN, 0};
            int polled;
            do polled = poll(&ready, 1, Left(*deadline));
            while (polled < 0 && errno == EINTR);
            if (polled <= 0) return false;
        }
        if (!wire::ReceiveFrame(fd, reply)) return false;
        Reader in(reply.data(), reply.size());
        if (in.seq() != seq) continue;
        if (in.kind() == Kind::ReplyPart && !joiner.AddPart(reply)) return false;
        if (in.kind() == Kind::Reply) {
            joiner.Finish(reply);
            return true;
        }
    }
}

// The connection this program's requests go over, kept from one to the next: a tap and the sync
// after it are several requests, and a new connection costs the device an accept and a hang-up
// each. It follows the current device; a request made while another thread's is on its way goes
// over a connection of its own.
struct KeptConnection {
    std::mutex mutex;
    std::string root;
    int fd = -1;
    uint32_t seq = 0;
};

KeptConnection& Kept() {
    static auto* kept = [] {
        auto* made = new KeptConnection;  // still there for requests made while the program exits
        // A child made by fork has a connection of its own, never a share of its parent's.
        pthread_atfork(nullptr, nullptr, [] {
            auto& inherited = Kept();
            if (inherited.fd >= 0) close(inherited.fd);
            inherited.fd = -1;
        });
        return made;
    }();
    return *kept;
}

// How a request to the device went.
enum class Asked { Answered, NoDevice, NoAnswer };

int Connect(const std::string& root, std::optional<SteadyClock::time_point> deadline, Asked& why) {
    bool timedOut = false;
    int fd = deadline ? wire::ConnectToDevice(root, Left(*deadline), timedOut) : wire::ConnectToDevice(root);
    if (fd < 0) why = timedOut ? Asked::NoAnswer : Asked::NoDevice;
    return fd;
}

// One request to the running device process and its reply, by the deadline when there is one.
Asked AskBy(Writer request, std::vector<uint8_t>& reply, std::optional<SteadyClock::time_point> deadline) {
    std::string root = Device::Current()->Root();
    bool sent = false;
    Asked why = Asked::NoDevice;
    auto& kept = Kept();
    std::unique_lock lock(kept.mutex, std::try_to_lock);
    if (!lock.owns_lock()) {
        int fd = Connect(root, deadline, why);
        if (fd < 0) return why;
        bool ok = Exchange(fd, request, reply, deadline, sent);
        close(fd);
        return ok ? Asked::Answered : sent ? Asked::NoAnswer : Asked::NoDevice;
    }
    if (kept.fd >= 0 && kept.root != root) {
        close(kept.fd);
        kept.fd = -1;
    }
    for (;;) {
        bool fresh = kept.fd < 0;
        if (fresh) {
            kept.fd = Connect(root, deadline, why);
            kept.root = root;
            if (kept.fd < 0) return why;
        }
        request.Seq(++kept.seq);
        if (Exchange(kept.fd, request, reply, deadline, sent)) return Asked::Answered;
        // A reply that did not come may still come: the connection goes with it.
        close(kept.fd);
        kept.fd = -1;
        if (deadline && Left(*deadline) == 0) return Asked::NoAnswer;
        // A connection kept from a device process that has ended since takes no request; the
        // request goes once more, to the device process there is now.
        if (sent) return Asked::NoAnswer;
        if (fresh) return Asked::NoDevice;
    }
}

// A request with no deadline, and its answer; false when none answered, or not whole.
template <class F>
bool Ask(const F& request, typename F::Answer& answer) {
    std::vector<uint8_t> reply;
    return AskBy(wire::Write(request, 1), reply, std::nullopt) == Asked::Answered && wire::ReadReply(reply, answer);
}

}  // namespace

int StartDeviceProcess(const std::string& program, const std::vector<std::string>& args, bool& alreadyRunning,
                       std::string& error) {
    alreadyRunning = DeviceProcessRunning();
    if (alreadyRunning) return 0;
    auto device = Device::Current();
    mkdir(device->Root().c_str(), 0755);
    mkdir(device->LogDir().c_str(), 0755);
    std::string logPath = device->LogDir() + "/device.log";
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own session, so the process outlives the command that started it and its terminal.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, program.c_str(), &files, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        error = "cannot start " + program + ": " + std::strerror(spawned);
        return 1;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!DeviceProcessRunning()) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            // Another start may have won the lock in the meantime.
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && DeviceProcessRunning()) {
                alreadyRunning = true;
                return 0;
            }
            error = "the device process ended at once; see " + logPath;
            return 1;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            error = "the device process did not answer within 10 s; see " + logPath;
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return 0;
}

bool SetDeviceScreen(int width, int height) {
    bool known = (width == 240 && height == 320) || (width == 320 && height == 240) ||
                 (width == 480 && height == 640) || (width == 640 && height == 480);
    if (!known) return false;
    SetScreenFormat(ScreenFormat{width, height, 16});
    return true;
}

bool ResizeDeviceScreen(int width, int height) {
    wire::Flag resized;
    return Ask(wire::ResizeScreen{uint32_t(width), uint32_t(height)}, resized) && resized.set;
}

void DeviceScreen(int& width, int& height) {
    ScreenFormat format = CurrentScreenFormat();
    width = format.width;
    height = format.height;
}

std::string DeviceLogPath() { return Device::Current()->LogDir() + "/device.log"; }

bool DeviceProcessRunning() {
    int fd = wire::ConnectToDevice(Device::Current()->Root());
    if (fd < 0) return false;
    close(fd);
    return true;
}

bool StopDeviceProcess(int timeoutMs) {
    wire::Empty stopped;
    if (!Ask(wire::Stop{}, stopped)) return false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (DeviceProcessRunning()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool SyncDevice(int timeoutMs) {
    SyncReport report;
    return SyncDevice(timeoutMs, report);
}

namespace {

std::vector<DeviceProgram> Programs(const std::vector<wire::ProgramName>& named) {
    std::vector<DeviceProgram> programs;
    for (const auto& p : named) programs.push_back(DeviceProgram{int(p.pid), p.name});
    return programs;
}

}  // namespace

bool SyncDevice(int timeoutMs, SyncReport& report) {
    report = SyncReport{};
    // The programs have until the deadline; the device has a little longer to say how they were,
    // and not a moment more, whatever it does.
    constexpr int kDeviceAnswerMs = 200;
    // A wait this short says little of who is busy: a program may simply not have come to the
    // question yet. It names the programs only when no longer wait did.
    constexpr int kTellingWaitMs = 250;
    auto deadline = SteadyClock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    auto answerBy = deadline + std::chrono::milliseconds(kDeviceAnswerMs);
    bool told = false;
    // Idle twice in a row: a message handled between two answers may have posted another.
    int idleInARow = 0;
    while (idleInARow < 2) {
        std::vector<uint8_t> reply;
        int wait = Left(deadline);
        Asked asked = AskBy(wire::Write(wire::Sync{uint32_t(wait)}, 1), reply, answerBy);
        if (asked != Asked::Answered) {
            report.deviceRunning = asked != Asked::NoDevice;
            report.deviceAnswered = false;
            report.deviceWentAway = asked == Asked::NoAnswer && Left(answerBy) > 0;
            return false;
        }
        wire::Sync::Answer answer;
        bool whole = wire::ReadReply(reply, answer);
        bool idle = whole && answer.idle != 0;
        idleInARow = idle ? idleInARow + 1 : 0;
        if (!idle && (!told || wait >= kTellingWaitMs)) {
            report.silent = Programs(answer.silent);
            report.busy = Programs(answer.busy);
            told = true;
        }
        if (idleInARow < 2) {
            if (SteadyClock::now() >= deadline) return false;
            if (!idleInARow) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    report = SyncReport{};
    return true;
}

bool SendDeviceKey(uint32_t virtualKey, bool up) {
    wire::Delivered routed;
    return Ask(wire::Key{virtualKey, up, false}, routed) && routed.delivered != 0;
}

bool SendDevicePen(uint32_t message, int x, int y) {
    wire::Delivered routed;
    return Ask(wire::Pen{message, x, y}, routed) && routed.delivered != 0;
}

int CloseDeviceProgram(int pid) {
    wire::Number sent;
    return Ask(wire::CloseProgram{uint32_t(pid)}, sent) ? int(sent.value) : -1;
}

bool ListDeviceWindows(std::vector<DeviceWindow>& windows, std::vector<DeviceProgram>& programs) {
    windows.clear();
    programs.clear();
    wire::Windows::Answer listed;
    if (!Ask(wire::Windows{}, listed)) return false;
    for (const auto& w : listed.windows) {
        windows.push_back(DeviceWindow{w.hwnd, int(w.pid), w.program, w.className, w.title, w.topmost, w.foreground,
                                       w.visible, w.rect.left, w.rect.top, w.rect.right, w.rect.bottom});
    }
    programs = Programs(listed.programs);
    return true;
}

}  // namespace hostce
