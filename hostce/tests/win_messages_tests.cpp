// The message queue: its order, filters, the quit state, sends, the drain loop and the one wait.
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>

#include "core/waitsources.h"
#include "win_fixture.h"

namespace hostce::test {
namespace {

using Messages = WinTest;

// Removes and dispatches messages, optionally only one window's, until none are left. A WM_QUIT is
// recorded but not dispatched, and it ends the drain.
std::vector<UINT> Drain(HWND filter = nullptr) {
    std::vector<UINT> got;
    MSG msg;
    while (PeekMessageW(&msg, filter, 0, 0, PM_REMOVE)) {
        got.push_back(msg.message);
        if (msg.message == WM_QUIT) break;
        DispatchMessageW(&msg);
    }
    return got;
}

// GetMessageW returns FALSE at the quit, ending the loop with its code 3 in wParam. Only the
// posted message and the key come before the quit; the paint and the timer are still pending and
// come later, in that order.
TEST_F(Messages, ComeInOrderPostedInputQuitPaintTimer) {
    HWND h = Make(WS_POPUP | WS_VISIBLE);  // shown, so a paint is pending
    SetTimer(h, 5, 50, nullptr);
    // 60 ms passes the timer's 50 ms period, so the timer is due.
    clock.Advance(60);
    input.KeyDown('Q');
    PostMessageW(h, WM_USER + 1, 0, 0);
    PostQuitMessage(3);
    MSG msg;
    std::vector<UINT> order;
    while (GetMessageW(&msg, nullptr, 0, 0)) {
        order.push_back(msg.message);
        DispatchMessageW(&msg);
    }
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 1, WM_KEYDOWN}));
    EXPECT_EQ(Drain(), (std::vector<UINT>{WM_PAINT, WM_TIMER}));
}

TEST_F(Messages, PaintComesOnlyWhileAnUpdateRegionExists) {
    HWND h = Make(WS_POPUP | WS_VISIBLE);
    // Once dispatched, the first paint leaves nothing pending, as the second drain shows.
    // Invalidating part of the window brings exactly one more.
    EXPECT_EQ(Drain(), (std::vector<UINT>{WM_PAINT}));
    EXPECT_TRUE(Drain().empty());
    RECT r{10, 10, 20, 20};
    InvalidateRect(h, &r, FALSE);
    EXPECT_EQ(Drain(), (std::vector<UINT>{WM_PAINT}));
}

TEST_F(Messages, DrainLoopEndsEvenWhenPaintIsNotValidatedAndTimersRun) {
    HWND h = Make(WS_POPUP | WS_VISIBLE);
    // Returning 0 for WM_PAINT without BeginPaint leaves the update region in place, and 100 ms
    // covers ten 10 ms periods. The drain still has to end after one paint and one timer: 5 + 1 +
    // 1 = 7.
    handler = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_PAINT) return 0;  // never begins painting
        if (m == WM_TIMER) GetTickCount();
        return std::nullopt;
    };
    SetTimer(h, 1, 10, nullptr);
    clock.Advance(100);
    for (int i = 0; i < 5; ++i) PostMessageW(h, WM_USER, 0, 0);
    std::vector<UINT> got = Drain(h);
    EXPECT_EQ(got.size(), 7u);  // five posts, one paint, one timer
}

TEST_F(Messages, FiltersByWindowAndRangeAndNoRemoveLeavesTheMessage) {
    HWND a = Make();
    HWND b = Make();
    PostMessageW(a, WM_USER + 1, 0, 0);
    PostMessageW(b, WM_USER + 2, 0, 0);
    PostMessageW(a, WM_USER + 3, 0, 0);
    MSG msg;
    // PM_NOREMOVE leaves WM_USER+2 queued. The range peek removes only WM_USER+3, from a, so Drain
    // finds the other two in the order they were posted.
    ASSERT_TRUE(PeekMessageW(&msg, b, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, UINT(WM_USER + 2));
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, a);
    EXPECT_EQ(Drain(), (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
}

TEST_F(Messages, QuitStateIsNeverTakenByAWindowFilter) {
    HWND h = Make();
    PostQuitMessage(9);
    MSG msg;
    // A window filter never takes the quit state. An unfiltered peek returns it once, and after
    // that it is gone.
    EXPECT_FALSE(PeekMessageW(&msg, h, 0, 0, PM_REMOVE));
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_QUIT));
    EXPECT_EQ(msg.wParam, 9u);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Messages, QuitPostedToAWindowIsAnOrdinaryMessageOfThatWindow) {
    HWND h = Make();
    // A WM_QUIT posted to a window is queued like any other message and reaches the window
    // procedure when dispatched.
    PostMessageW(h, WM_QUIT, 0, 0);
    PostMessageW(h, WM_USER, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, h, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_QUIT));
    EXPECT_EQ(msg.hwnd, h);
    DispatchMessageW(&msg);
    EXPECT_EQ(Of(h, {WM_QUIT}).size(), 1u);
}

