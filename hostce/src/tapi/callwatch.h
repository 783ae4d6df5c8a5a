// The phone's calls as the program's lines hear of them when the phone model runs in another
// program (the device process): a watch on the device's change bell that the program's one wait
// polls, which re-reads the call table and turns each incoming call that appeared, changed or
// went into the line events the phone model gives lines of its own program.
#pragma once

#include <memory>

namespace hostce {

class Device;

class CallWatch {
public:
    explicit CallWatch(Device& device);
    ~CallWatch();
    CallWatch(const CallWatch&) = delete;
    CallWatch& operator=(const CallWatch&) = delete;

    struct State;

private:
    std::shared_ptr<State> state_;
    int sourceId_ = 0;
};

}  // namespace hostce
