// Finding and tapping the drawn message box.
#include "drawnmessagebox.h"

#include <time.h>

#include "devicesteps.h"
#include "win/messageboxlayout.h"

namespace hostce::test {

// Polls the device's window list every 5 ms and returns the first window that has the message-box
// class, a title equal to the caption and is visible. Only the pauses count toward timeoutMs, so
// time spent listing windows makes the real wait longer; the default 10000 gives up to 2001 looks.
std::optional<DeviceWindow> WaitForMessageBox(const std::u16string& caption, int timeoutMs) {
    constexpr int kPollMs = 5;
    for (int waited = 0; waited <= timeoutMs; waited += kPollMs) {
        for (const auto& w : DeviceWindows())
            if (w.className == kMessageBoxClass && w.title == caption && w.visible) return w;
        timespec pause{0, kPollMs * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    return std::nullopt;
}

// Finds the button index whose answer matches, lays out that button relative to the box from its
// width and height, then adds the box's left and top to the rect's middle; e.g. box left 20 with
// rect left 10, right 70 gives x = 20 + 40 = 60.
std::optional<POINT> MessageBoxButtonPoint(const DeviceWindow& box, UINT type, int answer) {
    MessageBoxButtons buttons = ButtonsOf(type);
    for (int i = 0; i < buttons.count; ++i) {
        if (buttons.answers[i] != answer) continue;
        RECT r = MessageBoxButtonRect(i, buttons.count, box.right - box.left, box.bottom - box.top, MessageBoxScale());
        return POINT{box.left + (r.left + r.right) / 2, box.top + (r.top + r.bottom) / 2};
    }
    return std::nullopt;
}

bool TapMessageBoxButton(const DeviceWindow& box, UINT type, int answer) {
    auto at = MessageBoxButtonPoint(box, type, answer);
    // Down and up go to the same point; the && stops at the first failed send, so a failed down
    // sends no up.
    return at && SendDevicePen(WM_LBUTTONDOWN, at->x, at->y) && SendDevicePen(WM_LBUTTONUP, at->x, at->y);
}

}  // namespace hostce::test
