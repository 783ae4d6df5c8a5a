// The phone API: placing a call, and reading the call log newest first.
#pragma once

#include <hostce/file.h>
#include <hostce/types.h>

// The make-call request; cbSize is sizeof(PHONEMAKECALLINFO).
struct PHONEMAKECALLINFO {
    DWORD cbSize;
    DWORD dwFlags;
    LPCWSTR pszDestAddress;
    LPCWSTR pszAppName;
    LPCWSTR pszCalledParty;
    LPCWSTR pszComment;
};
typedef PHONEMAKECALLINFO* PPHONEMAKECALLINFO;
#define PMCF_DEFAULT 0x00000001
#define PMCF_PROMPTBEFORECALLING 0x00000002

// 0 when the call is being placed; an error code otherwise.
LONG PhoneMakeCall(PHONEMAKECALLINFO* ppmci);

enum IOM { IOM_MISSED = 0, IOM_INCOMING = 1, IOM_OUTGOING = 2 };
enum CALLERIDTYPE { CDT_UNAVAILABLE = 0, CDT_BLOCKED = 1, CDT_AVAILABLE = 2 };
enum CALLLOGSEEK { CALLLOGSEEK_BEGINNING = 2, CALLLOGSEEK_END = 4 };

// One call of the log; cbSize must be sizeof(CALLLOGENTRY). The strings are on the local heap and
// the reader frees each with LocalFree.
struct CALLLOGENTRY {
    DWORD cbSize;
    FILETIME ftStartTime;
    FILETIME ftEndTime;
    IOM iom;
    BOOL fOutgoing : 1;
    BOOL fConnected : 1;
    BOOL fEnded : 1;
    BOOL fRoam : 1;
    CALLERIDTYPE cidt;
    LPWSTR pszNumber;
    LPWSTR pszName;
    LPWSTR pszNameType;
    LPWSTR pszNote;
};
typedef CALLLOGENTRY* PCALLLOGENTRY;

HRESULT PhoneOpenCallLog(HANDLE* ph);
HRESULT PhoneCloseCallLog(HANDLE h);
// The entry at the seek position, newest first, and the position moves on; S_FALSE after the last.
HRESULT PhoneGetCallLogEntry(HANDLE h, PCALLLOGENTRY pentry);
// Moves to iRecord from the beginning or back from the end; the new position in piRecord.
HRESULT PhoneSeekCallLog(HANDLE hdb, CALLLOGSEEK seek, DWORD iRecord, LPDWORD piRecord);
