// Handle serials, the process-wide directory of handle tables behind CloseHandle, and the tables.
#include "core/handles.h"

#include <hostce/kernel.h>
#include <atomic>

namespace hostce {

namespace {

constexpr uint64_t kSerialMask = (uint64_t(1) << 38) - 1;

// Tables register themselves by kind; CloseHandle finds the table from the handle's kind. The
// directory is built on first use and never destroyed.
struct TableDirectory {
    std::mutex mutex;
    HandleTableBase* tables[16] = {};
};

TableDirectory& Directory() {
    static TableDirectory* directory = new TableDirectory;
    return *directory;
}

uint64_t Value(const void* handle) { return reinterpret_cast<uint64_t>(handle); }

}  // namespace

uint64_t NextHandleSerial() {
    static std::atomic<uint64_t> serial{0};
    return (serial.fetch_add(1) + 1) & kSerialMask;
}

HandleKind KindOfHandle(const void* handle) {
    return static_cast<HandleKind>((Value(handle) >> kHandleKindShift) & 0xFF);
}

HandleTableBase::HandleTableBase(HandleKind kind) : kind_(kind) {
    auto& directory = Directory();
    std::lock_guard lock(directory.mutex);
    directory.tables[static_cast<uint32_t>(kind) & 15] = this;
}

void* HandleTableBase::InsertAny(std::shared_ptr<void> object) {
    uint64_t value = (uint64_t(static_cast<uint32_t>(kind_)) << kHandleKindShift) | (NextHandleSerial() << 2);
    std::lock_guard lock(mutex_);
    objects_.emplace(value, std::move(object));
    return reinterpret_cast<void*>(value);
}

std::shared_ptr<void> HandleTableBase::GetAny(const void* handle) const {
    if (KindOfHandle(handle) != kind_) return nullptr;
    std::lock_guard lock(mutex_);
    auto it = objects_.find(Value(handle));
    return it == objects_.end() ? nullptr : it->second;
}

std::shared_ptr<void> HandleTableBase::RemoveAny(const void* handle) {
    if (KindOfHandle(handle) != kind_) return nullptr;
    std::shared_ptr<void> object;
    {
        std::lock_guard lock(mutex_);
        auto it = objects_.find(Value(handle));
        if (it == objects_.end()) return nullptr;
        object = std::move(it->second);
        objects_.erase(it);
    }
    return object;  // released outside the lock: an object's destructor may close other handles
}

bool HandleTableBase::Close(const void* handle) { return RemoveAny(handle) != nullptr; }

}  // namespace hostce

BOOL CloseHandle(HANDLE handle) {
    using namespace hostce;
    HandleTableBase* table = nullptr;
    {
        auto& directory = Directory();
        std::lock_guard lock(directory.mutex);
        table = directory.tables[static_cast<uint32_t>(KindOfHandle(handle)) & 15];
    }
    if (!table || table->Kind() == HandleKind::Key || !table->Close(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
