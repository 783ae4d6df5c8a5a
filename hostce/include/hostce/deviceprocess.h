// The device process: one per device directory, it holds what is one per phone for every program
// on the device (the top-level windows in one z-order, the foreground window, capture, the window
// directory, the full-screen state) and carries messages between programs. Programs reach it over
// the device's local socket; a program that finds none runs alone. This header is for the device
// command line: running the process, and asking one that runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hostce {

struct Surface;

// Runs the device process on the current device until it is stopped. Returns 0 when it ended
// normally, 0 with alreadyRunning set when another one holds the device, and 1 when it cannot run
// (the device directory cannot be used, the socket cannot be made).
int RunDeviceProcess(bool& alreadyRunning, std::string& error);
// Whether RunDeviceProcess starts the phone's shell (the home screen and the task bar); it does
// unless told otherwise.
void SetDeviceStartsShell(bool starts);

// Starts the device process in the background: program (an executable that runs
// RunDeviceProcess for its args) on its own session, its output in the device's log/device.log.
// Returns once the process answers: 0 started, 0 with alreadyRunning set when one ran already,
// 1 with error when it could not start.
int StartDeviceProcess(const std::string& program, const std::vector<std::string>& args, bool& alreadyRunning,
                       std::string& error);

// The phone's screen size, a setting of the device directory that every program started after it
// reads: 240 x 320, 480 x 640 or their landscape forms, at 16 bits. False for another size.
bool SetDeviceScreen(int width, int height);
void DeviceScreen(int& width, int& height);

// Turns the running phone's screen within its class (480 x 640 and 640 x 480, 240 x 320 and
// 320 x 240): the device process composes the new screen, tells every program the display
// changed, and keeps the size for the programs started after. False when no device process runs
// or the size is not the phone's own two sides (a phone of the other class is started as one).
bool ResizeDeviceScreen(int width, int height);

// Where the device process started in the background writes its log.
std::string DeviceLogPath();

// True when a device process answers on the current device.
bool DeviceProcessRunning();

// Asks the device process to end: it closes every program's windows (WM_CLOSE), ends a program
// that has not gone within 3 s, and exits. False when none runs or it did not end within timeoutMs.
bool StopDeviceProcess(int timeoutMs);

// The pen on the screen (message WM_LBUTTONDOWN, WM_MOUSEMOVE or WM_LBUTTONUP), routed by the
// device to the capture window or the window under it. False when no device process runs or no
// window took it.
bool SendDevicePen(uint32_t message, int x, int y);

// A key of the phone pressed (up false) or released, as the user would: to the window that holds
// it as a hot key, else to the foreground window's focus. False when no device process runs or
// the key went nowhere.
bool SendDeviceKey(uint32_t virtualKey, bool up);

// Waits until every program on the device has handled its input and posted messages and painted
// what is invalid (timers still running do not count), up to timeoutMs. False when no device
// process runs or the programs were still busy when the time was up.
bool SyncDevice(int timeoutMs);

// The phone's composed screen in the device process's shared memory, mapped read-only: it shows
// what the device composes from then on, for as long as the surface is held. Null when no device
// process runs.
std::shared_ptr<Surface> MapDeviceScreen();
// The same copied into a surface of its own (it stays as it was when taken).
std::shared_ptr<Surface> CopyDeviceScreen();
// Writes the phone's composed screen as a PNG file ("-": standard output). False when no device
// process runs or the file cannot be written.
bool SaveDeviceScreenshot(const std::string& path);

struct DeviceWindow {
    uint64_t handle = 0;
    int processId = 0;
    std::string program;
    std::u16string className;
    std::u16string title;
    bool topmost = false;
    bool foreground = false;
    bool visible = false;
    int left = 0, top = 0, right = 0, bottom = 0;  // on the screen
};

struct DeviceProgram {
    int processId = 0;
    std::string program;
};

// What a sync that did not end idle found.
struct SyncReport {
    bool deviceRunning = true;    // false: no device process runs
    bool deviceAnswered = true;   // false: the device process did not answer by the end (stopped, too slow)
    bool deviceWentAway = false;  // the device process ended before it answered
    std::vector<DeviceProgram> silent;  // programs that did not answer the device
    std::vector<DeviceProgram> busy;    // programs that answered busy
};

// SyncDevice that says, when it was not idle, why. It returns within timeoutMs and 200 ms, however
// the device process behaves (stopped, slow, gone).
bool SyncDevice(int timeoutMs, SyncReport& report);

// Posts WM_CLOSE to every window of the program with process id pid; the number of windows it
// went to, or -1 when no device process runs.
int CloseDeviceProgram(int pid);

// Every top-level window on the device, topmost first, and the programs connected; false when no
// device process runs.
bool ListDeviceWindows(std::vector<DeviceWindow>& windows, std::vector<DeviceProgram>& programs);

}  // namespace hostce
