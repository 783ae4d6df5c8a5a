// The installed drawing service of the window manager.
#include "core/windowsurfaces.h"

#include <atomic>

namespace hostce {

namespace {
std::atomic<WindowSurfaces*> installed{nullptr};
}

void SetWindowSurfaces(WindowSurfaces* surfaces) { installed.store(surfaces); }
WindowSurfaces* CurrentWindowSurfaces() { return installed.load(); }

}  // namespace hostce
