// Handles and tagged memory blocks.
#include <gtest/gtest.h>
#include <hostce/kernel.h>

#include "core/alloc.h"
#include "core/handles.h"

using namespace hostce;

namespace {

// A bare payload for the table: the tests only need something to hold behind each handle.
struct Thing {
    int value = 0;
};

}  // namespace

TEST(Handles, AreNeverReusedAndCatchStaleAndWrongKind) {
    // The table issues handles of kind Other, which KindOfHandle reads back from the handle's own
    // bits below.
    static HandleTable<Thing> things(HandleKind::Other);
    void* first = things.Insert(std::make_shared<Thing>());
    ASSERT_TRUE(things.Get(first));
    EXPECT_TRUE(things.Close(first));
    void* second = things.Insert(std::make_shared<Thing>());
    EXPECT_NE(first, second);
    EXPECT_FALSE(things.Get(first)) << "a closed handle stays dead";
    EXPECT_FALSE(things.Close(first)) << "a second close is caught";

    // The same number seen as another kind of handle is no handle at all.
    uint64_t asFile = (reinterpret_cast<uint64_t>(second) & ~(uint64_t(0xFF) << kHandleKindShift)) |
                      (uint64_t(HandleKind::File) << kHandleKindShift);
    // asFile keeps every bit of second except the byte at kHandleKindShift, which is cleared and
    // set to File; Get must refuse it although the rest of the number matches a live entry.
    EXPECT_FALSE(things.Get(reinterpret_cast<void*>(asFile)));
    EXPECT_EQ(KindOfHandle(second), HandleKind::Other);
    // Every handle the table gives out keeps its two low bits clear.
    EXPECT_EQ(reinterpret_cast<uint64_t>(second) & 3, 0u);
}

TEST(Handles, CloseHandleRefusesStaleHandles) {
    // The error is cleared first, so only CloseHandle's own failure can make the check pass.
    SetLastError(0);
    EXPECT_FALSE(CloseHandle(reinterpret_cast<HANDLE>(uintptr_t(0x1234))));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST(LocalMemory, BlocksAreZeroedSizedAndFreedByTheirOwnFamily) {
    auto* block = static_cast<unsigned char*>(LocalAlloc(LMEM_FIXED, 40));
    ASSERT_TRUE(block);
    for (int i = 0; i < 40; ++i) ASSERT_EQ(block[i], 0);
    // LocalSize reports the requested 40 bytes, and the block carries the Local family tag, not
    // the SysString one.
    EXPECT_EQ(LocalSize(block), 40u);
    EXPECT_TRUE(IsBlockOf(AllocFamily::Local, block));
    EXPECT_FALSE(IsBlockOf(AllocFamily::SysString, block));
    // The block may move, so the pointer is replaced; the 40 added bytes must be zero too, checked
    // at the last one, 79.
    block = static_cast<unsigned char*>(LocalReAlloc(block, 80, 0));
    ASSERT_TRUE(block);
    EXPECT_EQ(block[79], 0);
    // A successful free returns nullptr, and freeing nullptr is accepted the same way.
    EXPECT_EQ(LocalFree(block), nullptr);
    EXPECT_EQ(LocalFree(nullptr), nullptr);
}

TEST(LocalMemoryDeathTest, FreeThroughTheWrongFamilyAborts) {
#ifdef HOSTCE_STRICT_ALLOC
    // The threadsafe style runs the death statement in a freshly started copy of the test binary,
    // so the abort ends only that child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            void* block = HeapAlloc(GetProcessHeap(), 0, 16);
            LocalFree(block);
        },
        "allocator family");
#else
    GTEST_SKIP() << "only the strict test build aborts";
#endif
}
