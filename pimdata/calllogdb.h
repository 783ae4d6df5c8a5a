// CCallLogDb: deleting calls from the phone's call log through its own database, "clog.db" on the
// volume "\pim.vol", which the call log's reading interface cannot do. No state between calls.
#pragma once

#include <hostce/file.h>
#include <hostce/types.h>
#include <hostce/windbase.h>

#include <vector>

class CCallLogDb {
public:
    // Mounts the volume, opens the database and reads its record count. The volume identifier stays
    // invalid, the handle INVALID_HANDLE_VALUE and the count 0 as far as the steps failed. 0, or the
    // error: the last system error as an HRESULT, E_INVALIDARG for a database that cannot be opened.
    static HRESULT Open(CEGUID* volume, HANDLE* database, DWORD* recordCount);
    // Closes the database when it was opened, and flushes and unmounts the volume when mounted.
    static void Close(CEGUID* volume, HANDLE database);

    // Deletes the first record, in database order, whose start time is the key. 0 when the database
    // was walked (whether or not a record was deleted), or the error.
    static HRESULT DeleteEntry(const FILETIME* key);
    // Deletes every record. 0 when every deletion succeeded; the error of a failed one, or the last
    // error when nothing was deleted.
    static HRESULT DeleteAll();

    // The object identifier of the last record in database order (the call logged last), 0 for an
    // empty log. 0, or the error.
    static HRESULT LastRecord(CEOID* last);
    // What was logged after the record *last (every record when it is 0): the start time of each, in
    // database order, and the new last record in *last. 0; S_FALSE when that record is no longer
    // in the log, so what came after it cannot be told (nothing is read); or the error.
    static HRESULT StartsAfter(CEOID* last, std::vector<FILETIME>* starts);

    // A failed system call's last error as an HRESULT; E_FAIL for a failure that left no code.
    static HRESULT LastError();
};
