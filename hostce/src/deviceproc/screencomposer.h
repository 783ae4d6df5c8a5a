// The phone's composed screen in the device process: every program's top-level windows, their
// surfaces mapped from the programs' shared memory, composed in the device's one z-order into a
// screen that is itself shared memory, for screenshots and GetDC(NULL) in any program.
//
// Composition follows damage: a program's report of what it drew recomposes that rectangle, and a
// window that moves, shows, hides, goes or changes its place in the order recomposes what it
// covered and covers. A window starts with what lies beneath it each time it shows, never with what
// it held when it was hidden, and so does the new part of a window that grew.
#pragma once

#include <hostce/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/desktopstate.h"
#include "gdi/composition.h"
#include "gdi/surface.h"

namespace hostce {

// A top-level window as the composer follows it.
struct ScreenWindow {
    uint64_t hwnd = 0;
    RECT rect{};  // on the screen
    bool visible = false;
};

class ScreenComposer {
public:
    // The screen of the device's format at 16 bits; Ready() is false when its memory cannot be had.
    ScreenComposer(int width, int height);
    ~ScreenComposer();
    ScreenComposer(const ScreenComposer&) = delete;
    ScreenComposer& operator=(const ScreenComposer&) = delete;

    bool Ready() const { return screen_ != nullptr; }
    const Surface& Screen() const { return *screen_; }
    // The screen's memfd, handed to whoever reads the screen.
    int ScreenFd() const { return screenFd_; }

    // The windows now, topmost first: what changed since the last call is composed again.
    void Follow(const std::vector<ScreenWindow>& topFirst);
    // The same for the desktop's windows as they stand.
    void Follow(const DesktopState& desktop);
    // A window's surface from its program (fd stays the caller's); false when it does not map. A
    // fresh surface takes what lies beneath its window when the window shows; any other (a new
    // size, a program telling a device that came back) keeps its picture while the window shows.
    bool Attach(uint64_t hwnd, int fd, int width, int height, int stride, bool fresh);
    // A fresh 16-bit surface the device process draws itself, for one of its own windows.
    bool Adopt(uint64_t hwnd, std::shared_ptr<Surface> surface);
    // The program drew in part of the window's surface.
    void Damaged(uint64_t hwnd, const RECT& onSurface);
    // A new screen of the size (a new memfd), composed whole from the windows; false, keeping the
    // old one, when its memory cannot be had.
    bool Resize(int width, int height);
    // Composes part of the screen from every visible window.
    void Compose(const RECT& area);
    // Counts the compositions, so a viewer can tell the screen changed.
    uint64_t Generation() const { return generation_; }

private:
    struct Entry {
        ScreenWindow place;
        std::shared_ptr<Surface> surface;
        bool filled = false;  // has taken what lay beneath it since it last showed
    };

    std::vector<Layer> LayersBeneath(uint64_t hwnd);
    std::vector<Layer> VisibleLayers();
    void FillFromBeneath(Entry& entry);
    void Take(Entry& entry, std::shared_ptr<Surface> surface, bool fresh);
    void FillGrownPart(Entry& entry, int oldWidth, int oldHeight);

    std::shared_ptr<Surface> screen_;
    int screenFd_ = -1;
    std::map<uint64_t, Entry> entries_;
    std::vector<uint64_t> order_;  // topmost first
    uint64_t generation_ = 0;
};

}  // namespace hostce
