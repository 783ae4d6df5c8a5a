// The phone's keys and pen on their way to a window.
#include "deviceproc/inputrouter.h"

#include <hostce/win.h>

#include <algorithm>

#include "core/wireframes.h"
#include "gdi/screenformat.h"

namespace hostce {

using TopLevel = DesktopState::Window;

// A key goes to the window that holds it as a hot key (its key-up only when it asked for it),
// else to the foreground window's focus in its program. A key a program synthesized never reaches
// that program as a hot key, so a program that answers with a synthesized Talk does not catch its
// own press.
bool InputRouter::Key(const PhoneKey& key) {
    constexpr uint32_t kModKeyUp = 0x1000, kWmHotKey = 0x0312;
    uint32_t vk = key.virtualKey;
    bool up = key.up;
    const DesktopState::HotKey* hotKey = desktop_.FindHotKey(vk);
    const TopLevel* holder = hotKey ? desktop_.Find(hotKey->window) : nullptr;
    if (holder && !(key.synthesized && holder->owner == key.fromFd)) {
        if (up && !(hotKey->modifiers & kModKeyUp)) return true;
        uint32_t modifiers = up ? (hotKey->modifiers | kModKeyUp) : (hotKey->modifiers & ~kModKeyUp);
        wire::WindowMessage pressed{hotKey->window, kWmHotKey, hotKey->id, (uint64_t(vk) << 16) | (modifiers & 0xFFFF)};
        return send_(holder->owner, wire::Write(wire::DeliverPost{pressed}, 0));
    }
    // Talk and End that no program holds are the phone's own keys.
    if (vk == PhoneApp::kTalkKey || vk == PhoneApp::kEndKey) {
        if (!up) phone_.Key(vk, desktop_.Foreground());
        windows_.Follow();
        return true;
    }
    const TopLevel* front = desktop_.Find(desktop_.Foreground());
    if (!front) return false;
    if (front->owner == kPhoneFd) {  // the phone's keypad takes it
        phone_.Typed(front->handle, vk, up);
        windows_.Follow();
        return true;
    }
    return send_(front->owner, wire::Write(wire::DeliverKey{front->handle, vk, up, key.synthesized}, 0));
}

// A pen put down on another program's window takes the capture away first (as a tap outside a
// menu closes it). The pen comes down only on the screen; moved past its edge it stays at the
// edge, as on a touch screen.
bool InputRouter::Pen(uint32_t message, int32_t x, int32_t y) {
    ScreenFormat screen = CurrentScreenFormat();
    bool onScreen = x >= 0 && y >= 0 && x < screen.width && y < screen.height;
    if (message == WM_LBUTTONDOWN && !onScreen) return false;
    x = std::clamp(x, 0, std::max(screen.width - 1, 0));
    y = std::clamp(y, 0, std::max(screen.height - 1, 0));
    const TopLevel* under = nullptr;
    for (const auto& w : desktop_.Windows()) {
        if (w.visible && x >= w.rect[0] && x < w.rect[2] && y >= w.rect[1] && y < w.rect[3]) {
            under = &w;
            break;
        }
    }
    const TopLevel* holder = desktop_.Capture() ? desktop_.Find(desktop_.Capture()) : nullptr;
    if (holder && message == WM_LBUTTONDOWN && under && under->owner != holder->owner) {
        send_(holder->owner, wire::Write(wire::DeliverCaptureLost{holder->handle, under->handle}, 0));
        desktop_.SetCapture(0);
        holder = nullptr;
    }
    const TopLevel* target = holder ? holder : under;
    if (!target) return false;
    if (target->owner == kPhoneFd) {
        phone_.Pen(target->handle, message, x - target->rect[0], y - target->rect[1]);
        windows_.Follow();
        return true;
    }
    return send_(target->owner, wire::Write(wire::DeliverPen{target->handle, message, x, y}, 0));
}

}  // namespace hostce
