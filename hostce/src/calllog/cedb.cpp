// The database calls over the call log: the volume "\pim.vol" and its database "clog.db".
#include <hostce/crt.h>
#include <hostce/kernel.h>
#include <hostce/windbase.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "calllog/calllogrecords.h"
#include "core/boundary.h"
#include "core/handles.h"
#include "device/device.h"

namespace hostce {

namespace {

// The volume GUID a successful mount hands out; IsPimVolume compares it field by field, and it is
// the one volume these calls accept.
constexpr CEGUID kPimVolume = {0x56534B50, 0x494D0001, 0, 0};
// The one database oid: CeOpenDatabaseEx2 accepts it, or the name below, and writes it back.
constexpr CEOID kClogDatabaseOid = 0x00C10600;
constexpr char16_t kClogDatabaseName[] = u"clog.db";

// Shared by all threads: each successful CeMountDBVol adds one, each CeUnmountDBVol takes one
// away, and the calls that take a volume need the count above zero.
struct Mounts {
    std::mutex mutex;
    int count = 0;  // the volume stays mounted while a mount is not undone
};

Mounts& VolumeMounts() {
    // Allocated once and never deleted, so it stays usable even while statics are being destroyed.
    static auto* mounts = new Mounts;
    return *mounts;
}

bool IsPimVolume(const CEGUID* guid) {
    return guid && guid->Data1 == kPimVolume.Data1 && guid->Data2 == kPimVolume.Data2 &&
           guid->Data3 == kPimVolume.Data3 && guid->Data4 == kPimVolume.Data4;
}

// True only for the pim volume GUID, and only while its mount count is above zero.
bool Mounted(const CEGUID* guid) {
    if (!IsPimVolume(guid)) return false;
    auto& mounts = VolumeMounts();
    std::lock_guard lock(mounts.mutex);
    return mounts.count > 0;
}

// An open database: its flags and the current position, the first record whose oid is not below
// `at` (records are in the order they were made, so a deleted current record leaves the position
// on the one after it).
struct OpenDatabase {
    // Only CEDB_AUTOINCREMENT is ever tested, in CeReadRecordPropsEx.
    DWORD flags = 0;
    // Starts at 0, so the first lower_bound finds the lowest oid; INT64_MAX puts the position past
    // the end.
    int64_t at = 0;
};

HandleTable<OpenDatabase>& Databases() {
    static auto* table = new HandleTable<OpenDatabase>(HandleKind::Database);
    return *table;
}

// The current device's call log, the same service the phone API reads.
CallLogDb& Log() { return Device::Current()->Service<CallLogDb>(); }

// Bytes a value needs after the CEPROPVAL array. A string needs its characters plus a terminator,
// e.g. "abc" needs 8, and a blob its size. Other types need 0, since their value fits inside the
// CEPROPVAL.
size_t ValueBytes(const DbProp& prop) {
    switch (TypeFromPropID(prop.id)) {
        case CEVT_LPWSTR:
            return (prop.text.size() + 1) * sizeof(WCHAR);
        case CEVT_BLOB:
            return prop.blob.size();
        default:
            return 0;
    }
}

// Rounds up to a multiple of 8: 0 stays 0, 8 stays 8, 9 becomes 16.
size_t Aligned(size_t bytes) { return (bytes + 7) & ~size_t(7); }

}  // namespace

}  // namespace hostce

using namespace hostce;

