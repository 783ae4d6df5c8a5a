// The program's clock: host clocks, or a virtual clock that moves only when told to.
#include "core/clock.h"

#include <time.h>
#include <mutex>

namespace hostce {

namespace {

// The FILETIME of the Unix epoch, in 100-nanosecond units from 1601.
constexpr int64_t kUnixEpochFileTime = 116444736000000000LL;

struct State {
    std::mutex mutex;
    bool isVirtual = false;
    // In virtual mode ticks counts milliseconds and utc FILETIME units; step is the milliseconds
    // each ReadTicks or ReadUtcFileTime adds.
    uint64_t ticks = 0;
    int64_t utc = 0;
    uint32_t step = 0;
};

State& S() {
    static auto* state = new State;  // never destroyed: global objects may read the time at exit
    return *state;
}

uint64_t HostTicks() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000;
}

int64_t HostUtc() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return kUnixEpochFileTime + int64_t(ts.tv_sec) * 10000000 + ts.tv_nsec / 100;
}

// Keeps both virtual clocks in step: each millisecond adds 10000 to utc.
void Move(State& s, uint64_t ms) {
    s.ticks += ms;
    s.utc += int64_t(ms) * 10000;
}

}  // namespace

Clock& Clock::Get() {
    static Clock clock;
    return clock;
}

uint64_t Clock::Ticks() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.isVirtual ? s.ticks : HostTicks();
}

int64_t Clock::UtcFileTime() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.isVirtual ? s.utc : HostUtc();
}

uint64_t Clock::ReadTicks() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    if (!s.isVirtual) return HostTicks();
    // The value before the step is returned, and both clocks move. Example: with step 5 from 0,
    // reads give 0, 5, 10, and a ReadUtcFileTime between them also moves ticks by 5.
    uint64_t now = s.ticks;
    Move(s, s.step);
    return now;
}

int64_t Clock::ReadUtcFileTime() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    if (!s.isVirtual) return HostUtc();
    int64_t now = s.utc;
    Move(s, s.step);
    return now;
}

bool Clock::IsVirtual() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.isVirtual;
}

void Clock::UseVirtual(uint64_t ticks, int64_t utcFileTime) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.isVirtual = true;
    s.ticks = ticks;
    s.utc = utcFileTime;
    s.step = 0;
}

void Clock::UseReal() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    // The virtual values are kept but go unused until UseVirtual sets them again.
    s.isVirtual = false;
    s.step = 0;
}

void Clock::Advance(uint64_t ms) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    if (s.isVirtual) Move(s, ms);
}

void Clock::AdvanceTo(uint64_t ticks) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    // The clock only moves forward: an earlier ticks value is ignored, and utc moves by the same
    // difference.
    if (s.isVirtual && ticks > s.ticks) Move(s, ticks - s.ticks);
}

void Clock::SetUtcFileTime(int64_t utcFileTime) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    // Only utc changes and ticks stays; outside virtual mode the call has no effect.
    if (s.isVirtual) s.utc = utcFileTime;
}

void Clock::SetReadStep(uint32_t ms) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.step = ms;
}

void Clock::Sleep(uint32_t ms) {
    {
        auto& s = S();
        std::lock_guard lock(s.mutex);
        if (s.isVirtual) {
            Move(s, ms);
            return;
        }
    }
    // The lock is released before sleeping. When nanosleep is interrupted it writes the time still
    // left into ts, so the loop sleeps only the rest.
    timespec ts{time_t(ms / 1000), long(ms % 1000) * 1000000};
    while (nanosleep(&ts, &ts) != 0) {
    }
}

}  // namespace hostce
