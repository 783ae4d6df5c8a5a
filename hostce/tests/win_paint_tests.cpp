// Painting across threads: another thread may invalidate a window and read its place and style
// while the owner paints, moves and enables it.
#include <atomic>
#include <thread>

#include "win_fixture.h"

namespace hostce::test {
namespace {

class Paint : public WinTest {};

TEST_F(Paint, AWorkerInvalidatesWhileTheOwnerPaints) {
    HWND h = Make(WS_POPUP | WS_VISIBLE, RECT{0, 0, 64, 64});
    std::atomic<bool> working{true};
    int paints = 0;
    handler = [&](HWND hwnd, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_PAINT) {
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            ++paints;
            // The owner changes the window's place and style as the worker reads them.
            if (working) {
                MoveWindow(hwnd, paints % 4, 0, 64, 64, FALSE);
                EnableWindow(hwnd, paints % 2 ? FALSE : TRUE);
            }
            return 0;
        }
        if (m == WM_USER) {
            PostQuitMessage(0);
            return 0;
        }
        return std::nullopt;
    };
    std::atomic<int> notVisible{0};
    std::thread worker([&] {
        for (int i = 0; i < 400; ++i) {
            RECT r{i % 48, i % 48, i % 48 + 16, i % 48 + 16};
            InvalidateRect(h, &r, FALSE);
            if (!IsWindowVisible(h)) ++notVisible;
            RECT placed;
            GetWindowRect(h, &placed);
        }
        working = false;
        PostMessageW(h, WM_USER, 0, 0);
    });
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
    worker.join();
    UpdateWindow(h);
    EXPECT_GT(paints, 0);
    EXPECT_EQ(notVisible, 0);
    EXPECT_FALSE(GetUpdateRect(h, nullptr, FALSE));
}

}  // namespace
}  // namespace hostce::test
