// The task bar's rule and height, and the start of the shell program.
#include "deviceproc/phoneshell.h"

#include <hostce/kernel.h>
#include <hostce/shell.h>

#include <signal.h>

#include <algorithm>

namespace hostce {

// The first window whose handle equals a nonzero foreground is the front; a foreground of 0 never
// matches. The front program's shown windows are then read topmost first, and the first with a
// task-bar flag decides. For example, a menu with no flags above a page with SHFS_HIDETASKBAR
// hides the bar.
bool TaskBarShows(const std::vector<TaskBarWindow>& topFirst, uint64_t foreground) {
    auto front = std::find_if(topFirst.begin(), topFirst.end(),
                              [&](const TaskBarWindow& w) { return foreground && w.hwnd == foreground; });
    if (front == topFirst.end() || !front->visible) return true;
    for (const auto& w : topFirst) {
        if (w.program != front->program || !w.visible) continue;
        // A window carrying both flags hides the bar, because the hide flag is tested first.
        if (w.fullScreen & SHFS_HIDETASKBAR) return false;
        if (w.fullScreen & SHFS_SHOWTASKBAR) return true;
    }
    return true;
}

bool StartPhoneShell(PROCESS_INFORMATION& started) {
    // Cleared first, so after a failed start it holds no handles and EndPhoneShell returns early.
    started = PROCESS_INFORMATION{};
    return CreateProcessW(kShellProgram, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &started);
}

void EndPhoneShell(PROCESS_INFORMATION& started) {
    if (!started.hProcess) return;
    DWORD exitCode = 0;
    // Only a process that still runs is sent SIGTERM, using its process id as the host pid.
    if (GetExitCodeProcess(started.hProcess, &exitCode) && exitCode == STILL_ACTIVE)
        kill(pid_t(started.dwProcessId), SIGTERM);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    // Cleared, so a second call returns at the hProcess check.
    started = PROCESS_INFORMATION{};
}

}  // namespace hostce
