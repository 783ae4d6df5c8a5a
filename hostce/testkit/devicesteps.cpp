// The user's steps on the running device, from the test's own process.
#include "devicesteps.h"

#include <hostce/deviceprocess.h>
#include <hostce/kernel.h>
#include <hostce/win.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "core/utf.h"
#include "device/device.h"
#include "deviceproc/phoneshell.h"
#include "gdi/png.h"

namespace hostce::test {

const char16_t* const kHomeScreenClass = kDesktopWindowClass;

namespace {

// Blocks the calling thread for real time, not device time.
void Hold(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The key text types for a character; 0 for none.
UINT KeyOfCharacter(char c) {
    // Lowercase letters map to their uppercase key codes, so 'b' gives 'B'. Uppercase letters and
    // digits are their own codes.
    if (c >= 'a' && c <= 'z') return UINT(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return UINT(c);
    if (c == '*') return VK_TSTAR;
    if (c == '#') return VK_TPOUND;
    if (c == ' ') return VK_SPACE;
    return 0;
}

}  // namespace

bool PenTap(int x, int y) {
    // The release is sent only after a taken down, and its result is ignored.
    if (!SendDevicePen(WM_LBUTTONDOWN, x, y)) return false;
    SendDevicePen(WM_LBUTTONUP, x, y);
    return true;
}

bool PenPress(int x, int y, int ms) {
    if (!SendDevicePen(WM_LBUTTONDOWN, x, y)) return false;
    Hold(ms);
    SendDevicePen(WM_LBUTTONUP, x, y);
    return true;
}

bool PenDrag(int x1, int y1, int x2, int y2, int ms) {
    if (!SendDevicePen(WM_LBUTTONDOWN, x1, y1)) return false;
    // A drag takes ms/10 steps, at least 1, and sleeps ms/steps before each. For example, 200 ms
    // gives 20 steps; from (0,0) to (100,50), step 1 lands at (5,2) by integer division. The last
    // step lands exactly on the end point, where the pen is lifted.
    int steps = std::max(1, ms / 10), x = x1, y = y1;
    for (int i = 1; i <= steps; ++i) {
        Hold(ms / steps);
        x = x1 + (x2 - x1) * i / steps;
        y = y1 + (y2 - y1) * i / steps;
        SendDevicePen(WM_MOUSEMOVE, x, y);
    }
    SendDevicePen(WM_LBUTTONUP, x, y);
    return true;
}

// The && means the release goes out only after a taken press.
bool KeyPress(UINT vk) { return KeyDown(vk) && KeyUp(vk); }
bool KeyDown(UINT vk) { return SendDeviceKey(vk, false); }
bool KeyUp(UINT vk) { return SendDeviceKey(vk, true); }

bool ClosingKeyPress(UINT vk) {
    if (!KeyDown(vk)) return false;
    KeyUp(vk);
    return true;
}

// Every character is mapped before any key goes out, so one unknown character presses nothing.
// Typing stops at the first key not taken, and the keys before it stay typed. Empty text returns
// true.
bool TypeText(const std::string& text) {
    std::vector<UINT> keys;
    for (char c : text) {
        UINT vk = KeyOfCharacter(c);
        if (!vk) return false;
        keys.push_back(vk);
    }
    for (UINT vk : keys)
        if (!KeyPress(vk)) return false;
    return true;
}

int LaunchProgram(const std::string& name, const std::vector<std::string>& args) {
    if (!DeviceProcessRunning()) return 0;
    std::string joined;
    // The arguments are joined by single blanks with no quoting.
    for (size_t i = 0; i < args.size(); ++i) joined += (i ? " " : "") + args[i];
    std::u16string image = FromUtf8(name), line = FromUtf8(joined);
    // The program starts on the test's current device, as a child of the test kit's would.
    const std::string& root = Device::Current()->Root();
    // VESK_DEVICE is set in this process's own environment whenever it is unset or names another
    // root, and it stays set after the call.
    if (const char* now = getenv("VESK_DEVICE"); !now || root != now) setenv("VESK_DEVICE", root.c_str(), 1);
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(image.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &started))
        return 0;
    // Both handles are closed at once, so only the process id is kept.
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return int(started.dwProcessId);
}

std::vector<DeviceWindow> DeviceWindows() {
    std::vector<DeviceWindow> windows;
    std::vector<DeviceProgram> programs;
    // The program list is thrown away, and so is the call's result.
    ListDeviceWindows(windows, programs);
    return windows;
}

std::vector<DeviceWindow> ShownWindows(const std::string& program, const std::u16string& className) {
    std::vector<DeviceWindow> shown;
    for (const auto& w : DeviceWindows())
        if (w.visible && (program.empty() || w.program == program) && (className.empty() || w.className == className))
            shown.push_back(w);
    return shown;
}

std::optional<DeviceWindow> FirstShownWindow(const std::string& program, const std::u16string& className) {
    auto shown = ShownWindows(program, className);
    if (shown.empty()) return std::nullopt;
    return shown.front();
}

// Visibility is ignored here, and the class must match exactly.
std::optional<DeviceWindow> FindDeviceWindow(const std::string& program, const std::u16string& className) {
    for (const auto& w : DeviceWindows())
        if ((program.empty() || w.program == program) && w.className == className) return w;
    return std::nullopt;
}

std::optional<DeviceWindow> FindTitledWindow(const std::string& program, const std::u16string& title) {
    for (const auto& w : DeviceWindows())
        if ((program.empty() || w.program == program) && w.title == title) return w;
    return std::nullopt;
}

bool WindowShown(const std::string& program, const std::u16string& className) {
    auto w = FindDeviceWindow(program, className);
    return w && w->visible;
}

bool WindowInFront(const std::string& program, const std::u16string& className) {
    auto w = FindDeviceWindow(program, className);
    return w && w->visible && w->foreground;
}

bool DeviceListsNothingOf(int processId) {
    std::vector<DeviceWindow> windows;
    std::vector<DeviceProgram> programs;
    // A device that does not answer gives false, not "nothing listed".
    if (!ListDeviceWindows(windows, programs)) return false;
    for (const auto& p : programs)
        if (p.processId == processId) return false;
    for (const auto& w : windows)
        if (w.processId == processId) return false;
    return true;
}

std::optional<DeviceWindow> FrontWindow() {
    for (const auto& w : DeviceWindows())
        if (w.foreground) return w;
    return std::nullopt;
}

bool FrontIs(const std::u16string& className) {
    auto front = FrontWindow();
    return front && front->visible && front->className == className;
}

std::string DescribeWindow(const std::optional<DeviceWindow>& window) {
    if (!window) return "nothing";
    // Each UTF-16 unit of the class name becomes one char.
    return window->program + " " + std::string(window->className.begin(), window->className.end()) +
           (window->visible ? "" : " hidden");
}

std::shared_ptr<Surface> ScreenNow() { return CopyDeviceScreen(); }

std::shared_ptr<Surface> IdleScreen() { return SyncPrograms() ? ScreenNow() : nullptr; }

bool KeepScreenshot(const Surface& screen, const std::string& folder, const std::string& name) {
    std::error_code error;
    // A failure to make the folder is ignored; the result is SavePng's alone.
    std::filesystem::create_directories(folder, error);
    return SavePng(screen, folder + "/" + name + ".png");
}

}  // namespace hostce::test
