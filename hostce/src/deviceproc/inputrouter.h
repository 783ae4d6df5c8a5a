// Where the phone's keys and pen go once they are on their way: a key that no hook took to the
// window holding it as a hot key, to the phone's own Talk and End, or to the foreground window's
// focus; the pen to the window holding the capture, else to the topmost shown window under it.
// The phone application's windows take theirs in the device process itself.
#pragma once

#include <cstdint>
#include <functional>

#include "core/desktopstate.h"
#include "core/wire.h"
#include "deviceproc/keyboardhooks.h"
#include "deviceproc/phoneapp.h"
#include "deviceproc/phonewindows.h"

namespace hostce {

class InputRouter {
public:
    using SendFn = std::function<bool(int fd, const wire::Writer& frame)>;

    InputRouter(DesktopState& desktop, PhoneApp& phone, PhoneWindows& windows, SendFn send)
        : desktop_(desktop), phone_(phone), windows_(windows), send_(std::move(send)) {}

    // A key past the hooks; true when it went somewhere.
    bool Key(const PhoneKey& key);
    // The pen at a point on the screen (WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP); true when it
    // went somewhere.
    bool Pen(uint32_t message, int32_t x, int32_t y);

private:
    DesktopState& desktop_;
    PhoneApp& phone_;
    PhoneWindows& windows_;
    SendFn send_;
};

}  // namespace hostce
