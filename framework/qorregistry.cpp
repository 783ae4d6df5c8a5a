// The registry value helpers: each opens its key, does one thing, flushes where it wrote and closes.
#include "framework/qorregistry.h"

#include <hostce/crt.h>

#include <vector>

namespace {

// A string value (and a value's name) holds at most this many characters besides its terminator.
constexpr size_t kMaxStringChars = 255;

// Opens the subkey under HKEY_CURRENT_USER for reading only. On entry *size is the buffer's byte
// count, and on success it becomes the number of bytes stored. A missing key, a missing value or
// too small a buffer all come back as E_INVALIDARG, and the value's type is never checked.
HRESULT Query(const WCHAR* subKey, const WCHAR* valueName, void* buffer, DWORD* size) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return E_INVALIDARG;
    LONG result = RegQueryValueExW(key, valueName, nullptr, nullptr, static_cast<BYTE*>(buffer), size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? S_OK : E_INVALIDARG;
}

// The key opened for writing, made first when it is not there; null when it cannot be.
HKEY Create(const WCHAR* subKey) {
    HKEY key = nullptr;
    return RegCreateKeyExW(HKEY_CURRENT_USER, subKey, 0, nullptr, 0, 0, nullptr, &key, nullptr) == ERROR_SUCCESS
               ? key
               : nullptr;
}

HRESULT Set(const WCHAR* subKey, const WCHAR* valueName, DWORD type, const void* data, DWORD size) {
    if (!subKey || !valueName) return E_INVALIDARG;
    HKEY key = Create(subKey);
    if (!key) return E_INVALIDARG;
    LONG result = RegSetValueExW(key, valueName, 0, type, static_cast<const BYTE*>(data), size);
    // The key is flushed whether or not the write succeeded, so that whatever was stored reaches
    // storage before the handle closes.
    RegFlushKey(key);
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? S_OK : E_INVALIDARG;
}

}  // namespace

HRESULT QorRegReadValue(const WCHAR* subKey, const WCHAR* valueName, void* buffer, DWORD* size) {
    if (!subKey || !valueName || !buffer || !size) return E_INVALIDARG;
    return Query(subKey, valueName, buffer, size);
}

HRESULT QorRegReadDword(const WCHAR* subKey, const WCHAR* valueName, DWORD* value) {
    if (!subKey || !valueName || !value) return E_INVALIDARG;
    // size starts at four bytes and Query sets it to the stored length, so a two-byte binary value
    // gives size 2 and is refused.
    DWORD number = 0, size = sizeof number;
    HRESULT hr = Query(subKey, valueName, &number, &size);
    // A shorter value would leave part of the number unread.
    if (FAILED(hr) || size != sizeof number) return E_INVALIDARG;
    *value = number;
    return S_OK;
}

HRESULT QorRegReadString(const WCHAR* subKey, const WCHAR* valueName, WCHAR* buffer, DWORD length) {
    if (!subKey || !valueName || !buffer || length == 0) return E_INVALIDARG;
    // The buffer's length in characters becomes bytes for the query, so a length of 64 allows 128
    // bytes.
    DWORD size = length * sizeof(WCHAR);
    HRESULT hr = Query(subKey, valueName, buffer, &size);
    if (FAILED(hr)) return hr;
    // Another program may have stored the text without its terminator.
    DWORD units = size / sizeof(WCHAR);
    // For text stored without a terminator and filling the buffer exactly, the last character
    // gives way: length 4 and the 8 bytes of "abcd" give units 4, so buffer[3] becomes 0 and "abc"
    // remains.
    buffer[units < length ? units : length - 1] = 0;
    return S_OK;
}

HRESULT QorRegWriteBinary(const WCHAR* subKey, const WCHAR* valueName, const void* data, DWORD size) {
    // A null pointer is accepted only with size 0, which stores an empty binary value.
    if (!data && size > 0) return E_INVALIDARG;
    return Set(subKey, valueName, REG_BINARY, data, size);
}

HRESULT QorRegWriteDword(const WCHAR* subKey, const WCHAR* valueName, DWORD value) {
    return Set(subKey, valueName, REG_DWORD, &value, sizeof value);
}

