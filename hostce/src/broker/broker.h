// The notification broker of one device in this program: the registrations on registry values,
// and their delivery from the change journal, woken by the device's change bell, and from the
// clock as each minute begins.
#pragma once

#include <hostce/snapi.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "registry/registrystore.h"

namespace hostce {

class Device;

// One registration: which value, where its messages go, and on which condition.
struct BrokerWatch {
    int64_t root = 0;
    std::u16string path;  // as given; compared folded
    std::u16string name;
    HWND window = nullptr;
    UINT message = 0;
    DWORD userData = 0;
    std::optional<NOTIFICATIONCONDITION> condition;
    std::u16string targetText;  // the condition's string, copied
};

// Whether a change from old to fresh (either may be absent) is worth a message under the
// condition; the caller has already made sure the value really changed.
bool MeetsCondition(const BrokerWatch& watch, const std::optional<RegValue>& old, const std::optional<RegValue>& fresh);

class Broker {
public:
    explicit Broker(Device& device);
    ~Broker();
    Broker(const Broker&) = delete;
    Broker& operator=(const Broker&) = delete;

    // Registers the watch, remembering the value as it is now; returns its id (never 0), or 0
    // when the registry cannot be read.
    uint64_t Add(const BrokerWatch& watch);
    void Remove(uint64_t id);

    // The clock's minute: posts to the watches on "Time" and "Date" whose value moved on. False
    // when no such watch is left.
    bool ClockTicked();

    struct State;

private:
    std::shared_ptr<State> state_;
    int sourceId_ = 0;
};

}  // namespace hostce
