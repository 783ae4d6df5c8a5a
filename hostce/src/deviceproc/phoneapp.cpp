#include "deviceproc/phoneapp.h"

#include <hostce/win.h>

#include <algorithm>
#include <cstdio>

#include "device/device.h"
#include "deviceproc/phoneshell.h"
#include "gdi/screenformat.h"
#include "win/windowmanager.h"

namespace hostce {

namespace {

constexpr uint32_t kLeftSoftKey = 0x70, kRightSoftKey = 0x71, kEscape = 0x1B;
// The longest number the keypad collects, as long as a dial string may be.
constexpr size_t kMostDigits = 32;


char16_t DigitOf(uint32_t virtualKey) {
    if (virtualKey >= '0' && virtualKey <= '9') return char16_t(virtualKey);
    if (virtualKey == PhoneApp::kStarKey) return u'*';
    if (virtualKey == PhoneApp::kPoundKey) return u'#';
    return 0;
}

std::u16string Duration(int64_t seconds) {
    char text[32];
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                      static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60));
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

}  // namespace

PhoneApp::PhoneApp() : phone_(Device::Current()->Service<PhoneModel>()) {
    main_ = Window{uint64_t(reinterpret_cast<uintptr_t>(NewWindowHandle())), u"Veduv", u"Veduv", false, RECT{}};
    dialog_ = Window{uint64_t(reinterpret_cast<uintptr_t>(NewWindowHandle())), u"Dialog", u"Veduv - Incoming", false,
                     RECT{}};
    Place();
}

void PhoneApp::Place() {
    ScreenFormat screen = CurrentScreenFormat();
    // The main window fills the screen below the task bar, which stays in sight over a call.
    main_.rect = RECT{0, TaskBarHeight(screen.width, screen.height), screen.width, screen.height};
    // The dialog covers the lower half of the screen.
    dialog_.rect = RECT{0, screen.height / 2, screen.width, screen.height};
}

PhoneResult PhoneApp::Step(uint32_t step, const std::u16string& number, const std::u16string& name,
                           uint32_t lateOidMs, uint32_t callId) {
    if (step > uint32_t(PhoneStep::EndKey)) return PhoneResult::Failed;
    auto kind = PhoneStep(step);
    bool late = kind == PhoneStep::IncomingLateOid;
    if (late && lateOidMs > 60000) return PhoneResult::Failed;
    PhoneResult result = RunPhoneStep(kind, number, name, int(callId & 0x7FFFFFFF));
    if (late && result == PhoneResult::Ok) {
        lateOid_ = true;
        lateOidAt_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(lateOidMs);
    }
    return result;
}

void PhoneApp::Key(uint32_t virtualKey, uint64_t foreground) {
    bool noCall = phone_.Calls().empty();
    bool typing = noCall && main_.visible && foreground == main_.hwnd;
    if (virtualKey == kTalkKey) {
        if (!noCall) {
            phone_.TalkKey();
        } else if (!typing) {
            mainToFront_ = true;
        } else if (!typed_.empty() && phone_.Dial(typed_) == PhoneResult::Ok) {
            typed_.clear();
        }
    }
    if (virtualKey == kEndKey) {
        if (!noCall) {
            phone_.EndKey();
        } else if (typing) {
            Typed(main_.hwnd, kEscape, true);
        }
    }
}

void PhoneApp::Typed(uint64_t hwnd, uint32_t virtualKey, bool up) {
    if (hwnd == dialog_.hwnd && dialog_.visible) {
        if (up && virtualKey == kLeftSoftKey) phone_.Answer();
        if (up && virtualKey == kRightSoftKey) phone_.Reject();
        return;
    }
    // While a call is up the keypad's keys are the call's; only a phone without calls collects.
    if (hwnd != main_.hwnd || !calls_.empty()) return;
    if (char16_t digit = DigitOf(virtualKey)) {
        if (!up && typed_.size() < kMostDigits) typed_ += digit;
    } else if (up && virtualKey == kEscape) {
        if (typed_.empty()) main_.visible = false;
        typed_.clear();
    }
}

void PhoneApp::Pen(uint64_t hwnd, uint32_t message, int x, int y) {
    if (hwnd != dialog_.hwnd) return;
    IncomingLayout at = LayoutIncoming(int(dialog_.rect.right - dialog_.rect.left),
                                       int(dialog_.rect.bottom - dialog_.rect.top), !ringingName_.empty());
    uint32_t key = PtInRect(&at.answer, POINT{x, y}) ? kLeftSoftKey : PtInRect(&at.ignore, POINT{x, y}) ? kRightSoftKey : 0;
    // A key works as a button: the pen goes down and comes up on it.
    if (message == WM_LBUTTONDOWN) penKey_ = key;
    if (message == WM_LBUTTONUP) {
        if (key && key == penKey_) Typed(hwnd, key, true);
        penKey_ = 0;
    }
}

