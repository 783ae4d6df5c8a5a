#include "deviceproc/phoneapp.h"

#include <algorithm>

#include "device/device.h"
#include "win/windowmanager.h"

namespace hostce {

PhoneApp::PhoneApp() : phone_(Device::Current()->Service<PhoneModel>()) {
    main_ = Window{uint64_t(reinterpret_cast<uintptr_t>(NewWindowHandle())), u"Veduv", u"Veduv", false};
    dialog_ = Window{uint64_t(reinterpret_cast<uintptr_t>(NewWindowHandle())), u"Dialog", u"Veduv - Incoming", false};
}

PhoneResult PhoneApp::Step(uint32_t step, const std::u16string& number, const std::u16string& name,
                           uint32_t lateOidMs) {
    if (step > uint32_t(PhoneStep::EndKey)) return PhoneResult::Failed;
    auto kind = PhoneStep(step);
    bool late = kind == PhoneStep::IncomingLateOid;
    if (late && lateOidMs > 60000) return PhoneResult::Failed;
    PhoneResult result = RunPhoneStep(kind, number, name);
    if (late && result == PhoneResult::Ok) {
        lateOid_ = true;
        lateOidAt_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(lateOidMs);
    }
    return result;
}

void PhoneApp::Key(uint32_t virtualKey) {
    if (virtualKey == kTalkKey) phone_.TalkKey();
    if (virtualKey == kEndKey) phone_.EndKey();
}

int PhoneApp::TimeoutMs() const {
    if (!lateOid_) return -1;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(lateOidAt_ - std::chrono::steady_clock::now());
    return int(std::max<int64_t>(left.count(), 0));
}

void PhoneApp::Tick() {
    if (!lateOid_ || std::chrono::steady_clock::now() < lateOidAt_) return;
    lateOid_ = false;
    // The call may have ended meanwhile: then there is no contact to write.
    phone_.ResolveLateOid();
}

void PhoneApp::Follow(uint64_t& front) {
    front = 0;
    int ringing = 0;
    bool up = false;
    for (const PhoneCall& call : phone_.Calls()) {
        if (call.state == CallState::Ringing) {
            ringing = call.id;
            ringingNumber_ = call.number;
        } else {
            up = true;
        }
    }
    if (ringing && ringing != ringingCall_) {
        dialog_.visible = true;
        front = dialog_.hwnd;
    }
    if (!ringing) dialog_.visible = false;
    ringingCall_ = ringing;
    // A call that came up (answered or dialled) brings the phone's main window to the front.
    if (up && !callUp_) {
        main_.visible = true;
        if (!front) front = main_.hwnd;
    }
    if (!up) main_.visible = false;
    callUp_ = up;
}

bool PhoneApp::Show(uint64_t hwnd, bool show, bool& wasVisible) {
    Window* window = hwnd == main_.hwnd ? &main_ : hwnd == dialog_.hwnd ? &dialog_ : nullptr;
    if (!window) return false;
    wasVisible = window->visible;
    window->visible = show;
    return true;
}

}  // namespace hostce
