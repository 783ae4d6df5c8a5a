// The user's steps on the running device, played from the test's own process through the calls
// the device CLI makes for its commands (tap, press, drag, key, text, launch, sync, screenshot),
// with the same meaning, so a step costs no start of the CLI. Each returns what makes the CLI's
// command fail: false (or 0) where the CLI ends with 1. (The phone's radio is phoneline.h's, the
// network's calls networkcalls.h's.)
#pragma once

#include <hostce/deviceprocess.h>
#include <hostce/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hostce::test {

// What a sync allows by default: the CLI's sync without --timeout.
constexpr int kStepSyncMs = 10000;

// The window class of the phone shell's home screen.
extern const char16_t* const kHomeScreenClass;

// tap X Y: the pen down and up at the point of the screen; false when no window took it down.
bool PenTap(int x, int y);
inline bool PenTap(POINT p) { return PenTap(p.x, p.y); }
// press X Y MS: the pen held down at the point for ms of real time, then lifted.
bool PenPress(int x, int y, int ms);
// drag X1 Y1 X2 Y2 [MS]: down at the first point, moved in even steps (one every 10 ms of the
// drag's time) to the second, and lifted there.
bool PenDrag(int x1, int y1, int x2, int y2, int ms = 200);

// key NAME: the phone's key (a virtual key: VK_TTALK, VK_TSOFT1, 'A', '5', ...) pressed and
// released; false when no window took either.
bool KeyPress(UINT vk);
// key NAME --down, key NAME --up.
bool KeyDown(UINT vk);
bool KeyUp(UINT vk);
// A key that ends its window: the press must be taken; its release may find no window left.
bool ClosingKeyPress(UINT vk);

// text STRING: each character's key pressed and released in turn: letters, digits, '*' and '#'
// as the keypad's star and pound, a blank as the space key. False for another character (nothing
// is pressed then) or when a key went nowhere.
bool TypeText(const std::string& text);

// launch NAME [ARGS]: a phone program started by its name, its arguments joined by blanks into its
// command line. Its process id; 0 when no device process runs or the phone has no such program.
int LaunchProgram(const std::string& name, const std::vector<std::string>& args = {});

// sync [--timeout S]: true once every program on the device is idle.
inline bool SyncPrograms(int timeoutMs = kStepSyncMs) { return SyncDevice(timeoutMs); }

// Every window the device lists now, topmost first; none when no device process answers.
std::vector<DeviceWindow> DeviceWindows();
// The shown windows of the program (of every program for "") and of the class (of every class for
// u""), topmost first; the topmost of them.
std::vector<DeviceWindow> ShownWindows(const std::string& program, const std::u16string& className = u"");
std::optional<DeviceWindow> FirstShownWindow(const std::string& program, const std::u16string& className = u"");
// The topmost window, shown or not, of the program (of any for "") and the class; of the program
// and the title.
std::optional<DeviceWindow> FindDeviceWindow(const std::string& program, const std::u16string& className);
std::optional<DeviceWindow> FindTitledWindow(const std::string& program, const std::u16string& title);
// Whether that window of the program and the class shows; whether it shows and holds the front.
bool WindowShown(const std::string& program, const std::u16string& className);
bool WindowInFront(const std::string& program, const std::u16string& className);
// Whether the device answers and lists neither a window nor a program of the process.
bool DeviceListsNothingOf(int processId);

// The window in front on the device; none when no window holds the front or no device process
// runs.
std::optional<DeviceWindow> FrontWindow();
// Whether a shown window of the class holds the front.
bool FrontIs(const std::u16string& className);
// A window as a failure names it: its program and class, "hidden" when it does not show; "nothing"
// for none.
std::string DescribeWindow(const std::optional<DeviceWindow>& window);

// The composed screen as it stands, copied out of the device (what screenshot writes, without a
// file); null when no device process runs.
std::shared_ptr<Surface> ScreenNow();
// The screen once every program is idle (sync, then ScreenNow); null when the sync failed.
std::shared_ptr<Surface> IdleScreen();
// Keeps a picture of the screen as PNG in the folder, by its name (name.png); false when it could
// not be written.
bool KeepScreenshot(const Surface& screen, const std::string& folder, const std::string& name);

}  // namespace hostce::test
