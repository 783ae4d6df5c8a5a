// Activation, the foreground window, focus, capture and the pen's way to a window.
#include "win/desktop.h"
#include "win/windowmanager.h"
#include "win_fixture.h"

namespace hostce::test {
namespace {

using Focus = WinTest;

// Sets the lowest bit of a handle. The tests below expect SetForegroundWindow to treat this form
// as a call to bring forward the owner's last active popup.
HWND Odd(HWND h) { return reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(h) | 1); }

// b was made last and holds the front, so moving it to a sends exactly two WM_ACTIVATE messages: b
// inactive first, then a active. Setting a again sends none.
TEST_F(Focus, ForegroundChangeDeactivatesTheOldWindowAndActivatesTheNewOnce) {
    HWND a = Make(WS_POPUP | WS_VISIBLE);
    HWND b = Make(WS_POPUP | WS_VISIBLE);
    seen.clear();
    ASSERT_TRUE(SetForegroundWindow(a));
    auto activations = All(WM_ACTIVATE);
    ASSERT_EQ(activations.size(), 2u);
    EXPECT_EQ(activations[0].hwnd, b);
    EXPECT_EQ(LOWORD(activations[0].wParam), WA_INACTIVE);
    EXPECT_EQ(activations[1].hwnd, a);
    EXPECT_EQ(LOWORD(activations[1].wParam), WA_ACTIVE);
    EXPECT_EQ(GetForegroundWindow(), a);
    seen.clear();
    SetForegroundWindow(a);
    EXPECT_TRUE(All(WM_ACTIVATE).empty());
}

TEST_F(Focus, SettingTheForegroundFromInsideActivationSendsNothingNew) {
    HWND a = Make(WS_POPUP | WS_VISIBLE);
    Make(WS_POPUP | WS_VISIBLE);
    // While a is being activated, the handler calls SetForegroundWindow(a) again. Only one
    // WM_ACTIVATE is expected for a, so the nested call must find a already in front.
    handler = [a](HWND h, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (h == a && m == WM_ACTIVATE && LOWORD(w) == WA_ACTIVE) SetForegroundWindow(a);
        return std::nullopt;
    };
    seen.clear();
    SetForegroundWindow(a);
    EXPECT_EQ(Of(a, {WM_ACTIVATE}).size(), 1u);
}

TEST_F(Focus, TheOddFormBringsTheLastActivePopupForward) {
    HWND owner = Make(WS_POPUP | WS_VISIBLE);
    HWND popup = Make(WS_POPUP | WS_VISIBLE, {0, 0, 10, 10}, owner);
    HWND other = Make(WS_POPUP | WS_VISIBLE);
    ASSERT_EQ(GetForegroundWindow(), other);
    // In the odd form, the popup owned by owner comes forward. With the plain handle afterwards,
    // owner itself does.
    SetForegroundWindow(Odd(owner));
    EXPECT_EQ(GetForegroundWindow(), popup);
    SetForegroundWindow(owner);
    EXPECT_EQ(GetForegroundWindow(), owner);
}

// A window a modal window runs over is disabled and takes neither keys nor the pen: brought forward
// or activated, it gives way to the running one, down a chain of modal windows, until the running
// one ends and its owner is enabled again.
TEST_F(Focus, AnOwnerUnderARunningModalWindowBringsThatWindowForwardInItsPlace) {
    // A chain of ownership: main owns page and page owns details. Each owner is disabled as the
    // window it owns starts running, so details is the one running.
    HWND main = Make(WS_POPUP | WS_VISIBLE);
    HWND page = Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100}, main);
    EnableWindow(main, FALSE);
    HWND details = Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100}, page);
    EnableWindow(page, FALSE);
    HWND other = Make(WS_POPUP | WS_VISIBLE);
    ASSERT_EQ(GetForegroundWindow(), other);
    // Three ways to bring part of the chain forward. Each must land on details, the end of the
    // chain, and main must never get a WM_ACTIVATE.
    struct Case {
        const char* how;
        std::function<void()> bring;
    } const cases[] = {{"SetForegroundWindow", [&] { SetForegroundWindow(main); }},
                       {"the odd form", [&] { SetForegroundWindow(Odd(main)); }},
                       {"SetActiveWindow", [&] { SetActiveWindow(page); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Every case starts with other in front and an empty record, so each case's checks see
        // only its own messages.
        SetForegroundWindow(other);
        seen.clear();
        c.bring();
        EXPECT_EQ(GetForegroundWindow(), details);
        EXPECT_EQ(GetActiveWindow(), details);
        EXPECT_TRUE(Of(main, {WM_ACTIVATE}).empty());
        // The front of ZOrder is the topmost window.
        EXPECT_EQ(CurrentDesktop().ZOrder().front(), details) << "on top, where the pen finds it";
    }
    // The running one ended: its owner stands in for the main window now, and then the main window
    // itself.
    EnableWindow(page, TRUE);
    DestroyWindow(details);
    SetForegroundWindow(other);
    SetForegroundWindow(main);
    // page is enabled again but main is still disabled, so main gives way to page, which is now
    // the running one.
    EXPECT_EQ(GetForegroundWindow(), page);
    EnableWindow(main, TRUE);
    SetForegroundWindow(main);
    EXPECT_EQ(GetForegroundWindow(), main);
}

// The device hands on a front its holder left to nobody; by the time the program takes it,
// another window may hold it, and then the hand-over is void.
TEST_F(Focus, AFrontLeftToNobodyIsTakenOnlyWhileNobodyHoldsIt) {
    HWND a = Make(WS_POPUP | WS_VISIBLE);
    HWND b = Make(WS_POPUP | WS_VISIBLE);
    SetForegroundWindow(a);
    seen.clear();
    // a holds the front, so the hand-over to b changes nothing and sends no activation.
    TakeFrontLeftToNobody(b);
    EXPECT_EQ(GetForegroundWindow(), a);
    EXPECT_TRUE(All(WM_ACTIVATE).empty());
    // Clearing the foreground directly on the desktop leaves nobody holding it. The same hand-over
    // then succeeds, and b's activation is the second WM_ACTIVATE.
    CurrentDesktop().SetForeground(nullptr);
    TakeFrontLeftToNobody(b);
    EXPECT_EQ(GetForegroundWindow(), b);
    auto activations = All(WM_ACTIVATE);
    ASSERT_EQ(activations.size(), 2u);
    EXPECT_EQ(activations[1].hwnd, b);
    EXPECT_EQ(LOWORD(activations[1].wParam), WA_ACTIVE);
}

TEST_F(Focus, FocusMovesWithKillAndSetFocus) {
    HWND top = Make(WS_POPUP | WS_VISIBLE);
    HWND a = Make(WS_CHILD | WS_VISIBLE, {0, 0, 10, 10}, top);
    HWND b = Make(WS_CHILD | WS_VISIBLE, {10, 0, 20, 10}, top);
    SetFocus(a);
    seen.clear();
    // SetFocus returns the window that had focus. In WM_KILLFOCUS, wParam names the window gaining
    // focus; in WM_SETFOCUS, it names the window losing it.
    EXPECT_EQ(SetFocus(b), a);
    auto kill = All(WM_KILLFOCUS);
    auto set = All(WM_SETFOCUS);
    ASSERT_EQ(kill.size(), 1u);
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(kill[0].hwnd, a);
    EXPECT_EQ(kill[0].wParam, reinterpret_cast<WPARAM>(b));
    EXPECT_EQ(set[0].hwnd, b);
    EXPECT_EQ(set[0].wParam, reinterpret_cast<WPARAM>(a));
    EXPECT_EQ(GetFocus(), b);
}

TEST_F(Focus, CaptureChangesAreToldToTheWindowLosingIt) {
    HWND a = Make(WS_POPUP | WS_VISIBLE);
    HWND b = Make(WS_POPUP | WS_VISIBLE);
    // WM_CAPTURECHANGED goes to the window losing capture, with the new holder in lParam, or 0 for
    // ReleaseCapture. Destroying the holder also clears capture.
    SetCapture(a);
    EXPECT_EQ(SetCapture(b), a);
    ReleaseCapture();
    auto changes = All(WM_CAPTURECHANGED);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].hwnd, a);
    EXPECT_EQ(changes[0].lParam, reinterpret_cast<LPARAM>(b));
    EXPECT_EQ(changes[1].hwnd, b);
    EXPECT_EQ(changes[1].lParam, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    SetCapture(a);
    DestroyWindow(a);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Focus, ThePenGoesToTheWindowUnderItInClientCoordinates) {
    HWND top = Make(WS_POPUP | WS_VISIBLE, {0, 0, 480, 640});
    HWND child = Make(WS_CHILD | WS_VISIBLE, {100, 200, 300, 400}, top);
    // A pen move with the pen up produces nothing, so the single WM_MOUSEMOVE expected is the one
    // at 160,260.
    input.PenMove(150, 250);  // not pressed: no move
    input.PenDown(150, 250);
    input.PenMove(160, 260);
    input.PenUp(20, 30);
    PumpMessages();
    auto downs = All(WM_LBUTTONDOWN);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].hwnd, child);
    // The child's client area starts at screen 100,200, so a pen down at 150,250 arrives as 50,50.
    // The up at 20,30 lies outside the child and goes to top.
    EXPECT_EQ(downs[0].lParam, MAKELPARAM(50, 50));
    ASSERT_EQ(All(WM_MOUSEMOVE).size(), 1u);
    EXPECT_EQ(All(WM_LBUTTONUP)[0].hwnd, top);
}

