// The time calls: the tick count, sleeping, system and local time, file times and the device's
// time zone with its daylight rules.
#include <hostce/time.h>

#include <atomic>
#include <mutex>

#include <hostce/kernel.h>

#include "core/clock.h"
#include "core/waitsources.h"
#include "time/zonerules.h"
#include "time/zonestore.h"

namespace hostce {

namespace {

// The zone of a program that has no device store: kept in memory, UTC until set.
class MemoryZoneStore final : public ZoneStore {
public:
    // Returns a copy taken under the lock, so a concurrent Write is seen whole or not at all.
    TIME_ZONE_INFORMATION Read() override {
        std::lock_guard lock(mutex_);
        return zone_;
    }
    DWORD Write(const TIME_ZONE_INFORMATION& zone) override {
        std::lock_guard lock(mutex_);
        zone_ = zone;
        return ERROR_SUCCESS;
    }

private:
    std::mutex mutex_;
    // All zero: a bias of 0 and no daylight month, so the zone reads as UTC without daylight time
    // until it is written.
    TIME_ZONE_INFORMATION zone_{};
};

// Atomic so that installing a store and reading it may happen on different threads; it stays null
// until InstallZoneStore.
std::atomic<ZoneStore*> installedStore{nullptr};

// Read anew on each call, so a store installed or a zone written later applies to the next
// conversion.
TIME_ZONE_INFORMATION Zone() { return CurrentZoneStore().Read(); }

}  // namespace

void InstallZoneStore(ZoneStore* store) { installedStore.store(store); }

ZoneStore& CurrentZoneStore() {
    // An installed store wins. Otherwise the memory store is made on the first call and serves
    // every later call while none is installed.
    if (ZoneStore* store = installedStore.load()) return *store;
    static auto* memory = new MemoryZoneStore;  // never destroyed: time is read until the program ends
    return *memory;
}

}  // namespace hostce

using namespace hostce;

// The cast to DWORD keeps the low 32 bits of the clock's ticks.
DWORD GetTickCount() { return DWORD(Clock::Get().ReadTicks()); }

// A sleep is a wait: what the program holds back for its next wait goes first.
void Sleep(DWORD milliseconds) {
    RunBeforeWaitHooks();
    Clock::Get().Sleep(milliseconds);
}

void GetSystemTime(LPSYSTEMTIME time) {
    // A null pointer is ignored and sets no error.
    if (time) *time = FromUnits(Clock::Get().ReadUtcFileTime());
}

void GetLocalTime(LPSYSTEMTIME time) {
    if (time) *time = FromUnits(UtcToLocal(Zone(), Clock::Get().ReadUtcFileTime()));
}

void GetSystemTimeAsFileTime(LPFILETIME fileTime) {
    if (fileTime) *fileTime = File(Clock::Get().ReadUtcFileTime());
}

BOOL SetSystemTime(const SYSTEMTIME* time) {
    int64_t units;
    // ToUnits refuses out-of-range fields, such as a year outside 1601 to 30827 or February 30,
    // before the clock is asked whether it can be set.
    if (!time || !ToUnits(*time, units)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Only the virtual clock can be set; the host's clock belongs to the host.
    if (!Clock::Get().IsVirtual()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    Clock::Get().SetUtcFileTime(units);
    return TRUE;
}

BOOL SetLocalTime(const SYSTEMTIME* time) {
    int64_t units;
    if (!time || !ToUnits(*time, units)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The local time becomes UTC through the current zone, with a doubled hour read as daylight
    // time; SetSystemTime then makes the same clock check and sets its own error.
    SYSTEMTIME utc = FromUnits(LocalToUtc(Zone(), units));
    return SetSystemTime(&utc);
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* time, LPFILETIME fileTime) {
    int64_t units;
    if (!time || !fileTime || !ToUnits(*time, units)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *fileTime = File(units);
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME time) {
    // A file time with its top bit set is negative as units and is refused.
    if (!fileTime || !time || Units(*fileTime) < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *time = FromUnits(Units(*fileTime));
    return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* localFileTime, LPFILETIME fileTime) {
    if (!localFileTime || !fileTime || Units(*localFileTime) < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *fileTime = File(LocalToUtc(Zone(), Units(*localFileTime)));
    return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, LPFILETIME localFileTime) {
    if (!fileTime || !localFileTime || Units(*fileTime) < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *localFileTime = File(UtcToLocal(Zone(), Units(*fileTime)));
    return TRUE;
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
    // Compared as signed 64-bit counts of 100-ns units rather than half by half.
    int64_t x = Units(*a), y = Units(*b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION zone) {
    if (!zone) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return TIME_ZONE_ID_INVALID;
    }
    *zone = Zone();
    // A zone that lacks either transition month has no daylight time and reports UNKNOWN rather
    // than STANDARD.
    if (!HasDaylight(*zone)) return TIME_ZONE_ID_UNKNOWN;
    return IsDaylightUtc(*zone, Clock::Get().UtcFileTime()) ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

BOOL SetTimeZoneInformation(const TIME_ZONE_INFORMATION* zone) {
    if (!zone) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A nonzero result from the store is its error and is passed on as the last error.
    if (DWORD error = CurrentZoneStore().Write(*zone)) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}
