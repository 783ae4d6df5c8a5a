// Codeatlas on the device process at 480 x 640: from the start of the program's process to its
// first frame on the phone's composed screen (the screen read over its shared memory until it
// changes), as a median of the runs, printed against its goal.
#include <benchmark/benchmark.h>
#include <runningdevice.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "core/wire.h"
#include "device/device.h"
#include "gdi/sharedsurface.h"

namespace {

using hostce::test::ChildProcess;
using hostce::test::RunningDevice;
using hostce::test::TempDevice;
using Clock = std::chrono::steady_clock;

std::vector<double> startsMs;

// The device's composed screen, mapped read-only for as long as the device runs.
std::shared_ptr<hostce::Surface> MapScreen() {
    int fd = hostce::wire::ConnectToDevice(hostce::Device::Current()->Root());
    if (fd < 0) return nullptr;
    std::vector<uint8_t> reply;
    int screenFd = -1;
    bool asked = hostce::wire::SendFrame(fd, hostce::wire::Writer(hostce::wire::Kind::ScreenPixels, 1)) &&
                 hostce::wire::ReceiveFrame(fd, reply, screenFd);
    close(fd);
    if (!asked || screenFd < 0) return nullptr;
    hostce::wire::Reader in(reply.data(), reply.size());
    int width = int(in.U32()), height = int(in.U32()), stride = int(in.U32()), bpp = int(in.U32());
    auto screen = in.ok() ? hostce::MapSharedSurface(screenFd, width, height, bpp, stride, false) : nullptr;
    close(screenFd);
    return screen;
}

size_t ScreenBytes(const hostce::Surface& screen) { return size_t(screen.stride) * screen.height; }

// Waits (up to 10 s) until the screen differs from the picture, or equals it.
bool WaitForScreen(const hostce::Surface& screen, const std::vector<uint8_t>& picture, bool differ) {
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline)
        if ((std::memcmp(screen.bits, picture.data(), picture.size()) != 0) == differ) return true;
    return false;
}

// Waits (up to 10 s) until the device lists no window of the process.
bool GoneFromTheDevice(int pid) {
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

void StartToFirstFrameOnTheDevice(benchmark::State& state) {
    TempDevice device;
    if (!hostce::SetDeviceScreen(480, 640)) {
        state.SkipWithError("the screen cannot be set");
        return;
    }
    RunningDevice running(VESK_DEVICE_TOOL);
    auto screen = running.Up() ? MapScreen() : nullptr;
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
            ChildProcess program(CODEATLAS_PROGRAM, {});
            pid = program.Pid();
            if (!WaitForScreen(*screen, idle, true)) {
                state.SkipWithError("the program never drew");
                return;
            }
            std::chrono::duration<double> spent = Clock::now() - start;
            state.SetIterationTime(spent.count());
            startsMs.push_back(spent.count() * 1000);
        }  // the program is ended here
        if (!GoneFromTheDevice(pid) || !hostce::SyncDevice(10000)) {
            state.SkipWithError("the program's window stayed on the device");
            return;
        }
    }
}
BENCHMARK(StartToFirstFrameOnTheDevice)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (!startsMs.empty()) {
        std::sort(startsMs.begin(), startsMs.end());
        double median = startsMs[startsMs.size() / 2];
        std::printf("the program's process start to its first frame on the device at 480 x 640, median of %zu: "
                    "%.1f ms (goal: under 100 ms%s)\n",
                    startsMs.size(), median, median < 100 ? ", met" : ", NOT met");
    }
    benchmark::Shutdown();
    return 0;
}
