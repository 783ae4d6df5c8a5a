// The pointer array: growth and shrinking, sorted insert, removal, moves, sorting and the owning
// lists' typed delete.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "framework/qorptrarray.h"

namespace {

struct Item {
    int key;
    int tag;
};

// Returns the difference of the keys, so the sign gives the order and equal keys compare as 0.
// InsertSorted's rule that a new element goes behind its equals depends on that 0.
int CompareItems(const Item* a, const Item* b) { return a->key - b->key; }

// Sort hands the comparator the addresses of two slots rather than the elements. Each argument is
// therefore read as a pointer to an Item* and dereferenced once before CompareItems sees it.
int CompareSlots(const void* a, const void* b) {
    return CompareItems(*static_cast<Item* const*>(a), *static_cast<Item* const*>(b));
}

// The keys (or -1 for a null slot) in array order.
std::vector<int> Keys(const CQorPtrArray& array) {
    std::vector<int> keys;
    for (int i = 0; i < array.GetCount(); i++) {
        auto* item = static_cast<Item*>(array.GetAt(i));
        keys.push_back(item ? item->key : -1);
    }
    return keys;
}

}  // namespace

// A negative initial capacity comes back as 0. A grow step of 3 is raised to 8, while 20 is kept
// as given. With no elements, GetAt(0) returns null.
TEST(QorPtrArray, ConstructorClampsCapacityAndGrowStep) {
    CQorPtrArray array(-5, 3);
    EXPECT_EQ(array.GetCapacity(), 0);
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_EQ(array.GetGrowStep(), 8);
    EXPECT_EQ(array.GetAt(0), nullptr);

    CQorPtrArray reserved(5, 20);
    EXPECT_EQ(reserved.GetCapacity(), 5);
    EXPECT_EQ(reserved.GetGrowStep(), 20);
}

// Trace: the first add on capacity 0 grows by one step to 8, and the ninth add grows to 16. A
// single RemoveAt then cuts the capacity to the count of 8. Emptying the array leaves capacity 0,
// so the next add allocates a fresh step.
TEST(QorPtrArray, GrowsByTheStepAndShrinksToTheCountAfterEveryRemoval) {
    Item items[9] = {};
    CQorPtrArray array(0, 8);
    ASSERT_EQ(array.Add(&items[0]), S_OK);
    EXPECT_EQ(array.GetCapacity(), 8);
    for (int i = 1; i < 9; i++) ASSERT_EQ(array.Add(&items[i]), S_OK);
    EXPECT_EQ(array.GetCount(), 9);
    EXPECT_EQ(array.GetCapacity(), 16);

    // RemoveAt shifts the later elements down by one, so items[1] moves to slot 0.
    EXPECT_EQ(array.RemoveAt(0), S_OK);
    EXPECT_EQ(array.GetCount(), 8);
    EXPECT_EQ(array.GetCapacity(), 8);
    EXPECT_EQ(array.GetAt(0), &items[1]);

    while (array.GetCount() > 0) ASSERT_EQ(array.RemoveAt(array.GetCount() - 1), S_OK);
    EXPECT_EQ(array.GetCapacity(), 0);
    // The next add grows by the step again.
    ASSERT_EQ(array.Add(&items[0]), S_OK);
    EXPECT_EQ(array.GetCapacity(), 8);
}

// A long run of adds, removals, clipping and adds again: the capacity keeps to the grow step and
// the count, and every element stays where it was put.
TEST(QorPtrArray, ALongListKeepsItsStepsAndEveryElementInPlace) {
    std::vector<Item> items(50000);
    CQorPtrArray array(0, 8);
    for (int i = 0; i < int(items.size()); i++) {
        ASSERT_EQ(array.Add(&items[size_t(i)]), S_OK);
        // After adding element i, the capacity is the next multiple of 8 above i. For example, i =
        // 7 gives 8 and i = 8 gives 16.
        ASSERT_EQ(array.GetCapacity(), (i / 8 + 1) * 8) << i;
    }
    while (array.GetCount() > 1000) ASSERT_EQ(array.RemoveAt(array.GetCount() - 1), S_OK);
    // Because each removal shrinks the capacity to the count, it ends at exactly 1000, which is
    // not a multiple of the step.
    EXPECT_EQ(array.GetCapacity(), 1000);
    ASSERT_EQ(array.SetCapacity(990), S_OK);
    EXPECT_EQ(array.GetCount(), 990);
    // Reserve sets the capacity to exactly 5000. The 4010 adds that follow fill it without
    // growing, and the next add grows by one step to 5008.
    ASSERT_EQ(array.Reserve(5000), S_OK);
    EXPECT_EQ(array.GetCapacity(), 5000);
    for (int i = 990; i < 5000; i++) ASSERT_EQ(array.Add(&items[size_t(i) + 10000]), S_OK);
    EXPECT_EQ(array.GetCapacity(), 5000);
    ASSERT_EQ(array.Add(&items[0]), S_OK);
    EXPECT_EQ(array.GetCapacity(), 5008);
    for (int i = 0; i < 990; i++) ASSERT_EQ(array.GetAt(i), &items[size_t(i)]) << i;
    for (int i = 990; i < 5000; i++) ASSERT_EQ(array.GetAt(i), &items[size_t(i) + 10000]) << i;
    EXPECT_EQ(array.GetAt(5000), &items[0]);
}

