// Exported calls that allocate keep a failed allocation inside: the call fails with
// ERROR_NOT_ENOUGH_MEMORY and nothing is thrown at the caller.
#include <devicetest.h>
#include <hostce/gdi.h>
#include <hostce/kernel.h>
#include <hostce/reg.h>
#include <hostce/win.h>

#include <cstdlib>
#include <functional>
#include <new>

#include "gdi_fixture.h"

namespace {

// The next allocation of this thread fails once when armed.
thread_local bool failNextAllocation = false;

// Arming fails exactly one allocation on this thread, because the flag is cleared before the
// throw. A zero-size request gets a one-byte block, so the result is still a distinct non-null
// pointer.
void* Allocate(std::size_t size) {
    if (failNextAllocation) {
        failNextAllocation = false;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
// The nothrow forms share the armed failure, but report it as null instead of throwing.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
// Every form of new gets its memory from malloc, so every form of delete releases it with free and
// ignores the size argument.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using hostce::test::DeviceTest;

// Long enough that keeping a copy of it likely needs heap memory, so the armed failure lands
// inside the call being tested.
constexpr char16_t kLongName[] = u"A name far too long for a string's own small buffer";

struct BoundaryCase {
    const char* name;
    // Makes the call with the next allocation failing; true when it reported a failure.
    std::function<bool()> call;
};

class Boundary : public DeviceTest {};

TEST_F(Boundary, AFailedAllocationBecomesTheCallsFailureAndItsLastError) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Boundary", 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS);
    gditest::DibDc canvas(16, 16, 16);
    ASSERT_EQ(FindWindowW(u"NoSuchClass", nullptr), nullptr);  // the window manager is built

    const BoundaryCase cases[] = {
        {"RegCreateKeyExW",
         [&] {
             HKEY made = nullptr;
             return RegCreateKeyExW(key, kLongName, 0, nullptr, 0, 0, nullptr, &made, nullptr) ==
                    ERROR_NOT_ENOUGH_MEMORY;
         }},
        {"RegSetValueExW",
         [&] {
             DWORD value = 7;
             return RegSetValueExW(key, kLongName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4) ==
                    ERROR_NOT_ENOUGH_MEMORY;
         }},
        {"BitBlt", [&] { return !BitBlt(canvas.dc, 0, 0, 8, 8, canvas.dc, 4, 4, SRCPAINT); }},
        {"FindWindowW", [&] { return FindWindowW(kLongName, nullptr) == nullptr; }},
    };
    // Each case clears the last error first, so a leftover error can't make the check pass. The
    // flag is armed only around the call itself, so the test framework's own allocations never
    // fail.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetLastError(0);
        failNextAllocation = true;
        bool failed = false;
        EXPECT_NO_THROW(failed = c.call());
        // Disarms the flag in case the call allocated nothing; otherwise some later, unrelated
        // allocation would fail instead.
        failNextAllocation = false;
        EXPECT_TRUE(failed);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
    }
    // Nothing was stored by the calls that failed.
    DWORD size = 4;
    // ERROR_FILE_NOT_FOUND, rather than success, shows that the failed RegSetValueExW stored
    // nothing under the long name.
    EXPECT_EQ(RegQueryValueExW(key, kLongName, nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    HKEY absent = nullptr;
    EXPECT_EQ(RegOpenKeyExW(key, kLongName, 0, 0, &absent), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

}  // namespace