int PhoneApp::TimeoutMs() const {
    int timeout = -1;
    if (lateOid_) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(lateOidAt_ - std::chrono::steady_clock::now());
        timeout = int(std::max<int64_t>(left.count(), 0));
    }
    // The duration on "Veduv" turns over at each whole second since the call connected.
    if (const PhoneCall* call = main_.visible ? ShownCall() : nullptr) {
        if (auto at = connectedAt_.find(call->id); at != connectedAt_.end()) {
            auto up = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - at->second);
            int next = int(1000 - up.count() % 1000);
            timeout = timeout < 0 ? next : std::min(timeout, next);
        }
    }
    return timeout;
}

void PhoneApp::Tick() {
    if (!lateOid_ || std::chrono::steady_clock::now() < lateOidAt_) return;
    lateOid_ = false;
    // The call may have ended meanwhile: then there is no contact to write.
    phone_.ResolveLateOid();
}

void PhoneApp::Follow(uint64_t& front) {
    front = 0;
    calls_ = phone_.Calls();
    int ringing = 0;
    bool up = false;
    auto now = std::chrono::steady_clock::now();
    for (const PhoneCall& call : calls_) {
        if (call.state == CallState::Ringing) {
            ringing = call.id;
            ringingNumber_ = call.number;
            ringingName_ = call.name;
        } else {
            up = true;
        }
        if (call.state == CallState::Connected || call.state == CallState::Held) connectedAt_.emplace(call.id, now);
    }
    std::erase_if(connectedAt_, [&](const auto& entry) {
        return std::none_of(calls_.begin(), calls_.end(), [&](const PhoneCall& c) { return c.id == entry.first; });
    });
    if (ringing && ringing != ringingCall_) {
        dialog_.visible = true;
        front = dialog_.hwnd;
    }
    if (!ringing) dialog_.visible = false;
    ringingCall_ = ringing;
    // A call that came up (answered or dialled) brings the phone's main window to the front; the
    // window goes when the last call does, with whatever was typed before.
    if (up && !callUp_) {
        main_.visible = true;
        typed_.clear();
        if (!front) front = main_.hwnd;
    }
    if (!up && callUp_) {
        main_.visible = false;
        typed_.clear();
    }
    callUp_ = up;
    if (mainToFront_) {
        mainToFront_ = false;
        main_.visible = true;
        if (!front) front = main_.hwnd;
    }
}

bool PhoneApp::Show(uint64_t hwnd, bool show, bool& wasVisible) {
    Window* window = hwnd == main_.hwnd ? &main_ : hwnd == dialog_.hwnd ? &dialog_ : nullptr;
    if (!window) return false;
    wasVisible = window->visible;
    window->visible = show;
    return true;
}

const PhoneCall* PhoneApp::ShownCall() const {
    for (CallState state : {CallState::Connected, CallState::Dialing, CallState::Held}) {
        for (const PhoneCall& call : calls_)
            if (call.state == state) return &call;
    }
    return nullptr;
}

int64_t PhoneApp::SecondsUp(const PhoneCall& call) const {
    auto at = connectedAt_.find(call.id);
    if (at == connectedAt_.end()) return -1;
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - at->second).count();
}

IncomingPicture PhoneApp::Incoming() const { return IncomingPicture{ringingNumber_, ringingName_}; }

CallPicture PhoneApp::Call() const {
    CallPicture picture;
    const PhoneCall* call = ShownCall();
    if (!call) {
        picture.number = typed_;
        return picture;
    }
    picture.state = call->state == CallState::Dialing ? u"Calling..."
                    : call->state == CallState::Held  ? u"On hold"
                                                      : u"Connected";
    picture.number = call->number;
    picture.name = call->name;
    if (int64_t seconds = SecondsUp(*call); seconds >= 0) picture.duration = Duration(seconds);
    for (const PhoneCall& other : calls_) {
        if (&other == call || other.state == CallState::Ringing) continue;
        const std::u16string& who = other.name.empty() ? other.number : other.name;
        picture.other = (other.state == CallState::Held ? u"On hold: " : u"Calling: ") + who;
    }
    return picture;
}

}  // namespace hostce