TEST_F(Messages, SendIsSynchronousAndReentrant) {
    HWND h = Make();
    handler = [h](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER) return SendMessageW(h, WM_USER + 1, w + 1, 0) * 10;
        if (m == WM_USER + 1) return LRESULT(w);
        return std::nullopt;
    };
    // Trace: WM_USER with 4 sends WM_USER+1 with 5, which returns 5, and the outer call returns 5
    // * 10 = 50. The nested message is recorded after the outer one.
    EXPECT_EQ(SendMessageW(h, WM_USER, 4, 0), 50);
    EXPECT_EQ(Of(h, {WM_USER, WM_USER + 1}), (std::vector<UINT>{WM_USER, WM_USER + 1}));
}

TEST_F(Messages, PostFromAnotherThreadWakesTheLoop) {
    HWND h = Make();
    std::atomic<bool> waiting{false};
    std::thread poster([&] {
        while (!waiting) std::this_thread::yield();
        PostMessageW(h, WM_USER + 5, 42, 0);
    });
    // The poster waits for this flag, so its post can arrive while GetMessageW is blocked, and it
    // must wake it.
    waiting = true;
    MSG msg;
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    poster.join();
    EXPECT_EQ(msg.message, UINT(WM_USER + 5));
    EXPECT_EQ(msg.wParam, 42u);
}

TEST_F(Messages, SendFromAnotherThreadRunsOnTheWindowsThreadWhileItWaits) {
    HWND h = Make();
    auto owner = std::this_thread::get_id();
    std::thread::id ranOn;
    handler = [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER + 7) {
            ranOn = std::this_thread::get_id();
            return LRESULT(w * 2);
        }
        return std::nullopt;
    };
    LRESULT result = 0;
    // The send runs the handler on this thread during GetMessageW without ending it. GetMessageW
    // returns only the WM_USER+8 posted after the send, and the result is 21 * 2 = 42.
    std::thread sender([&] {
        result = SendMessageW(h, WM_USER + 7, 21, 0);
        PostMessageW(h, WM_USER + 8, 0, 0);
    });
    MSG msg;
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    sender.join();
    EXPECT_EQ(msg.message, UINT(WM_USER + 8));
    EXPECT_EQ(result, 42);
    EXPECT_EQ(ranOn, owner);
}

TEST_F(Messages, ARegisteredWaitSourceIsServedByTheWait) {
    HWND h = Make();
    int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // The callback runs when fd becomes readable. Reading an eventfd returns its counter, here 3,
    // which is passed on in wParam.
    int id = AddWaitSource(fd, [fd, h] {
        uint64_t v = 0;
        if (read(fd, &v, sizeof v) == sizeof v) PostMessageW(h, WM_USER + 9, WPARAM(v), 0);
    });
    std::thread ringer([fd] {
        uint64_t three = 3;
        (void)!write(fd, &three, sizeof three);
    });
    MSG msg;
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    ringer.join();
    RemoveWaitSource(id);
    close(fd);
    EXPECT_EQ(msg.message, UINT(WM_USER + 9));
    EXPECT_EQ(msg.wParam, 3u);
}

// True once the thread sleeps in the kernel (its wait), as /proc tells.
bool Sleeping(long tid) {
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'S';
}

TEST_F(Messages, AWaitSourceAddedWhileTheThreadWaitsIsWatchedAtOnce) {
    HWND h = Make();
    // Made readable from the start, so the test depends only on whether the wait notices the new
    // source.
    int fd = eventfd(1, EFD_CLOEXEC | EFD_NONBLOCK);  // readable from the start
    long waiter = syscall(SYS_gettid);
    std::atomic<int> id{0};
    std::thread adder([&] {
        // The source comes after the wait has taken its copy of the sources.
        while (!Sleeping(waiter)) std::this_thread::yield();
        id = AddWaitSource(fd, [fd, h] {
            uint64_t v = 0;
            if (read(fd, &v, sizeof v) == sizeof v) PostMessageW(h, WM_USER + 10, WPARAM(v), 0);
        });
    });
    MSG msg;
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    adder.join();
    RemoveWaitSource(id);
    close(fd);
    EXPECT_EQ(msg.message, UINT(WM_USER + 10));
}

}  // namespace
}  // namespace hostce::test
