// The device process's commands, over the public device-process calls.
#include "devicecommand.h"

#include <hostce/crt.h>
#include <hostce/deviceprocess.h>
#include <hostce/kernel.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <thread>

namespace {

constexpr int kStopTimeoutMs = 10000;

// Text between the command line's UTF-8 and the phone's UTF-16, through the phone's own conversions.
std::string Utf8(const std::u16string& text) {
    if (text.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(std::max(n, 0)), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::u16string Wide(const std::string& text) {
    if (text.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::u16string out(size_t(std::max(n, 0)), u'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n);
    return out;
}

std::string Hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

void PrintWindow(const hostce::DeviceWindow& w, std::ostream& out) {
    out << Hex(w.handle) << "  " << (w.program.empty() ? "?" : w.program) << " (" << w.processId << ")  "
        << Utf8(w.className) << "  \"" << Utf8(w.title) << "\"  " << (w.visible ? "visible" : "hidden") << "  "
        << w.left << "," << w.top << "," << w.right << "," << w.bottom;
    if (w.topmost) out << "  topmost";
    if (w.foreground) out << "  foreground";
    out << "\n";
}

constexpr uint32_t kPenDown = 0x0201, kPenMove = 0x0200, kPenUp = 0x0202;

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A screen coordinate: decimal digits, at most 5 of them.
bool Coordinate(const std::string& text, int& value) {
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
    size_t x = text.find('x');
    return x != std::string::npos && Coordinate(text.substr(0, x), width) && Coordinate(text.substr(x + 1), height);
}

// The phone's keys by name: the soft keys (left, right), Talk, End, the arrows up and down, Enter,
// Escape, a letter or a digit, and the keypad's '*' and '#'.
bool KeyOfName(const std::string& name, uint32_t& vk) {
    static const std::map<std::string, uint32_t> keys{
        {"left", 0x70}, {"right", 0x71}, {"talk", 0x72},   {"end", 0x73}, {"up", 0x26},
        {"down", 0x28}, {"enter", 0x0D}, {"escape", 0x1B}, {"*", 0x77},   {"#", 0x78}};
    if (auto it = keys.find(name); it != keys.end()) {
        vk = it->second;
        return true;
    }
    if (name.size() != 1) return false;
    char c = name[0];
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    vk = uint32_t(c);  // letters and digits are their own virtual keys
    return true;
}

// The sides a screen may have, in pixels.
constexpr int kMinScreenSide = 120, kMaxScreenSide = 4096;

const char kNoDevice[] = "vesk-device: no device process runs on this device\n";

}  // namespace

int RunDeviceCommand(const std::string& command, const std::vector<std::string>& args, const std::string& self,
                     std::ostream& out, std::ostream& err) {
    if (command == "start" || command == "serve") {
        // --screen sets the phone's screen size; --headless keeps the viewer away (the command
        // line's main decides on the viewer of the device it serves); --no-shell leaves the phone
        // without its home screen and task bar.
        int width = 0, height = 0;
        bool headless = false, shell = true;
        for (size_t i = 0; i < args.size(); ++i) {
            if (args[i] == "--headless") {
                headless = true;
                continue;
            }
            if (args[i] == "--no-shell") {
                shell = false;
                continue;
            }
            if (args[i] != "--screen" || i + 1 == args.size() || !ScreenSize(args[i + 1], width, height)) return 2;
            ++i;
            if (width < kMinScreenSide || width > kMaxScreenSide || height < kMinScreenSide ||
                height > kMaxScreenSide) {
                err << "vesk-device: a screen's sides are " << kMinScreenSide << " to " << kMaxScreenSide
                    << " pixels\n";
                return 2;
            }
        }
        if (width && !hostce::DeviceProcessRunning() && !hostce::SetDeviceScreen(width, height)) {
            err << "vesk-device: the screen is 240x320, 480x640, 320x240 or 640x480\n";
            return 2;
        }
        bool already = false;
        std::string error;
        std::vector<std::string> serve{"serve"};
        if (headless) serve.push_back("--headless");
        if (!shell) serve.push_back("--no-shell");
        hostce::SetDeviceStartsShell(shell);
        int rc = command == "start" ? hostce::StartDeviceProcess(self, serve, already, error)
                                    : hostce::RunDeviceProcess(already, error);
        if (rc != 0) {
            err << "vesk-device: " << error << "\n";
            return 1;
        }
        if (already)
            out << "vesk-device: the device process already runs on this device\n";
        else if (command == "start")
            out << "vesk-device: the device process runs\n";
        return 0;
    }
    if (command == "key") {
        uint32_t vk = 0;
        bool down = true, up = true;
        if (args.size() == 2 && args[1] == "--down")
            up = false;
        else if (args.size() == 2 && args[1] == "--up")
            down = false;
        else if (args.size() != 1)
            return 2;
        if (!KeyOfName(args[0], vk)) return 2;
        if (!hostce::DeviceProcessRunning()) {
            err << kNoDevice;
            return 1;
        }
        if ((down && !hostce::SendDeviceKey(vk, false)) || (up && !hostce::SendDeviceKey(vk, true))) {
            err << "vesk-device: no window takes the key\n";
            return 1;
        }
        return 0;
    }
    if (command == "tap" || command == "press" || command == "drag") {
        // tap X Y, press X Y MS, drag X1 Y1 X2 Y2 [MS]
        std::vector<int> numbers;
        for (const auto& a : args) {
            int n = 0;
            if (!Coordinate(a, n)) return 2;
            numbers.push_back(n);
        }
        size_t count = numbers.size();
        if ((command == "tap" && count != 2) || (command == "press" && count != 3) ||
            (command == "drag" && count != 4 && count != 5))
            return 2;
        if (!hostce::DeviceProcessRunning()) {
            err << kNoDevice;
            return 1;
        }
        int x = numbers[0], y = numbers[1];
        if (!hostce::SendDevicePen(kPenDown, x, y)) {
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
                hostce::SendDevicePen(kPenMove, x, y);
            }
        }
        hostce::SendDevicePen(kPenUp, x, y);
        return 0;
    }
    if (command == "launch") {
        // launch NAME [ARGS]: a phone program by its name, its arguments joined by spaces into the
        // command line it is handed, as the phone's own CreateProcessW would start it.
        if (args.empty()) return 2;
        if (!hostce::DeviceProcessRunning()) {
            err << kNoDevice;
            return 1;
        }
        std::u16string name = Wide(args[0]), line;
        for (size_t i = 1; i < args.size(); ++i) line += (i > 1 ? u" " : u"") + Wide(args[i]);
        PROCESS_INFORMATION started{};
        if (!CreateProcessW(name.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                            &started)) {
            err << "vesk-device: the phone has no program '" << args[0] << "'\n";
            return 1;
        }
        CloseHandle(started.hThread);
        CloseHandle(started.hProcess);
        out << "vesk-device: launched " << args[0] << " (" << started.dwProcessId << ")\n";
        return 0;
    }
    if (command == "log") {
        // log [PROGRAM]: the device's log, or the lines about one program.
        if (args.size() > 1) return 2;
        std::ifstream log(hostce::DeviceLogPath());
        if (!log) {
            err << "vesk-device: no device log yet\n";
            return 1;
        }
        std::string needle = args.empty() ? "" : "program " + args[0] + " (";
        for (std::string line; std::getline(log, line);)
            if (needle.empty() || line.find(needle) != std::string::npos) out << line << "\n";
        return 0;
    }
    if (command == "sync") {
        int seconds = 10;
        if (!args.empty() && (args.size() != 2 || args[0] != "--timeout" || !Coordinate(args[1], seconds))) return 2;
        if (!hostce::DeviceProcessRunning()) {
            err << kNoDevice;
            return 1;
        }
        std::vector<hostce::DeviceProgram> silent;
        if (!hostce::SyncDevice(seconds * 1000, silent)) {
            if (silent.empty()) {
                err << "vesk-device: the programs were still busy after " << seconds << " s\n";
                return 1;
            }
            err << "vesk-device: no answer after " << seconds << " s from";
            for (const auto& p : silent)
                err << " " << (p.program.empty() ? "(unnamed)" : p.program) << " (" << p.processId << ")";
            err << "\n";
            return 1;
        }
        return 0;
    }
    if (command == "text") {
        if (args.size() != 1) return 2;
        std::vector<uint32_t> keys;
        for (char c : args[0]) {
            uint32_t vk = 0;
            if (!KeyOfName(std::string(1, c), vk)) {
                err << "vesk-device: text is letters, digits, '*' and '#'\n";
                return 2;
            }
            keys.push_back(vk);
        }
        if (!hostce::DeviceProcessRunning()) {
            err << kNoDevice;
            return 1;
        }
        for (uint32_t vk : keys) {
            if (!hostce::SendDeviceKey(vk, false) || !hostce::SendDeviceKey(vk, true)) {
                err << "vesk-device: no window takes the key\n";
                return 1;
            }
        }
        return 0;
    }
    if (command == "screenshot") {
        if (args.size() != 1) return 2;
        if (!hostce::DeviceProcessRunning()) {
            err << kNoDevice;
            return 1;
        }
        if (!hostce::SaveDeviceScreenshot(args[0])) {
            err << "vesk-device: cannot write " << args[0] << "\n";
            return 1;
        }
        return 0;
    }
    if (!args.empty()) return 2;
    if (command == "stop") {
        if (!hostce::DeviceProcessRunning()) {
            err << kNoDevice;
            return 1;
        }
        if (!hostce::StopDeviceProcess(kStopTimeoutMs)) {
            err << "vesk-device: the device process did not end within " << kStopTimeoutMs / 1000 << " s\n";
            return 1;
        }
        out << "vesk-device: the device process has ended\n";
        return 0;
    }
    std::vector<hostce::DeviceWindow> windows;
    std::vector<hostce::DeviceProgram> programs;
    if (!hostce::ListDeviceWindows(windows, programs)) {
        err << kNoDevice;
        return 1;
    }
    if (command == "windows") {
        for (const auto& w : windows) PrintWindow(w, out);
        return 0;
    }
    // status: the programs (this command's own connection left out) and their windows.
    std::map<int, int> windowsOf;
    for (const auto& w : windows) ++windowsOf[w.processId];
    out << "device process: running\n";
    int width = 0, height = 0;
    hostce::DeviceScreen(width, height);
    out << "screen: " << width << "x" << height << "\n";
    for (const auto& p : programs) {
        if (p.program.empty()) continue;
        int count = windowsOf[p.processId];
        out << "program: " << p.program << " (" << p.processId << "), " << count
            << (count == 1 ? " window\n" : " windows\n");
    }
    for (const auto& w : windows) PrintWindow(w, out);
    return 0;
}
