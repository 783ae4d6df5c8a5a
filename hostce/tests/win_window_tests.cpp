// Classes and windows: registration, creation and its record, sizes, window longs, destruction,
// the window directory and painting.
#include "win_fixture.h"

namespace hostce::test {
namespace {

using Windows = WinTest;

// The fixture already has a class under this name, and the lowercase spelling still collides.
// "Other" registers, is removed, and can then be registered again.
TEST_F(Windows, AClassNameRegistersOnceAndAgainAfterUnregistering) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"testwindow";  // names compare without case
    EXPECT_EQ(RegisterClassW(&wc), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_ALREADY_EXISTS));
    wc.lpszClassName = u"Other";
    ATOM other = RegisterClassW(&wc);
    ASSERT_NE(other, 0);
    EXPECT_TRUE(UnregisterClassW(u"Other", nullptr));
    EXPECT_NE(RegisterClassW(&wc), 0);
}

// WM_CREATE answering 0 or 5 lets creation go ahead. Only -1 makes CreateWindowExW return null.
// Each time, the creation record carries the last argument as lpCreateParams.
TEST_F(Windows, CreatesByAtomWithTheCreationRecordAndFailsOnlyOnMinusOne) {
    int marker = 0;
    void* params = nullptr;
    for (LRESULT answer : {LRESULT(0), LRESULT(5), LRESULT(-1)}) {
        handler = [&](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
            if (m != WM_CREATE) return std::nullopt;
            params = reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams;
            return answer;
        };
        // atom is the fixture's registered class, named here by MAKEINTATOM rather than by its
        // string.
        HWND h =
            CreateWindowExW(0, MAKEINTATOM(atom), u"t", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, &marker);
        EXPECT_EQ(params, &marker);
        EXPECT_EQ(h != nullptr, answer != -1) << answer;
        if (h) DestroyWindow(h);
    }
    // The refused window was destroyed: it saw WM_DESTROY.
    EXPECT_EQ(All(WM_DESTROY).size(), 3u);
}

// Only the WS_VISIBLE window gets WM_SIZE while it is created. Its lParam packs the width 120 in
// the low word and the height 80 in the high word.
TEST_F(Windows, AVisibleWindowGetsItsSizeDuringCreationAndAHiddenOneDoesNot) {
    HWND shown = Make(WS_POPUP | WS_VISIBLE, {0, 0, 120, 80});
    HWND hidden = Make(WS_POPUP, {0, 0, 120, 80});
    auto sizes = All(WM_SIZE);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].hwnd, shown);
    EXPECT_EQ(sizes[0].lParam, MAKELPARAM(120, 80));
    EXPECT_TRUE(IsWindowVisible(shown));
    EXPECT_FALSE(IsWindowVisible(hidden));
}

// MoveWindow at an unchanged size only moves the window, so no WM_SIZE is sent. SWP_NOMOVE keeps
// the left edge of 10 from that move, giving a right edge of 10 + 480 = 490. The client rect
// equals the whole size of this popup.
TEST_F(Windows, SizeIsSentWhenTheSizeChangesAndNotWhenItStays) {
    HWND h = Make(WS_POPUP, {0, 0, 100, 100});
    MoveWindow(h, 10, 10, 100, 100, TRUE);
    EXPECT_TRUE(All(WM_SIZE).empty());
    SetWindowPos(h, nullptr, 0, 0, 480, 640, SWP_NOZORDER | SWP_NOMOVE);
    auto sizes = All(WM_SIZE);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].lParam, MAKELPARAM(480, 640));
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.right, 490);
    GetClientRect(h, &r);
    EXPECT_EQ(r.right, 480);
    EXPECT_EQ(r.bottom, 640);
}

// The value needs more than 32 bits, so reading back the same value shows GWL_USERDATA keeps a
// full LONG_PTR.
TEST_F(Windows, UserDataHoldsAWholePointer) {
    HWND h = Make();
    auto pointer = LONG_PTR(0x7F1234567890);
    SetWindowLongPtrW(h, GWL_USERDATA, pointer);
    EXPECT_EQ(GetWindowLongPtrW(h, GWL_USERDATA), pointer);
}

