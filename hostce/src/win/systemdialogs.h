// What the system's own small dialogs did: message boxes (with the answers a test scripted) and
// the beeps sounded, one record per device.
#pragma once

#include <hostce/win.h>

#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace hostce {

class Device;

struct MessageBoxCall {
    HWND owner = nullptr;
    std::u16string text;
    std::u16string caption;
    UINT type = 0;
    int answer = 0;
};

class SystemDialogs {
public:
    explicit SystemDialogs(Device&) {}

    std::mutex mutex;
    std::deque<int> answers;  // scripted answers, used in order
    std::vector<MessageBoxCall> asked;
    std::vector<UINT> beeps;
};

SystemDialogs& CurrentSystemDialogs();

}  // namespace hostce