TEST_F(Focus, TheCaptureGetsThePenOutsideItWithCoordinatesPackedUnsigned) {
    Make(WS_POPUP | WS_VISIBLE, {0, 0, 480, 640});
    HWND menu = Make(WS_POPUP | WS_VISIBLE, {100, 100, 200, 200}, nullptr, WS_EX_TOPMOST);
    SetCapture(menu);
    input.PenDown(50, 60);
    PumpMessages();
    auto downs = All(WM_LBUTTONDOWN);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].hwnd, menu);
    // menu starts at 100,100, so the pen at 50,60 is client -50,-40. Each coordinate is packed as
    // an unsigned 16-bit word, which keeps lParam positive.
    EXPECT_EQ(LOWORD(downs[0].lParam), WORD(-50));
    EXPECT_EQ(HIWORD(downs[0].lParam), WORD(-40));
    EXPECT_GT(downs[0].lParam, 0);
}

TEST_F(Focus, APenDownActivatesItsWindowByClickAndADisabledWindowGetsNoPen) {
    HWND below = Make(WS_POPUP | WS_VISIBLE, {0, 0, 480, 640});
    Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
    seen.clear();
    // The tap at 200,200 misses the small window made last, which covers only 0 to 100, and hits
    // below. below is activated by click with WA_CLICKACTIVE and raised over the small one.
    input.Tap(200, 200);
    PumpMessages();
    auto activations = All(WM_ACTIVATE);
    ASSERT_EQ(activations.size(), 2u);
    EXPECT_EQ(activations[1].hwnd, below);
    EXPECT_EQ(LOWORD(activations[1].wParam), WA_CLICKACTIVE);
    EXPECT_EQ(Of(below, {WM_LBUTTONDOWN, WM_LBUTTONUP}), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    EXPECT_EQ(WindowFromPoint(POINT{50, 50}), below);  // raised over the other
    EnableWindow(below, FALSE);
    seen.clear();
    input.Tap(50, 50);
    PumpMessages();
    // below is raised over the small one and now disabled, so a tap on it produces no message for
    // any window.
    EXPECT_TRUE(seen.empty());
}

TEST_F(Focus, TopmostWindowsStayAboveAndTakeThePen) {
    HWND menu = Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
    // SWP_NOACTIVATE leaves activation alone. The full-screen window made afterwards still lies
    // under menu at 50,50 but is found at 150,150, outside menu.
    SetWindowPos(menu, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    HWND later = Make(WS_POPUP | WS_VISIBLE, {0, 0, 480, 640});
    EXPECT_EQ(WindowFromPoint(POINT{50, 50}), menu);
    EXPECT_EQ(WindowFromPoint(POINT{150, 150}), later);
}

}  // namespace
}  // namespace hostce::test
