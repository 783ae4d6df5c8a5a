// The phone API's reading of the call log: entries newest first, strings on the local heap. A
// reading holds the calls there were when it was opened and fetches them a page at a time, so the
// newest few of a long log cost what they are.
#include <hostce/kernel.h>
#include <hostce/phone.h>

#include <algorithm>
#include <cstring>

#include "calllog/calllogrecords.h"
#include "core/boundary.h"
#include "core/handles.h"
#include "device/device.h"

namespace hostce {

namespace {

// An open reading: the newest oid when the log was opened, the seek position, the page of entries
// fetched last (starting at pageStart), and the number of entries once a seek needed it.
struct CallLogReading {
    int64_t lastOid = 0;
    size_t position = 0;
    std::vector<CallLogDb::Keyed> page;
    size_t pageStart = 0;
    int64_t count = -1;
};

// The entry at the reading's position, fetching its page when needed; null past the end. Reading on
// from a page continues behind its last entry, and the pages grow as a reading goes on.
const CallLogEntry* EntryAt(CallLogDb& log, CallLogReading& reading) {
    size_t at = reading.position;
    if (at < reading.pageStart || at >= reading.pageStart + reading.page.size()) {
        constexpr size_t kFirstPage = 128, kLargestPage = 4096;
        size_t limit = std::min(kLargestPage, std::max(kFirstPage, reading.page.size() * 2));
        bool follows = !reading.page.empty() && at == reading.pageStart + reading.page.size();
        CallLogDb::Key last = follows ? reading.page.back().key : CallLogDb::Key{};
        reading.page = log.NewestFirst(reading.lastOid, follows ? &last : nullptr, int64_t(at), int64_t(limit));
        reading.pageStart = at;
        if (reading.page.empty()) return nullptr;
    }
    return &reading.page[at - reading.pageStart].entry;
}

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
        reading->lastOid = log.LastOid();
        *ph = Readings().Insert(reading);
        return S_OK;
    });
}

HRESULT PhoneCloseCallLog(HANDLE h) { return Readings().Remove(h) ? S_OK : E_INVALIDARG; }

HRESULT PhoneGetCallLogEntry(HANDLE h, PCALLLOGENTRY pentry) {
    return Guarded<HRESULT>(E_OUTOFMEMORY, [&]() -> HRESULT {
        auto reading = Readings().Get(h);
        if (!reading || !pentry || pentry->cbSize != sizeof(CALLLOGENTRY)) return E_INVALIDARG;
        CallLogDb& log = Device::Current()->Service<CallLogDb>();
        const CallLogEntry* found = EntryAt(log, *reading);
        if (!found) return S_FALSE;
        const CallLogEntry& entry = *found;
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
        if (reading->count < 0)
            reading->count = Device::Current()->Service<CallLogDb>().CountNewestFirst(reading->lastOid);
        int64_t count = reading->count;
        int64_t position = seek == CALLLOGSEEK_BEGINNING ? int64_t(iRecord)
                           : seek == CALLLOGSEEK_END     ? count - 1 - int64_t(iRecord)
                                                         : -1;
        if (position < 0 || position >= count) return E_FAIL;
        reading->position = size_t(position);
        if (piRecord) *piRecord = DWORD(position);
        return S_OK;
    });
}
