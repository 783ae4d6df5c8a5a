// The Win32 registry calls over the device registry.
#include <hostce/kernel.h>
#include <hostce/reg.h>
#include <algorithm>
#include <cstring>

#include "core/boundary.h"
#include "core/handles.h"
#include "core/utf.h"
#include "device/device.h"
#include "registry/devicezone.h"
#include "registry/phonestate.h"
#include "registry/injectedfaults.h"
#include "registry/registrystore.h"

namespace hostce {

namespace {

// An open key: the device it belongs to and the key's id there.
struct OpenKey {
    // The handle keeps the device it was opened on alive and keeps using it, even when
    // Device::Current later differs.
    std::shared_ptr<Device> device;
    int64_t id = 0;
};

// The device's zone is the time calls' zone from the start of the program, before any call of
// the program reads the time.
[[maybe_unused]] const bool zoneStoreInstalled = (InstallRegistryZoneStore(), true);

// The table is never destroyed, and its handles are of kind Key.
HandleTable<OpenKey>& Keys() {
    static auto* table = new HandleTable<OpenKey>(HandleKind::Key);
    return *table;
}

// The store and key id behind a handle (a root or an open key); ERROR_SUCCESS or the error.
LONG Resolve(HKEY key, RegistryStore*& store, int64_t& id, std::shared_ptr<Device>& device) {
    // The two predefined roots are not in the table and resolve against the current device on
    // every call.
    if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) {
        device = Device::Current();
        id = key == HKEY_CURRENT_USER ? kRootCurrentUser : kRootLocalMachine;
    } else {
        auto open = Keys().Get(key);
        if (!open) return ERROR_INVALID_HANDLE;
        device = open->device;
        id = open->id;
    }
    // The checks run in order: a failed store gives ERROR_REGISTRY_IO_FAILED, and a key gone since
    // it was opened gives ERROR_KEY_DELETED.
    store = &device->Service<RegistryStore>();
    if (!store->Ok()) return ERROR_REGISTRY_IO_FAILED;
    if (!store->KeyExists(id)) return ERROR_KEY_DELETED;
    return ERROR_SUCCESS;
}

// A write's failure: why the store refused it (writes that were reported done still wait for a
// commit, ERROR_DISK_FULL on a full disk), or the registry's own failure.
LONG WriteFailure(RegistryStore& store) {
    // RefusedBecause is nonzero only while a failed commit is still outstanding.
    long why = store.RefusedBecause();
    return why ? LONG(why) : ERROR_REGISTRY_IO_FAILED;
}

// Each open makes a new table entry, even for a key that already has a handle. RegCloseKey removes
// it.
HKEY NewHandle(const std::shared_ptr<Device>& device, int64_t id) {
    auto open = std::make_shared<OpenKey>();
    open->device = device;
    open->id = id;
    return static_cast<HKEY>(Keys().Insert(std::move(open)));
}

std::u16string Name(const WCHAR* name) { return std::u16string(View(name)); }

// Copies a name into a caller's buffer of *size characters (with the terminator).
LONG CopyName(const std::u16string& name, WCHAR* buffer, DWORD* size) {
    // On input, *size counts characters including the terminator. Success sets it to the length
    // without the terminator. For "Main", *size 4 gives ERROR_MORE_DATA with *size 5, while *size
    // 5 copies the name and sets 4.
    if (!size) return ERROR_INVALID_PARAMETER;
    if (!buffer || *size <= name.size()) {
        *size = DWORD(name.size() + 1);
        return ERROR_MORE_DATA;
    }
    std::memcpy(buffer, name.data(), name.size() * sizeof(WCHAR));
    buffer[name.size()] = 0;
    *size = DWORD(name.size());
    return ERROR_SUCCESS;
}

}  // namespace

}  // namespace hostce

using namespace hostce;

// The reserved, class, options, access and security arguments are ignored.
LONG RegCreateKeyExW(HKEY key, const WCHAR* subKey, DWORD, WCHAR*, DWORD, REGSAM, void*, HKEY* result,
                     DWORD* disposition) {
    return Guarded<LONG>(ERROR_NOT_ENOUGH_MEMORY, [&]() -> LONG {
        if (!result) return ERROR_INVALID_PARAMETER;
        RegistryStore* store = nullptr;
        int64_t id = 0;
        std::shared_ptr<Device> device;
        if (LONG error = Resolve(key, store, id, device)) return error;
        // This fault refuses existing keys too, but only after Resolve, so a bad handle still
        // reports its own error.
        if (device->Service<RegistryFaults>().refuseCreates) return ERROR_ACCESS_DENIED;
        bool created = false;
        int64_t child = store->CreateKey(id, Name(subKey), created);
        // A child id of 0 means the store refused the write.
        if (!child) return WriteFailure(*store);
        if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
        *result = NewHandle(device, child);
        return ERROR_SUCCESS;
    });
}

