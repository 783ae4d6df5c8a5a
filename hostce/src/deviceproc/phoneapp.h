// The phone application as the device process hosts it: the phone model, driven by the device's
// command line and by the Talk and End keys, and the application's own windows, "Veduv" (the
// phone's main window) and the dialog "Veduv - Incoming" shown while a call rings. The windows
// live in the device's window directory, held by no program's connection.
//
// "Veduv" is also the phone's keypad: digits, '*' and '#' typed while it is in front are
// collected, Talk dials them, End or Escape clears them (and with nothing typed puts the window
// away). Talk with no call and nothing in front to dial brings "Veduv" up to type a number.
#pragma once

#include <hostce/types.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "deviceproc/phoneappscreen.h"
#include "phone/phonemodel.h"

namespace hostce {

class PhoneApp {
public:
    static constexpr uint32_t kTalkKey = 0x72;
    static constexpr uint32_t kEndKey = 0x73;
    // The keypad's star and pound keys.
    static constexpr uint32_t kStarKey = 0x77;
    static constexpr uint32_t kPoundKey = 0x78;

    struct Window {
        uint64_t hwnd = 0;
        std::u16string className;
        std::u16string title;
        bool visible = false;
        RECT rect{};  // on the screen
    };

    PhoneApp();

    // A step asked over the wire; the late contact is written when its time has come (Tick).
    // Lays the two windows out on the screen as it is now (after it turned).
    void Place();
    PhoneResult Step(uint32_t step, const std::u16string& number, const std::u16string& name, uint32_t lateOidMs,
                     uint32_t callId);
    // The Talk or End key pressed on the phone (its key-up does nothing); foreground is the
    // window in front, which decides whether Talk dials what "Veduv" holds.
    void Key(uint32_t virtualKey, uint64_t foreground);
    // A key pressed or let go while one of the phone's windows is in front: the keypad of "Veduv"
    // (a digit when it goes down, Escape when it comes up), the soft keys of the dialog (when
    // they come up, as a page acts on them).
    void Typed(uint64_t hwnd, uint32_t virtualKey, bool up);
    // The pen on one of the phone's windows, in the window's coordinates: a tap on the dialog's
    // Answer or Ignore.
    void Pen(uint64_t hwnd, uint32_t message, int x, int y);
    // Milliseconds until Tick has something to do (the late contact, the next second of the
    // duration "Veduv" shows), -1 for never.
    int TimeoutMs() const;
    void Tick();

    // What the windows should be after the calls changed. A ring shows the dialog once: hidden by
    // a program it stays hidden until the next call rings. The main window comes up with a call
    // (or with Talk when there is none) and goes when the last call ends. front is set to the
    // window that takes the foreground now (0 for none).
    void Follow(uint64_t& front);
    // A program shows or hides one of the windows; false for a window that is not the phone's.
    bool Show(uint64_t hwnd, bool show, bool& wasVisible);

    Window& MainWindow() { return main_; }
    // A call is up (connected, held or dialled) as the last Follow found the calls.
    bool CallUp() const { return callUp_; }
    Window& Dialog() { return dialog_; }
    // The caller's number on the dialog.
    const std::u16string& RingingNumber() const { return ringingNumber_; }
    // What the two windows show now.
    IncomingPicture Incoming() const;
    CallPicture Call() const;

private:
    // The call "Veduv" shows: the connected one, else the one being dialled, else the held one.
    const PhoneCall* ShownCall() const;
    // Seconds the call has been up since it connected, -1 while it never was.
    int64_t SecondsUp(const PhoneCall& call) const;

    PhoneModel& phone_;
    Window main_;
    Window dialog_;
    int ringingCall_ = 0;  // the ringing call the dialog was shown for
    bool callUp_ = false;
    std::u16string ringingNumber_;
    std::u16string ringingName_;
    std::vector<PhoneCall> calls_;  // as the last Follow found them
    std::map<int, std::chrono::steady_clock::time_point> connectedAt_;
    std::u16string typed_;
    bool mainToFront_ = false;  // Talk with no call asked for "Veduv"
    uint32_t penKey_ = 0;       // the dialog's key the pen went down on
    bool lateOid_ = false;
    std::chrono::steady_clock::time_point lateOidAt_;
};

}  // namespace hostce
