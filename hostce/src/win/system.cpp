// The system's small services for windows: metrics, message boxes, beeps, cursors and the shell's
// full-screen control.
#include <algorithm>

#include <hostce/kernel.h>
#include <hostce/shell.h>

#include "device/device.h"
#include "win/desktop.h"
#include "win/devicelink.h"
#include "win/messageboxlayout.h"
#include "win/messageboxwindow.h"
#include "win/systemdialogs.h"
#include "win/windowmanager.h"

namespace hostce {

SystemDialogs& CurrentSystemDialogs() { return Device::Current()->Service<SystemDialogs>(); }

}  // namespace hostce

using namespace hostce;

int GetSystemMetrics(int index) {
    ScreenMetrics s = CurrentDesktop().Screen();
    int scale = std::max(1, s.icon / 32);
    switch (index) {
        case SM_CXSCREEN:
        case SM_CXFULLSCREEN:
            return s.width;
        case SM_CYSCREEN:
        case SM_CYFULLSCREEN:
            return s.height;
        case SM_CXICON:
        case SM_CYICON:
            return s.icon;
        case SM_CXSMICON:
        case SM_CYSMICON:
            return s.smallIcon;
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
            return 13 * scale;
        case SM_CYCAPTION:
            return 26 * scale;
        case SM_CYMENU:
            return 26 * scale;
        case SM_CXBORDER:
        case SM_CYBORDER:
            return 1;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME:
            return 3 * scale;
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK:
            return 4 * scale;
        default:
            return 0;
    }
}

namespace {

// A scripted answer first (a test's); else, on the phone's screen, the user's answer on the drawn
// box; a program that runs alone takes the default button.
int MessageBoxImpl(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    auto& dialogs = CurrentSystemDialogs();
    MessageBoxCall call{owner, text ? text : u"", caption ? caption : u"", type, DefaultAnswerOf(type)};
    bool scripted = false;
    {
        std::lock_guard lock(dialogs.mutex);
        if (!dialogs.answers.empty()) {
            call.answer = dialogs.answers.front();
            dialogs.answers.pop_front();
            scripted = true;
        }
    }
    // The box's loop may run code that asks again, so nothing is held while it waits.
    if (!scripted && DeviceLink::Current()) call.answer = RunDrawnMessageBox(owner, call.text, call.caption, type);
    std::lock_guard lock(dialogs.mutex);
    dialogs.asked.push_back(call);
    return call.answer;
}

}  // namespace

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    return Guarded<int>(0, [&] { return MessageBoxImpl(owner, text, caption, type); });
}

BOOL MessageBeep(UINT type) {
    auto& dialogs = CurrentSystemDialogs();
    std::lock_guard lock(dialogs.mutex);
    dialogs.beeps.push_back(type);
    return TRUE;
}

HCURSOR LoadCursorW(HINSTANCE, LPCWSTR cursorName) {
    if (cursorName != IDC_ARROW && cursorName != IDC_WAIT) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<HCURSOR>(reinterpret_cast<uintptr_t>(cursorName) << 4);
}

HCURSOR SetCursor(HCURSOR cursor) {
    auto& wm = Wm();
    HCURSOR old = wm.cursor;
    wm.cursor = cursor;
    return old;
}

HCURSOR GetCursor() { return Wm().cursor; }

BOOL SHFullScreen(HWND window, DWORD state) {
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        if (!IsWindow(window)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        auto& desktop = CurrentDesktop();
        DWORD current = desktop.FullScreenState(window);
        // Each pair of flags says show or hide; the newer word wins.
        for (DWORD show : {DWORD(SHFS_SHOWTASKBAR), DWORD(SHFS_SHOWSIPBUTTON), DWORD(SHFS_SHOWSTARTICON)}) {
            DWORD hide = show << 1;
            if (state & hide) current = (current & ~show) | hide;
            if (state & show) current = (current & ~hide) | show;
        }
        desktop.SetFullScreen(window, current);
        return TRUE;
    });
}
