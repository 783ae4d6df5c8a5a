// Waiting for something another process does: the condition is asked again every few
// milliseconds until it holds or the deadline passes. No test sleeps for a fixed time.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace hostce::test {

inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace hostce::test
