// Threads: a suspended start, the wait on the handle, the exit code and priority, closed and stale
// handles, failed creations; critical sections.
#include <gtest/gtest.h>
#include <hostce/kernel.h>

#include <atomic>

#include "core/threads.h"

namespace {

// Counts the calls to Count; it is atomic because new threads change it while the test reads it,
// and each test resets it.
std::atomic<int> runs{0};

// The parameter comes back as the exit code, so a start with 7 must end with exit code 7.
DWORD Count(LPVOID parameter) {
    ++runs;
    return DWORD(reinterpret_cast<uintptr_t>(parameter));
}

TEST(Threads, ASuspendedThreadRunsOnlyAfterResumeAndItsHandleIsSignalledAtTheEnd) {
    runs = 0;
    HANDLE t = CreateThread(nullptr, 0, &Count, reinterpret_cast<LPVOID>(uintptr_t(7)), CREATE_SUSPENDED, nullptr);
    ASSERT_NE(t, nullptr);
    // A zero timeout only polls: the suspended thread has not run, so its handle is not signalled.
    EXPECT_EQ(WaitForSingleObject(t, 0), DWORD(WAIT_TIMEOUT));
    EXPECT_EQ(runs.load(), 0);
    EXPECT_TRUE(SetThreadPriority(t, THREAD_PRIORITY_BELOW_NORMAL));
    EXPECT_EQ(GetThreadPriority(t), THREAD_PRIORITY_BELOW_NORMAL);
    // ResumeThread returns the suspend count before the call, 1 for a thread made with
    // CREATE_SUSPENDED.
    EXPECT_EQ(ResumeThread(t), 1u);
    EXPECT_EQ(WaitForSingleObject(t, INFINITE), DWORD(WAIT_OBJECT_0));
    EXPECT_EQ(runs.load(), 1);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_TRUE(CloseHandle(t));
    // After the first close the handle is stale, so a second close and a wait both fail instead of
    // acting on it.
    EXPECT_FALSE(CloseHandle(t)) << "a closed handle is stale";
    EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_FAILED);
}

TEST(Threads, AFailedCreationSaysWhyAndStartsNothing) {
    runs = 0;
    // Only the next creation fails, so the second CreateThread below must succeed.
    hostce::FailNextThreadCreations(1);
    EXPECT_EQ(CreateThread(nullptr, 0, &Count, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
    HANDLE t = CreateThread(nullptr, 0, &Count, nullptr, 0, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(WaitForSingleObject(t, INFINITE), DWORD(WAIT_OBJECT_0));
    CloseHandle(t);
    // Exactly one run: the failed creation never started its thread.
    EXPECT_EQ(runs.load(), 1);
}

TEST(Threads, ACriticalSectionKeepsTwoThreadsApartAndMayBeEnteredAgain) {
    // Static, so the lambda below needs no capture and can convert to the plain function pointer
    // CreateThread takes.
    static CRITICAL_SECTION section;
    static int shared = 0;
    InitializeCriticalSection(&section);
    auto add = [](LPVOID) -> DWORD {
        for (int i = 0; i < 10000; ++i) {
            EnterCriticalSection(&section);
            // The owning thread enters again without blocking itself, and must leave as many times
            // as it entered.
            EnterCriticalSection(&section);
            ++shared;
            LeaveCriticalSection(&section);
            LeaveCriticalSection(&section);
        }
        return 0;
    };
    HANDLE a = CreateThread(nullptr, 0, add, nullptr, 0, nullptr);
    HANDLE b = CreateThread(nullptr, 0, add, nullptr, 0, nullptr);
    WaitForSingleObject(a, INFINITE);
    WaitForSingleObject(b, INFINITE);
    CloseHandle(a);
    CloseHandle(b);
    // Two threads each add 10000, so any increment lost to a race would leave less than 20000.
    EXPECT_EQ(shared, 20000);
    DeleteCriticalSection(&section);
}

}  // namespace