// Only pim.vol is accepted, case-insensitively, with or without a leading backslash. OPEN_EXISTING
// needs the file and CREATE_NEW needs it absent; other flags do not test for it. Each success adds
// a mount, so n mounts need n unmounts.
BOOL CeMountDBVol(PCEGUID pGuid, LPCWSTR lpszVol, DWORD dwFlags) {
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        if (!pGuid || !lpszVol) return Fail(ERROR_INVALID_PARAMETER, FALSE);
        const WCHAR* name = lpszVol[0] == u'\\' ? lpszVol + 1 : lpszVol;
        if (_wcsicmp(name, u"pim.vol") != 0) return Fail(ERROR_FILE_NOT_FOUND, FALSE);
        struct stat info {};
        bool exists = stat((Device::Current()->FsRoot() + "/pim.vol").c_str(), &info) == 0;
        if (dwFlags == OPEN_EXISTING && !exists) return Fail(ERROR_FILE_NOT_FOUND, FALSE);
        if (dwFlags == CREATE_NEW && exists) return Fail(ERROR_ALREADY_EXISTS, FALSE);
        if (!Log().Ok()) return Fail(ERROR_CANTOPEN, FALSE);
        auto& mounts = VolumeMounts();
        std::lock_guard lock(mounts.mutex);
        ++mounts.count;
        *pGuid = kPimVolume;
        return TRUE;
    });
}

// The volume options are ignored.
BOOL CeMountDBVolEx(PCEGUID pGuid, LPCWSTR lpszVol, CEVOLUMEOPTIONS*, DWORD dwFlags) {
    return CeMountDBVol(pGuid, lpszVol, dwFlags);
}

BOOL CeUnmountDBVol(PCEGUID pGuid) {
    if (!IsPimVolume(pGuid)) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    auto& mounts = VolumeMounts();
    std::lock_guard lock(mounts.mutex);
    // Unmounting more often than mounted fails, rather than letting the count go below zero.
    if (mounts.count == 0) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    --mounts.count;
    return TRUE;
}

// Nothing is written; the call only checks that the volume is mounted.
BOOL CeFlushDBVol(PCEGUID pGuid) { return Mounted(pGuid) ? TRUE : Fail(ERROR_INVALID_PARAMETER, FALSE); }

// Opens by oid when poid points at a nonzero oid, and by name otherwise. Each open gets its own
// OpenDatabase, so every handle has its own position.
HANDLE CeOpenDatabaseEx2(PCEGUID pGuid, PCEOID poid, LPCWSTR lpszName, SORTORDERSPECEX* pSort, DWORD dwFlags,
                         CENOTIFYREQUEST*) {
    return Guarded<HANDLE>(INVALID_HANDLE_VALUE, [&]() -> HANDLE {
        if (!Mounted(pGuid)) return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
        if (pSort) return Fail(ERROR_NOT_SUPPORTED, INVALID_HANDLE_VALUE);  // records come in the order made
        // A zero *poid falls back to the name, and either way the found oid is written back
        // through poid.
        bool byOid = poid && *poid != 0;
        if (byOid ? *poid != kClogDatabaseOid : !lpszName || _wcsicmp(lpszName, kClogDatabaseName) != 0) {
            return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
        }
        if (poid) *poid = kClogDatabaseOid;
        auto open = std::make_shared<OpenDatabase>();
        open->flags = dwFlags;
        return Databases().Insert(open);
    });
}

HANDLE CeOpenDatabaseInSession(HANDLE, PCEGUID pGuid, PCEOID poid, LPCWSTR lpszName, SORTORDERSPECEX* pSort,
                               DWORD dwFlags, CENOTIFYREQUEST* pRequest) {
    return CeOpenDatabaseEx2(pGuid, poid, lpszName, pSort, dwFlags, pRequest);
}

