// CQorPtrArray: growth by the grow step, exact shrinking after removals, moves and sorting. The
// memory beneath the capacity is reallocated in place where it can be, and only its new slots are
// cleared.
#include "framework/qorptrarray.h"

#include <cstdlib>
#include <cstring>

namespace {

// The most slots an array may ask for: the byte count must stay well inside the address space.
constexpr int kMaxSlots = 0x10000000;

}  // namespace

CQorPtrArray::CQorPtrArray(int initialCapacity, int growStep) : m_growStep(growStep < 8 ? 8 : growStep) {
    if (initialCapacity > 0 && initialCapacity <= kMaxSlots && Allocate(initialCapacity, true))
        m_capacity = initialCapacity;
}

CQorPtrArray::~CQorPtrArray() { FreeStorage(); }

void CQorPtrArray::FreeStorage() {
    std::free(m_items);
    m_items = nullptr;
    m_allocated = 0;
}

bool CQorPtrArray::Allocate(int slots, bool exact) {
    if (slots <= m_allocated && !exact) return true;
    int target = slots;
    // Doubling keeps a long run of adds linear; when that much is not to be had, the exact size.
    if (!exact && m_allocated > 0) target = m_allocated > kMaxSlots / 2 ? kMaxSlots : m_allocated * 2;
    if (target < slots) target = slots;
    void** storage = static_cast<void**>(std::realloc(m_items, size_t(target) * sizeof(void*)));
    if (!storage && target != slots) {
        target = slots;
        storage = static_cast<void**>(std::realloc(m_items, size_t(target) * sizeof(void*)));
    }
    if (!storage) return false;
    if (target > m_allocated) std::memset(storage + m_allocated, 0, size_t(target - m_allocated) * sizeof(void*));
    m_items = storage;
    m_allocated = target;
    return true;
}

HRESULT CQorPtrArray::Reserve(int minimum) {
    if (minimum <= m_capacity) return S_OK;
    if (minimum > kMaxSlots) return E_OUTOFMEMORY;
    // Checked before adding: a huge grow step would overflow the sum.
    int grown = m_growStep > kMaxSlots - m_capacity ? minimum : m_capacity + m_growStep;
    if (grown < minimum) grown = minimum;
    if (!Allocate(grown, false)) return E_OUTOFMEMORY;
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
    if (slots == 0) {
        FreeStorage();
    } else if (slots > m_allocated) {
        if (!Allocate(slots, true)) return E_OUTOFMEMORY;
    } else {
        // Clipped elements leave null slots behind; the memory is given back once it is mostly
        // unused, so removing one by one stays linear too.
        if (m_count > slots) std::memset(m_items + slots, 0, size_t(m_count - slots) * sizeof(void*));
        if (slots < m_allocated / 4) Allocate(slots, true);
    }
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
