// A program a test started on the device and did not start itself as a child (launched through
// the phone, or started by another program), ended by its id however the test ends.
#pragma once

#include <signal.h>

#include <fstream>
#include <string>

namespace hostce::test {

// Gone, or ended and not yet reaped.
inline bool ProcessGone(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return true;
    size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

// Ends the program the test left running, by its id.
struct EndAtLast {
    int pid = 0;
    ~EndAtLast() {
        if (pid > 0 && !ProcessGone(pid)) kill(pid, SIGKILL);
    }
};

}  // namespace hostce::test
