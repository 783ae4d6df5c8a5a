// QorSystemTimeToUnix: local time to file time, to UTC, less the units before 1970.
#include "framework/qorsystemtimetounix.h"

HRESULT QorSystemTimeToUnix(const SYSTEMTIME* localTime, int32_t* seconds) {
    if (!seconds) return E_INVALIDARG;
    FILETIME local{}, utc{};
    if (!localTime || !SystemTimeToFileTime(localTime, &local) || !LocalFileTimeToFileTime(&local, &utc)) {
        *seconds = 0;
        return S_OK;
    }
    int64_t units = int64_t((uint64_t(utc.dwHighDateTime) << 32) | utc.dwLowDateTime);
    // Signed division truncates toward zero, also for times before 1970.
    int64_t since1970 = (units - 116444736000000000LL) / 10000000;
    *seconds = int32_t(uint32_t(uint64_t(since1970)));
    return S_OK;
}
