// The device process's commands, over the public device-process calls.
#include "devicecommand.h"

#include <hostce/crt.h>
#include <hostce/deviceadmin.h>
#include <hostce/deviceprocess.h>
#include <hostce/kernel.h>
#include <hostce/win.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <thread>

#include "commandtable.h"

namespace {

// How long stop waits for the device process to end, in milliseconds; its message reports it as 10
// s.
constexpr int kStopTimeoutMs = 10000;
// The wait Close grants a program, applied twice: once after WM_CLOSE and again after SIGTERM.
constexpr int kCloseGraceMs = 3000;

// Text from the command line's UTF-8 to the phone's UTF-16, through the phone's own conversions.
std::u16string Wide(const std::string& text) {
    // The conversion runs twice: first to count the UTF-16 units, then to fill them in. A count of
    // 0 or less leaves an empty string.
    if (text.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::u16string out(size_t(std::max(n, 0)), u'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n);
    return out;
}

// Program names match in any case, as the phone's file names do.
bool SameName(const std::string& a, const std::string& b) {
    // Only ASCII letters are folded; every other byte must match exactly.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Window handles print as "0x" and lowercase hex digits, with no padding.
std::string Hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

using hostce::admin::TerminalText;

// A program as the command line names it: its name, its control characters escaped, and its id.
std::string ProgramText(const std::string& name, int pid) {
    // For example "calc (42)", or "(unnamed) (42)" for a program with no name.
    return (name.empty() ? std::string("(unnamed)") : TerminalText(name)) + " (" + std::to_string(pid) + ")";
}

void PrintWindow(const hostce::DeviceWindow& w, std::ostream& out) {
    // A line looks like: 0x1a2b  calc (42)  Dialog  "Title"  visible  0,0,240,320  foreground. A
    // window with no program shows "?".
    out << Hex(w.handle) << "  " << (w.program.empty() ? "?" : TerminalText(w.program)) << " (" << w.processId
        << ")  " << TerminalText(w.className) << "  \"" << TerminalText(w.title) << "\"  "
        << (w.visible ? "visible" : "hidden") << "  "
        << w.left << "," << w.top << "," << w.right << "," << w.bottom;
    if (w.topmost) out << "  topmost";
    if (w.foreground) out << "  foreground";
    out << "\n";
}

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A screen coordinate: decimal digits, at most 5 of them.
bool Coordinate(const std::string& text, int& value) {
    // At most 5 digits keeps value at or below 99999, with no room for a sign or for overflow.
    // Leading zeros are allowed: "007" is 7. The same check reads MS and seconds.
    if (text.empty() || text.size() > 5) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// WIDTHxHEIGHT
bool ScreenSize(const std::string& text, int& width, int& height) {
    // Splits at the first lowercase 'x': "480x640" gives 480 and 640. "480X640", "480x" and "x640"
    // fail.
    size_t x = text.find('x');
    return x != std::string::npos && Coordinate(text.substr(0, x), width) && Coordinate(text.substr(x + 1), height);
}

// The phone's keys by name, as its keypad names them; letters and digits are their own virtual keys.
// A name is read in any case.
const char kKeyNames[] =
    "softleft, softright (or f1, f2), talk, end, up, down, left, right, enter, escape, backspace, star, pound, "
    "a letter or a digit";

bool KeyOfName(std::string name, uint32_t& vk) {
    // Aliases share one value: f1 maps to the same code as softleft, and f2 to the same as
    // softright.
    static const std::map<std::string, uint32_t> keys{
        {"softleft", 0x70}, {"f1", 0x70},    {"softright", 0x71}, {"f2", 0x71},    {"talk", 0x72},
        {"end", 0x73},      {"up", 0x26},    {"down", 0x28},      {"left", 0x25},  {"right", 0x27},
        {"enter", 0x0D},    {"escape", 0x1B}, {"backspace", 0x08}, {"star", 0x77},  {"pound", 0x78}};
    // Lowered first, so table lookups ignore case.
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (auto it = keys.find(name); it != keys.end()) {
        vk = it->second;
        return true;
    }
    // Any other name must be one letter or digit. A letter is upper-cased and its character code
    // used, so "q" and "Q" both give 'Q'.
    if (name.size() != 1) return false;
    char c = name[0];
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    vk = uint32_t(c);
    return true;
}

// What text types for each character: a letter, a digit, the keypad's '*' and '#', and a blank as
// the space key.
bool KeyOfCharacter(char c, uint32_t& vk) {
    // '*' and '#' reuse the codes of star and pound. Because letters go through KeyOfName, "a" and
    // "A" in a text send the same key.
    if (c == '*') return KeyOfName("star", vk);
    if (c == '#') return KeyOfName("pound", vk);
    if (c == ' ') {
        vk = 0x20;
        return true;
    }
    // Any other character is refused, and so is every byte of a multibyte UTF-8 character.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
               ? KeyOfName(std::string(1, c), vk)
               : false;
}

// Shorthand for BadUsage: its one line and exit code 2.
int Bad(std::ostream& err, const std::string& why) { return BadUsage(err, why); }

// Exit 1, not 2: the command was well formed, but no device process is there to take it.
int NoDevice(std::ostream& err) {
    err << "vesk-device: no device process runs on this device (vesk-device start)\n";
    return 1;
}

// The sides a screen may have, in pixels.
constexpr int kMinScreenSide = 120, kMaxScreenSide = 4096;

}  // namespace

namespace {

// The size a --screen or screen argument gives, checked against what a screen may be.
bool ReadScreen(const std::string& text, int& width, int& height, std::ostream& err) {
    // Both failures print their own line and return false, which callers turn into exit 2.
    // "100x640" parses but fails the side check.
    if (!ScreenSize(text, width, height)) {
        Bad(err, "'" + text + "' is not a screen size (WIDTHxHEIGHT, as 480x640)");
        return false;
    }
    if (width < kMinScreenSide || width > kMaxScreenSide || height < kMinScreenSide || height > kMaxScreenSide) {
        Bad(err, "a screen's sides are " + std::to_string(kMinScreenSide) + " to " + std::to_string(kMaxScreenSide) +
                     " pixels");
        return false;
    }
    return true;
}

const char kScreenSizes[] = "the screen is 240x320, 480x640, 320x240 or 640x480";

int Start(const std::string& command, const std::vector<std::string>& args, const std::string& self,
          std::ostream& out, std::ostream& err) {
    // --screen sets the phone's screen size; --headless keeps the viewer away (the command line's
    // main decides on the viewer of the device it serves); --no-shell leaves the phone without its
    // home screen and task bar.
    int width = 0, height = 0;
    bool headless = false, shell = true;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--headless") {
            headless = true;
        } else if (args[i] == "--no-shell") {
            shell = false;
        } else if (args[i] == "--screen" && command == "start") {
            if (i + 1 == args.size()) return Bad(err, "--screen needs a size (WIDTHxHEIGHT)");
            // ++i consumes the size so the loop does not read it again as an option.
            if (!ReadScreen(args[++i], width, height, err)) return 2;
        } else {
            return Bad(err, "unknown option '" + args[i] + "'");
        }
    }
    bool running = hostce::DeviceProcessRunning();
    // The size is set only when no device process runs. A size SetDeviceScreen refuses prints
    // kScreenSizes and exits 2.
    if (width && !running && !hostce::SetDeviceScreen(width, height)) return Bad(err, kScreenSizes);
    bool already = false;
    std::string error;
    // The arguments start hands to self when it runs it again: "serve" with the same --headless
    // and --no-shell, so the child parses them through this function as serve.
    std::vector<std::string> serve{"serve"};
    if (headless) serve.push_back("--headless");
    if (!shell) serve.push_back("--no-shell");
    // Set before either path below starts the device process.
    hostce::SetDeviceStartsShell(shell);
    // start passes self and the serve arguments to StartDeviceProcess, while serve runs the device
    // process in this one. Either reports an already running one through already.
    int rc = command == "start" ? hostce::StartDeviceProcess(self, serve, already, error)
                                : hostce::RunDeviceProcess(already, error);
    if (rc != 0) {
        err << "vesk-device: " << error << "\n";
        return 1;
    }
    if (already) {
        out << "vesk-device: the device process already runs on this device\n";
        int nowWidth = 0, nowHeight = 0;
        hostce::DeviceScreen(nowWidth, nowHeight);
        // Say the phone runs at 480x640. With --screen 640x480 the short sides are both 480, so
        // the screen command can turn it. With --screen 240x320 the short sides differ, so it
        // needs stop first.
        if (width && (width != nowWidth || height != nowHeight)) {
            out << "vesk-device: its screen keeps its size, " << nowWidth << "x" << nowHeight;
            if (std::min(width, height) == std::min(nowWidth, nowHeight))
                out << "; vesk-device screen " << width << "x" << height << " turns it\n";
            else
                out << "; a phone of " << width << "x" << height << " starts after vesk-device stop\n";
        }
    } else if (command == "start") {
        out << "vesk-device: the device process runs\n";
    }
    return 0;
}

// The arguments are checked before the device is looked for, so bad usage exits 2 whether or not a
// device process runs.
int Key(const std::vector<std::string>& args, std::ostream& err) {
    uint32_t vk = 0;
    bool down = true, up = true;
    if (args.empty()) return Bad(err, "which key? (" + std::string(kKeyNames) + ")");
    if (args.size() == 2 && args[1] == "--down")
        up = false;
    else if (args.size() == 2 && args[1] == "--up")
        down = false;
    else if (args.size() != 1)
        return Bad(err, "'" + args[1] + "' is not --down or --up");
    if (!KeyOfName(args[0], vk)) return Bad(err, "'" + args[0] + "' is not a key (" + kKeyNames + ")");
    if (!hostce::DeviceProcessRunning()) return NoDevice(err);
    // down goes before up. --down or --up sends only that half, leaving the other to a later key
    // command. A failed half ends with exit 1.
    if ((down && !hostce::SendDeviceKey(vk, false)) || (up && !hostce::SendDeviceKey(vk, true))) {
        err << "vesk-device: no window takes the key\n";
        return 1;
    }
    return 0;
}

// Every character is checked before the device is looked for, so a bad character sends nothing. An
// empty STRING sends no key and exits 0 when the device runs.
int Text(const std::vector<std::string>& args, std::ostream& err) {
    if (args.size() != 1) return Bad(err, "text takes one STRING (quote it when it has blanks)");
    std::vector<uint32_t> keys;
    for (char c : args[0]) {
        uint32_t vk = 0;
        if (!KeyOfCharacter(c, vk))
            return Bad(err, "text is letters, digits, '*', '#' and blanks; '" + std::string(1, c) + "' is none");
        keys.push_back(vk);
    }
    if (!hostce::DeviceProcessRunning()) return NoDevice(err);
    for (uint32_t vk : keys) {
        // Each key goes down and up before the next one. On a failure, the keys before it are
        // already typed.
        if (!hostce::SendDeviceKey(vk, false) || !hostce::SendDeviceKey(vk, true)) {
            err << "vesk-device: no window takes the key\n";
            return 1;
        }
    }
    return 0;
}

int Pen(const std::string& command, const std::vector<std::string>& args, std::ostream& err) {
    // tap X Y, press X Y MS, drag X1 Y1 X2 Y2 [MS]
    std::vector<int> numbers;
    // Every argument must be a number before the count is checked. The count message for drag
    // covers both four and five numbers.
    for (const auto& a : args) {
        int n = 0;
        if (!Coordinate(a, n)) return Bad(err, "'" + a + "' is not a number of 0 to 99999");
        numbers.push_back(n);
    }
    size_t count = numbers.size();
    if ((command == "tap" && count != 2) || (command == "press" && count != 3) ||
        (command == "drag" && count != 4 && count != 5))
        return Bad(err, command + " takes " +
                            (command == "tap" ? "X Y" : command == "press" ? "X Y MS" : "X1 Y1 X2 Y2 and an MS"));
    if (!hostce::DeviceProcessRunning()) return NoDevice(err);
    // numbers holds at least two entries here, by the counts checked above.
    int x = numbers[0], y = numbers[1];
    // When pen-down fails, nothing else is sent, not even the pen-up.
    if (!hostce::SendDevicePen(WM_LBUTTONDOWN, x, y)) {
        err << "vesk-device: no window at " << x << "," << y << "\n";
        return 1;
    }
    if (command == "press") Pause(numbers[2]);
    if (command == "drag") {
        // The pen moves in even steps, one every 10 ms of the drag's time.
        int ms = count == 5 ? numbers[4] : 200;
        int steps = std::max(1, ms / 10);
        for (int i = 1; i <= steps; ++i) {
            Pause(ms / steps);
            x = numbers[0] + (numbers[2] - numbers[0]) * i / steps;
            y = numbers[1] + (numbers[3] - numbers[1]) * i / steps;
            hostce::SendDevicePen(WM_MOUSEMOVE, x, y);
        }
    }
    // Up goes at the last position: the start point for tap and press, the end point for drag.
    hostce::SendDevicePen(WM_LBUTTONUP, x, y);
    return 0;
}

int Launch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // launch NAME [ARGS]: a phone program by its name, its arguments joined by spaces into the
    // command line it is handed, as the phone's own CreateProcessW would start it.
    if (args.empty()) return Bad(err, "which program? (launch NAME [ARGS])");
    if (!hostce::DeviceProcessRunning()) return NoDevice(err);
    // line is built mutable because CreateProcessW takes a writable command line. "launch notes a
    // b" gives name "notes" and line "a b"; with no ARGS the line is empty.
    std::u16string name = Wide(args[0]), line;
    for (size_t i = 1; i < args.size(); ++i) line.append(i > 1 ? u" " : u"").append(Wide(args[i]));
    PROCESS_INFORMATION started{};
    // Every failure of CreateProcessW is reported as the phone having no such program.
    if (!CreateProcessW(name.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                        &started)) {
        err << "vesk-device: the phone has no program '" << args[0] << "'\n";
        return 1;
    }
    // Both handles are closed at once: the command does not wait for the program, and only its id
    // is printed.
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    out << "vesk-device: launched " << args[0] << " (" << started.dwProcessId << ")\n";
    return 0;
}

// A failed listing counts as not running, so Gone also takes a device process that went away as
// the program gone.
bool Running(int pid) {
    std::vector<hostce::DeviceWindow> windows;
    std::vector<hostce::DeviceProgram> programs;
    if (!hostce::ListDeviceWindows(windows, programs)) return false;
    for (const auto& p : programs)
        if (p.processId == pid) return true;
    return false;
}

// Waits up to ms for the program to leave the phone.
bool Gone(int pid, int ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // Running is checked before the deadline, so a program already gone returns true at once.
    // Otherwise it is polled every 20 ms.
    while (Running(pid)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        Pause(20);
    }
    return true;
}

int Close(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // close NAME: WM_CLOSE to each of the program's windows, as the phone's stop does, and the
    // program ended when it is still there after 3 s.
    if (args.size() != 1) return Bad(err, "close takes one program's NAME");
    std::vector<hostce::DeviceWindow> windows;
    std::vector<hostce::DeviceProgram> programs;
    if (!hostce::ListDeviceWindows(windows, programs)) return NoDevice(err);
    std::vector<int> pids;
    // Every program of that name, in any case, is closed; programs with no name are skipped.
    for (const auto& p : programs)
        if (!p.program.empty() && SameName(p.program, args[0])) pids.push_back(p.processId);
    if (pids.empty()) {
        err << "vesk-device: no program '" << args[0] << "' runs on the phone\n";
        return 1;
    }
    // Programs are closed one at a time. One that survives SIGTERM ends the command with exit 1,
    // and the later ones are left running.
    for (int pid : pids) {
        hostce::CloseDeviceProgram(pid);
        if (Gone(pid, kCloseGraceMs)) {
            out << "vesk-device: closed " << args[0] << " (" << pid << ")\n";
            continue;
        }
        // Sent to the process id the device listing gave, after the grace period has run out.
        kill(pid, SIGTERM);
        if (!Gone(pid, kCloseGraceMs)) {
            err << "vesk-device: " << args[0] << " (" << pid << ") did not end\n";
            return 1;
        }
        out << "vesk-device: " << args[0] << " (" << pid << ") did not close within " << kCloseGraceMs / 1000
            << " s and was ended\n";
    }
    return 0;
}

int Screen(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    int width = 0, height = 0;
    if (args.size() != 1) return Bad(err, "screen takes one size (WIDTHxHEIGHT)");
    if (!ReadScreen(args[0], width, height, err)) return 2;
    if (!hostce::DeviceProcessRunning()) return NoDevice(err);
    // A running phone turns within its class (the same two sides); a phone of the other class is
    // started as one.
    int nowWidth = 0, nowHeight = 0;
    hostce::DeviceScreen(nowWidth, nowHeight);
    // Only these four phone sizes are held to the class rule. Any other size within the sides goes
    // straight to ResizeDeviceScreen.
    bool phoneSize = (width == 240 && height == 320) || (width == 320 && height == 240) ||
                     (width == 480 && height == 640) || (width == 640 && height == 480);
    // Say the phone runs at 480x640. A request for 640x480 has the same short side (480) and turns
    // it. A request for 320x240 has a short side of 240, not 480, so it is refused with exit 1.
    if (phoneSize && std::min(width, height) != std::min(nowWidth, nowHeight)) {
        err << "vesk-device: a running phone keeps its screen class: " << nowWidth << "x" << nowHeight << " turns to "
            << nowHeight << "x" << nowWidth << " only; for " << width << "x" << height
            << ", stop it and start it with --screen " << width << "x" << height << "\n";
        return 1;
    }
    // On failure, the device process is checked again. If it is gone, the exit is 1. If it still
    // runs, the size was refused, and the exit is 2.
    if (!hostce::ResizeDeviceScreen(width, height))
        return hostce::DeviceProcessRunning() ? Bad(err, kScreenSizes) : NoDevice(err);
    out << "screen: " << width << "x" << height << "\n";
    return 0;
}

// The lines of the device's log, or those about one program, from where the reader stands.
void PrintLines(std::istream& log, const std::string& needle, std::string& partial, std::ostream& out) {
    std::string line;
    // getline sets eof when the text it read had no newline. A line without its end is therefore
    // held in partial and joined to the rest once its newline arrives.
    while (std::getline(log, line)) {
        if (log.eof()) {  // a line still being written: kept until its end comes
            partial += line;
            break;
        }
        line = partial + line;
        partial.clear();
        if (needle.empty() || line.find(needle) != std::string::npos) out << line << "\n";
    }
    out.flush();
    // clear resets eof and fail, so the next call reads on from the same place once the file has
    // grown.
    log.clear();
}

int Log(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // log [-f] [PROGRAM]: the device's log, or the lines about one program; -f goes on printing
    // what comes until interrupted.
    bool follow = !args.empty() && args[0] == "-f";
    // -f counts only as the first argument. "log calc -f" leaves two arguments and is refused.
    std::vector<std::string> rest(args.begin() + (follow ? 1 : 0), args.end());
    if (rest.size() > 1) return Bad(err, "log takes one PROGRAM at most");
    if (!rest.empty() && !rest[0].empty() && rest[0][0] == '-') return Bad(err, "unknown option '" + rest[0] + "'");
    // The needle ends with " (", so "log calc" matches lines naming program calc, but not a
    // program whose name only begins with calc.
    std::string needle = rest.empty() ? "" : "program " + rest[0] + " (";
    std::string path = hostce::DeviceLogPath(), partial;
    std::ifstream log(path);
    // A name the phone does not know must appear in the log itself: the whole log is scanned once,
    // then rewound for printing. A missing log finds nothing, so the command is refused as well.
    if (!needle.empty() && !hostce::admin::IsPhoneProgram(rest[0])) {
        // A program the phone does not have may still have run on it (started from outside).
        bool named = false;
        for (std::string line; !named && std::getline(log, line);) named = line.find(needle) != std::string::npos;
        if (!named) return Bad(err, "the phone has no program '" + rest[0] + "' and the log names none");
        log.clear();
        log.seekg(0);
    }
    // Without -f, a missing log exits 1. With -f, the loop below waits for the log to appear.
    if (!log && !follow) {
        err << "vesk-device: no device log yet\n";
        return 1;
    }
    PrintLines(log, needle, partial, out);
    if (!follow) {
        // Without -f, a last line with no newline is printed too, if it matches.
        if (!partial.empty() && (needle.empty() || partial.find(needle) != std::string::npos)) out << partial << "\n";
        return 0;
    }
    // Followed by its size: a log that shrank was begun again, and is read from its start.
    std::streamoff at = log.is_open() ? std::streamoff(log.tellg()) : 0;
    // Every 100 ms: stat the log, reopen it if it shrank or was never open, and print the new
    // lines. The loop ends only when output fails or the process is interrupted.
    for (;;) {
        Pause(100);
        struct stat st {};
        // A log that is missing for now is simply waited for.
        if (stat(path.c_str(), &st) != 0) continue;
        if (!log.is_open() || st.st_size < at) {
            log.close();
            log.clear();
            log.open(path);
            // Text held from the old file belongs to the log that was begun again, so it is
            // dropped.
            partial.clear();
            if (!log) continue;
        }
        PrintLines(log, needle, partial, out);
        if (!out) return 0;  // nobody reads any more
        at = std::streamoff(log.tellg());
        // If tellg fails, the file's size serves as the position, so the shrink check still has a
        // value to compare.
        if (at < 0) at = st.st_size;
    }
}

int Sync(const std::vector<std::string>& args, std::ostream& err) {
    // 10 s unless --timeout gives 0 to 99999 whole seconds through Coordinate. seconds*1000 is
    // then at most 99,999,000, which fits an int.
    int seconds = 10;
    if (!args.empty() && (args.size() != 2 || args[0] != "--timeout" || !Coordinate(args[1], seconds)))
        return Bad(err, "sync takes --timeout S (whole seconds) or nothing");
    // No look for the device first: a stopped one would hold it beyond the timeout.
    hostce::SyncReport report;
    if (hostce::SyncDevice(seconds * 1000, report)) return 0;
    if (!report.deviceRunning) return NoDevice(err);
    auto names = [](const std::vector<hostce::DeviceProgram>& programs) {
        std::string text;
        for (const auto& p : programs) text += " " + ProgramText(p.program, p.processId);
        return text;
    };
    const std::string after = " after " + std::to_string(seconds) + " s";
    // The report is read from the most basic failure to the finest: the device ended, never
    // answered, programs that did not answer (with those still busy), only busy ones, or none
    // named.
    if (report.deviceWentAway) {
        err << "vesk-device: the device process ended during the sync\n";
    } else if (!report.deviceAnswered) {
        err << "vesk-device: the device process did not answer within " << seconds << " s\n";
    } else if (!report.silent.empty()) {
        err << "vesk-device: no answer" << after << " from" << names(report.silent);
        if (!report.busy.empty()) err << "; still busy:" << names(report.busy);
        err << "\n";
    } else if (!report.busy.empty()) {
        err << "vesk-device: still busy" << after << ":" << names(report.busy) << "\n";
    } else {
        err << "vesk-device: the programs were still busy" << after << "\n";
    }
    return 1;
}

int Screenshot(const std::vector<std::string>& args, std::ostream& err) {
    if (args.size() != 1) return Bad(err, "screenshot takes one FILE.png, or - for standard output");
    const std::string& file = args[0];
    auto endsWith = [&](const char* tail) {
        std::string end = tail;
        // The name must be longer than ".png", so ".png" alone is refused, and the ending's case
        // is ignored: "SHOT.PNG" passes.
        if (file.size() <= end.size()) return false;
        std::string last = file.substr(file.size() - end.size());
        for (char& c : last)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        return last == end;
    };
    if (file != "-" && !endsWith(".png")) return Bad(err, "'" + file + "' does not end in .png (a screenshot is PNG)");
    if (!hostce::DeviceProcessRunning()) return NoDevice(err);
    if (!hostce::SaveDeviceScreenshot(file)) {
        err << "vesk-device: cannot write " << (file == "-" ? "the screenshot to standard output" : file) << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int RunDeviceCommand(const std::string& command, const std::vector<std::string>& args, const std::string& self,
                     std::ostream& out, std::ostream& err) {
    // Commands that read their own arguments are dispatched first; each parses and checks them
    // itself.
    if (command == "start" || command == "serve") return Start(command, args, self, out, err);
    if (command == "key") return Key(args, err);
    if (command == "text") return Text(args, err);
    if (command == "tap" || command == "press" || command == "drag") return Pen(command, args, err);
    if (command == "launch") return Launch(args, out, err);
    if (command == "close") return Close(args, out, err);
    if (command == "screen") return Screen(args, out, err);
    if (command == "log") return Log(args, out, err);
    if (command == "sync") return Sync(args, err);
    if (command == "screenshot") return Screenshot(args, err);
    // Every command not dispatched above takes no arguments: stop, windows, status and any other
    // word that reaches this point.
    if (!args.empty()) return Bad(err, command + " takes no arguments");
    if (command == "stop") {
        if (!hostce::DeviceProcessRunning()) return NoDevice(err);
        // stop is refused with exit 1 when no device process runs, before any wait starts.
        if (!hostce::StopDeviceProcess(kStopTimeoutMs)) {
            err << "vesk-device: the device process did not end within " << kStopTimeoutMs / 1000 << " s\n";
            return 1;
        }
        out << "vesk-device: the device process has ended\n";
        return 0;
    }
    std::vector<hostce::DeviceWindow> windows;
    std::vector<hostce::DeviceProgram> programs;
    // A failed listing is taken as no device process, for both windows and status.
    if (!hostce::ListDeviceWindows(windows, programs)) return NoDevice(err);
    // windows prints every window in the order the listing gives, with no status lines.
    if (command == "windows") {
        for (const auto& w : windows) PrintWindow(w, out);
        return 0;
    }
    // status: the programs (this command's own connection left out) and their windows.
    std::map<int, int> windowsOf;
    // Windows are counted per process, including those of unnamed programs, which get no program
    // line below.
    for (const auto& w : windows) ++windowsOf[w.processId];
    out << "device process: running\n";
    int width = 0, height = 0;
    hostce::DeviceScreen(width, height);
    out << "screen: " << width << "x" << height << "\n";
    // Any word that reaches this point prints the status: the screen, each named program with its
    // window count, then every window.
    for (const auto& p : programs) {
        if (p.program.empty()) continue;
        int count = windowsOf[p.processId];
        out << "program: " << ProgramText(p.program, p.processId) << ", " << count
            << (count == 1 ? " window\n" : " windows\n");
    }
    for (const auto& w : windows) PrintWindow(w, out);
    return 0;
}
