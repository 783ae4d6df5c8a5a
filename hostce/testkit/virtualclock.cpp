// The test kit's virtual clock.
#include "virtualclock.h"

#include "core/clock.h"

namespace hostce::test {

namespace {

// Joins the two FILETIME halves into one signed count of 100-ns units. If the conversion fails,
// the result ignores the failure and is 0.
int64_t Units(const SYSTEMTIME& utc) {
    FILETIME f{};
    SystemTimeToFileTime(&utc, &f);
    return int64_t((uint64_t(f.dwHighDateTime) << 32) | f.dwLowDateTime);
}

}  // namespace

// Fields in SYSTEMTIME order: year, month, day of week, day, hour, minute, second, millisecond.
VirtualClock::VirtualClock() : VirtualClock(1000, SYSTEMTIME{2026, 1, 1, 5, 9, 0, 0, 0}) {}

// Puts the shared Clock into virtual mode; the destructor puts it back to real time.
VirtualClock::VirtualClock(uint32_t ticks, const SYSTEMTIME& utc) { Clock::Get().UseVirtual(ticks, Units(utc)); }

VirtualClock::~VirtualClock() { Clock::Get().UseReal(); }

void VirtualClock::Advance(uint32_t ms) { Clock::Get().Advance(ms); }
void VirtualClock::SetReadStep(uint32_t ms) { Clock::Get().SetReadStep(ms); }
void VirtualClock::SetUtc(const SYSTEMTIME& utc) { Clock::Get().SetUtcFileTime(Units(utc)); }
uint64_t VirtualClock::Ticks() const { return Clock::Get().Ticks(); }

TIME_ZONE_INFORMATION EasternZone() {
    TIME_ZONE_INFORMATION zone{};
    zone.Bias = 300;
    zone.DaylightBias = -60;
    // A year of 0 makes the date a yearly rule. Day of week 0 is Sunday, and wDay is which
    // occurrence in the month, so 1 means the first and 2 the second.
    zone.StandardDate = SYSTEMTIME{0, 11, 0, 1, 2, 0, 0, 0};
    zone.DaylightDate = SYSTEMTIME{0, 3, 0, 2, 2, 0, 0, 0};
    return zone;
}

}  // namespace hostce::test