// A destroyed window's handle is not handed out again. Live handles have bit 0 clear, and a live
// handle with bit 0 set names no window.
TEST_F(Windows, HandlesAreEvenAndNeverReused) {
    HWND a = Make();
    DestroyWindow(a);
    HWND b = Make();
    EXPECT_NE(a, b);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) & 1, 0u);
    EXPECT_FALSE(IsWindow(a));
    EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(b) | 1)));
}

// The popup's "parent" argument makes it an owned window, and GetParent reports that owner.
// WM_DESTROY is expected at the owned window, then the child, and the parent last.
TEST_F(Windows, DestroyGoesToChildrenAndOwnedWindowsFirst) {
    HWND parent = Make();
    HWND child = Make(WS_CHILD, {0, 0, 10, 10}, parent);
    HWND owned = Make(WS_POPUP, {0, 0, 10, 10}, parent);
    EXPECT_EQ(GetParent(child), parent);
    EXPECT_EQ(GetParent(owned), parent);
    DestroyWindow(parent);
    std::vector<HWND> order;
    for (const auto& s : All(WM_DESTROY)) order.push_back(s.hwnd);
    EXPECT_EQ(order, (std::vector<HWND>{owned, child, parent}));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(owned));
}

// The class name matches in any case, but the title must match exactly. A null class matches any
// class, a renamed window is found by its new title, and a destroyed window is not found.
TEST_F(Windows, FindWindowMatchesClassAndExactTitle) {
    HWND h = Make(WS_POPUP, {0, 0, 10, 10}, nullptr, 0, u"Menu");
    EXPECT_EQ(FindWindowW(u"TestWindow", u"Menu"), h);
    EXPECT_EQ(FindWindowW(u"TestWindow", nullptr), h);
    EXPECT_EQ(FindWindowW(u"TestWindow", u"menu"), nullptr);
    EXPECT_EQ(FindWindowW(u"Other", u"Menu"), nullptr);
    SetWindowTextW(h, u"Renamed");
    EXPECT_EQ(FindWindowW(nullptr, u"Renamed"), h);
    DestroyWindow(h);
    EXPECT_EQ(FindWindowW(u"TestWindow", nullptr), nullptr);
}

// PumpMessages clears the paint from showing the window first. The two invalid rects join into
// {10, 5, 60, 40}. Because one asked for erasing, BeginPaint sends WM_ERASEBKGND. After EndPaint
// nothing is invalid, so no WM_PAINT stays queued.
TEST_F(Windows, BeginPaintGivesTheUpdateBoundsAndValidates) {
    HWND h = Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
    PumpMessages();
    RECT a{10, 20, 30, 40}, b{50, 5, 60, 25};
    InvalidateRect(h, &a, FALSE);
    InvalidateRect(h, &b, TRUE);
    RECT painted{};
    bool erased = false;
    handler = [&](HWND w, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_ERASEBKGND) erased = true;
        if (m != WM_PAINT) return std::nullopt;
        PAINTSTRUCT ps;
        EXPECT_NE(BeginPaint(w, &ps), nullptr);
        painted = ps.rcPaint;
        EndPaint(w, &ps);
        return 0;
    };
    UpdateWindow(h);  // synchronous
    EXPECT_EQ(painted.left, 10);
    EXPECT_EQ(painted.top, 5);
    EXPECT_EQ(painted.right, 60);
    EXPECT_EQ(painted.bottom, 40);
    EXPECT_TRUE(erased);
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, h, WM_PAINT, WM_PAINT, PM_NOREMOVE));
}

TEST_F(Windows, AHiddenWindowIsPaintedOnlyOnceShown) {
    HWND h = Make(WS_POPUP);
    InvalidateRect(h, nullptr, FALSE);
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    ShowWindow(h, SW_SHOW);
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
}

// Both icon metrics follow the screen: at 480 by 640 they are 64 and 32, and at 240 by 320 they
// halve.
TEST_F(Windows, MetricsComeFromTheDeviceScreen) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 480);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 640);
    EXPECT_EQ(GetSystemMetrics(SM_CXICON), 64);
    EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), 32);
    UseScreen(240, 320);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 240);
    EXPECT_EQ(GetSystemMetrics(SM_CXICON), 32);
    EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), 16);
}

}  // namespace
}  // namespace hostce::test
