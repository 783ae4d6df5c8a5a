// QorUnixToSystemTime: seconds to a UTC file time, to local file time, to calendar time.
#include "framework/qorunixtosystemtime.h"

HRESULT QorUnixToSystemTime(int32_t seconds, SYSTEMTIME* localTime) {
    if (!localTime) return E_INVALIDARG;
    int64_t units = int64_t(seconds) * 10000000 + 116444736000000000LL;
    FILETIME utc{DWORD(uint64_t(units)), DWORD(uint64_t(units) >> 32)}, local{};
    FileTimeToLocalFileTime(&utc, &local);
    FileTimeToSystemTime(&local, localTime);
    return S_OK;
}
