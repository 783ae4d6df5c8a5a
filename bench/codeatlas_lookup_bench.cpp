// The lookup window at 480 x 640 and 16 bits: the program's start to its first frame on the screen
// (in this process: the window, its pictures and the code table loaded, the page made and painted;
// the process's own start is not counted), and one tick of the turning globe (the next frame, the
// globe's box painted through the back buffer and copied to the screen), printed against their goals.
#include <benchmark/benchmark.h>
#include <inputinjector.h>
#include <tempdevice.h>
#include <virtualclock.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "codeatlas/codeatlasmain.h"
#include "codeatlas/codelookupwnd.h"
#include "ratioreporter.h"
#include "residentmemory.h"

namespace {

constexpr int kWidth = 480, kHeight = 640;

std::chrono::steady_clock::time_point firstFrameAt;

// Looks between messages until the page has painted once, notes the time and closes the page.
void CALLBACK CloseAfterFirstFrame(HWND, UINT, UINT_PTR id, DWORD) {
    HWND page = GetForegroundWindow();
    auto* self = dynamic_cast<CCodeLookupWnd*>(reinterpret_cast<CQorWnd*>(GetWindowLongPtrW(page, GWL_USERDATA)));
    if (!self || !self->m_backBuffer || !self->m_backBuffer->dc) return;
    firstFrameAt = std::chrono::steady_clock::now();
    KillTimer(nullptr, id);
    PostMessageW(page, WM_CLOSE, 0, 0);
}

void StartToFirstFrame(benchmark::State& state) {
    hostce::test::TempDevice device;
    hostce::test::UseScreen(kWidth, kHeight);
    HINSTANCE instance = GetModuleHandleW(nullptr);
    for (auto _ : state) {
        firstFrameAt = {};
        SetTimer(nullptr, 0, 1, CloseAfterFirstFrame);
        auto start = std::chrono::steady_clock::now();
        CodeatlasWinMain(instance, nullptr, nullptr, SW_SHOW);
        if (firstFrameAt == std::chrono::steady_clock::time_point{}) {
            state.SkipWithError("the page never painted");
            return;
        }
        std::chrono::duration<double> spent = firstFrameAt - start;
        state.SetIterationTime(spent.count());
    }
}
BENCHMARK(StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void GlobeTick(benchmark::State& state) {
    hostce::test::TempDevice device;
    hostce::test::VirtualClock clock;
    hostce::test::UseScreen(kWidth, kHeight);
    HINSTANCE instance = GetModuleHandleW(nullptr);
    CQorSkinPainter painter(kQorCodeatlasSkin);
    painter.Attach(GetDesktopWindow(), instance);
    CQorSurface back;
    auto window = std::make_unique<CCodeLookupWnd>();
    window->SetSkin(&back, &painter, FALSE, TRUE);
    window->LoadImages(GetDesktopWindow(), instance);
    window->Create(u"Codeatlas", nullptr, instance, u"ClassCodeatlas", 0, 0, kWidth, kHeight, 0, WS_POPUP | WS_VISIBLE);
    hostce::test::PumpMessages();
    if (!window->m_globePicture || !window->m_table.Find(415, AreaList)) {
        state.SkipWithError("the window has no globe or no code table");
        return;
    }
    for (auto _ : state) {
        // A place the globe never reaches keeps it turning.
        window->m_table.GetSelected()->globeFrame = -1;
        window->OnTimer(window->window, kGlobeTimer, 0);
    }
    window->CQorWnd::Destroy();
}
BENCHMARK(GlobeTick)->Unit(benchmark::kMicrosecond);

// The resident memory of the program itself, in kB: started on a temporary device, read from the
// system once it has loaded and painted; 0 when it could not be started or read.
long ProgramResidentKb() {
    hostce::test::TempDevice device;
    // A fresh device's screen is 480 x 640 at 16 bits.
    std::string deviceVar = "VESK_DEVICE=" + device.Root();
    char* argv[] = {const_cast<char*>(CODEATLAS_PROGRAM), nullptr};
    char* envp[] = {deviceVar.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, CODEATLAS_PROGRAM, nullptr, nullptr, argv, envp) != 0) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    long kb = std::max(0L, ResidentKb(pid));
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return kb;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double ms = reporter.Time("StartToFirstFrame/iterations:20/manual_time");
    if (ms > 0)
        std::printf("the program's start to its first frame at 480 x 640 %8.1f ms (goal: under 100 ms%s)\n", ms,
                    ms < 100 ? ", met" : ", NOT met");
    double us = reporter.Time("GlobeTick");
    if (us > 0)
        std::printf("one tick of the turning globe at 480 x 640 %8.1f us (goal: under 1000 us%s)\n", us,
                    us < 1000 ? ", met" : ", NOT met");
    long kb = ProgramResidentKb();
    if (kb > 0)
        std::printf("the program's resident memory %8.1f MB (goal: under 20 MB%s)\n", kb / 1024.0,
                    kb < 20 * 1024 ? ", met" : ", NOT met");
    benchmark::Shutdown();
    return 0;
}
