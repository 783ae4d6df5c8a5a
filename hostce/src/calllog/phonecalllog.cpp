// The phone API's reading of the call log: entries newest first, strings on the local heap.
#include <hostce/kernel.h>
#include <hostce/phone.h>

#include <cstring>

#include "calllog/calllogdb.h"
#include "core/boundary.h"
#include "core/handles.h"
#include "device/device.h"

namespace hostce {

namespace {

// An open reading: the entries as they were when the log was opened, and the seek position.
struct CallLogReading {
    std::vector<CallLogEntry> entries;
    size_t position = 0;
};

HandleTable<CallLogReading>& Readings() {
    static auto* table = new HandleTable<CallLogReading>(HandleKind::CallLog);
    return *table;
}

// A local-heap copy, or null for an empty text; false when out of memory.
bool LocalCopy(const std::u16string& text, LPWSTR& out) {
    out = nullptr;
    if (text.empty()) return true;
    out = static_cast<LPWSTR>(LocalAlloc(0, (text.size() + 1) * sizeof(WCHAR)));
    if (!out) return false;
    std::memcpy(out, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    return true;
}

FILETIME Ft(int64_t units) { return FILETIME{DWORD(uint64_t(units)), DWORD(uint64_t(units) >> 32)}; }

}  // namespace

}  // namespace hostce

using namespace hostce;

HRESULT PhoneOpenCallLog(HANDLE* ph) {
    if (!ph) return E_INVALIDARG;
    *ph = nullptr;
    return Guarded<HRESULT>(E_OUTOFMEMORY, [&]() -> HRESULT {
        CallLogDb& log = Device::Current()->Service<CallLogDb>();
        if (!log.Ok()) return E_FAIL;
        auto reading = std::make_shared<CallLogReading>();
        reading->entries = log.NewestFirst();
        *ph = Readings().Insert(reading);
        return S_OK;
    });
}

HRESULT PhoneCloseCallLog(HANDLE h) { return Readings().Remove(h) ? S_OK : E_INVALIDARG; }

HRESULT PhoneGetCallLogEntry(HANDLE h, PCALLLOGENTRY pentry) {
    return Guarded<HRESULT>(E_OUTOFMEMORY, [&]() -> HRESULT {
        auto reading = Readings().Get(h);
        if (!reading || !pentry || pentry->cbSize != sizeof(CALLLOGENTRY)) return E_INVALIDARG;
        if (reading->position >= reading->entries.size()) return S_FALSE;
        const CallLogEntry& entry = reading->entries[reading->position];
        CALLLOGENTRY out{};
        out.cbSize = sizeof out;
        out.ftStartTime = Ft(entry.start);
        out.ftEndTime = Ft(entry.end);
        out.iom = IOM(entry.iom);
        out.fOutgoing = (entry.flags & kClogOutgoing) != 0;
        out.fConnected = (entry.flags & kClogConnected) != 0;
        out.fEnded = (entry.flags & kClogEnded) != 0;
        out.fRoam = (entry.flags & kClogRoam) != 0;
        out.cidt = CALLERIDTYPE(entry.callerIdType);
        if (!LocalCopy(entry.number, out.pszNumber) || !LocalCopy(entry.name, out.pszName) ||
            !LocalCopy(entry.nameType, out.pszNameType) || !LocalCopy(entry.note, out.pszNote)) {
            for (LPWSTR text : {out.pszNumber, out.pszName, out.pszNameType, out.pszNote}) LocalFree(text);
            return E_OUTOFMEMORY;
        }
        *pentry = out;
        ++reading->position;
        return S_OK;
    });
}

HRESULT PhoneSeekCallLog(HANDLE hdb, CALLLOGSEEK seek, DWORD iRecord, LPDWORD piRecord) {
    return Guarded<HRESULT>(E_OUTOFMEMORY, [&]() -> HRESULT {
        auto reading = Readings().Get(hdb);
        if (!reading) return E_INVALIDARG;
        int64_t count = int64_t(reading->entries.size());
        int64_t position = seek == CALLLOGSEEK_BEGINNING ? int64_t(iRecord)
                           : seek == CALLLOGSEEK_END     ? count - 1 - int64_t(iRecord)
                                                         : -1;
        if (position < 0 || position >= count) return E_FAIL;
        reading->position = size_t(position);
        if (piRecord) *piRecord = DWORD(position);
        return S_OK;
    });
}
