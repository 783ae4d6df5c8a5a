// vesk-device: the device CLI. It works on the current device (VESK_DEVICE, or the default one).
#include <unistd.h>

#ifdef VESK_WITH_VIEWER
#include <hostce/viewer.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "commandline.h"

namespace {

// This executable, which start runs again as the device process.
std::string SelfPath() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, size_t(n)) : std::string("/proc/self/exe");
}

// A watcher started by a script tells it when the watch stands.
void Ready() {
    std::cerr << "vesk-device: watching\n";
    std::cerr.flush();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
#ifdef VESK_WITH_VIEWER
    // The device served here shows its screen when a display is there, unless told not to.
    bool headless = std::find(args.begin(), args.end(), "--headless") != args.end();
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    bool display = (x11 && *x11) || (wayland && *wayland);
    if (!args.empty() && args[0] == "serve" && !headless && display) hostce::InstallDeviceViewer();
#endif
    return RunCommandLine(args, SelfPath(), std::cout, std::cerr, Ready);
}
