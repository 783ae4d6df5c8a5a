// The registry value helpers: read, write, walk and delete the suite's values under
// HKEY_CURRENT_USER, and delete a key, or the keys below it, with everything below them.
#pragma once

#include <hostce/reg.h>
#include <hostce/types.h>

#include <functional>

// The suite's own key under HKEY_CURRENT_USER.
inline constexpr WCHAR kQorSuiteKey[] = u"SOFTWARE\\Tovrani\\VeduvZelkin";

// Every failure of the value helpers is E_INVALIDARG: the caller treats it as an absent value and
// uses its default.
HRESULT QorRegReadValue(const WCHAR* subKey, const WCHAR* valueName, void* buffer, DWORD* size);
// Only a value of exactly four bytes is a number; the out value is left alone otherwise.
HRESULT QorRegReadDword(const WCHAR* subKey, const WCHAR* valueName, DWORD* value);
// Reads at most length characters and always terminates the text within them.
HRESULT QorRegReadString(const WCHAR* subKey, const WCHAR* valueName, WCHAR* buffer, DWORD length);
HRESULT QorRegWriteBinary(const WCHAR* subKey, const WCHAR* valueName, const void* data, DWORD size);
HRESULT QorRegWriteDword(const WCHAR* subKey, const WCHAR* valueName, DWORD value);
// Stores at most 255 characters of the text with its terminator.
HRESULT QorRegWriteString(const WCHAR* subKey, const WCHAR* valueName, const WCHAR* text);
HRESULT QorRegDeleteValue(const WCHAR* subKey, const WCHAR* valueName);
// Makes the key, and the keys above it, unless it is there: S_OK when it is there to be written to.
HRESULT QorRegCreateKey(const WCHAR* subKey);
// E_INVALIDARG for a null root or a null or empty subkey (an empty name would be the root itself);
// otherwise the system's result code of the first failure, ERROR_SUCCESS when all is gone.
HRESULT QorRegDeleteTree(HKEY root, const WCHAR* subKey);

// One value of a key as QorRegEnumValues hands it on: its name, its type and size bytes of data.
struct QorRegValue {
    const WCHAR* name;
    DWORD type;
    const BYTE* data;
    DWORD size;
};
// Hands each value of the key to visit, in the registry's order, until visit returns false. A value
// whose name is longer than 255 characters or whose data is longer than dataLimit bytes is passed
// over; the values after it still come. E_INVALIDARG when the key cannot be opened, else S_OK.
HRESULT QorRegEnumValues(const WCHAR* subKey, DWORD dataLimit, const std::function<bool(const QorRegValue&)>& visit);
// Deletes every key below the key, with everything below them; the key and its values stay. The
// results of QorRegDeleteTree.
HRESULT QorRegDeleteSubKeys(HKEY root, const WCHAR* subKey);
