// A program started on a running device process, timed from its process start to its first frame
// on the phone's composed screen (the screen read over its shared memory until it changes), as the
// device benchmarks measure it.
#pragma once

#include <benchmark/benchmark.h>
#include <hostce/deviceprocess.h>
#include <runningdevice.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "gdi/surface.h"

namespace devicebench {

using Clock = std::chrono::steady_clock;

inline size_t ScreenBytes(const hostce::Surface& screen) { return size_t(screen.stride) * screen.height; }

// Waits (up to 10 s) until the screen differs from the picture, or equals it.
inline bool WaitForScreen(const hostce::Surface& screen, const std::vector<uint8_t>& picture, bool differ) {
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline)
        if ((std::memcmp(screen.bits, picture.data(), picture.size()) != 0) == differ) return true;
    return false;
}

// Waits (up to 10 s) until the device lists no window of the process.
inline bool GoneFromTheDevice(int pid) {
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
        std::vector<hostce::DeviceWindow> windows;
        std::vector<hostce::DeviceProgram> programs;
        if (!hostce::ListDeviceWindows(windows, programs)) return false;
        if (std::none_of(windows.begin(), windows.end(), [&](const auto& w) { return w.processId == pid; }))
            return true;
    }
    return false;
}

// Each iteration starts the program on a temporary device of 480 x 640 and times it to its first
// frame on the screen, keeping each time in startsMs; the program is ended before the next.
// shown, when given, is called with the running program's process id once it has drawn.
template <typename Shown>
void StartToFirstFrame(benchmark::State& state, const char* program, const char* deviceTool,
                       std::vector<double>& startsMs, Shown shown) {
    hostce::test::TempDevice device;
    if (!hostce::SetDeviceScreen(480, 640)) {
        state.SkipWithError("the screen cannot be set");
        return;
    }
    hostce::test::RunningDevice running(deviceTool);
    auto screen = running.Up() ? hostce::MapDeviceScreen() : nullptr;
    if (!screen) {
        state.SkipWithError("the device process or its screen did not start");
        return;
    }
    std::vector<uint8_t> idle;
    for (auto _ : state) {
        // The screen as it is before the program starts.
        const auto* pixels = static_cast<const uint8_t*>(screen->bits);
        idle.assign(pixels, pixels + ScreenBytes(*screen));
        int pid = 0;
        {
            auto start = Clock::now();
            hostce::test::ChildProcess started(program, {});
            pid = started.Pid();
            if (!WaitForScreen(*screen, idle, true)) {
                state.SkipWithError("the program never drew");
                return;
            }
            std::chrono::duration<double> spent = Clock::now() - start;
            state.SetIterationTime(spent.count());
            startsMs.push_back(spent.count() * 1000);
            state.PauseTiming();
            shown(pid);
            state.ResumeTiming();
        }  // the program is ended here
        if (!GoneFromTheDevice(pid) || !hostce::SyncDevice(10000)) {
            state.SkipWithError("the program's window stayed on the device");
            return;
        }
    }
}

// The median of the times, 0 for none.
inline double Median(std::vector<double> times) {
    if (times.empty()) return 0;
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace devicebench
