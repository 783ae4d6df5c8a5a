// The phone application's windows on the device's desktop, and the front's way there: one of the
// phone's windows brought to the front, the next window activated when the front was left to
// nobody, and the shell's task bar told when it is to show or hide. The windows are drawn on the
// screen where their pictures changed.
#pragma once

#include <cstdint>
#include <functional>

#include "core/desktopstate.h"
#include "core/wire.h"
#include "deviceproc/phoneapp.h"
#include "deviceproc/phoneappscreen.h"
#include "deviceproc/screencomposer.h"

namespace hostce {

// The "connection" of the windows the device process holds itself: the phone application's.
constexpr int kPhoneFd = -2;

class PhoneWindows {
public:
    using SendFn = std::function<bool(int fd, const wire::Writer& frame)>;

    // The phone application's windows join the desktop, hidden, below what is there.
    PhoneWindows(PhoneApp& phone, DesktopState& desktop, ScreenComposer& screen, SendFn send);

    // After every step on the calls: the phone's windows follow them.
    void Follow();
    // The phone's windows take their places on the screen like any window, then are drawn where
    // their pictures changed.
    void Draw();
    // The screen turned: the phone's windows are laid out on the new one.
    void Place();
    // Another program shows or hides one of the phone's windows (an SW_ command); false for a
    // window that is not the phone's. wasVisible: whether it showed before.
    bool Show(uint64_t hwnd, uint32_t command, bool& wasVisible);
    // One of the phone's windows asked to the front; false when it does not show.
    bool Activate(uint64_t hwnd);
    // The window that held the foreground went away and left it to nobody (leaving: the window
    // giving it up, which does not take it again).
    void FrontToNext(uint64_t leaving = 0);
    // Tells the shell's task bar whether it shows, each time that changes (and again when a new
    // task bar comes).
    void FollowTaskBar();

private:
    // The desktop shows the phone's windows as the phone application has them.
    void ShowOnDesktop();
    // One of the phone's windows goes on top of its band and takes the foreground; the program
    // that loses the foreground hears it.
    void ToFront(uint64_t hwnd);

    PhoneApp& phone_;
    DesktopState& desktop_;
    ScreenComposer& screen_;
    SendFn send_;
    PhoneWindowSurface mainSurface_, dialogSurface_;
    uint64_t taskBar_ = 0;
    bool taskBarShows_ = true;
};

}  // namespace hostce
