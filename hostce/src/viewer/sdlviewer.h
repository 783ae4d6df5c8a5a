// The SDL viewer: the composed screen at 2x for the small screens (240 x 320 and lying down) and
// 1x for the others, and beside it a column of the phone's keys (the soft keys, Talk, End, the
// arrows and Enter), each labelled and clickable. The keyboard plays the keys: F1 and F2 the soft
// keys, F3 Talk, F4 End, the arrows, Enter, Escape, letters, digits, '*' and '#'.
#pragma once

#include <hostce/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "deviceproc/deviceviewer.h"

struct SDL_Window;

namespace hostce {

class SdlViewer final : public DeviceViewer {
public:
    // Null when SDL has no video (no display, or no driver).
    static std::unique_ptr<SdlViewer> Open(int width, int height);
    ~SdlViewer() override;

    void Present(const Surface& screen) override;
    bool Pump(const std::function<void(uint32_t, bool)>& key,
              const std::function<void(uint32_t, int, int)>& pen) override;

    int Scale() const { return scale_; }
    // Where the key (its virtual key) is drawn in the window; empty for a key not drawn.
    RECT KeyRect(uint32_t virtualKey) const;
    // The window's pixel as 0xRRGGBB, as last presented.
    uint32_t PixelAt(int x, int y) const;

private:
    SdlViewer(SDL_Window* window, int width, int height, int scale);
    void Draw();

    SDL_Window* window_;
    int width_, height_, scale_;
    const Surface* last_ = nullptr;
    std::vector<std::shared_ptr<Surface>> faces_;  // each key with its label, in the column's order
    bool penDown_ = false;
    uint32_t pressedKey_ = 0;
    std::map<int, uint32_t> keysDown_;  // the phone's key of each keyboard key held, by scan code
};

}  // namespace hostce
