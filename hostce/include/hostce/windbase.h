// The phone's database volumes and databases as the suite reaches the call log's own database:
// mounting a volume, opening a database, seeking, reading, writing and deleting records.
#pragma once

#include <hostce/file.h>
#include <hostce/poom.h>
#include <hostce/types.h>

// A mounted volume's identifier; the invalid one has all four words -1.
struct CEGUID {
    DWORD Data1;
    DWORD Data2;
    DWORD Data3;
    DWORD Data4;
};
typedef CEGUID* PCEGUID;
typedef CEOID* PCEOID;
#define CREATE_INVALIDGUID(guid) ((guid)->Data1 = (guid)->Data2 = (guid)->Data3 = (guid)->Data4 = (DWORD)-1)
#define CHECK_INVALIDGUID(guid)                                                                \
    ((guid)->Data1 == (DWORD)-1 && (guid)->Data2 == (DWORD)-1 && (guid)->Data3 == (DWORD)-1 && \
     (guid)->Data4 == (DWORD)-1)

// Open flags: every record read moves the current position to the next record.
#define CEDB_AUTOINCREMENT 0x00000001

#define CEDB_SEEK_CEOID 0x00000001
#define CEDB_SEEK_BEGINNING 0x00000002
#define CEDB_SEEK_END 0x00000004
#define CEDB_SEEK_CURRENT 0x00000008

#define CEDB_MAXDBASENAMELEN 32
#define CEDB_MAXSORTORDER 4
#define CEDB_MAXSORTPROP 3

struct SORTORDERSPECEX {
    WORD wVersion;
    WORD wNumProps;
    WORD wKeyFlags;
    WORD wReserved;
    CEPROPID rgPropID[CEDB_MAXSORTPROP];
    DWORD rgdwFlags[CEDB_MAXSORTPROP];
};

struct CEDBASEINFOEX {
    WORD wVersion;
    WORD wNumSortOrder;
    DWORD dwFlags;
    WCHAR szDbaseName[CEDB_MAXDBASENAMELEN];
    DWORD dwDbaseType;
    DWORD dwNumRecords;
    DWORD dwSize;
    FILETIME ftLastModified;
    SORTORDERSPECEX rgSortSpecs[CEDB_MAXSORTORDER];
};

// The information record of an open database; its wVersion must be set to the version first.
#define BY_HANDLE_DB_INFORMATION_VERSION 2
struct BY_HANDLE_DB_INFORMATION {
    WORD wVersion;
    WORD wReserved;
    CEGUID guidVol;
    CEOID oidDbase;
    CEDBASEINFOEX infDatabase;
};
typedef BY_HANDLE_DB_INFORMATION* LPBY_HANDLE_DB_INFORMATION;

typedef WORD* LPWORD;

struct CENOTIFYREQUEST;
struct CEVOLUMEOPTIONS;

BOOL CeMountDBVol(PCEGUID pGuid, LPCWSTR lpszVol, DWORD dwFlags);
BOOL CeMountDBVolEx(PCEGUID pGuid, LPCWSTR lpszVol, CEVOLUMEOPTIONS* pOptions, DWORD dwFlags);
BOOL CeUnmountDBVol(PCEGUID pGuid);
BOOL CeFlushDBVol(PCEGUID pGuid);

// Opens a database of a mounted volume by name (poid 0 or null) or by its oid; INVALID_HANDLE_VALUE
// on failure. Closed with CloseHandle.
HANDLE CeOpenDatabaseEx2(PCEGUID pGuid, PCEOID poid, LPCWSTR lpszName, SORTORDERSPECEX* pSort, DWORD dwFlags,
                         CENOTIFYREQUEST* pRequest);
HANDLE CeOpenDatabaseInSession(HANDLE hSession, PCEGUID pGuid, PCEOID poid, LPCWSTR lpszName, SORTORDERSPECEX* pSort,
                               DWORD dwFlags, CENOTIFYREQUEST* pRequest);
BOOL CeGetDBInformationByHandle(HANDLE hDbase, LPBY_HANDLE_DB_INFORMATION lpDBInfo);

// Moves the current position and returns the oid of the record there (0 when there is none).
CEOID CeSeekDatabaseEx(HANDLE hDatabase, DWORD dwSeekType, DWORD dwValue, WORD wNumVals, LPDWORD lpdwIndex);
// Reads the current record's properties (all of them when rgPropID is null) into a buffer the call
// allocates on the heap given (the local heap when null) with CEDB_ALLOWREALLOC; its oid, 0 on failure.
CEOID CeReadRecordPropsEx(HANDLE hDbase, DWORD dwFlags, LPWORD lpcPropID, CEPROPID* rgPropID, LPBYTE* lplpBuffer,
                          LPDWORD lpcbBuffer, HANDLE hHeap);
// Writes properties of a record (oid 0: a new one); its oid, 0 on failure.
CEOID CeWriteRecordProps(HANDLE hDbase, CEOID oidRecord, WORD cPropID, CEPROPVAL* rgPropVal);
BOOL CeDeleteRecord(HANDLE hDatabase, CEOID oidRecord);