BOOL CeGetDBInformationByHandle(HANDLE hDbase, LPBY_HANDLE_DB_INFORMATION info) {
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        if (!Databases().Get(hDbase)) return Fail(ERROR_INVALID_HANDLE, FALSE);
        // The caller must set wVersion before the call.
        if (!info || info->wVersion != BY_HANDLE_DB_INFORMATION_VERSION) return Fail(ERROR_INVALID_PARAMETER, FALSE);
        CallLogDb& log = Log();
        // Fail with 0 reports failure without an error code, as the Faults comment in the header
        // describes.
        if (log.faults.information) return Fail(0, FALSE);
        int64_t count = log.Count();
        if (count < 0) return Fail(ERROR_CANTREAD, FALSE);
        // Clears everything after the first WORD, which keeps the version the caller set.
        std::memset(reinterpret_cast<BYTE*>(info) + sizeof(WORD), 0, sizeof *info - sizeof(WORD));
        info->guidVol = kPimVolume;
        info->oidDbase = kClogDatabaseOid;
        info->infDatabase.wVersion = 2;
        // sizeof covers the array's terminator, so the copied name ends with one.
        std::memcpy(info->infDatabase.szDbaseName, kClogDatabaseName, sizeof kClogDatabaseName);
        info->infDatabase.dwNumRecords = DWORD(count);
        return TRUE;
    });
}

// Positions are indexes into the ascending oid list, taken fresh on each call. BEGINNING uses
// dwValue as the index, END counts back from the last record (0 is the last), and CEOID looks for
// that exact oid. CURRENT adds dwValue read as a signed LONG, so 0xFFFFFFFF steps back one. E.g.
// oids [3, 5, 9] with at 5 make current 1, and CURRENT with -1 lands on oid 3.
CEOID CeSeekDatabaseEx(HANDLE hDatabase, DWORD dwSeekType, DWORD dwValue, WORD, LPDWORD lpdwIndex) {
    return Guarded<CEOID>(CEOID(0), [&]() -> CEOID {
        auto open = Databases().Get(hDatabase);
        if (!open) return Fail(ERROR_INVALID_HANDLE, CEOID(0));
        std::vector<int64_t> oids = Log().Oids();
        int64_t n = int64_t(oids.size());
        // The index of the first oid not below at; with at at INT64_MAX this is n.
        int64_t current = std::lower_bound(oids.begin(), oids.end(), open->at) - oids.begin();
        int64_t index = -1;
        switch (dwSeekType) {
            case CEDB_SEEK_BEGINNING:
                index = int64_t(dwValue);
                break;
            case CEDB_SEEK_CURRENT:
                index = current + LONG(dwValue);
                break;
            case CEDB_SEEK_END:
                index = n - 1 - int64_t(dwValue);
                break;
            case CEDB_SEEK_CEOID: {
                auto found = std::find(oids.begin(), oids.end(), int64_t(dwValue));
                index = found == oids.end() ? -1 : found - oids.begin();
                break;
            }
            default:
                return Fail(ERROR_INVALID_PARAMETER, CEOID(0));
        }
        if (index < 0 || index >= n) {
            open->at = INT64_MAX;  // a seek that finds nothing leaves the position at the end
            return Fail(ERROR_NO_MORE_ITEMS, CEOID(0));
        }
        // The position is kept as an oid, not an index, so records added or deleted before it do
        // not move it off this record.
        open->at = oids[size_t(index)];
        if (lpdwIndex) *lpdwIndex = DWORD(index);
        return CEOID(oids[size_t(index)]);
    });
}