// Reserve(30) from 0: one step of 8 falls short, so the capacity jumps straight to 30. Reserve(10)
// is below the capacity and changes nothing. Reserve(31) is met by one step, giving 38.
TEST(QorPtrArray, ReserveJumpsToTheMinimumWhenOneStepIsNotEnough) {
    CQorPtrArray array(0, 8);
    EXPECT_EQ(array.Reserve(30), S_OK);
    EXPECT_EQ(array.GetCapacity(), 30);
    EXPECT_EQ(array.Reserve(10), S_OK);
    EXPECT_EQ(array.GetCapacity(), 30);
    EXPECT_EQ(array.Reserve(31), S_OK);
    EXPECT_EQ(array.GetCapacity(), 38);
}

// A capacity plus a step of INT_MAX cannot fit in an int. Each add therefore grows only to the
// count it needs, so three adds from capacity 1 end at capacity 3.
TEST(QorPtrArray, AGrowStepTooLargeToAddGrowsToTheMinimum) {
    Item items[3] = {};
    CQorPtrArray huge(1, INT_MAX);
    for (Item& item : items) ASSERT_EQ(huge.Add(&item), S_OK);
    EXPECT_EQ(huge.GetCapacity(), 3);
    EXPECT_EQ(huge.GetAt(2), &items[2]);
}

// Each case inserts into 1, 3, 5. Key 4 lands between 3 and 5, key 9 at the end, and key 0 at the
// front. The block after the loop checks ties: a second key-3 item goes after the one already
// there.
TEST(QorPtrArray, InsertSortedPlacesEachElementBehindItsEquals) {
    struct Case {
        int key;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {4, {1, 3, 4, 5}},
        {9, {1, 3, 5, 9}},
        {0, {0, 1, 3, 5}},
    };
    for (const Case& c : cases) {
        Item base[] = {{1, 0}, {3, 0}, {5, 0}};
        CQorPtrArray array(0, 8);
        for (Item& item : base) array.Add(&item);
        Item extra{c.key, 0};
        ASSERT_EQ(array.InsertSorted(&extra, CompareItems), S_OK);
        EXPECT_EQ(Keys(array), c.expected) << "key " << c.key;
    }

    Item base[] = {{1, 0}, {3, 1}, {5, 0}};
    Item second{3, 2};
    CQorPtrArray array(0, 8);
    for (Item& item : base) array.Add(&item);
    array.InsertSorted(&second, CompareItems);
    EXPECT_EQ(array.GetAt(1), &base[1]);
    EXPECT_EQ(array.GetAt(2), &second);
}

// The first insert goes into an empty array. After a null slot is appended, inserting key 2 still
// compares only against real elements: it lands before 5, and the null stays last.
TEST(QorPtrArray, InsertSortedAppendsToAnEmptyArrayAndSkipsNullSlots) {
    Item a{5, 0}, b{2, 0};
    CQorPtrArray array(0, 8);
    ASSERT_EQ(array.InsertSorted(&a, CompareItems), S_OK);
    array.Add(nullptr);
    ASSERT_EQ(array.InsertSorted(&b, CompareItems), S_OK);
    EXPECT_EQ(Keys(array), (std::vector<int>{2, 5, -1}));
}

// Remove matches by pointer, not by key. foreign has held's key, yet it is refused, and the count
// and capacity stay as they were. RemoveAt refuses index 1, which equals the count, and index -1.
TEST(QorPtrArray, RemoveOfAForeignPointerChangesNothing) {
    Item held{1, 0}, foreign{1, 0};
    CQorPtrArray array(0, 8);
    array.Add(&held);
    EXPECT_EQ(array.Remove(&foreign), E_INVALIDARG);
    EXPECT_EQ(array.GetCount(), 1);
    EXPECT_EQ(array.GetCapacity(), 8);
    EXPECT_EQ(array.RemoveAt(1), E_INVALIDARG);
    EXPECT_EQ(array.RemoveAt(-1), E_INVALIDARG);
    EXPECT_EQ(array.Remove(&held), S_OK);
    EXPECT_EQ(array.GetCount(), 0);
}

