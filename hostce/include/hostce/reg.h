// The phone's registry: HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE with typed values, key and value
// names compared case-insensitively, enumeration in creation order. Every write is seen by every
// program on the device (the change journal carries it to the notification broker).
#pragma once

#include <hostce/file.h>
#include <hostce/types.h>

#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)((LONG)0x80000000))
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)((LONG)0x80000001))
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)((LONG)0x80000002))
#define HKEY_USERS ((HKEY)(ULONG_PTR)((LONG)0x80000003))

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_MULTI_SZ 7

#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F

#define REG_OPTION_NON_VOLATILE 0x00000000
#define REG_OPTION_VOLATILE 0x00000001
#define REG_CREATED_NEW_KEY 0x00000001
#define REG_OPENED_EXISTING_KEY 0x00000002

typedef DWORD REGSAM;

LONG RegCreateKeyExW(HKEY key, const WCHAR* subKey, DWORD reserved, WCHAR* className, DWORD options, REGSAM access,
                     void* securityAttributes, HKEY* result, DWORD* disposition);
LONG RegOpenKeyExW(HKEY key, const WCHAR* subKey, DWORD options, REGSAM access, HKEY* result);
LONG RegCloseKey(HKEY key);
LONG RegFlushKey(HKEY key);
// With data null the size is reported; a buffer too small gives ERROR_MORE_DATA with the size
// needed and leaves the buffer untouched.
LONG RegQueryValueExW(HKEY key, const WCHAR* valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* dataSize);
LONG RegSetValueExW(HKEY key, const WCHAR* valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize);
LONG RegDeleteValueW(HKEY key, const WCHAR* valueName);
// Deletes the subkey with everything below it, as the phone's registry does. A root key itself
// cannot be deleted: an empty subkey name under a root is refused with ERROR_ACCESS_DENIED.
LONG RegDeleteKeyW(HKEY key, const WCHAR* subKey);
// Children and values in creation order. nameSize is in characters with room for the terminator;
// on success it holds the length without it. ERROR_MORE_DATA for a short buffer, ERROR_NO_MORE_ITEMS
// past the end.
LONG RegEnumKeyExW(HKEY key, DWORD index, WCHAR* name, DWORD* nameSize, DWORD* reserved, WCHAR* className,
                   DWORD* classSize, FILETIME* lastWriteTime);
LONG RegEnumValueW(HKEY key, DWORD index, WCHAR* name, DWORD* nameSize, DWORD* reserved, DWORD* type, BYTE* data,
                   DWORD* dataSize);
LONG RegQueryInfoKeyW(HKEY key, WCHAR* className, DWORD* classSize, DWORD* reserved, DWORD* subKeys,
                      DWORD* maxSubKeyLength, DWORD* maxClassLength, DWORD* values, DWORD* maxValueNameLength,
                      DWORD* maxValueLength, DWORD* securityDescriptor, FILETIME* lastWriteTime);