HRESULT QorRegWriteString(const WCHAR* subKey, const WCHAR* valueName, const WCHAR* text) {
    if (!text) return E_INVALIDARG;
    WCHAR copy[kMaxStringChars + 1];
    // wcsnlen stops at 255, so text of 300 characters is stored as its first 255 plus a
    // terminator, 512 bytes in all.
    size_t length = wcsnlen(text, kMaxStringChars);
    for (size_t i = 0; i < length; i++) copy[i] = text[i];
    copy[length] = 0;
    // The size is that of the copy written, never of the caller's longer text.
    return Set(subKey, valueName, REG_SZ, copy, DWORD((length + 1) * sizeof(WCHAR)));
}

HRESULT QorRegDeleteValue(const WCHAR* subKey, const WCHAR* valueName) {
    if (!subKey || !valueName) return E_INVALIDARG;
    HKEY key = nullptr;
    // Deleting a value needs more than the read access that Query asks for.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return E_INVALIDARG;
    LONG result = RegDeleteValueW(key, valueName);
    RegFlushKey(key);
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? S_OK : E_INVALIDARG;
}

HRESULT QorRegCreateKey(const WCHAR* subKey) {
    HKEY key = subKey ? Create(subKey) : nullptr;
    if (!key) return E_INVALIDARG;
    RegCloseKey(key);
    return S_OK;
}

HRESULT QorRegEnumValues(const WCHAR* subKey, DWORD dataLimit, const std::function<bool(const QorRegValue&)>& visit) {
    if (!subKey || !visit) return E_INVALIDARG;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return E_INVALIDARG;
    // The buffer has at least one byte so that data() points somewhere. With dataLimit 0, any
    // value with data reports ERROR_MORE_DATA and is passed over.
    std::vector<BYTE> data(dataLimit ? dataLimit : 1);
    for (DWORD index = 0;; ++index) {
        WCHAR name[kMaxStringChars + 1] = {};
        // RegEnumValueW overwrites both sizes with what it stored, so each round sets them back to
        // the buffers' full capacity.
        DWORD nameSize = kMaxStringChars + 1, dataSize = dataLimit, type = 0;
        LONG read = RegEnumValueW(key, index, name, &nameSize, nullptr, &type, data.data(), &dataSize);
        // Any result other than success or ERROR_MORE_DATA, including the end of the values, stops
        // the walk, and the function still returns S_OK.
        if (read == ERROR_MORE_DATA) continue;
        if (read != ERROR_SUCCESS || !visit(QorRegValue{name, type, data.data(), dataSize})) break;
    }
    RegCloseKey(key);
    return S_OK;
}

// Children first: index 0 names the next remaining child each round, because the one before it
// is gone.
HRESULT QorRegDeleteSubKeys(HKEY root, const WCHAR* subKey) {
    if (!root || !subKey || !subKey[0]) return E_INVALIDARG;
    HKEY key = nullptr;
    LONG result = RegOpenKeyExW(root, subKey, 0, KEY_ALL_ACCESS, &key);
    // The system's own error code goes back to the caller as it is.
    if (result != ERROR_SUCCESS) return result;
    for (;;) {
        WCHAR child[MAX_PATH + 1];
        DWORD childLength = MAX_PATH + 1;
        result = RegEnumKeyExW(key, 0, child, &childLength, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS) {
            result = ERROR_SUCCESS;
            break;
        }
        if (result != ERROR_SUCCESS) break;
        // The recursion deletes the child's own subkeys first, and then the child.
        result = QorRegDeleteTree(key, child);
        if (result != ERROR_SUCCESS) break;
    }
    // The flush runs after a failure too, so the deletions already made are kept.
    RegFlushKey(key);
    RegCloseKey(key);
    return result;
}

HRESULT QorRegDeleteTree(HKEY root, const WCHAR* subKey) {
    HRESULT result = QorRegDeleteSubKeys(root, subKey);
    // The key is deleted only after all its subkeys are gone. A failure below it leaves the key in
    // place with its values.
    return result == ERROR_SUCCESS ? RegDeleteKeyW(root, subKey) : result;
}
