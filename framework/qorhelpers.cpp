// The framework's small system helpers.
#include "framework/qorhelpers.h"

#include <hostce/file.h>

int QorEndDialog(HWND dialog, INT_PTR result) {
    EndDialog(dialog, result);
    return 0;
}

// The attribute query is the existence test.
int QorFileExists(const WCHAR* path) { return GetFileAttributesW(path) != 0xFFFFFFFF ? 1 : 0; }

int QorIsHiRes() { return GetSystemMetrics(SM_CXICON) > 44 ? 1 : 0; }

int QorTrace(const WCHAR*, ...) { return 0; }

// Local time to file time, to UTC, less the units before 1970.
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

// Seconds to a UTC file time, to local file time, to calendar time.
HRESULT QorUnixToSystemTime(int32_t seconds, SYSTEMTIME* localTime) {
    if (!localTime) return E_INVALIDARG;
    int64_t units = int64_t(seconds) * 10000000 + 116444736000000000LL;
    FILETIME utc{DWORD(uint64_t(units)), DWORD(uint64_t(units) >> 32)}, local{};
    FileTimeToLocalFileTime(&utc, &local);
    FileTimeToSystemTime(&local, localTime);
    return S_OK;
}
