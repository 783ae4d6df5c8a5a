// The phone's shell as the device process knows it: the shell program it starts, the names of the
// shell's two windows (the home screen at the bottom of the order, the task bar strip on top), the
// message that shows or hides the task bar, the rule that decides it; the strip's height is the
// screen's (gdi/screenformat.h).
#pragma once

#include <hostce/kernel.h>

#include <cstdint>
#include <vector>

#include "gdi/screenformat.h"

namespace hostce {

inline constexpr char16_t kShellProgram[] = u"shell32.exe";
inline constexpr char16_t kDesktopWindowClass[] = u"DesktopExplorerWindow";
inline constexpr char16_t kTaskBarClass[] = u"HHTaskBar";
// Posted by the device process to the task bar: wParam 1 shows it, 0 hides it.
inline constexpr uint32_t kTaskBarShowMessage = 0x8000 + 0x100;

// A top-level window as the rule sees it: its program, whether it shows, its SHFS_ flags.
struct TaskBarWindow {
    uint64_t hwnd = 0;
    int program = 0;
    bool visible = false;
    uint32_t fullScreen = 0;
};

// Whether the task bar shows, given the windows topmost first and the foreground window. It hides
// while the foreground program's topmost shown window that set a full-screen state asked to hide
// it, so a full-screen page keeps it hidden under its own menus; it comes back when that window
// shows it again, hides, goes, or another program takes the front.
bool TaskBarShows(const std::vector<TaskBarWindow>& topFirst, uint64_t foreground);

// Starts the shell program on the phone; false when it is not built or does not start. started
// holds its process for EndPhoneShell.
bool StartPhoneShell(PROCESS_INFORMATION& started);
// Ends the shell the device process started when it still runs (one still starting when the device
// closed its programs had no window for the close to reach), and lets its process go.
void EndPhoneShell(PROCESS_INFORMATION& started);

}  // namespace hostce
