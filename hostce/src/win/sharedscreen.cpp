// Window surfaces in shared memory, composed by the device process.
#include "win/sharedscreen.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

#include <hostce/gdi.h>
#include <hostce/kernel.h>

#include "core/rect.h"
#include "core/waitsources.h"
#include "core/wireframes.h"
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

using Clock = std::chrono::steady_clock;

// A draw that comes this long after the last report is told at once, with all that was gathered,
// so a program that holds its DC through an animation shows a frame at least this often (the
// framework's animation frames are 22 ms apart), and a page of many small draws is one report.
constexpr auto kFrameGap = std::chrono::milliseconds(16);
// A finished picture (a block copy over a DC's whole area) is told at its end, unless the last
// report is younger than this: a loop that copies whole frames as fast as it can is not a report
// per frame.
constexpr auto kPictureGap = std::chrono::milliseconds(4);

}  // namespace

// What this program's window DCs drew that the device has not heard of yet, by top-level window.
class PendingDamage {
public:
    explicit PendingDamage(DeviceLink& link) : link_(&link) {}

    void Add(HWND topLevel, const RECT& area, bool picture) {
        std::lock_guard lock(mutex_);
        if (!link_) return;
        auto it = std::find_if(windows_.begin(), windows_.end(), [&](const auto& w) { return w.first == topLevel; });
        if (it == windows_.end())
            windows_.emplace_back(topLevel, area);
        else
            it->second = Union(it->second, area);
        Count();
        auto now = Clock::now();
        if (now - told_ >= kFrameGap || (picture && now - told_ >= kPictureGap)) TellLocked(now);
    }

    void Tell() {
        std::lock_guard lock(mutex_);
        if (!windows_.empty()) TellLocked(Clock::now());
    }

    void Forget(HWND topLevel) {
        std::lock_guard lock(mutex_);
        std::erase_if(windows_, [&](const auto& w) { return w.first == topLevel; });
        Count();
    }

    // The screen goes: what its DCs draw from now on is told nowhere.
    void Detach() {
        std::lock_guard lock(mutex_);
        link_ = nullptr;
        windows_.clear();
        Count();
    }

    // Damage of every program's screen in this process waits to be told (a quick test for the
    // hook that runs before every wait).
    static std::atomic<int>& Waiting() {
        static std::atomic<int> waiting{0};
        return waiting;
    }

private:
    void TellLocked(Clock::time_point now) {
        for (const auto& [window, a] : windows_) {
            link_->Notify(wire::Write(wire::Damage{Value(window), wire::Rect{a.left, a.top, a.right, a.bottom}}, 0));
        }
        windows_.clear();
        Count();
        told_ = now;
    }

    // Keeps this object counted in Waiting() while it holds damage (mutex_ held).
    void Count() {
        bool holds = !windows_.empty();
        if (holds == counted_) return;
        holds ? ++Waiting() : --Waiting();
        counted_ = holds;
    }

    std::mutex mutex_;
    DeviceLink* link_;
    std::vector<std::pair<HWND, RECT>> windows_;  // a few top-level windows at most
    bool counted_ = false;
    Clock::time_point told_{};
};

namespace {

struct LiveDamage {
    std::mutex mutex;
    std::vector<std::shared_ptr<PendingDamage>> all;
};

LiveDamage& Live() {
    static auto* live = new LiveDamage;
    return *live;
}

// Before a thread waits or sleeps, what the program drew reaches the screen: the device shows a
// program's last frame while it waits, and a sync that finds it idle finds it told.
void TellPendingDamage() {
    if (PendingDamage::Waiting().load() == 0) return;
    auto& live = Live();
    std::lock_guard lock(live.mutex);
    for (const auto& damage : live.all) damage->Tell();
}

}  // namespace

SharedScreen::SharedScreen(DeviceLink& link) : link_(link), damage_(std::make_shared<PendingDamage>(link)) {
    static std::once_flag hook;
    std::call_once(hook, [] { AddBeforeWaitHook(TellPendingDamage); });
    auto& live = Live();
    std::lock_guard lock(live.mutex);
    live.all.push_back(damage_);
}

SharedScreen::~SharedScreen() {
    {
        auto& live = Live();
        std::lock_guard lock(live.mutex);
        std::erase(live.all, damage_);
    }
    damage_->Detach();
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
    damage_->Forget(window);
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
    // Each drawing call on the DC adds what it wrote to the damage the device hears of.
    DrawnWatch drawn = [damage = damage_, topLevel](const RECT& area, bool picture) {
        damage->Add(topLevel, area, picture);
    };
    return dcs_.HandOut(std::move(surface), topLevel, origin, clip, {}, std::move(drawn));
}

void SharedScreen::ReleaseDc(HDC dc) {
    std::lock_guard lock(mutex_);
    // What the DC drew and the device has not heard of yet is told now.
    if (dcs_.TakeBack(dc)) damage_->Tell();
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
    const Surface& surface = *entry.surface;
    wire::Surface request{Value(window), uint32_t(surface.width), uint32_t(surface.height), uint32_t(surface.stride),
                          fresh};
    std::vector<uint8_t> reply;
    int received = -1;
    link_.Call(wire::Write(request, link_.NextSeq()), reply, entry.fd, received);
    if (received >= 0) close(received);
}

// The composed screen as the device holds it now, copied into a screen DC's surface (the part both
// share, should the device's screen have another size); black while the device is away.
void SharedScreen::CopyScreenInto(Surface& copy) {
    std::vector<uint8_t> reply;
    int fd = -1;
    if (!link_.Call(wire::Write(wire::ScreenPixels{}, link_.NextSeq()), reply, -1, fd) || fd < 0) {
        if (fd >= 0) close(fd);
        return;
    }
    wire::ScreenPixels::Answer pixels;
    auto screen = wire::ReadAnswer(reply, pixels) ? MapSharedSurface(fd, int(pixels.width), int(pixels.height),
                                                                     int(pixels.bpp), int(pixels.stride), false)
                                                  : nullptr;
    close(fd);
    if (screen) CopyOverlap(copy, *screen);
}

}  // namespace hostce
