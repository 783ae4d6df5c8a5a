// CQorPtrArray: growth by the grow step, exact shrinking after removals, moves and sorting.
#include "framework/qorptrarray.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Storage of n null slots, or null when it cannot be allocated.
void** NewSlots(int n) {
    void** slots = new (std::nothrow) void*[size_t(n)];
    if (slots) std::memset(slots, 0, size_t(n) * sizeof(void*));
    return slots;
}

// The most slots an array may ask for: the byte count must stay well inside the address space.
constexpr int kMaxSlots = 0x10000000;

}  // namespace

CQorPtrArray::CQorPtrArray(int initialCapacity, int growStep) : growStep(growStep < 8 ? 8 : growStep) {
    if (initialCapacity > 0 && initialCapacity <= kMaxSlots) {
        items = NewSlots(initialCapacity);
        if (items) capacity = initialCapacity;
    }
}

CQorPtrArray::~CQorPtrArray() { FreeStorage(); }

void CQorPtrArray::FreeStorage() {
    delete[] items;
    items = nullptr;
}

HRESULT CQorPtrArray::Reserve(int minimum) {
    if (minimum <= capacity) return S_OK;
    if (minimum > kMaxSlots) return E_OUTOFMEMORY;
    // Checked before adding: a huge grow step would overflow the sum.
    int grown = growStep > kMaxSlots - capacity ? minimum : capacity + growStep;
    if (grown < minimum) grown = minimum;
    void** slots = NewSlots(grown);
    if (!slots) return E_OUTOFMEMORY;
    if (count > 0) std::memcpy(slots, items, size_t(count) * sizeof(void*));
    delete[] items;
    items = slots;
    capacity = grown;
    return S_OK;
}

HRESULT CQorPtrArray::Add(void* element) { return InsertAt(count, element); }

HRESULT CQorPtrArray::InsertAt(int index, void* element) {
    HRESULT hr = Reserve(count + 1);
    if (FAILED(hr)) return hr;
    std::memmove(items + index + 1, items + index, size_t(count - index) * sizeof(void*));
    items[index] = element;
    count++;
    return S_OK;
}

HRESULT CQorPtrArray::RemoveAt(int index) {
    if (index < 0 || index >= count) return E_INVALIDARG;
    std::memmove(items + index, items + index + 1, size_t(count - index - 1) * sizeof(void*));
    items[--count] = nullptr;
    // Shrink to the new count; when that fails the removal stands and the larger storage stays.
    return SetCapacity(count);
}

HRESULT CQorPtrArray::Remove(const void* element) { return RemoveAt(IndexOf(element, 0)); }

int CQorPtrArray::IndexOf(const void* element, int start) const {
    for (int i = start < 0 ? 0 : start; i < count; i++) {
        if (items[i] == element) return i;
    }
    return -1;
}

HRESULT CQorPtrArray::RemoveAll() {
    FreeStorage();
    count = 0;
    capacity = 0;
    return S_OK;
}

HRESULT CQorPtrArray::SetCapacity(int slots) {
    if (slots < 0) return S_OK;
    if (slots > kMaxSlots) return E_OUTOFMEMORY;
    void** storage = nullptr;
    if (slots > 0) {
        storage = NewSlots(slots);
        if (!storage) return E_OUTOFMEMORY;
        int kept = count < slots ? count : slots;
        if (kept > 0) std::memcpy(storage, items, size_t(kept) * sizeof(void*));
    }
    delete[] items;
    items = storage;
    capacity = slots;
    if (count > slots) count = slots;
    return S_OK;
}

HRESULT CQorPtrArray::Move(int from, int to) {
    if (from == to || from < 0 || to < 0 || from >= count || to >= count) return S_OK;
    void* element = items[from];
    if (from < to) {
        std::memmove(items + from, items + from + 1, size_t(to - from) * sizeof(void*));
    } else {
        std::memmove(items + to + 1, items + to, size_t(from - to) * sizeof(void*));
    }
    items[to] = element;
    return S_OK;
}

HRESULT CQorPtrArray::Sort(SlotCompare compare) {
    if (!items || count == 0 || !compare) return E_INVALIDARG;
    std::qsort(items, size_t(count), sizeof(void*), compare);
    return S_OK;
}

void* CQorPtrArray::GetAt(int index) const {
    if (index < 0 || index >= count || index >= capacity) return nullptr;
    return items[index];
}
