// The SDL viewer of the device process.
#include "viewer/sdlviewer.h"
#include "viewer/sdlsound.h"

#include <SDL.h>
#include <hostce/gdi.h>
#include <hostce/viewer.h>
#include <hostce/win.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "gdi/surface.h"

namespace hostce {

namespace {

// The key column right of the screen is 96 pixels wide; each key is 40 high, with 6 between keys
// and at the column's edges.
constexpr int kKeyColumn = 96, kKeyHeight = 40, kKeyGap = 6;

// One key of the column: the code it sends, its face color and its label.
struct DrawnKey {
    uint32_t virtualKey;
    uint8_t r, g, b;
    const char16_t* label;
};
// Top to bottom: the soft keys, Talk, End, the arrows and Enter.
constexpr DrawnKey kKeys[] = {
    {0x70, 0x60, 0x60, 0x70, u"Soft left"}, {0x71, 0x60, 0x60, 0x70, u"Soft right"},
    {0x72, 0x20, 0xA0, 0x20, u"Talk"},      {0x73, 0xC0, 0x20, 0x20, u"End"},
    {0x26, 0x50, 0x58, 0x68, u"Up"},        {0x28, 0x50, 0x58, 0x68, u"Down"},
    {0x25, 0x50, 0x58, 0x68, u"Left"},      {0x27, 0x50, 0x58, 0x68, u"Right"},
    {0x0D, 0x80, 0x80, 0x20, u"OK"},
};
// Passed as a negative font height, which in GDI asks for a character height of 15 pixels rather
// than a cell height.
constexpr int kLabelHeight = 15;

// A key's face with its label, drawn once by the phone's own text drawing (24 bits, top-down).
std::shared_ptr<Surface> KeyFace(const DrawnKey& key, int width, int height) {
    // A null face leaves the key drawn in its plain color without a label.
    auto face = Surface::Allocate(width, height, 24, false);
    if (!face) return nullptr;
    HDC dc = CreateSurfaceDC(face, RECT{0, 0, width, height}, POINT{0, 0});
    if (!dc) return nullptr;
    RECT all{0, 0, width, height};
    HBRUSH paper = CreateSolidBrush(RGB(key.r, key.g, key.b));
    FillRect(dc, &all, paper);
    DeleteObject(paper);
    LOGFONTW logical{};
    logical.lfHeight = -kLabelHeight;
    logical.lfWeight = FW_BOLD;
    // sizeof of the literal counts its terminator, so the face name is copied together with its
    // end.
    std::memcpy(logical.lfFaceName, u"Tahoma", sizeof u"Tahoma");
    HFONT font = CreateFontIndirectW(&logical);
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0xFF, 0xFF, 0xFF));
    DrawTextW(dc, key.label, -1, &all, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // The old font goes back into the DC before the new one is deleted.
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return face;
}

// The phone's key of a key on the keyboard; '*' and '#' also as shifted 8 and 3.
uint32_t KeyOf(const SDL_Keysym& key) {
    constexpr uint32_t kStar = 0x77, kPound = 0x78;
    SDL_Keycode sym = key.sym;
    bool shifted = (key.mod & KMOD_SHIFT) != 0;
    // Star and pound are tested before the switch so that Shift+8 and Shift+3 are not read as the
    // digits.
    if (sym == SDLK_ASTERISK || sym == SDLK_KP_MULTIPLY || (shifted && sym == SDLK_8)) return kStar;
    if (sym == SDLK_HASH || (shifted && sym == SDLK_3)) return kPound;
    switch (sym) {
        // F1 to F4 send the codes of the soft keys, Talk and End in kKeys; the arrows and Return
        // send those of the drawn arrows and OK.
        case SDLK_F1:
            return 0x70;
        case SDLK_F2:
            return 0x71;
        case SDLK_F3:
            return 0x72;
        case SDLK_F4:
            return 0x73;
        case SDLK_UP:
            return 0x26;
        case SDLK_DOWN:
            return 0x28;
        case SDLK_LEFT:
            return 0x25;
        case SDLK_RIGHT:
            return 0x27;
        case SDLK_RETURN:
            return 0x0D;
        case SDLK_ESCAPE:
            return 0x1B;
    }
    // Letters give upper-case codes, so a and Shift+a are the same key; 0 means no phone key, and
    // callers drop it.
    if (sym >= SDLK_a && sym <= SDLK_z) return uint32_t('A' + (sym - SDLK_a));
    if (sym >= SDLK_0 && sym <= SDLK_9) return uint32_t('0' + (sym - SDLK_0));
    return 0;
}

// Handed to SetDeviceViewerMaker by InstallDeviceViewer.
std::unique_ptr<DeviceViewer> MakeViewer(int width, int height) { return SdlViewer::Open(width, height); }

}  // namespace

