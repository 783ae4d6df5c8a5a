// Delivery of the contacts store's change notifications: a watch on the device's change bell that
// the program's one wait polls, and the sessions whose logon windows are told when it rings.
#pragma once

#include <memory>

namespace hostce {

class Device;
class PoomSession;

class PimNotifier {
public:
    explicit PimNotifier(Device& device);
    ~PimNotifier();
    PimNotifier(const PimNotifier&) = delete;
    PimNotifier& operator=(const PimNotifier&) = delete;

    // Tells this session's window from now on; a session that goes away is forgotten.
    void Watch(const std::shared_ptr<PoomSession>& session);

    struct State;

private:
    std::shared_ptr<State> state_;
    int sourceId_ = 0;
};

}  // namespace hostce
