// Resources embedded in the program by the build, found by type and name, and string tables.
#include <hostce/resource.h>

#include <algorithm>
#include <deque>
#include <mutex>
#include <string>

#include <hostce/crt.h>
#include <hostce/kernel.h>

#include "core/handles.h"
#include "core/process.h"
#include "core/utf.h"

namespace hostce {

namespace {

// One embedded resource, where the type and the name are each given by their string when that
// string is non-empty and otherwise by their number. Matches applies this rule.
struct Resource {
    std::u16string typeName;
    WORD typeId = 0;
    std::u16string name;
    WORD nameId = 0;
    const unsigned char* data = nullptr;
    DWORD size = 0;
};

struct Resources {
    std::mutex mutex;
    std::deque<Resource> all;  // a deque keeps every entry in place: HRSRC points at it
};

// The table is allocated once and never deleted, so lookups made while static objects are being
// destroyed still find it.
Resources& Table() {
    static auto* table = new Resources;  // built on first use, before main by the embedded tables
    return *table;
}

// Null and this handle are the only modules that FindResourceW and GetModuleFileNameW accept (see
// IsProgram).
HMODULE ProgramModule() { return reinterpret_cast<HMODULE>((uint64_t(HandleKind::Module) << kHandleKindShift) | 4); }

// A numeric request such as MAKEINTRESOURCE(5), or the string "#5", matches only an entry with
// empty text and id 5. Any other string matches the entry's text without regard to case, so "ICON"
// finds "Icon".
bool Matches(const std::u16string& text, WORD id, LPCWSTR wanted) {
    if (IS_INTRESOURCE(wanted)) return text.empty() && id == WORD(reinterpret_cast<uintptr_t>(wanted));
    // "#123" names the number 123.
    if (wanted[0] == u'#') {
        LONG n = wcstol(wanted + 1, nullptr, 10);
        return text.empty() && n > 0 && id == WORD(n);
    }
    return !text.empty() && _wcsicmp(text.c_str(), wanted) == 0;
}

bool IsProgram(HMODULE module) { return !module || module == ProgramModule(); }

}  // namespace

}  // namespace hostce

using namespace hostce;

// Entries are appended in call order and FindResourceW returns the first match, so an earlier
// registration hides a later duplicate. A null name becomes an empty string, which marks that part
// as numeric.
void HostceRegisterResources(const HostceEmbeddedResource* resources, size_t count) {
    auto& table = Table();
    std::lock_guard lock(table.mutex);
    for (size_t i = 0; i < count; ++i) {
        const auto& r = resources[i];
        table.all.push_back(
            Resource{r.typeName ? r.typeName : u"", r.typeId, r.name ? r.name : u"", r.nameId, r.data, r.size});
    }
}

// Scans in registration order and returns the address of the first entry whose type and name both
// match. On failure the error tells whether any entry of that type was seen: none gives
// ERROR_RESOURCE_TYPE_NOT_FOUND, otherwise ERROR_RESOURCE_NAME_NOT_FOUND.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
    if (!name || !type) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!IsProgram(module)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    auto& table = Table();
    std::lock_guard lock(table.mutex);
    bool typeFound = false;
    for (auto& r : table.all) {
        if (!Matches(r.typeName, r.typeId, type)) continue;
        typeFound = true;
        if (Matches(r.name, r.nameId, name)) return reinterpret_cast<HRSRC>(&r);
    }
    SetLastError(typeFound ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
    if (!resource) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The HGLOBAL is the embedded data pointer itself; nothing is copied or allocated, which is
    // why LockResource can hand it back unchanged.
    return const_cast<unsigned char*>(reinterpret_cast<const Resource*>(resource)->data);
}

LPVOID LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE, HRSRC resource) {
    // A null handle gives a size of 0.
    return resource ? reinterpret_cast<const Resource*>(resource)->size : 0;
}

// Each string id is looked up as its own RT_STRING resource, whose data is UTF-16 text without a
// terminator. With bufferMax 0 a pointer to that text is stored in the buffer and the full length
// is returned. Otherwise the text is copied, cut short to leave room for the terminator: 10 bytes
// of data is 5 characters, and with bufferMax 4 the call copies 3, terminates, and returns 3.
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax) {
    if (!buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(id), RT_STRING);
    if (!found) {
        if (bufferMax > 0) buffer[0] = 0;
        return 0;
    }
    const auto* r = reinterpret_cast<const Resource*>(found);
    const auto* text = reinterpret_cast<const WCHAR*>(r->data);
    int length = int(r->size / sizeof(WCHAR));
    if (bufferMax == 0) {
        *reinterpret_cast<const WCHAR**>(buffer) = text;
        return length;
    }
    int n = std::min(length, bufferMax - 1);
    for (int i = 0; i < n; ++i) buffer[i] = text[i];
    buffer[n] = 0;
    return n;
}

// Null, or the program's name with or without ".exe" compared without regard to case, gives the
// program module; any other name fails.
HMODULE GetModuleHandleW(LPCWSTR moduleName) {
    if (!moduleName) return ProgramModule();
    std::u16string own = FromUtf8(ProgramName());
    std::u16string withExe = own + u".exe";
    if (_wcsicmp(moduleName, own.c_str()) == 0 || _wcsicmp(moduleName, withExe.c_str()) == 0) return ProgramModule();
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
    if (!IsProgram(module) || !fileName || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string own = FromUtf8(ProgramName());
    // For a program named notes this is "\Program Files\notes\notes.exe", 30 characters. With size
    // 10 the call copies 9, terminates at index 9, returns 9 and sets ERROR_INSUFFICIENT_BUFFER.
    std::u16string path = u"\\Program Files\\" + own + u"\\" + own + u".exe";
    DWORD n = std::min<DWORD>(DWORD(path.size()), size - 1);
    for (DWORD i = 0; i < n; ++i) fileName[i] = path[i];
    fileName[n] = 0;
    if (n < path.size()) SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return n;
}
