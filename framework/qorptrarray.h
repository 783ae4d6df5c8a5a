// CQorPtrArray: the growable array of untyped pointers behind every list of the suite. The array
// owns its storage only; the elements belong to whoever put them in. Its capacity moves by the grow
// step; the memory beneath it grows by doubling, so filling a long list stays linear.
#pragma once

#include <hostce/types.h>
#include <type_traits>

class CQorPtrArray {
public:
    // Sort's comparator gets pointers to two slots (each slot holds an element pointer), as the
    // standard quick sort passes them.
    typedef int (*SlotCompare)(const void* slotA, const void* slotB);

    // A capacity below 0 is read as 0, a grow step below 8 as 8.
    CQorPtrArray(int initialCapacity, int growStep);
    ~CQorPtrArray();
    CQorPtrArray(const CQorPtrArray&) = delete;
    CQorPtrArray& operator=(const CQorPtrArray&) = delete;

    // Releases the storage without resetting count and capacity: only on the way to destruction.
    void FreeStorage();
    HRESULT Reserve(int minimum);
    HRESULT Add(void* element);
    // Inserts in front of the first non-null element e with compare(element, e) < 0, so an element
    // lands behind every element that compares equal to it; appends when none qualifies.
    template <class T>
    HRESULT InsertSorted(T* element, int (*compare)(const T* newElement, const T* element));
    HRESULT RemoveAt(int index);
    HRESULT Remove(const void* element);
    int IndexOf(const void* element, int start) const;
    HRESULT RemoveAll();
    HRESULT SetCapacity(int slots);
    HRESULT Move(int from, int to);
    HRESULT Sort(SlotCompare compare);
    void* GetAt(int index) const;
    // Puts the element in an existing slot; E_INVALIDARG for an index without a slot.
    HRESULT SetAt(int index, void* element);

    // Owning record lists: delete every element through its own type, then empty the array. The
    // type is always named, so no record is ever deleted through void*.
    template <class T>
    int DeleteAll();
    template <class T>
    void DeleteAllAndFree();

    int GetCount() const { return m_count; }
    int GetCapacity() const { return m_capacity; }
    int GetGrowStep() const { return m_growStep; }

private:
    HRESULT InsertAt(int index, void* element);

    // Makes the memory hold at least this many slots, keeping the slots in use; false when it
    // cannot be had.
    bool Allocate(int slots, bool exact);

    void** m_items = nullptr;
    int m_count = 0;
    int m_capacity = 0;
    int m_growStep = 8;
    int m_allocated = 0;  // slots of memory beneath the capacity; every slot past count holds null
};

template <class T>
HRESULT CQorPtrArray::InsertSorted(T* element, int (*compare)(const T*, const T*)) {
    int at = m_count;
    for (int i = 0; i < m_count; i++) {
        if (m_items[i] && compare(element, static_cast<const T*>(m_items[i])) < 0) {
            at = i;
            break;
        }
    }
    return InsertAt(at, element);
}

template <class T>
int CQorPtrArray::DeleteAll() {
    static_assert(!std::is_void_v<T>, "records are deleted through their own type");
    for (int i = 0; i < m_count; i++) delete static_cast<T*>(m_items[i]);
    RemoveAll();
    return 1;
}

template <class T>
void CQorPtrArray::DeleteAllAndFree() {
    DeleteAll<T>();
    FreeStorage();
}
