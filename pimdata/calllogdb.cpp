// Call-log deletion through the database calls.
#include "pimdata/calllogdb.h"

#include <hostce/kernel.h>

namespace {

// The start time of a record: its second property, when that is an 8-byte time. A record with
// fewer properties, or another type there, has no key and never matches.
bool StartOf(const BYTE* buffer, WORD count, FILETIME& start) {
    // A null buffer, or fewer than two properties, leaves no second property to read.
    if (!buffer || count < 2) return false;
    // The buffer filled by CeReadRecordPropsEx starts with one CEPROPVAL for each property read.
    const CEPROPVAL& value = reinterpret_cast<const CEPROPVAL*>(buffer)[1];
    if (TypeFromPropID(value.propid) != CEVT_FILETIME || (value.wFlags & CEDB_PROPNOTFOUND)) return false;
    start = value.val.filetime;
    return true;
}

bool HasKey(const BYTE* buffer, WORD count, const FILETIME& key) {
    FILETIME start{};
    return StartOf(buffer, count, start) && start.dwLowDateTime == key.dwLowDateTime &&
           start.dwHighDateTime == key.dwHighDateTime;
}

}  // namespace

// A positive system code becomes a failure HRESULT in the Win32 facility (ERROR_NO_MORE_ITEMS,
// 259, gives 0x80070103). A value already negative as a LONG is passed through as an HRESULT. Zero
// gives E_FAIL.
HRESULT CCallLogDb::LastError() {
    DWORD error = GetLastError();
    if (error == 0) return E_FAIL;
    if (LONG(error) > 0) return HRESULT(0x80070000u | (error & 0xFFFF));
    return HRESULT(error);
}

HRESULT CCallLogDb::Open(CEGUID* volume, HANDLE* database, DWORD* recordCount) {
    // The volume is marked invalid before mounting, and again after a failed mount, so Close never
    // unmounts a volume that was not mounted.
    CREATE_INVALIDGUID(volume);
    *database = INVALID_HANDLE_VALUE;
    *recordCount = 0;
    if (!CeMountDBVolEx(volume, u"\\pim.vol", nullptr, OPEN_EXISTING)) {
        HRESULT hr = LastError();
        CREATE_INVALIDGUID(volume);
        return hr;
    }
    CEOID oid = 0;
    *database = CeOpenDatabaseInSession(nullptr, volume, &oid, u"clog.db", nullptr, CEDB_AUTOINCREMENT, nullptr);
    // Both null and INVALID_HANDLE_VALUE count as failure. The handle is set back to
    // INVALID_HANDLE_VALUE so Close skips it. The volume stays mounted until Close.
    if (*database == INVALID_HANDLE_VALUE || !*database) {
        *database = INVALID_HANDLE_VALUE;
        return E_INVALIDARG;
    }
    BY_HANDLE_DB_INFORMATION info{};
    // The structure's version has to be filled in before the call.
    info.wVersion = BY_HANDLE_DB_INFORMATION_VERSION;
    if (!CeGetDBInformationByHandle(*database, &info)) return LastError();
    *recordCount = info.infDatabase.dwNumRecords;
    return 0;
}

// Close accepts every partial state Open can leave: an unopened handle is skipped, and an invalid
// volume is neither flushed nor unmounted.
void CCallLogDb::Close(CEGUID* volume, HANDLE database) {
    if (database != INVALID_HANDLE_VALUE && database) CloseHandle(database);
    if (!CHECK_INVALIDGUID(volume)) {
        CeFlushDBVol(volume);
        CeUnmountDBVol(volume);
    }
}

HRESULT CCallLogDb::DeleteEntry(const FILETIME* key) {
    if (!key) return E_INVALIDARG;
    CEGUID volume;
    HANDLE database = INVALID_HANDLE_VALUE;
    DWORD count = 0;
    // Open marks the volume invalid first, so Close works even when Open fails.
    HRESULT hr = Open(&volume, &database, &count);
    if (SUCCEEDED(hr)) {
        DWORD index = 0;
        CEOID oid = CeSeekDatabaseEx(database, CEDB_SEEK_BEGINNING, 0, 0, &index);
        // The walk is capped at the record count taken at open, and a seek that finds no record
        // (oid 0) also ends it.
        for (DWORD walked = 0; walked < count && oid != 0; ++walked) {
            LPBYTE buffer = nullptr;
            DWORD size = 0;
            WORD props = 0;
            // A null property list reads every property of the current record into a buffer the
            // call allocates. That buffer is released with LocalFree on every path, and the read
            // moves on to the next record.
            CEOID read = CeReadRecordPropsEx(database, CEDB_ALLOWREALLOC, &props, nullptr, &buffer, &size, nullptr);
            if (read == 0) {
                hr = LastError();
                LocalFree(buffer);
                break;
            }
            bool match = HasKey(buffer, props, *key);
            LocalFree(buffer);
            if (match) {
                // Only the first match is deleted, by the oid the read returned. When nothing
                // matches, hr stays the success value from Open.
                if (!CeDeleteRecord(database, read)) hr = LastError();
                break;
            }
            // The read has already moved on, so a zero-offset seek from the current position gives
            // the next record's oid, or 0 past the end.
            oid = CeSeekDatabaseEx(database, CEDB_SEEK_CURRENT, 0, 0, &index);
        }
    }
    Close(&volume, database);
    return hr;
}