// IndexOf returns the first match at or after the start index. A negative start behaves as 0. A
// miss returns -1, as for b, which sits at 1, searched from 2.
TEST(QorPtrArray, IndexOfSearchesFromTheStart) {
    Item a{1, 0}, b{2, 0};
    CQorPtrArray array(0, 8);
    for (Item* item : {&a, &b, &a}) array.Add(item);
    EXPECT_EQ(array.IndexOf(&a, 0), 0);
    EXPECT_EQ(array.IndexOf(&a, 1), 2);
    EXPECT_EQ(array.IndexOf(&a, -4), 0);
    EXPECT_EQ(array.IndexOf(&b, 2), -1);
}

// Move takes the element out at from and puts it at to, shifting the elements between them. For
// example, 2 to 0 on 1 2 3 4 gives 3 1 2 4. An out-of-range from (-1) or to (4), and from equal to
// to, all return S_OK and leave the order unchanged.
TEST(QorPtrArray, MoveShiftsTheElementsBetweenTheTwoPositions) {
    struct Case {
        int from, to;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {2, 0, {3, 1, 2, 4}}, {0, 2, {2, 3, 1, 4}},  {1, 1, {1, 2, 3, 4}},
        {0, 4, {1, 2, 3, 4}}, {-1, 2, {1, 2, 3, 4}}, {3, 1, {1, 4, 2, 3}},
    };
    for (const Case& c : cases) {
        Item items[] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}};
        CQorPtrArray array(0, 8);
        for (Item& item : items) array.Add(&item);
        EXPECT_EQ(array.Move(c.from, c.to), S_OK);
        EXPECT_EQ(Keys(array), c.expected) << c.from << " to " << c.to;
    }
}

TEST(QorPtrArray, SortOrdersTheSlotsAndRefusesAnEmptyArray) {
    CQorPtrArray array(0, 8);
    EXPECT_EQ(array.Sort(CompareSlots), E_INVALIDARG);
    Item items[] = {{4, 0}, {1, 0}, {3, 0}, {2, 0}};
    for (Item& item : items) array.Add(&item);
    EXPECT_EQ(array.Sort(CompareSlots), S_OK);
    EXPECT_EQ(Keys(array), (std::vector<int>{1, 2, 3, 4}));
}

TEST(QorPtrArray, GetAtOutsideTheElementsIsNull) {
    Item a{1, 0};
    CQorPtrArray array(0, 8);
    array.Add(&a);
    EXPECT_EQ(array.GetAt(0), &a);
    EXPECT_EQ(array.GetAt(1), nullptr);
    EXPECT_EQ(array.GetAt(-1), nullptr);
}

// SetCapacity(-1) returns S_OK and keeps capacity 8. SetCapacity(2) below the count of 3 drops the
// last element and leaves the capacity equal to 2.
TEST(QorPtrArray, SetCapacityBelowTheCountClipsTheElements) {
    Item items[3] = {};
    CQorPtrArray array(0, 8);
    for (Item& item : items) array.Add(&item);
    EXPECT_EQ(array.SetCapacity(-1), S_OK);
    EXPECT_EQ(array.GetCapacity(), 8);
    EXPECT_EQ(array.SetCapacity(2), S_OK);
    EXPECT_EQ(array.GetCount(), 2);
    EXPECT_EQ(array.GetCapacity(), 2);
    EXPECT_EQ(array.GetAt(1), &items[1]);
}

// A record with a destructor: deleting it through void* would skip the destructor.
struct Named {
    // log is held by reference, so the vector must outlive every Named. The destructor's append is
    // how the test sees which objects were deleted and in what order.
    explicit Named(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
    ~Named() { log.push_back(name); }
    std::vector<std::string>& log;
    std::string name;
};

// DeleteAll deletes the non-null slots in array order, a then b, and skips the null one. It then
// leaves the array empty with no buffer (capacity 0). DeleteAllAndFree also reaches c's
// destructor.
TEST(QorPtrArray, DeleteAllDeletesThroughTheRecordTypeAndSkipsNullSlots) {
    std::vector<std::string> destroyed;
    CQorPtrArray array(0, 8);
    array.Add(new Named(destroyed, "a"));
    array.Add(nullptr);
    array.Add(new Named(destroyed, "b"));
    EXPECT_EQ(array.DeleteAll<Named>(), 1);
    EXPECT_EQ(destroyed, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_EQ(array.GetCapacity(), 0);
    EXPECT_EQ(array.GetAt(0), nullptr);

    array.Add(new Named(destroyed, "c"));
    array.DeleteAllAndFree<Named>();
    EXPECT_EQ(destroyed.back(), "c");
}
