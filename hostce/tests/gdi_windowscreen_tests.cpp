// The screen through real windows: each top-level window's own surface, window and paint DCs, and
// the composed screen behind GetDC(NULL).
#include <pixels.h>
#include <testfont.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <string>

#include "gdi/composition.h"
#include "gdi/surface.h"
#include "gdi_smallscreen.h"
#include "win_fixture.h"

namespace hostce::test {
namespace {

// The reference pictures beside the tests (a compiler cache may make __FILE__ relative).
std::string PicturePath(const char* name) { return std::string(HOSTCE_TEST_PICTURES) + "/" + name; }

// Colours a 16-bit surface holds exactly.
constexpr COLORREF kRed = RGB(248, 0, 0);
constexpr COLORREF kGreen = RGB(0, 252, 0);
constexpr COLORREF kBlue = RGB(0, 0, 248);
constexpr COLORREF kYellow = RGB(248, 252, 0);
constexpr COLORREF kWhite = RGB(248, 252, 248);
constexpr COLORREF kBlack = RGB(0, 0, 0);

void Fill(HDC dc, RECT r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// A copy of the pixels a DC draws into, to compare with later.
struct Snapshot {
    explicit Snapshot(HDC dc) {
        auto from = SurfaceOfDC(dc);
        copy = Surface::Allocate(from->width, from->height, from->bpp);
        CopyOverlap(*copy, *from);
    }
    // "" when the DC's surface still holds these pixels, otherwise the first that differs.
    std::string Differs(HDC dc) const {
        auto now = SurfaceOfDC(dc);
        if (now->width != copy->width || now->height != copy->height) return "size changed";
        for (int y = 0; y < copy->height; ++y)
            for (int x = 0; x < copy->width; ++x)
                if (now->Read(x, y) != copy->Read(x, y))
                    return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        return "";
    }
    std::shared_ptr<Surface> copy;
};

// Windows whose paint handlers the test chooses; a window without one leaves painting to
// DefWindowProcW, which draws nothing.
class WindowScreen : public WinTest {
protected:
    void SetUp() override {
        WinTest::SetUp();
        handler = [this](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
            auto painter = painters.find(h);
            if (m != WM_PAINT || painter == painters.end()) return std::nullopt;
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            painter->second(dc);
            EndPaint(h, &ps);
            return 0;
        };
    }

    HWND Painted(RECT r, std::function<void(HDC)> paint, DWORD exStyle = 0) {
        HWND h = Make(WS_POPUP, r, nullptr, exStyle);
        if (paint) painters[h] = std::move(paint);
        ShowWindow(h, SW_SHOWNOACTIVATE);
        Pump();
        return h;
    }
    HWND Filled(RECT r, COLORREF colour, DWORD exStyle = 0) {
        return Painted(
            r,
            [r, colour](HDC dc) {
                Fill(dc, RECT{0, 0, r.right - r.left, r.bottom - r.top}, colour);
            },
            exStyle);
    }

    static void Pump() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    static COLORREF At(HWND h, int x, int y) {
        HDC dc = GetDC(h);
        COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(h, dc);
        return c;
    }

    std::map<HWND, std::function<void(HDC)>> painters;
};

TEST_F(WindowScreen, ASmallScreenPaintedByAWindowMatchesItsReferencePicture) {
    InstallTestFont();
    HWND h = Painted(RECT{0, 0, 480, 640}, gditest::DrawSmallScreen);
    HDC screen = GetDC(nullptr);
    HDC window = GetDC(h);
    EXPECT_EQ(CompareWithPng(screen, PicturePath("gdi_screen.png")), "");
    EXPECT_EQ(CompareWithPng(window, PicturePath("gdi_screen.png")), "");
    ReleaseDC(h, window);
    ReleaseDC(nullptr, screen);
}

// However the covering window leaves, the first window's own pixels never changed and the screen
// shows them again at once, with no repainting.
TEST_F(WindowScreen, AWindowThatCoversAnotherAndLeavesLeavesItsPixelsAsTheyWere) {
    InstallTestFont();
    const std::pair<const char*, std::function<void(HWND)>> leaves[] = {
        {"hidden", [](HWND h) { ShowWindow(h, SW_HIDE); }},
        {"destroyed", [](HWND h) { DestroyWindow(h); }},
        {"moved away", [](HWND h) { SetWindowPos(h, nullptr, 480, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }},
    };
    for (const auto& [how, leave] : leaves) {
        SCOPED_TRACE(how);
        HWND first = Painted(RECT{0, 0, 480, 640}, gditest::DrawSmallScreen);
        HDC firstDc = GetDC(first);
        Snapshot before(firstDc);
        ReleaseDC(first, firstDc);
        // Held from here on, the screen DC shows each change as it happens.
        HDC screen = GetDC(nullptr);

        HWND second = Filled(RECT{100, 200, 300, 360}, kRed);
        EXPECT_EQ(GetPixel(screen, 150, 250), kRed);
        EXPECT_NE(At(first, 150, 250), kRed);  // a window DC reads its own window's pixels

        leave(second);
        painters.clear();  // nothing repaints from here on
        Pump();
        EXPECT_EQ(CompareWithPng(screen, PicturePath("gdi_screen.png")), "");
        ReleaseDC(nullptr, screen);
        firstDc = GetDC(first);
        EXPECT_EQ(before.Differs(firstDc), "");
        ReleaseDC(first, firstDc);
        DestroyWindow(first);
        if (IsWindow(second)) DestroyWindow(second);
    }
}

TEST_F(WindowScreen, AWindowThatHasNotPaintedShowsTheOldPicture) {
    InstallTestFont();
    HWND first = Painted(RECT{0, 0, 480, 640}, gditest::DrawSmallScreen);
    HWND idle = Painted(RECT{100, 120, 300, 400}, nullptr);
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(CompareWithPng(screen, PicturePath("gdi_screen.png")), "");
    ReleaseDC(nullptr, screen);
    // The idle window's own surface holds the copy of what lay beneath it.
    for (POINT p : {POINT{0, 0}, POINT{199, 279}, POINT{40, 10}, POINT{120, 170}})
        EXPECT_EQ(At(idle, p.x, p.y), At(first, p.x + 100, p.y + 120)) << p.x << ", " << p.y;
}

// A window shown again starts, like a new one, with what lies beneath it as it shows, never with
// the picture it had when it was hidden; until it paints, the screen shows what lies beneath.
TEST_F(WindowScreen, AWindowShownAgainStartsWithWhatLiesBeneathItThen) {
    const std::pair<const char*, std::function<void(HWND)>> showings[] = {
        {"shown in place", [](HWND h) { ShowWindow(h, SW_SHOWNOACTIVATE); }},
        {"moved while hidden and shown",
         [](HWND h) {
             SetWindowPos(h, nullptr, 260, 340, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
             SetWindowPos(h, nullptr, 0, 0, 0, 0,
                          SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
         }},
    };
    for (const auto& [how, show] : showings) {
        SCOPED_TRACE(how);
        HWND below = Filled(RECT{0, 0, 480, 640}, kBlue);
        HWND window = Filled(RECT{100, 120, 300, 400}, kRed);
        EXPECT_EQ(At(nullptr, 150, 200), kRed);
        ShowWindow(window, SW_HIDE);
        painters.clear();  // nothing paints from here on
        HDC dc = GetDC(below);
        Fill(dc, RECT{0, 0, 480, 640}, kGreen);
        Fill(dc, RECT{240, 300, 480, 640}, kYellow);
        ReleaseDC(below, dc);

        show(window);
        Pump();
        RECT r{};
        GetWindowRect(window, &r);
        COLORREF beneath = r.left == 260 ? kYellow : kGreen;
        for (POINT p : {POINT{0, 0}, POINT{60, 100}, POINT{130, 170}}) {
            EXPECT_EQ(At(nullptr, r.left + p.x, r.top + p.y), beneath) << p.x << ", " << p.y;
            EXPECT_EQ(At(window, p.x, p.y), beneath) << p.x << ", " << p.y;
        }
        DestroyWindow(window);
        DestroyWindow(below);
    }
}

TEST_F(WindowScreen, TheScreenShowsTheVisibleWindowsInZOrder) {
    // The topmost window lies partly off the screen: its point (50, 50) is the screen's (0, 0).
    HWND top = Painted(
        RECT{-50, -50, 100, 100},
        [](HDC dc) {
            Fill(dc, RECT{0, 0, 150, 150}, kRed);
            Fill(dc, RECT{50, 50, 60, 60}, kYellow);
        },
        WS_EX_TOPMOST);
    HWND low = Filled(RECT{0, 0, 300, 300}, kBlue);
    HWND high = Filled(RECT{200, 200, 480, 400}, kGreen);
    HWND hidden = Make(WS_POPUP, RECT{0, 0, 480, 640});

    struct Case {
        POINT at;
        COLORREF colour;
    };
    HDC screen = GetDC(nullptr);  // held, so each change must reach it as it happens
    auto check = [screen](std::initializer_list<Case> cases) {
        for (const Case& c : cases) EXPECT_EQ(GetPixel(screen, c.at.x, c.at.y), c.colour) << c.at.x << ", " << c.at.y;
    };
    check({{{5, 5}, kYellow},
           {{15, 15}, kRed},
           {{150, 150}, kBlue},
           {{250, 250}, kGreen},
           {{250, 350}, kGreen},
           {{400, 500}, kBlack}});

    // Raised, the low window comes over the high one but stays under the topmost one.
    SetWindowPos(low, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    check({{{5, 5}, kYellow}, {{250, 250}, kBlue}, {{250, 350}, kGreen}});
    // Moved, the high window's pixels follow it.
    SetWindowPos(high, nullptr, 0, 400, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    check({{{250, 350}, kBlack}, {{10, 410}, kGreen}, {{250, 250}, kBlue}});
    // Hidden, the topmost window uncovers the low one.
    ShowWindow(top, SW_HIDE);
    check({{{5, 5}, kBlue}, {{15, 15}, kBlue}});
    ReleaseDC(nullptr, screen);
    EXPECT_TRUE(IsWindow(hidden));
}

TEST_F(WindowScreen, AWindowDcDrawsAtOnceAndTheScreenFollowsWhenItIsReleased) {
    HWND h = Filled(RECT{40, 40, 240, 240}, kBlue);
    HDC screen = GetDC(nullptr);
    HDC dc = GetDC(h);
    Fill(dc, RECT{10, 10, 20, 20}, kWhite);
    EXPECT_EQ(GetPixel(dc, 15, 15), kWhite);
    ReleaseDC(h, dc);
    // A screen DC held all along sees the window's drawing.
    EXPECT_EQ(GetPixel(screen, 55, 55), kWhite);
    EXPECT_EQ(GetPixel(screen, 65, 65), kBlue);
    ReleaseDC(nullptr, screen);
}

// A child's DC draws only where the child shows through its parents, at the child's place in the
// top-level window's surface.
TEST_F(WindowScreen, AChildDcDrawsOnlyWhereTheChildShowsThroughItsParents) {
    HWND top = Filled(RECT{20, 20, 220, 220}, kBlack);
    HWND child = Make(WS_CHILD | WS_VISIBLE, RECT{50, 50, 150, 150}, top);
    HWND grandchild = Make(WS_CHILD | WS_VISIBLE, RECT{80, -10, 130, 40}, child);
    painters.clear();
    Pump();
    HDC dc = GetDC(grandchild);
    Fill(dc, RECT{-1000, -1000, 1000, 1000}, kWhite);
    ReleaseDC(grandchild, dc);

    auto whiteArea = [](HWND h, int width, int height) {
        HDC dc = GetDC(h);
        RECT box{width, height, 0, 0};
        int count = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (GetPixel(dc, x, y) == kWhite) {
                    ++count;
                    box = RECT{std::min<LONG>(box.left, x), std::min<LONG>(box.top, y),
                               std::max<LONG>(box.right, x + 1), std::max<LONG>(box.bottom, y + 1)};
                }
        ReleaseDC(h, dc);
        return std::pair{box, count};
    };
    // The grandchild's part inside the child: child x 80 to 100, y 0 to 40.
    auto [inTop, countInTop] = whiteArea(top, 200, 200);
    EXPECT_EQ(countInTop, 20 * 40);
    EXPECT_EQ((std::array{inTop.left, inTop.top, inTop.right, inTop.bottom}), (std::array<LONG, 4>{130, 50, 150, 90}));
    auto [onScreen, countOnScreen] = whiteArea(nullptr, 240, 240);
    EXPECT_EQ(countOnScreen, 20 * 40);
    EXPECT_EQ((std::array{onScreen.left, onScreen.top}), (std::array<LONG, 2>{150, 70}));
}

TEST_F(WindowScreen, AResizedWindowKeepsItsPixelsAndShowsWhatLayBeneathInTheNewPart) {
    Filled(RECT{0, 0, 480, 640}, kBlue);
    HWND h = Filled(RECT{0, 0, 100, 100}, kGreen);
    painters.clear();
    SetWindowPos(h, nullptr, 0, 0, 200, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(At(h, 50, 50), kGreen);
    EXPECT_EQ(At(h, 150, 150), kBlue);
    EXPECT_EQ(At(h, 50, 150), kBlue);
    EXPECT_EQ(At(nullptr, 99, 99), kGreen);
}

TEST_F(WindowScreen, SurfacesTakeTheScreenFormatOfTheDevice) {
    SetScreenFormat(240, 320, 24);
    HWND h = Filled(RECT{0, 0, 120, 90}, kRed);
    HDC window = GetDC(h);
    HDC screen = GetDC(nullptr);
    auto own = SurfaceOfDC(window), composed = SurfaceOfDC(screen);
    EXPECT_EQ((std::array{own->width, own->height, own->bpp}), (std::array{120, 90, 24}));
    EXPECT_EQ((std::array{composed->width, composed->height, composed->bpp}), (std::array{240, 320, 24}));
    EXPECT_EQ(GetPixel(screen, 119, 89), kRed);
    EXPECT_EQ(GetPixel(screen, 120, 89), kBlack);
    ReleaseDC(h, window);
    ReleaseDC(nullptr, screen);
}

TEST_F(WindowScreen, ADcOutlivingItsWindowOrAWindowOfNoSizeDrawsNowhere) {
    HWND below = Filled(RECT{0, 0, 480, 640}, kBlue);
    HWND empty = Filled(RECT{10, 10, 10, 10}, kRed);
    HDC emptyDc = GetDC(empty);
    ASSERT_NE(emptyDc, nullptr);
    Fill(emptyDc, RECT{0, 0, 100, 100}, kRed);
    ReleaseDC(empty, emptyDc);

    HWND gone = Filled(RECT{0, 0, 50, 50}, kGreen);
    HDC dc = GetDC(gone);
    DestroyWindow(gone);
    Fill(dc, RECT{0, 0, 50, 50}, kRed);
    ReleaseDC(gone, dc);
    HDC screen = GetDC(nullptr);
    for (POINT p : {POINT{10, 10}, POINT{60, 60}, POINT{25, 25}}) EXPECT_EQ(GetPixel(screen, p.x, p.y), kBlue);
    ReleaseDC(nullptr, screen);
    EXPECT_TRUE(IsWindow(below));
}

TEST_F(WindowScreen, AClassBrushFillsWhatAWindowWithoutPainterPaints) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"BrushWindow";
    wc.hbrBackground = CreateSolidBrush(kBlue);
    ASSERT_NE(RegisterClassW(&wc), 0);
    HWND h = CreateWindowExW(0, u"BrushWindow", u"", WS_POPUP, 10, 20, 50, 40, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(h, SW_SHOWNOACTIVATE);
    Pump();
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetPixel(screen, 10, 20), kBlue);
    EXPECT_EQ(GetPixel(screen, 59, 59), kBlue);
    EXPECT_NE(GetPixel(screen, 60, 60), kBlue);
    ReleaseDC(nullptr, screen);
    DestroyWindow(h);
    UnregisterClassW(u"BrushWindow", nullptr);
    DeleteObject(wc.hbrBackground);
}

}  // namespace
}  // namespace hostce::test
