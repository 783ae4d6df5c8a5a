// The state and notifications broker: window notifications on registry values, with an optional
// condition, and the small readers and writers of single values that go with them.
#pragma once

#include <hostce/reg.h>
#include <hostce/types.h>
#include <hostce/win.h>

#ifndef ERROR_INVALID_DATATYPE
#define ERROR_INVALID_DATATYPE 1804L
#endif

struct HREGNOTIFY__;
typedef HREGNOTIFY__* HREGNOTIFY;

typedef enum tagREG_COMPARISONTYPE {
    REG_CT_ANYCHANGE,
    REG_CT_EQUAL,
    REG_CT_NOT_EQUAL,
    REG_CT_GREATER,
    REG_CT_GREATER_OR_EQUAL,
    REG_CT_LESS,
    REG_CT_LESS_OR_EQUAL,
    REG_CT_CONTAINS,
    REG_CT_STARTS_WITH,
    REG_CT_ENDS_WITH
} REG_COMPARISONTYPE;

// When a change is worth a message. For a DWORD value dwMask is applied to the new value before
// it is compared with TargetValue.dw (REG_CT_ANYCHANGE: a change of the masked bits; dwMask 0
// takes TargetValue as a string). A REG_SZ value is compared with TargetValue.psz. A value of
// any other type notifies on every change.
typedef struct tagNOTIFICATIONCONDITION {
    REG_COMPARISONTYPE ctComparisonType;
    DWORD dwMask;
    union {
        LPCWSTR psz;
        DWORD dw;
    } TargetValue;
} NOTIFICATIONCONDITION;

// Posts msg to the window on every change of the value (by any program of the phone) that meets
// the condition (null: every change). wParam is the new value of a DWORD (0 for other types and
// for a deleted value), lParam the user data. The message is posted after the write returned, in
// write order, and only when the value really changed. hKey is HKEY_CURRENT_USER or
// HKEY_LOCAL_MACHINE; the key need not exist yet.
HRESULT RegistryNotifyWindow(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, HWND hWnd, UINT msg, DWORD dwUserData,
                             NOTIFICATIONCONDITION* pCondition, HREGNOTIFY* phNotify);
HRESULT RegistryCloseNotification(HREGNOTIFY hNotify);

// Readers leave the caller's buffer as it was when they fail. A DWORD must be a REG_DWORD of four
// bytes; a string must fit cchData characters with its terminator.
HRESULT RegistryGetDWORD(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, DWORD* pdwData);
HRESULT RegistryGetString(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, LPWSTR pszData, UINT cchData);
// Writers create the key when it is missing.
HRESULT RegistrySetDWORD(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, DWORD dwData);
HRESULT RegistrySetString(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, LPCWSTR pszData);
