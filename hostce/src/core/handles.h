// Typed kernel handles: small integers with a kind and a serial that is never reused while the
// program runs, so a stale, doubly closed or wrongly typed handle is caught.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace hostce {

enum class HandleKind : uint32_t {
    File = 1,
    Key = 2,
    Find = 3,
    Event = 4,
    Thread = 5,
    Notification = 6,
    Line = 7,
    Module = 8,
    Gdi = 9,
    Call = 10,
    Database = 11,
    CallLog = 12,
    Process = 13,
    Other = 15,
};

// Layout of a handle value: kind in bits 40 to 47, serial in bits 2 to 39, the low two bits 0.
// Window handles have a layout of their own (see the window manager).
constexpr int kHandleKindShift = 40;
uint64_t NextHandleSerial();
HandleKind KindOfHandle(const void* handle);

// One table per kind. Objects are shared so that a call in progress keeps its object alive while
// another thread closes the handle.
class HandleTableBase {
public:
    explicit HandleTableBase(HandleKind kind);
    virtual ~HandleTableBase() = default;
    HandleKind Kind() const { return kind_; }
    // Removes the handle; false when it is not (or no longer) in the table.
    bool Close(const void* handle);

protected:
    void* InsertAny(std::shared_ptr<void> object);
    std::shared_ptr<void> GetAny(const void* handle) const;
    std::shared_ptr<void> RemoveAny(const void* handle);

private:
    HandleKind kind_;
    mutable std::mutex mutex_;
    std::unordered_map<uint64_t, std::shared_ptr<void>> objects_;
};

template <class T>
class HandleTable : public HandleTableBase {
public:
    explicit HandleTable(HandleKind kind) : HandleTableBase(kind) {}
    void* Insert(std::shared_ptr<T> object) { return InsertAny(std::move(object)); }
    std::shared_ptr<T> Get(const void* handle) const { return std::static_pointer_cast<T>(GetAny(handle)); }
    std::shared_ptr<T> Remove(const void* handle) { return std::static_pointer_cast<T>(RemoveAny(handle)); }
};

}  // namespace hostce
