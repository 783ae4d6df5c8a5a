// Window surfaces in shared memory, composed by the device process.
#include "win/sharedscreen.h"

#include <unistd.h>

#include <algorithm>

#include <hostce/gdi.h>
#include <hostce/kernel.h>

#include "core/rect.h"
#include "gdi/composition.h"
#include "gdi/screenformat.h"
#include "gdi/sharedsurface.h"
#include "win/devicelink.h"

namespace hostce {

namespace {

using wire::Kind;
using wire::Reader;
using wire::Writer;

// The device composes 16-bit surfaces, the phone's depth.
constexpr int kSharedDepth = 16;

uint64_t Value(HWND window) { return reinterpret_cast<uint64_t>(window); }

}  // namespace

SharedScreen::~SharedScreen() {
    for (auto& [window, entry] : windows_)
        if (entry.fd >= 0) close(entry.fd);
}

void SharedScreen::TopLevelShown(HWND window, const RECT& rect) {
    std::lock_guard lock(mutex_);
    auto& entry = windows_[window];
    entry.rect = rect;
    Fit(window, entry);
}

void SharedScreen::TopLevelMoved(HWND window, const RECT& rect) {
    std::lock_guard lock(mutex_);
    auto& entry = windows_[window];
    entry.rect = rect;
    if (entry.surface) Fit(window, entry);
}

void SharedScreen::TopLevelDestroyed(HWND window) {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(window);
    if (it == windows_.end()) return;
    if (it->second.fd >= 0) close(it->second.fd);
    windows_.erase(it);
}

void SharedScreen::ZOrderChanged(const std::vector<TopLevelPlace>& topFirst) {
    std::lock_guard lock(mutex_);
    for (const auto& place : topFirst) {
        auto& entry = windows_[place.window];
        entry.rect = place.rect;
        if (entry.surface || place.visible) Fit(place.window, entry);
    }
}

HDC SharedScreen::AcquireDc(HWND, HWND topLevel, POINT origin, const RECT& clip) {
    std::lock_guard lock(mutex_);
    std::shared_ptr<Surface> surface;
    if (!topLevel) {
        // A DC of the screen has the screen's format at once; it takes its memory and copies the
        // device's screen only when a call first uses its pixels, so a DC asked for as a reference
        // costs neither.
        ScreenFormat format = CurrentScreenFormat();
        surface = std::make_shared<Surface>();
        surface->width = std::max(format.width, 1);
        surface->height = std::max(format.height, 1);
        surface->bpp = kSharedDepth;
        surface->stride = Surface::StrideFor(surface->width, kSharedDepth);
        return dcs_.HandOut(std::move(surface), nullptr, POINT{0, 0}, clip, [this](Surface& copy) {
            auto memory = Surface::Allocate(copy.width, copy.height, copy.bpp, copy.bottomUp);
            if (!memory) {
                // No memory for it: a DC of no pixels, that draws and reads nothing.
                copy.width = copy.height = copy.stride = 0;
                return;
            }
            copy.bits = memory->bits;
            copy.keep = memory->keep;
            CopyScreenInto(copy);
        });
    }
    auto& entry = windows_[topLevel];
    Fit(topLevel, entry);
    surface = entry.surface;
    return dcs_.HandOut(std::move(surface), topLevel, origin, clip);
}

void SharedScreen::ReleaseDc(HDC dc) {
    std::lock_guard lock(mutex_);
    auto handedOut = dcs_.TakeBack(dc);
    // What the DC could draw is composed again by the device.
    if (!handedOut || !handedOut->topLevel || IsEmpty(handedOut->area)) return;
    const RECT& a = handedOut->area;
    Writer damage(Kind::Damage, 0);
    damage.U64(Value(handedOut->topLevel)).U32(uint32_t(a.left)).U32(uint32_t(a.top));
    damage.U32(uint32_t(a.right)).U32(uint32_t(a.bottom));
    link_.Notify(damage);
}

void SharedScreen::Replay() {
    std::lock_guard lock(mutex_);
    for (const auto& [window, entry] : windows_)
        if (entry.surface) Tell(window, entry, false);
}

// Gives the window a shared surface of its size. A new size keeps the pixels it shares with the
// old one; a window's first surface takes, from the device, what lies beneath it once it shows.
void SharedScreen::Fit(HWND window, TopLevel& entry) {
    const RECT& r = entry.rect;
    int width = std::clamp<LONG>(r.right - r.left, 1, kMaxSharedSide);
    int height = std::clamp<LONG>(r.bottom - r.top, 1, kMaxSharedSide);
    if (entry.surface && entry.surface->width == width && entry.surface->height == height) return;
    int fd = -1;
    auto surface = NewSharedSurface(width, height, kSharedDepth, fd);
    if (!surface) return;  // the old surface stays, and only its part of the window shows
    bool fresh = !entry.surface;
    if (entry.surface) CopyOverlap(*surface, *entry.surface);
    if (entry.fd >= 0) close(entry.fd);
    entry.surface = std::move(surface);
    entry.fd = fd;
    Tell(window, entry, fresh);
}

void SharedScreen::Tell(HWND window, const TopLevel& entry, bool fresh) {
    Writer request(Kind::Surface, link_.NextSeq());
    request.U64(Value(window)).U32(uint32_t(entry.surface->width)).U32(uint32_t(entry.surface->height));
    request.U32(uint32_t(entry.surface->stride)).U32(fresh);
    std::vector<uint8_t> reply;
    int received = -1;
    link_.Call(request, reply, entry.fd, received);
    if (received >= 0) close(received);
}

// The composed screen as the device holds it now, copied into a screen DC's surface (the part both
// share, should the device's screen have another size); black while the device is away.
void SharedScreen::CopyScreenInto(Surface& copy) {
    std::vector<uint8_t> reply;
    int fd = -1;
    if (!link_.Call(Writer(Kind::ScreenPixels, link_.NextSeq()), reply, -1, fd) || fd < 0) {
        if (fd >= 0) close(fd);
        return;
    }
    Reader in(reply.data(), reply.size(), false);
    int width = int(in.U32()), height = int(in.U32()), stride = int(in.U32()), bpp = int(in.U32());
    auto screen = in.ok() ? MapSharedSurface(fd, width, height, bpp, stride, false) : nullptr;
    close(fd);
    if (screen) CopyOverlap(copy, *screen);
}

}  // namespace hostce