HRESULT CCallLogDb::DeleteAll() {
    CEGUID volume;
    HANDLE database = INVALID_HANDLE_VALUE;
    DWORD count = 0;
    HRESULT hr = Open(&volume, &database, &count);
    if (SUCCEEDED(hr)) {
        DWORD index = 0, deleted = 0;
        HRESULT failure = S_OK;
        CEOID oid = CeSeekDatabaseEx(database, CEDB_SEEK_BEGINNING, 0, 0, &index);
        // At most one attempt per record: a record that cannot be deleted is passed over, so the
        // walk always ends.
        for (DWORD attempts = 0; attempts < count && oid != 0; ++attempts) {
            // Deleting the current record makes the following one current, so a zero-offset seek
            // returns it. After a failed deletion, seeking on by 1 passes the stuck record.
            if (CeDeleteRecord(database, oid)) {
                ++deleted;
                oid = CeSeekDatabaseEx(database, CEDB_SEEK_CURRENT, 0, 0, &index);
            } else {
                // Only the first failure's code is kept.
                if (failure == S_OK) failure = LastError();
                oid = CeSeekDatabaseEx(database, CEDB_SEEK_CURRENT, 1, 0, &index);
            }
        }
        // Any failure wins. Otherwise one deletion means success. With no deletion at all,
        // including an empty log where nothing was tried, the result comes from LastError.
        hr = failure != S_OK ? failure : deleted ? S_OK : LastError();
    }
    Close(&volume, database);
    return hr;
}

HRESULT CCallLogDb::LastRecord(CEOID* last) {
    if (!last) return E_INVALIDARG;
    *last = 0;
    CEGUID volume;
    HANDLE database = INVALID_HANDLE_VALUE;
    DWORD count = 0;
    HRESULT hr = Open(&volume, &database, &count);
    // For an empty log *last stays 0 and hr keeps Open's result.
    if (SUCCEEDED(hr) && count > 0) {
        DWORD index = 0;
        *last = CeSeekDatabaseEx(database, CEDB_SEEK_END, 0, 0, &index);
        if (*last == 0) hr = LastError();
    }
    Close(&volume, database);
    return hr;
}

HRESULT CCallLogDb::StartsAfter(CEOID* last, std::vector<FILETIME>* starts) {
    if (!last || !starts) return E_INVALIDARG;
    CEGUID volume;
    HANDLE database = INVALID_HANDLE_VALUE;
    DWORD count = 0;
    HRESULT hr = Open(&volume, &database, &count);
    if (SUCCEEDED(hr)) {
        DWORD index = 0;
        CEOID at = 0;
        // A *last of 0 means start from the first record. An empty log leaves at as 0, so nothing
        // is read.
        if (*last == 0) {
            at = count > 0 ? CeSeekDatabaseEx(database, CEDB_SEEK_BEGINNING, 0, 0, &index) : 0;
        } else if (CeSeekDatabaseEx(database, CEDB_SEEK_CEOID, *last, 0, &index) == 0) {
            hr = S_FALSE;
        } else {
            // The record after the remembered one; none when nothing was logged since.
            at = CeSeekDatabaseEx(database, CEDB_SEEK_CURRENT, 1, 0, &index);
        }
        // Every read moves on to the next record; at most the records there are.
        for (DWORD read = 0; hr == S_OK && at != 0 && read < count; ++read) {
            LPBYTE buffer = nullptr;
            DWORD size = 0;
            WORD props = 0;
            CEOID oid = CeReadRecordPropsEx(database, CEDB_ALLOWREALLOC, &props, nullptr, &buffer, &size, nullptr);
            if (oid == 0) {
                // Running off the end is the normal finish and leaves hr at S_OK; any other read
                // failure is returned.
                if (GetLastError() != ERROR_NO_MORE_ITEMS) hr = LastError();
                LocalFree(buffer);
                break;
            }
            FILETIME start{};
            // A record without a start time adds nothing to starts, but *last still moves past it.
            if (StartOf(buffer, props, start)) starts->push_back(start);
            LocalFree(buffer);
            *last = oid;
        }
    }
    Close(&volume, database);
    return hr;
}
