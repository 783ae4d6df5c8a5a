// Where the window manager meets the drawing service: it reports each top-level window's place and
// visibility, and asks for the device contexts of windows. The screen is installed when the program
// starts, so there is always a drawing service.
#pragma once

#include <hostce/types.h>

#include <vector>

namespace hostce {

struct TopLevelPlace {
    HWND window;
    RECT rect;  // on the screen
    bool visible;
};

class WindowSurfaces {
public:
    virtual ~WindowSurfaces() = default;
    // A top-level window was shown (its surface takes what lies beneath it each time it shows),
    // hidden, moved or sized, or destroyed.
    virtual void TopLevelShown(HWND window, const RECT& screenRect) = 0;
    virtual void TopLevelHidden(HWND window) = 0;
    virtual void TopLevelMoved(HWND window, const RECT& screenRect) = 0;
    virtual void TopLevelDestroyed(HWND window) = 0;
    // The z-order changed: every top-level window of the desktop, topmost first.
    virtual void ZOrderChanged(const std::vector<TopLevelPlace>& topFirst) = 0;
    // A device context drawing into topLevel's surface at origin (the window's client origin
    // inside the top-level window), clipped to clip (in the window's client coordinates).
    // A null topLevel asks for the composed screen.
    virtual HDC AcquireDc(HWND window, HWND topLevel, POINT origin, const RECT& clip) = 0;
    virtual void ReleaseDc(HDC dc) = 0;
};

// Replaces the drawing service (never null). Not owned.
void SetWindowSurfaces(WindowSurfaces* surfaces);
WindowSurfaces* CurrentWindowSurfaces();

}  // namespace hostce