std::unique_ptr<SdlViewer> SdlViewer::Open(int width, int height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
    // Small screens are doubled: a 176 by 220 screen opens a window of 176*2+96 = 448 by 440.
    int scale = std::max(width, height) <= 320 ? 2 : 1;
    SDL_Window* window = SDL_CreateWindow("vesk phone", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          width * scale + kKeyColumn, height * scale, 0);
    if (!window) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    auto viewer = std::unique_ptr<SdlViewer>(new SdlViewer(window, width, height, scale));
    // Faces are built in kKeys order, so Draw finds each key's face at the same index.
    for (const auto& k : kKeys) {
        RECT r = viewer->KeyRect(k.virtualKey);
        viewer->faces_.push_back(KeyFace(k, int(r.right - r.left), int(r.bottom - r.top)));
    }
    // The first draw shows the key column on gray before any screen is presented.
    viewer->Draw();
    return viewer;
}

SdlViewer::SdlViewer(SDL_Window* window, int width, int height, int scale)
    : window_(window), width_(width), height_(height), scale_(scale) {}

SdlViewer::~SdlViewer() {
    // The window goes before the video subsystem that made it.
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // The last part of SDL to go ends SDL itself, which alone lets go of its bus connection.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    // SDL keeps data per thread (its last error) that only this frees on a thread SDL did not make.
    SDL_TLSCleanup();
}

RECT SdlViewer::KeyRect(uint32_t virtualKey) const {
    int left = width_ * scale_, top = kKeyGap;
    for (const auto& k : kKeys) {
        // Keys stack from the top. The third key, Talk, spans y 98 to 138, since 6 + 2 * (40 + 6)
        // = 98; its x starts 6 past the screen's right edge and runs 84 pixels.
        if (k.virtualKey == virtualKey) return RECT{left + kKeyGap, top, left + kKeyColumn - kKeyGap, top + kKeyHeight};
        top += kKeyHeight + kKeyGap;
    }
    // A code not in kKeys gets an empty rectangle.
    return RECT{};
}

void SdlViewer::Present(const Surface& screen) {
    // Only the pointer is kept, so the surface must outlive later redraws, which an expose event
    // can trigger in any Pump.
    last_ = &screen;
    Draw();
}

void SdlViewer::Draw() {
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    if (!target) return;
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0x30, 0x30, 0x30));
    // The composed screen is top-down RGB565, as SDL reads it.
    if (last_ && last_->bpp == 16 && !last_->bottomUp) {
        // Other formats are not shown and leave the screen area gray. The SDL surface wraps the
        // screen's own pixels, and the blit scales them by scale_.
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(last_->bits, last_->width, last_->height, 16,
                                                                 last_->stride, SDL_PIXELFORMAT_RGB565);
        if (source) {
            SDL_Rect to{0, 0, last_->width * scale_, last_->height * scale_};
            SDL_BlitScaled(source, nullptr, target, &to);
            SDL_FreeSurface(source);
        }
    }
    for (size_t i = 0; i < std::size(kKeys); ++i) {
        const DrawnKey& k = kKeys[i];
        RECT r = KeyRect(k.virtualKey);
        SDL_Rect key{int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top)};
        // The key's color fills first so that a key whose face failed still shows; the face then
        // covers the rectangle.
        SDL_FillRect(target, &key, SDL_MapRGB(target->format, k.r, k.g, k.b));
        const Surface* face = i < faces_.size() ? faces_[i].get() : nullptr;
        // BGR24 because the face's 24-bit pixels lie in memory as blue, green, red, the order GDI
        // keeps.
        SDL_Surface* label = face ? SDL_CreateRGBSurfaceWithFormatFrom(face->bits, face->width, face->height, 24,
                                                                       face->stride, SDL_PIXELFORMAT_BGR24)
                                  : nullptr;
        if (label) {
            SDL_BlitSurface(label, nullptr, target, &key);
            SDL_FreeSurface(label);
        }
    }
    // Nothing shows until the surface is pushed to the window.
    SDL_UpdateWindowSurface(window_);
}

