#include "deviceproc/phoneapp.h"

#include <algorithm>

#include "device/device.h"
#include "win/windowmanager.h"

namespace hostce {

PhoneApp::PhoneApp() : m_phone(Device::Current()->Service<PhoneModel>()) {
    m_main = Window{uint64_t(reinterpret_cast<uintptr_t>(NewWindowHandle())), u"Veduv", u"Veduv", false};
    m_dialog = Window{uint64_t(reinterpret_cast<uintptr_t>(NewWindowHandle())), u"Dialog", u"Veduv - Incoming", false};
}

PhoneResult PhoneApp::Step(uint32_t step, const std::u16string& number, const std::u16string& name,
                           uint32_t lateOidMs) {
    if (step > uint32_t(PhoneStep::EndKey)) return PhoneResult::Failed;
    auto kind = PhoneStep(step);
    bool late = kind == PhoneStep::IncomingLateOid;
    if (late && lateOidMs > 60000) return PhoneResult::Failed;
    PhoneResult result = RunPhoneStep(kind, number, name);
    if (late && result == PhoneResult::Ok) {
        m_lateOid = true;
        m_lateOidAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(lateOidMs);
    }
    return result;
}

void PhoneApp::Key(uint32_t virtualKey) {
    if (virtualKey == kTalkKey) m_phone.TalkKey();
    if (virtualKey == kEndKey) m_phone.EndKey();
}

int PhoneApp::TimeoutMs() const {
    if (!m_lateOid) return -1;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_lateOidAt - std::chrono::steady_clock::now());
    return int(std::max<int64_t>(left.count(), 0));
}

void PhoneApp::Tick() {
    if (!m_lateOid || std::chrono::steady_clock::now() < m_lateOidAt) return;
    m_lateOid = false;
    // The call may have ended meanwhile: then there is no contact to write.
    m_phone.ResolveLateOid();
}

void PhoneApp::Follow(uint64_t& front) {
    front = 0;
    int ringing = 0;
    bool up = false;
    for (const PhoneCall& call : m_phone.Calls()) {
        if (call.state == CallState::Ringing) {
            ringing = call.id;
            m_ringingNumber = call.number;
        } else {
            up = true;
        }
    }
    if (ringing && ringing != m_ringingCall) {
        m_dialog.visible = true;
        front = m_dialog.hwnd;
    }
    if (!ringing) m_dialog.visible = false;
    m_ringingCall = ringing;
    // A call that came up (answered or dialled) brings the phone's main window to the front.
    if (up && !m_callUp) {
        m_main.visible = true;
        if (!front) front = m_main.hwnd;
    }
    if (!up) m_main.visible = false;
    m_callUp = up;
}

bool PhoneApp::Show(uint64_t hwnd, bool show, bool& wasVisible) {
    Window* window = hwnd == m_main.hwnd ? &m_main : hwnd == m_dialog.hwnd ? &m_dialog : nullptr;
    if (!window) return false;
    wasVisible = window->visible;
    window->visible = show;
    return true;
}

}  // namespace hostce