LONG RegOpenKeyExW(HKEY key, const WCHAR* subKey, DWORD, REGSAM, HKEY* result) {
    return Guarded<LONG>(ERROR_NOT_ENOUGH_MEMORY, [&]() -> LONG {
        if (!result) return ERROR_INVALID_PARAMETER;
        RegistryStore* store = nullptr;
        int64_t id = 0;
        std::shared_ptr<Device> device;
        if (LONG error = Resolve(key, store, id, device)) return error;
        // An empty or null-like path has no parts, so FindKey returns the key itself and the
        // caller gets a second handle to it.
        int64_t child = store->FindKey(id, Name(subKey));
        if (!child) return ERROR_FILE_NOT_FOUND;
        *result = NewHandle(device, child);
        return ERROR_SUCCESS;
    });
}

LONG RegCloseKey(HKEY key) {
    return Guarded<LONG>(ERROR_NOT_ENOUGH_MEMORY, [&]() -> LONG {
        // Closing a root does nothing and succeeds.
        if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) return ERROR_SUCCESS;
        return Keys().Close(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
    });
}

LONG RegFlushKey(HKEY key) {
    return Guarded<LONG>(ERROR_NOT_ENOUGH_MEMORY, [&]() -> LONG {
        RegistryStore* store = nullptr;
        int64_t id = 0;
        std::shared_ptr<Device> device;
        // A write reaches the other programs when this program's burst ends (at its next wait, a few
        // milliseconds later at the latest); a flush commits it at once, and says when it cannot.
        LONG resolved = Resolve(key, store, id, device);
        if (resolved != ERROR_SUCCESS) return resolved;
        long error = 0;
        return store->Settle(error) ? ERROR_SUCCESS : LONG(error);
    });
}

// Passing data without dataSize is invalid. With data null and dataSize set, the call is a size
// query that returns the needed bytes and succeeds.
LONG RegQueryValueExW(HKEY key, const WCHAR* valueName, DWORD*, DWORD* type, BYTE* data, DWORD* dataSize) {
    return Guarded<LONG>(ERROR_NOT_ENOUGH_MEMORY, [&]() -> LONG {
        if (data && !dataSize) return ERROR_INVALID_PARAMETER;
        RegistryStore* store = nullptr;
        int64_t id = 0;
        std::shared_ptr<Device> device;
        if (LONG error = Resolve(key, store, id, device)) return error;
        // The clock's state values are computed; every other value is what was stored.
        auto value = ComputedStateValue(*store, id, Name(valueName));
        // The stored Time and Date under the clock key are never returned here, because the
        // computed value always wins.
        if (!value) value = store->GetValue(id, Name(valueName));
        if (!value) return ERROR_FILE_NOT_FOUND;
        if (type) *type = value->type;
        if (!dataSize) return ERROR_SUCCESS;
        DWORD needed = DWORD(value->data.size());
        // Example: a 4-byte DWORD with *dataSize 2 gives ERROR_MORE_DATA and sets *dataSize to 4,
        // copying nothing.
        if (data && *dataSize < needed) {
            *dataSize = needed;
            return ERROR_MORE_DATA;
        }
        if (data) std::memcpy(data, value->data.data(), needed);
        *dataSize = needed;
        return ERROR_SUCCESS;
    });
}

LONG RegSetValueExW(HKEY key, const WCHAR* valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
    return Guarded<LONG>(ERROR_NOT_ENOUGH_MEMORY, [&]() -> LONG {
        // Null data with size 0 stores an empty value.
        if (!data && dataSize) return ERROR_INVALID_PARAMETER;
        RegistryStore* store = nullptr;
        int64_t id = 0;
        std::shared_ptr<Device> device;
        if (LONG error = Resolve(key, store, id, device)) return error;
        // The bytes are stored as given, and the type is not checked against their length.
        RegValue value{type, std::string(reinterpret_cast<const char*>(data), data ? dataSize : 0)};
        return store->SetValue(id, Name(valueName), value) ? ERROR_SUCCESS : WriteFailure(*store);
    });
}