uint32_t SdlViewer::PixelAt(int x, int y) const {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    // Outside the window, or with no surface, the result is 0.
    if (!surface || x < 0 || y < 0 || x >= surface->w || y >= surface->h) return 0;
    SDL_LockSurface(surface);
    const uint8_t* p =
        static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch + x * surface->format->BytesPerPixel;
    uint32_t pixel = 0;
    std::memcpy(&pixel, p, surface->format->BytesPerPixel);
    SDL_UnlockSurface(surface);
    uint8_t r, g, b;
    SDL_GetRGB(pixel, surface->format, &r, &g, &b);
    // Packed as 0xRRGGBB whatever the window's pixel format: pure red gives 0xFF0000.
    return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

bool SdlViewer::Pump(const std::function<void(uint32_t, bool)>& key,
                     const std::function<void(uint32_t, int, int)>& pen) {
    // Maps window pixels to screen pixels by dividing by scale_ and clamping to the screen, so
    // with scale 2, x = 351 gives 175; the result tells whether the point lay on the screen at
    // all.
    auto onScreen = [&](int x, int y, int& sx, int& sy) {
        sx = std::clamp(x / scale_, 0, width_ - 1);
        sy = std::clamp(y / scale_, 0, height_ - 1);
        return x >= 0 && y >= 0 && x < width_ * scale_ && y < height_ * scale_;
    };
    SDL_Event event;
    // Drains every pending event; only a quit request returns false.
    while (SDL_PollEvent(&event)) {
        int sx = 0, sy = 0;
        switch (event.type) {
            case SDL_QUIT:
                return false;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED) Draw();
                break;
            case SDL_KEYDOWN:
                // Key repeat is ignored, so holding a key sends one press and one release.
                if (event.key.repeat) break;
                if (uint32_t vk = KeyOf(event.key.keysym)) {
                    // Remembered by scancode so that the release reports the same code.
                    keysDown_[event.key.keysym.scancode] = vk;
                    // The second argument is true for a release and false for a press.
                    key(vk, false);
                }
                break;
            case SDL_KEYUP: {
                // The key comes up as the phone's key it went down as, whatever shift did since.
                auto down = keysDown_.find(event.key.keysym.scancode);
                // A release with no recorded press is mapped afresh.
                uint32_t vk = down != keysDown_.end() ? down->second : KeyOf(event.key.keysym);
                if (down != keysDown_.end()) keysDown_.erase(down);
                if (vk) key(vk, true);
                break;
            }
            case SDL_MOUSEBUTTONDOWN: {
                if (event.button.button != SDL_BUTTON_LEFT) break;
                int x = event.button.x, y = event.button.y;
                // A press on the screen starts the pen; anywhere else it may press a drawn key.
                if (onScreen(x, y, sx, sy)) {
                    penDown_ = true;
                    pen(WM_LBUTTONDOWN, sx, sy);
                    break;
                }
                for (const auto& k : kKeys) {
                    RECT r = KeyRect(k.virtualKey);
                    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
                        pressedKey_ = k.virtualKey;
                        key(pressedKey_, false);
                    }
                }
                break;
            }
            case SDL_MOUSEMOTION:
                if (!penDown_) break;
                // While the pen is down, moves off the screen are clamped to its edge rather than
                // dropped.
                onScreen(event.motion.x, event.motion.y, sx, sy);
                pen(WM_MOUSEMOVE, sx, sy);
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.button != SDL_BUTTON_LEFT) break;
                if (penDown_) {
                    onScreen(event.button.x, event.button.y, sx, sy);
                    pen(WM_LBUTTONUP, sx, sy);
                    penDown_ = false;
                }
                // A left button-up also releases a key that was pressed with the mouse, and
                // exchange clears it so that it is released only once.
                if (pressedKey_) key(std::exchange(pressedKey_, 0), true);
                break;
        }
    }
    return true;
}

}  // namespace hostce

// SDL opens the session bus when its video starts and, by design, never shuts the bus library
// down, which keeps a buffer of its own to the end: the leak checker of the test build is told
// that this one is the bus library's, not the program's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace hostce {

void InstallDeviceViewer() {
    // Both makers are registered together, so the device gets the SDL window and the SDL sound.
    SetDeviceViewerMaker(MakeViewer);
    SetDeviceSoundMaker(OpenSdlSound);
}

}  // namespace hostce
