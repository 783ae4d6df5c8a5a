// The screen of a program that runs alone: a surface for every top-level window at the screen's
// depth, and the composed screen, which shows the visible top-level windows in z-order over black.
//
// A window's surface is made when the window is first placed or asked for a DC; each time the
// window is shown it takes a copy of what lies beneath it (the windows below it, composed), so a
// window that has not painted yet shows the old picture, never what it held when it was hidden. A
// window DC draws straight into its top-level window's surface and reads it back; when the DC is
// released the area it could draw is composed onto the screen again. A DC of the screen
// (GetDC(NULL)) is handed out over the freshly composed screen; what is drawn on it lasts until
// that part of the screen is composed again.
#pragma once

#include <hostce/types.h>

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "core/windowsurfaces.h"
#include "gdi/composition.h"
#include "gdi/surface.h"
#include "gdi/windowdcs.h"

namespace hostce {

class Device;

class Screen {
public:
    explicit Screen(Device& device);

    void Shown(HWND window, const RECT& rect);
    void Hidden(HWND window);
    void Moved(HWND window, const RECT& rect);
    void Destroyed(HWND window);
    void Ordered(const std::vector<TopLevelPlace>& topFirst);
    HDC AcquireDc(HWND topLevel, POINT origin, const RECT& clip);
    void ReleaseDc(HDC dc);

private:
    struct TopLevel {
        std::shared_ptr<Surface> surface;
        RECT rect{};  // on the screen
        bool visible = false;
        bool filled = false;  // has taken what lay beneath it since it last showed
    };

    void Place(HWND window, TopLevel& entry, const RECT& rect);
    void Show(HWND window, TopLevel& entry, bool visible);
    void Fit(HWND window, TopLevel& entry);
    std::vector<Layer> LayersBeneath(HWND window) const;
    void ComposeArea(const RECT& area);

    std::mutex mutex_;
    std::unordered_map<HWND, TopLevel> windows_;
    std::vector<HWND> order_;  // topmost first
    std::shared_ptr<Surface> screen_;
    WindowDcs dcs_;
};

// The drawing service the window manager reports to: the current device's Screen. Installed by the
// window service when the program starts, unless another service is installed; returns the
// installed one.
WindowSurfaces* InstallScreen();

}  // namespace hostce
