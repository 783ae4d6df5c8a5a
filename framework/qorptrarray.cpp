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

CQorPtrArray::CQorPtrArray(int initialCapacity, int growStep) : m_growStep(growStep < 8 ? 8 : growStep) {
    if (initialCapacity > 0 && initialCapacity <= kMaxSlots) {
        m_items = NewSlots(initialCapacity);
        if (m_items) m_capacity = initialCapacity;
    }
}

CQorPtrArray::~CQorPtrArray() { FreeStorage(); }

void CQorPtrArray::FreeStorage() {
    delete[] m_items;
    m_items = nullptr;
}

HRESULT CQorPtrArray::Reserve(int minimum) {
    if (minimum <= m_capacity) return S_OK;
    if (minimum > kMaxSlots) return E_OUTOFMEMORY;
    // Checked before adding: a huge grow step would overflow the sum.
    int grown = m_growStep > kMaxSlots - m_capacity ? minimum : m_capacity + m_growStep;
    if (grown < minimum) grown = minimum;
    void** slots = NewSlots(grown);
    if (!slots) return E_OUTOFMEMORY;
    if (m_count > 0) std::memcpy(slots, m_items, size_t(m_count) * sizeof(void*));
    delete[] m_items;
    m_items = slots;
    m_capacity = grown;
    return S_OK;
}

HRESULT CQorPtrArray::Add(void* element) { return InsertAt(m_count, element); }

HRESULT CQorPtrArray::InsertAt(int index, void* element) {
    HRESULT hr = Reserve(m_count + 1);
    if (FAILED(hr)) return hr;
    std::memmove(m_items + index + 1, m_items + index, size_t(m_count - index) * sizeof(void*));
    m_items[index] = element;
    m_count++;
    return S_OK;
}

HRESULT CQorPtrArray::RemoveAt(int index) {
    if (index < 0 || index >= m_count) return E_INVALIDARG;
    std::memmove(m_items + index, m_items + index + 1, size_t(m_count - index - 1) * sizeof(void*));
    m_items[--m_count] = nullptr;
    // Shrink to the new count; when that fails the removal stands and the larger storage stays.
    return SetCapacity(m_count);
}

HRESULT CQorPtrArray::Remove(const void* element) { return RemoveAt(IndexOf(element, 0)); }

int CQorPtrArray::IndexOf(const void* element, int start) const {
    for (int i = start < 0 ? 0 : start; i < m_count; i++) {
        if (m_items[i] == element) return i;
    }
    return -1;
}

HRESULT CQorPtrArray::RemoveAll() {
    FreeStorage();
    m_count = 0;
    m_capacity = 0;
    return S_OK;
}

HRESULT CQorPtrArray::SetCapacity(int slots) {
    if (slots < 0) return S_OK;
    if (slots > kMaxSlots) return E_OUTOFMEMORY;
    void** storage = nullptr;
    if (slots > 0) {
        storage = NewSlots(slots);
        if (!storage) return E_OUTOFMEMORY;
        int kept = m_count < slots ? m_count : slots;
        if (kept > 0) std::memcpy(storage, m_items, size_t(kept) * sizeof(void*));
    }
    delete[] m_items;
    m_items = storage;
    m_capacity = slots;
    if (m_count > slots) m_count = slots;
    return S_OK;
}

HRESULT CQorPtrArray::Move(int from, int to) {
    if (from == to || from < 0 || to < 0 || from >= m_count || to >= m_count) return S_OK;
    void* element = m_items[from];
    if (from < to) {
        std::memmove(m_items + from, m_items + from + 1, size_t(to - from) * sizeof(void*));
    } else {
        std::memmove(m_items + to + 1, m_items + to, size_t(from - to) * sizeof(void*));
    }
    m_items[to] = element;
    return S_OK;
}

HRESULT CQorPtrArray::Sort(SlotCompare compare) {
    if (!m_items || m_count == 0 || !compare) return E_INVALIDARG;
    std::qsort(m_items, size_t(m_count), sizeof(void*), compare);
    return S_OK;
}

void* CQorPtrArray::GetAt(int index) const {
    if (index < 0 || index >= m_count || index >= m_capacity) return nullptr;
    return m_items[index];
}

HRESULT CQorPtrArray::SetAt(int index, void* element) {
    if (index < 0 || index >= m_count) return E_INVALIDARG;
    m_items[index] = element;
    return S_OK;
}
