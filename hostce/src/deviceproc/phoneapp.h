// The phone application as the device process hosts it: the phone model, driven by the device's
// command line and by the Talk and End keys, and the application's own windows, "Veduv" (the
// phone's main window) and the dialog "Veduv - Incoming" shown while a call rings. The windows
// live in the device's window directory, held by no program's connection.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "phone/phonemodel.h"

namespace hostce {

class PhoneApp {
public:
    static constexpr uint32_t kTalkKey = 0x72;
    static constexpr uint32_t kEndKey = 0x73;

    struct Window {
        uint64_t hwnd = 0;
        std::u16string className;
        std::u16string title;
        bool visible = false;
    };

    PhoneApp();

    // A step asked over the wire; the late contact is written when its time has come (Tick).
    PhoneResult Step(uint32_t step, const std::u16string& number, const std::u16string& name, uint32_t lateOidMs);
    // The Talk or End key pressed on the phone (its key-up does nothing).
    void Key(uint32_t virtualKey);
    // Milliseconds until Tick has something to do, -1 for never.
    int TimeoutMs() const;
    void Tick();

    // What the windows should be after the calls changed. A ring shows the dialog once: hidden by
    // a program it stays hidden until the next call rings. The main window shows while a call is
    // up. front is set to the window that takes the foreground now (0 for none).
    void Follow(uint64_t& front);
    // A program shows or hides one of the windows; false for a window that is not the phone's.
    bool Show(uint64_t hwnd, bool show, bool& wasVisible);

    Window& MainWindow() { return main_; }
    Window& Dialog() { return dialog_; }
    // The caller's number on the dialog.
    const std::u16string& RingingNumber() const { return ringingNumber_; }

private:
    PhoneModel& phone_;
    Window main_;
    Window dialog_;
    int ringingCall_ = 0;  // the ringing call the dialog was shown for
    bool callUp_ = false;
    std::u16string ringingNumber_;
    bool lateOid_ = false;
    std::chrono::steady_clock::time_point lateOidAt_;
};

}  // namespace hostce
