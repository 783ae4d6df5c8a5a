// Waiting for something another process does: the condition is asked again every poll until it
// holds or the deadline passes. No test sleeps for a fixed time; benchmarks that time the answer
// ask more often.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace hostce::test {

inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 20000,
                      std::chrono::microseconds poll = std::chrono::milliseconds(5)) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(poll);
    }
    return true;
}

}  // namespace hostce::test