// Reads the first record whose oid is not below the position. The buffer holds the CEPROPVAL
// array, then each string or blob value at an 8-aligned offset after it. The position moves on
// only with CEDB_AUTOINCREMENT.
CEOID CeReadRecordPropsEx(HANDLE hDbase, DWORD dwFlags, LPWORD lpcPropID, CEPROPID* rgPropID, LPBYTE* lplpBuffer,
                          LPDWORD lpcbBuffer, HANDLE hHeap) {
    return Guarded<CEOID>(CEOID(0), [&]() -> CEOID {
        auto open = Databases().Get(hDbase);
        if (!open) return Fail(ERROR_INVALID_HANDLE, CEOID(0));
        if (!lpcPropID || !lplpBuffer || !lpcbBuffer) return Fail(ERROR_INVALID_PARAMETER, CEOID(0));
        std::vector<int64_t> oids = Log().Oids();
        auto at = std::lower_bound(oids.begin(), oids.end(), open->at);
        if (at == oids.end()) return Fail(ERROR_NO_MORE_ITEMS, CEOID(0));
        int64_t oid = *at;
        auto record = Log().Record(oid);
        // A record deleted between Oids and Record reads as the end.
        if (!record) return Fail(ERROR_NO_MORE_ITEMS, CEOID(0));

        // The values asked for (every one without a list), a missing one flagged as not found.
        std::vector<DbProp> values;
        std::vector<bool> found;
        if (!rgPropID) {
            values = *record;
            found.assign(values.size(), true);
        } else {
            for (WORD i = 0; i < *lpcPropID; ++i) {
                auto it =
                    std::find_if(record->begin(), record->end(), [&](const DbProp& p) { return p.id == rgPropID[i]; });
                // A missing property becomes a DbProp holding only its id, flagged as not found
                // below.
                values.push_back(it == record->end() ? DbProp{rgPropID[i]} : *it);
                found.push_back(it != record->end());
            }
        }
        // E.g. a string "ab" (6 bytes, aligned to 8) and an integer need 2 * sizeof(CEPROPVAL) +
        // 8.
        size_t bytes = values.size() * sizeof(CEPROPVAL);
        for (const DbProp& value : values) bytes += Aligned(ValueBytes(value));
        // Asking for no values still needs a one-byte buffer, so a null buffer still gets
        // allocated.
        if (bytes == 0) bytes = 1;
        // Without CEDB_ALLOWREALLOC, the needed size is returned through lpcbBuffer. With it, the
        // buffer grows on hHeap, or on the local heap when hHeap is null, and both pointer and
        // size are replaced.
        if (!*lplpBuffer || *lpcbBuffer < bytes) {
            if (!(dwFlags & CEDB_ALLOWREALLOC)) {
                *lpcbBuffer = DWORD(bytes);
                return Fail(ERROR_INSUFFICIENT_BUFFER, CEOID(0));
            }
            void* grown = nullptr;
            if (hHeap) {
                grown = *lplpBuffer ? HeapReAlloc(hHeap, 0, *lplpBuffer, bytes) : HeapAlloc(hHeap, 0, bytes);
            } else {
                grown = *lplpBuffer ? LocalReAlloc(*lplpBuffer, bytes, 0) : LocalAlloc(0, bytes);
            }
            if (!grown) return Fail(ERROR_NOT_ENOUGH_MEMORY, CEOID(0));
            *lplpBuffer = static_cast<LPBYTE>(grown);
            *lpcbBuffer = DWORD(bytes);
        }
        auto* props = reinterpret_cast<CEPROPVAL*>(*lplpBuffer);
        BYTE* data = *lplpBuffer + values.size() * sizeof(CEPROPVAL);
        for (size_t i = 0; i < values.size(); ++i) {
            const DbProp& value = values[i];
            CEPROPVAL& out = props[i];
            // Zeroed so flags and unused union bytes read as 0.
            std::memset(&out, 0, sizeof out);
            out.propid = value.id;
            if (!found[i]) {
                out.wFlags = CEDB_PROPNOTFOUND;
                continue;
            }
            size_t size = ValueBytes(value);
            switch (TypeFromPropID(value.id)) {
                case CEVT_LPWSTR:
                    // size includes the terminator, which c_str supplies.
                    std::memcpy(data, value.text.c_str(), size);
                    out.val.lpwstr = reinterpret_cast<LPWSTR>(data);
                    break;
                case CEVT_BLOB:
                    std::memcpy(data, value.blob.data(), size);
                    out.val.blob.dwCount = DWORD(size);
                    out.val.blob.lpb = data;
                    break;
                case CEVT_FILETIME:
                    // The 64-bit count is split into its low and high 32 bits.
                    out.val.filetime.dwLowDateTime = DWORD(uint64_t(value.number));
                    out.val.filetime.dwHighDateTime = DWORD(uint64_t(value.number) >> 32);
                    break;
                case CEVT_R8:
                    out.val.dblVal = value.real;
                    break;
                case CEVT_I2:
                case CEVT_UI2:
                    out.val.uiVal = USHORT(value.number);
                    break;
                default:
                    out.val.ulVal = ULONG(value.number);
                    break;
            }
            // Advances by the same aligned sizes that were summed into bytes, so the data stays
            // inside the buffer.
            data += Aligned(size);
        }
        *lpcPropID = WORD(values.size());
        // Moving to oid + 1 lets the next lower_bound skip to the next oid that still exists.
        if (open->flags & CEDB_AUTOINCREMENT) open->at = oid + 1;
        return CEOID(oid);
    });
}

