// Starting the phone's programs: image names looked up in the programs folder, the command line
// handed over whole, and each child reaped by a thread of its own so its exit code can be asked for.
#include <dirent.h>
#include <fcntl.h>
#include <hostce/kernel.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/handles.h"
#include "core/utf.h"
#include "device/device.h"
#include "device/phonepath.h"
#include "launch/launch.h"

extern char** environ;

namespace hostce {

namespace {

struct Launched {
    pid_t pid = 0;
    std::atomic<DWORD> exitCode{STILL_ACTIVE};
};

HandleTable<Launched>& Processes() {
    static auto* table = new HandleTable<Launched>(HandleKind::Process);
    return *table;
}

std::u16string Lower(std::u16string s) { return FoldName(s); }

bool EndsWith(const std::u16string& s, const std::u16string& tail) {
    return s.size() >= tail.size() && Lower(s.substr(s.size() - tail.size())) == Lower(tail);
}

// The plain program name of an image name: the name itself, or what follows "\windows\"; empty for
// anything else (another folder, "..", a drive, a host path).
std::u16string PlainName(std::u16string name) {
    const std::u16string windows = u"\\windows\\";
    if (name.size() > windows.size() && Lower(name.substr(0, windows.size())) == windows)
        name = name.substr(windows.size());
    if (name.empty() || name == u"." || name == u"..") return u"";
    for (char16_t c : name)
        if (c < 0x20 || std::u16string_view(u"\\/:*?\"<>|").find(c) != std::u16string_view::npos) return u"";
    return name;
}

}  // namespace

std::string ProgramsFolder() {
    if (const char* env = std::getenv("VESK_PROGRAMS"); env && *env) return env;
    return HOSTCE_PROGRAM_DIR;
}

std::string FindPhoneProgram(const std::u16string& imageName) {
    std::u16string name = PlainName(imageName);
    if (name.empty()) return "";
    // The phone adds ".exe" to a name without one; the suite's own programs are built without it.
    std::vector<std::u16string> wanted{Lower(name)};
    if (name.find(u'.') == std::u16string::npos) wanted.push_back(Lower(name + u".exe"));
    if (EndsWith(name, u".exe")) wanted.push_back(Lower(name.substr(0, name.size() - 4)));
    std::string folder = ProgramsFolder();
    DIR* dir = opendir(folder.c_str());
    if (!dir) return "";
    std::string found;
    while (dirent* entry = readdir(dir)) {
        std::u16string entryName = Lower(FromUtf8(entry->d_name));
        for (const auto& w : wanted) {
            if (entryName != w) continue;
            std::string path = folder + "/" + entry->d_name;
            struct stat st;
            if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0) found = path;
        }
        if (!found.empty()) break;
    }
    closedir(dir);
    return found;
}

}  // namespace hostce

using namespace hostce;

BOOL CreateProcessW(LPCWSTR imageName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL, DWORD, LPVOID environment, LPWSTR currentDirectory,
                    LPSTARTUPINFOW startupInfo, LPPROCESS_INFORMATION info) {
    if (!imageName || !info || processAttributes || threadAttributes || environment || currentDirectory ||
        startupInfo) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string program = FindPhoneProgram(imageName);
    if (program.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // The program's start reads its command line from the environment, exactly as given here.
    std::string line = "HOSTCE_COMMAND_LINE=" + ToUtf8(commandLine ? commandLine : u"");
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "HOSTCE_COMMAND_LINE=", 20) != 0) env.push_back(*e);
    env.push_back(line.data());
    env.push_back(nullptr);
    std::vector<char*> argv{program.data(), nullptr};
    auto launched = std::make_shared<Launched>();
    pid_t pid = 0;
    // A phone program has no console: it reads nothing and what it prints goes to the device's log
    // folder, so a program started from a script never holds that script's output open.
    std::string base = program.substr(program.find_last_of('/') + 1);
    std::string logPath = Device::Current()->LogDir() + "/" + base + ".log";
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    int error = posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&files);
    if (error != 0) {
        SetLastError(ErrorFromErrno(error));
        return FALSE;
    }
    launched->pid = pid;
    std::thread([launched] {
        int status = 0;
        while (waitpid(launched->pid, &status, 0) < 0 && errno == EINTR) {
        }
        launched->exitCode = WIFEXITED(status) ? DWORD(WEXITSTATUS(status)) : DWORD(1);
    }).detach();
    info->hProcess = Processes().Insert(launched);
    info->hThread = Processes().Insert(launched);
    info->dwProcessId = DWORD(pid);
    info->dwThreadId = DWORD(pid);
    return TRUE;
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
    auto launched = Processes().Get(process);
    if (!launched || !exitCode) {
        SetLastError(launched ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *exitCode = launched->exitCode;
    return TRUE;
}
