// The one clock of a program: the tick count and the UTC time that every timer, wait and time call
// reads. It runs on the host's clocks in a program and on a virtual clock in tests.
#pragma once

#include <cstdint>

namespace hostce {

// Times are kept wide here: ticks as 64-bit milliseconds, UTC as 100-ns units since 1601-01-01.
// The phone's 32-bit tick count is the low half of Ticks().
class Clock {
public:
    static Clock& Get();

    // What the stand-in reads for its own timing (timers, wait deadlines): never moves the clock.
    uint64_t Ticks();
    int64_t UtcFileTime();
    // What a program reads through the time calls: in virtual mode the read step follows each read,
    // so a loop that polls the time moves on.
    uint64_t ReadTicks();
    int64_t ReadUtcFileTime();

    bool IsVirtual();
    // Switches to a virtual clock standing at these values; UseReal goes back to the host's clocks.
    void UseVirtual(uint64_t ticks, int64_t utcFileTime);
    void UseReal();
    // Virtual mode only: moves ticks and UTC together; a target before now leaves the clock alone.
    void Advance(uint64_t ms);
    void AdvanceTo(uint64_t ticks);
    void SetUtcFileTime(int64_t utcFileTime);
    void SetReadStep(uint32_t ms);

    // Sleep: real time on the host's clock, a jump on the virtual one.
    void Sleep(uint32_t ms);
};

}  // namespace hostce
