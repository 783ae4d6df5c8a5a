// Timers and the clock: the virtual clock's jumps, re-arming, timers ending with their window,
// the tick count's wrap, the read step and the message wait.
#include "win_fixture.h"

namespace hostce::test {
namespace {

using Timers = WinTest;

// Removes at most one queued WM_TIMER for the window, so each true answer uses up one tick, and a
// second call straight after tells whether another one was waiting.
bool TimerPending(HWND h) {
    MSG msg;
    return PeekMessageW(&msg, h, WM_TIMER, WM_TIMER, PM_REMOVE) != FALSE;
}

// Only the timer can end this wait, so GetMessageW moves the virtual clock exactly to the timer's
// due point rather than blocking: the tick count rises by the 250 ms interval and no more.
TEST_F(Timers, AWaitWithOnlyATimerJumpsTheVirtualClockToIt) {
    HWND h = Make();
    DWORD start = GetTickCount();
    SetTimer(h, 7, 250, nullptr);
    MSG msg;
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, UINT(WM_TIMER));
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_EQ(GetTickCount() - start, 250u);
}

TEST_F(Timers, ReArmingALiveTimerRestartsIt) {
    HWND h = Make();
    SetTimer(h, 1, 100, nullptr);
    // The second SetTimer at tick 60 moves the due point to 160. The step to 120 finds nothing,
    // the step to 160 finds one tick, and the next falls due at 260.
    clock.Advance(60);
    SetTimer(h, 1, 100, nullptr);
    clock.Advance(60);
    EXPECT_FALSE(TimerPending(h));
    clock.Advance(40);
    EXPECT_TRUE(TimerPending(h));
    EXPECT_FALSE(TimerPending(h));  // next one a whole interval later
    clock.Advance(100);
    EXPECT_TRUE(TimerPending(h));
}

// Destroying h drops its 10 ms timer. KillTimer on it then fails, and the first timer message the
// wait yields is the other window's, at 30 ms.
TEST_F(Timers, TimersDieWithTheirWindow) {
    HWND h = Make();
    HWND other = Make();
    SetTimer(h, 1, 10, nullptr);
    SetTimer(other, 1, 30, nullptr);
    DestroyWindow(h);
    EXPECT_FALSE(KillTimer(h, 1));
    MSG msg;
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.hwnd, other);
}

// Killing id 1 leaves id 2 of the same window running, so the one WM_TIMER queued after 10 ms
// carries wParam 2.
TEST_F(Timers, KillTimerStopsOnlyThatId) {
    HWND h = Make();
    SetTimer(h, 1, 10, nullptr);
    SetTimer(h, 2, 10, nullptr);
    EXPECT_TRUE(KillTimer(h, 1));
    clock.Advance(10);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, h, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 2u);
}

// The clock starts 16 ticks below 2^32, so this 32 ms thread timer (no window, id chosen by
// SetTimer) fires after the count wraps. The later reading is numerically smaller, yet unsigned
// subtraction still gives 32.
TEST(TickCount, WrapsAsAnUnsigned32BitCountAndTimersCrossTheWrap) {
    TempDevice device;
    VirtualClock clock(0xFFFFFFF0u, SYSTEMTIME{2026, 1, 1, 5, 9, 0, 0, 0});
    DWORD before = GetTickCount();
    UINT_PTR id = SetTimer(nullptr, 0, 32, nullptr);
    MSG msg;
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, UINT(WM_TIMER));
    EXPECT_EQ(msg.wParam, id);
    DWORD after = GetTickCount();
    EXPECT_LT(after, before);
    EXPECT_EQ(after - before, 32u);
}

// With a read step of 5, each GetTickCount moves the clock by 5, so two reads differ by exactly 5.
// Peeking at the queue does not read the clock that way, so ten peeks leave Ticks unchanged.
TEST_F(Timers, TheReadStepMovesTheClockOnEachReadButReadingTheQueueDoesNot) {
    clock.SetReadStep(5);
    DWORD a = GetTickCount();
    DWORD b = GetTickCount();
    EXPECT_EQ(b - a, 5u);
    uint64_t before = clock.Ticks();
    MSG msg;
    for (int i = 0; i < 10; ++i) PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
    EXPECT_EQ(clock.Ticks(), before);
}

TEST_F(Timers, SleepMovesTheVirtualClock) {
    DWORD a = GetTickCount();
    Sleep(1500);
    EXPECT_EQ(GetTickCount() - a, 1500u);
}

// The first wait has no handles and nothing queued, so it times out after moving the clock 700.
// The second finds the posted message already queued and returns the input result (WAIT_OBJECT_0
// plus a zero handle count) without moving the clock.
TEST_F(Timers, MsgWaitTimesOutOnTheVirtualClockAndWakesForAPost) {
    DWORD a = GetTickCount();
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 700, QS_ALLINPUT), DWORD(WAIT_TIMEOUT));
    EXPECT_EQ(GetTickCount() - a, 700u);
    PostMessageW(Make(), WM_USER, 0, 0);
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 700, QS_ALLINPUT), DWORD(WAIT_OBJECT_0));
    EXPECT_EQ(GetTickCount() - a, 700u);
}

TEST_F(Timers, ATimerProcedureIsCalledInsteadOfTheWindow) {
    // Static because the lambda must be captureless to convert to a TIMERPROC.
    static HWND calledFor = nullptr;
    HWND h = Make();
    SetTimer(h, 3, 20, [](HWND w, UINT, UINT_PTR, DWORD) { calledFor = w; });
    MSG msg;
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    // Dispatch calls the procedure given to SetTimer with the timer's window, and the window
    // procedure is not handed the WM_TIMER.
    DispatchMessageW(&msg);
    EXPECT_EQ(calledFor, h);
    EXPECT_TRUE(Of(h, {WM_TIMER}).empty());
}

TEST_F(Timers, APostedTimerMessageReachesTheWindowWithoutRunningItsParameter) {
    static int called = 0;
    HWND h = Make();
    TIMERPROC proc = [](HWND, UINT, UINT_PTR, DWORD) { ++called; };
    SetTimer(h, 3, 1000, proc);
    // Neither a made-up address nor a live callback under another timer's id runs as code.
    PostMessageW(h, WM_TIMER, 3, LPARAM(0x4141414141414141));
    PostMessageW(h, WM_TIMER, 4, reinterpret_cast<LPARAM>(proc));
    MSG msg;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
        ASSERT_EQ(msg.message, UINT(WM_TIMER));
        DispatchMessageW(&msg);
    }
    EXPECT_EQ(called, 0);
    EXPECT_EQ(Of(h, {WM_TIMER}).size(), 2u) << "both went to the window as plain messages";
}

}  // namespace
}  // namespace hostce::test