// Each CEPROPVAL becomes a DbProp according to its type bits, and ones flagged CEDB_PROPDELETE are
// skipped. An unsupported type fails the whole call before anything is written. An oidRecord of 0
// creates a record.
CEOID CeWriteRecordProps(HANDLE hDbase, CEOID oidRecord, WORD cPropID, CEPROPVAL* rgPropVal) {
    return Guarded<CEOID>(CEOID(0), [&]() -> CEOID {
        if (!Databases().Get(hDbase)) return Fail(ERROR_INVALID_HANDLE, CEOID(0));
        if (cPropID && !rgPropVal) return Fail(ERROR_INVALID_PARAMETER, CEOID(0));
        std::vector<DbProp> props;
        for (WORD i = 0; i < cPropID; ++i) {
            const CEPROPVAL& in = rgPropVal[i];
            if (in.wFlags & CEDB_PROPDELETE) continue;
            DbProp prop;
            prop.id = in.propid;
            switch (TypeFromPropID(in.propid)) {
                case CEVT_LPWSTR:
                    // A null string is stored as empty.
                    prop.text = in.val.lpwstr ? in.val.lpwstr : u"";
                    break;
                case CEVT_BLOB:
                    if (in.val.blob.lpb)
                        prop.blob.assign(reinterpret_cast<const char*>(in.val.blob.lpb), in.val.blob.dwCount);
                    break;
                case CEVT_FILETIME:
                    prop.number =
                        int64_t((uint64_t(in.val.filetime.dwHighDateTime) << 32) | in.val.filetime.dwLowDateTime);
                    break;
                case CEVT_R8:
                    prop.real = in.val.dblVal;
                    break;
                case CEVT_I2:
                    prop.number = in.val.iVal;
                    break;
                case CEVT_UI2:
                    prop.number = in.val.uiVal;
                    break;
                case CEVT_I4:
                    prop.number = in.val.lVal;
                    break;
                case CEVT_UI4:
                case CEVT_BOOL:
                    prop.number = in.val.ulVal;
                    break;
                default:
                    return Fail(ERROR_INVALID_PARAMETER, CEOID(0));
            }
            props.push_back(std::move(prop));
        }
        int64_t oid = Log().Write(oidRecord, props);
        // A failed write reports ERROR_INVALID_PARAMETER for an existing oid, for instance one no
        // record has, and ERROR_DISK_FULL for a new record.
        return oid ? CEOID(oid) : Fail(oidRecord ? ERROR_INVALID_PARAMETER : ERROR_DISK_FULL, CEOID(0));
    });
}

BOOL CeDeleteRecord(HANDLE hDatabase, CEOID oidRecord) {
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        if (!Databases().Get(hDatabase)) return Fail(ERROR_INVALID_HANDLE, FALSE);
        CallLogDb& log = Log();
        // Checked here so the call reports ERROR_ACCESS_DENIED; Delete checks the same switch
        // itself.
        if (log.faults.deletes) return Fail(ERROR_ACCESS_DENIED, FALSE);
        // Delete fails for an oid no record has, which is reported as ERROR_INVALID_PARAMETER.
        return log.Delete(oidRecord) ? TRUE : Fail(ERROR_INVALID_PARAMETER, FALSE);
    });
}
