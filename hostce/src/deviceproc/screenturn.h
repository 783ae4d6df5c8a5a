// The phone's screen turning: a new screen, the phone's own windows laid out on it, the viewer at
// the new size, and every program told, so that its full-screen windows take the new size and its
// windows hear of the change. A running phone keeps its class (the same two sides, as a real phone
// does): its programs chose their fonts and pictures for it when they started.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/wire.h"
#include "deviceproc/phonewindows.h"
#include "deviceproc/screencomposer.h"

namespace hostce {

class ScreenTurn {
public:
    using SendFn = std::function<bool(int fd, const wire::Writer& frame)>;
    using LogFn = std::function<void(const std::string&)>;
    // Puts the viewer, when there is one, at the new size.
    using ViewerFn = std::function<void(int width, int height)>;

    ScreenTurn(ScreenComposer& screen, PhoneWindows& windows, SendFn send, ViewerFn viewer, LogFn log)
        : screen_(screen),
          windows_(windows),
          send_(std::move(send)),
          viewer_(std::move(viewer)),
          log_(std::move(log)) {}

    // Turns the screen to width x height and tells the programs on the connections told; true
    // when the screen has that size now, false (the screen as it was) for a size it cannot turn to.
    bool Turn(int width, int height, const std::vector<int>& told);

private:
    ScreenComposer& screen_;
    PhoneWindows& windows_;
    SendFn send_;
    ViewerFn viewer_;
    LogFn log_;
};

}  // namespace hostce
