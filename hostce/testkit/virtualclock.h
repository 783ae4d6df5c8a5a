// The virtual clock of a test: while one exists the program's tick count, time and timers stand
// still unless the test advances them, the program sleeps or waits, or a read step is set.
#pragma once

#include <cstdint>

#include <hostce/time.h>

namespace hostce::test {

class VirtualClock {
public:
    // Starts at tick 1000 on 2026-01-05 09:00:00 UTC unless told otherwise.
    VirtualClock();
    VirtualClock(uint32_t ticks, const SYSTEMTIME& utc);
    ~VirtualClock();
    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;

    void Advance(uint32_t ms);
    // Every read of the tick count or the time moves the clock on by this much afterwards.
    void SetReadStep(uint32_t ms);
    void SetUtc(const SYSTEMTIME& utc);
    // Where the clock stands, without moving it.
    uint64_t Ticks() const;
};

// US Eastern time, for tests that must tell local time from UTC: bias 300 (UTC-5), daylight time
// (bias -60) from the second Sunday of March to the first Sunday of November at 2:00.
TIME_ZONE_INFORMATION EasternZone();

}  // namespace hostce::test