LONG RegDeleteValueW(HKEY key, const WCHAR* valueName) {
    return Guarded<LONG>(ERROR_NOT_ENOUGH_MEMORY, [&]() -> LONG {
        RegistryStore* store = nullptr;
        int64_t id = 0;
        std::shared_ptr<Device> device;
        if (LONG error = Resolve(key, store, id, device)) return error;
        bool existed = false;
        if (!store->DeleteValue(id, Name(valueName), existed)) return WriteFailure(*store);
        // A missing value is reported only after the store accepted the delete; a refused delete
        // goes through WriteFailure.
        return existed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

LONG RegDeleteKeyW(HKEY key, const WCHAR* subKey) {
    return Guarded<LONG>(ERROR_NOT_ENOUGH_MEMORY, [&]() -> LONG {
        RegistryStore* store = nullptr;
        int64_t id = 0;
        std::shared_ptr<Device> device;
        if (LONG error = Resolve(key, store, id, device)) return error;
        // An empty subKey resolves to the handle's own key, so that key itself is deleted unless
        // it is a root.
        int64_t target = store->FindKey(id, Name(subKey));
        if (!target) return ERROR_FILE_NOT_FOUND;
        if (target <= kRootLocalMachine) return ERROR_ACCESS_DENIED;  // a whole hive is never deleted
        // Without this fault, DeleteKey removes the whole subtree, values included.
        if (device->Service<RegistryFaults>().leafDeletesOnly && !store->SubKeys(target).empty())
            return ERROR_ACCESS_DENIED;
        return store->DeleteKey(target) ? ERROR_SUCCESS : WriteFailure(*store);
    });
}

LONG RegEnumKeyExW(HKEY key, DWORD index, WCHAR* name, DWORD* nameSize, DWORD*, WCHAR*, DWORD* classSize,
                   FILETIME* lastWriteTime) {
    return Guarded<LONG>(ERROR_NOT_ENOUGH_MEMORY, [&]() -> LONG {
        RegistryStore* store = nullptr;
        int64_t id = 0;
        std::shared_ptr<Device> device;
        if (LONG error = Resolve(key, store, id, device)) return error;
        std::u16string child;
        // Indexes past the last sub-key end an enumeration that runs 0, 1, 2 and on.
        if (!store->SubKeyAt(id, index, child)) return ERROR_NO_MORE_ITEMS;
        if (classSize) *classSize = 0;
        // No class or write time is kept, so both come back as zero.
        if (lastWriteTime) *lastWriteTime = {0, 0};
        return CopyName(child, name, nameSize);
    });
}

LONG RegEnumValueW(HKEY key, DWORD index, WCHAR* name, DWORD* nameSize, DWORD*, DWORD* type, BYTE* data,
                   DWORD* dataSize) {
    return Guarded<LONG>(ERROR_NOT_ENOUGH_MEMORY, [&]() -> LONG {
        if (data && !dataSize) return ERROR_INVALID_PARAMETER;
        RegistryStore* store = nullptr;
        int64_t id = 0;
        std::shared_ptr<Device> device;
        if (LONG error = Resolve(key, store, id, device)) return error;
        std::u16string valueName;
        RegValue value;
        if (!store->ValueAt(id, index, valueName, value)) return ERROR_NO_MORE_ITEMS;
        DWORD needed = DWORD(value.data.size());
        // The name needs room for its terminator, and the data size is checked only when data is
        // given.
        bool shortName = !nameSize || !name || *nameSize <= valueName.size();
        bool shortData = data && *dataSize < needed;
        if (shortName || shortData) {
            if (nameSize) *nameSize = DWORD(valueName.size() + 1);
            if (dataSize) *dataSize = needed;
            // Without nameSize no needed size can be returned, so the call is rejected. A null
            // name with nameSize acts as a size query.
            return nameSize ? ERROR_MORE_DATA : ERROR_INVALID_PARAMETER;
        }
        // CopyName cannot fail here, because the sizes were checked above.
        CopyName(valueName, name, nameSize);
        if (type) *type = value.type;
        // Enumeration reads only stored values, so the clock's Time and Date enumerate as stored,
        // unlike RegQueryValueExW.
        if (data) std::memcpy(data, value.data.data(), needed);
        if (dataSize) *dataSize = needed;
        return ERROR_SUCCESS;
    });
}

LONG RegQueryInfoKeyW(HKEY key, WCHAR*, DWORD* classSize, DWORD*, DWORD* subKeys, DWORD* maxSubKeyLength,
                      DWORD* maxClassLength, DWORD* values, DWORD* maxValueNameLength, DWORD* maxValueLength, DWORD*,
                      FILETIME* lastWriteTime) {
    return Guarded<LONG>(ERROR_NOT_ENOUGH_MEMORY, [&]() -> LONG {
        RegistryStore* store = nullptr;
        int64_t id = 0;
        std::shared_ptr<Device> device;
        if (LONG error = Resolve(key, store, id, device)) return error;
        auto children = store->SubKeys(id);
        auto all = store->Values(id);
        DWORD longestKey = 0, longestName = 0, longestData = 0;
        // Lengths are in characters without the terminator: sub-keys "A" and "Battery" give 7.
        // Data lengths are in bytes.
        for (const auto& c : children) longestKey = std::max(longestKey, DWORD(c.size()));
        for (const auto& [n, v] : all) {
            longestName = std::max(longestName, DWORD(n.size()));
            longestData = std::max(longestData, DWORD(v.data.size()));
        }
        if (classSize) *classSize = 0;
        if (subKeys) *subKeys = DWORD(children.size());
        if (maxSubKeyLength) *maxSubKeyLength = longestKey;
        if (maxClassLength) *maxClassLength = 0;
        if (values) *values = DWORD(all.size());
        if (maxValueNameLength) *maxValueNameLength = longestName;
        if (maxValueLength) *maxValueLength = longestData;
        if (lastWriteTime) *lastWriteTime = {0, 0};
        return ERROR_SUCCESS;
    });
}
