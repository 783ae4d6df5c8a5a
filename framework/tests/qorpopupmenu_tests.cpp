// The popup menu: its fitted rectangle for the three anchors, the window it opens, the refusal
// after a close and the busy time on the virtual clock, every way it closes and where the
// foreground goes then, a second opening at another size, another menu window making Show fail,
// and the frozen screen with the frame under its list.
#include "framework/qorpopupmenu.h"

#include <devicetest.h>
#include <hostce/kernel.h>
#include <hostce/resource.h>
#include <inputinjector.h>
#include <pixels.h>
#include <testpictures.h>
#include <virtualclock.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "framework/qorskinpainter.h"
#include "framework/tests/picturetext.h"

using namespace hostce::test;

namespace {

// The resource id under which RegisterFrame stores the frame picture.
constexpr UINT kFrameId = 3951;

// COLORREF keeps red in its low byte, so the channels are repacked into the 0xAARRGGBB word that
// PngBytes takes. With alpha 0 the pixel is fully transparent whatever the ink.
uint32_t Argb(char ink, uint8_t alpha = 255) {
    COLORREF c = InkColour(ink);
    return uint32_t(alpha) << 24 | GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c);
}

// A 9 x 9 frame: an opaque rim of ink 'f' round a fully transparent middle.
void RegisterFrame() {
    // Rim pixels are those with x or y equal to 0 or 8; all the others have alpha 0.
    static const std::string frame = PngBytes(
        9, 9, [](int x, int y) { return x == 0 || y == 0 || x == 8 || y == 8 ? Argb('f') : Argb('f', 0); }, true);
    static const HostceEmbeddedResource table[] = {
        {u"GIF", 0, nullptr, kFrameId, reinterpret_cast<const unsigned char*>(frame.data()), DWORD(frame.size())}};
    // Registers the frame only once, however many tests ask for it.
    static bool registered = false;
    if (!registered) HostceRegisterResources(table, 1);
    registered = true;
}

// The window that opens the menu: it paints itself in one ink and notes the commands it gets.
class Opener : public CQorWnd {
public:
    char ink = 'p';
    int paints = 0;
    std::vector<int> commands;

    // The paint count lets a test see that closing the menu made the opener repaint.
    LRESULT OnDraw(HDC dc, RECT* client) override {
        ++paints;
        QorFillRectColor(dc, *client, InkColour(ink));
        return 1;
    }
    // Each command's wParam is kept in order, so a test can compare the whole list of commands
    // received.
    LRESULT OnCommand(HWND, WPARAM wParam, LPARAM) override {
        commands.push_back(int(wParam));
        return 1;
    }
};

// Every test has a visible full-screen Opener that the menu posts to and returns the foreground
// to.
class PopupMenu : public DeviceTest {
protected:
    void SetUp() override {
        UseScreen(240, 320);  // icon width 32: rows of 24, a border of 8
        QorForgetDisplayBpp();
        // Create reports success as 1.
        ASSERT_EQ(
            m_opener.Create(u"Opener", nullptr, Instance(), u"ClassOpener", 0, 0, 240, 320, 0, WS_POPUP | WS_VISIBLE),
            1);
        // The opener is painted before any menu copies the screen.
        PumpMessages();
    }
    void TearDown() override {
        // The qualified call reaches CQorWnd's Destroy, not any Destroy that CQorPopupMenu may
        // declare, and removes a menu that a test left open.
        m_menu.CQorWnd::Destroy();
        QorForgetDisplayBpp();
    }
    static HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

    // Items with command ids 100 + index; the item at `disabled` cannot be chosen.
    void Fill(int rows, int disabled = -1) {
        // Clear comes first, so each Fill replaces the items instead of adding to them.
        m_menu.Clear();
        for (int i = 0; i < rows; ++i)
            m_menu.AddTextItem(u"item", 100 + i, i == disabled ? QorListItem::Disabled : 0, 0);
    }
    HRESULT Open(int x = 60, int y = 20, int w = 160, int h = 260, int anchor = 0, int flags = 12) {
        // Pumping after Show lets the new window's creation, focus and paint messages run before
        // the test looks at it.
        HRESULT hr = m_menu.Show(m_opener.window, Instance(), flags, x, y, w, h, anchor);
        PumpMessages();
        return hr;
    }
    // The lookup goes only by class and title, so it also finds a foreign window with the same
    // class and title.
    bool IsOpen() { return FindWindowW(u"ClassMenu", u"Menu") != nullptr; }
    RECT MenuRect() {
        RECT r{};
        GetWindowRect(FindWindowW(u"ClassMenu", u"Menu"), &r);
        return r;
    }
    // Pumping after advancing the virtual clock lets any timers that became due run.
    void Wait(uint32_t ms) {
        m_clock.Advance(ms);
        PumpMessages();
    }

    // The clock starts early, as on a phone just switched on: a menu that never closed is not
    // refused for it.
    VirtualClock m_clock{100, SYSTEMTIME{2026, 1, 1, 5, 9, 0, 0, 0}};
    Opener m_opener;
    CQorPopupMenu m_menu;
    InputInjector m_input;
};

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

// Rows are 24 high with a border of 8. With 3 rows the height is 3 x 24 + 16 = 88. Anchor 1 keeps
// the bottom at 10 + 300 = 310, so the top is 310 - 88 = 222. Twenty rows need 496, which is more
// than 300, so the requested rectangle is used. No rows leave only the 16 of border, from 294 to
// 310.
TEST_F(PopupMenu, TheRectangleFitsTheListForTheThreeAnchors) {
    struct Case {
        int rows, anchor;
        RECT expected;
    } cases[] = {
        {3, 0, {60, 10, 220, 98}},                                 // 72 + 2 x 8 = 88 high, the top kept
        {3, 1, {60, 222, 220, 310}},                               // the top moves down by 300 - 88 = 212
        {3, 2, {60, 10, 220, 310}},                                // as given
        {20, 0, {60, 10, 220, 310}},                               // a longer list keeps the height asked for
        {20, 1, {60, 10, 220, 310}}, {0, 1, {60, 294, 220, 310}},  // an empty list is its border
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rows << " rows, anchor " << c.anchor);
        Fill(c.rows);
        // The same rectangle is checked as FitRect computes it and as the opened window actually
        // takes it.
        EXPECT_TRUE(SameRect(m_menu.FitRect(60, 10, 160, 300, c.anchor), c.expected));
        ASSERT_EQ(Open(60, 10, 160, 300, c.anchor), S_OK);
        EXPECT_TRUE(SameRect(MenuRect(), c.expected)) << "the window opens there";
        const RECT& list = m_menu.m_listRect;
        int w = c.expected.right - c.expected.left, h = c.expected.bottom - c.expected.top;
        // The list rectangle is in client coordinates, so it starts at (8, 8) whatever the
        // window's position.
        EXPECT_TRUE(SameRect(list, RECT{8, 8, w - 8, h - 8})) << "the list sits inside a border of 8";
        m_menu.Close();
        // Waiting 600 ms passes the 500 ms in which a Show after a close is refused.
        Wait(600);
    }
}

TEST_F(PopupMenu, ShowOpensATopmostMenuWithForegroundCaptureAndFocusAndASecondShowClosesIt) {
    Fill(3);
    // Before any close, even the check that counts a recent close reports not busy.
    EXPECT_EQ(m_menu.IsBusy(TRUE), 0) << "never closed";
    ASSERT_EQ(Open(), S_OK);
    HWND menu = FindWindowW(u"ClassMenu", u"Menu");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu, m_menu.window);
    EXPECT_EQ(GetForegroundWindow(), menu);
    EXPECT_EQ(GetCapture(), menu);
    EXPECT_EQ(GetFocus(), menu);
    EXPECT_EQ(GetWindowLongW(menu, GWL_STYLE) & 0x90010000, LONG(0x90010000));
    // A window raised later stays below it.
    CQorWnd other;
    ASSERT_EQ(other.Create(u"Other", nullptr, Instance(), u"ClassOther", 0, 0, 240, 320, 0, WS_POPUP), 1);
    // The other window is raised and shown without being activated. (100, 50) lies inside the
    // menu, from x 60 to 220, and the menu stays on top there; (10, 50) lies outside it and hits
    // the other window.
    SetWindowPos(other.window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    EXPECT_EQ(WindowFromPoint(POINT{100, 50}), menu) << "topmost";
    EXPECT_EQ(WindowFromPoint(POINT{10, 50}), other.window);
    EXPECT_EQ(m_menu.m_ownerWindow, m_opener.window) << "its items post to the opener";
    EXPECT_EQ(m_menu.IsBusy(FALSE), 1);

    // A Show while the menu is open closes it, gives the foreground back to the opener and keeps
    // the items.
    EXPECT_EQ(Open(), S_OK) << "the second Show is a toggle";
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(m_menu.IsBusy(FALSE), 0);
    EXPECT_EQ(GetForegroundWindow(), m_opener.window);
    EXPECT_EQ(m_menu.GetCount(), 3) << "the items stay for the next opening";
}

TEST_F(PopupMenu, ShowIsRefusedFor500MsAfterACloseAndIsBusyLasts1000Ms) {
    Fill(3);
    struct Row {
        uint32_t after;
        HRESULT result;
    } rows[] = {{300, E_FAIL}, {499, E_FAIL}, {500, S_OK}, {600, S_OK}};
    // A Show 300 or 499 ms after a close fails and opens nothing; from 500 ms on it succeeds. The
    // 600 ms wait after each row keeps one row's close out of the next row.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.after);
        ASSERT_EQ(Open(), S_OK);
        m_menu.Close();
        Wait(row.after);
        EXPECT_EQ(Open(), row.result);
        EXPECT_EQ(IsOpen(), row.result == S_OK);
        if (row.result == S_OK) m_menu.Close();
        Wait(600);
    }

    ASSERT_EQ(Open(), S_OK);
    m_menu.Close();
    // IsBusy(FALSE) looks only at an open window. IsBusy(TRUE) also counts a close less than 1000
    // ms ago, so it is 1 after 999 ms and 0 after 1000.
    EXPECT_EQ(m_menu.IsBusy(FALSE), 0) << "without the recent close the window alone counts";
    Wait(999);
    EXPECT_EQ(m_menu.IsBusy(TRUE), 1);
    Wait(1);
    EXPECT_EQ(m_menu.IsBusy(TRUE), 0);
}

// A row's centre is at menu top 20 + border 8 + row x 24 + 12, so row 1 is at y 64 and sends 100 +
// 1. The tap on disabled row 2, F5, a tap outside and a move that keeps the size leave the menu
// open. Because Select(0) runs before each opening, Down then Enter picks row 1.
TEST_F(PopupMenu, EveryClosingCauseEndsTheMenuAndOnlyAChoiceSendsACommand) {
    CQorWnd other;
    ASSERT_EQ(other.Create(u"Incoming", nullptr, Instance(), u"ClassIncoming", 0, 0, 240, 320, 0, WS_POPUP), 1);
    struct Case {
        const char* cause;
        std::function<void()> act;
        bool closes;
        std::vector<int> commands;
        HWND foreground;  // null: the opener
    } cases[] = {
        {"F1 key-up", [&] { m_input.Key(VK_F1); }, true, {}, nullptr},
        {"F2 key-up", [&] { m_input.Key(VK_F2); }, true, {}, nullptr},
        {"F3 key-up", [&] { m_input.Key(VK_F3); }, true, {}, nullptr},
        {"F4 key-up", [&] { m_input.Key(VK_F4); }, true, {}, nullptr},
        {"F5 key-up", [&] { m_input.Key(VK_F5); }, false, {}, nullptr},
        {"a tap on row 1", [&] { m_input.Tap(100, 20 + 8 + 24 + 12); }, true, {101}, nullptr},
        {"a tap on the disabled row 2", [&] { m_input.Tap(100, 20 + 8 + 48 + 12); }, false, {}, nullptr},
        {"Down then Enter", [&] { m_input.Key(VK_DOWN), m_input.Key(VK_RETURN); }, true, {101}, nullptr},
        {"a tap outside", [&] { m_input.Tap(10, 300); }, false, {}, nullptr},
        {"Close", [&] { m_menu.Close(); }, true, {}, nullptr},
        {"the focus taken away", [&] { SetFocus(nullptr); }, true, {}, nullptr},
        {"the capture taken away", [&] { SetCapture(m_opener.window); }, true, {}, nullptr},
        {"a change of size", [&] { MoveWindow(m_menu.window, 60, 20, 100, 100, TRUE); }, true, {}, nullptr},
        {"a move without a change of size",
         [&] { MoveWindow(m_menu.window, 50, 20, 160, 112, TRUE); },
         false,
         {},
         nullptr},
        {"another window coming forward", [&] { ShowWindow(other.window, SW_SHOW); }, true, {}, other.window},
    };
    Fill(4, 2);  // 4 x 24 + 16 = 112 high at (60, 20)
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cause);
        // Each case starts from the same state: the other window hidden, the opener in the
        // foreground, no commands recorded and row 0 selected.
        ShowWindow(other.window, SW_HIDE);
        SetForegroundWindow(m_opener.window);
        m_opener.commands.clear();
        m_menu.Select(0, TRUE);
        ASSERT_EQ(Open(), S_OK);
        ASSERT_TRUE(IsOpen());
        // The paint count is noted before the action, so a repaint caused by the close can be told
        // apart.
        int paints = m_opener.paints;
        c.act();
        PumpMessages();
        EXPECT_EQ(IsOpen(), !c.closes);
        EXPECT_EQ(m_opener.commands, c.commands);
        if (c.closes) {
            EXPECT_EQ(m_menu.IsBusy(TRUE), 1) << "recently closed";
            EXPECT_GT(m_opener.paints, paints) << "the opener repaints what the menu covered";
            EXPECT_EQ(GetForegroundWindow(), c.foreground ? c.foreground : m_opener.window);
        } else {
            // A menu that stays open keeps the foreground, and it is closed by hand before the
            // wait.
            EXPECT_EQ(GetForegroundWindow(), m_menu.window);
            m_menu.Close();
        }
        Wait(600);
    }
}

// The first opening with 3 rows buffers 88 rows of pixels. The second, with 5 rows, is 5 x 24 + 16
// = 136 high, and its list ends at 136 - 8 = 128. Although its window takes a new size, it stays
// open, unlike the change of size that closes a menu in the closing-causes test.
TEST_F(PopupMenu, AMenuReopenedAtAnotherSizeStaysOpenAndPaintsAtItsNewSize) {
    Fill(3);
    ASSERT_EQ(Open(), S_OK);
    UpdateWindow(m_menu.window);
    EXPECT_EQ(m_menu.m_backBuffer.Height(), 88);
    m_menu.Close();
    Wait(600);
    Fill(5);
    ASSERT_EQ(Open(), S_OK);
    ASSERT_TRUE(IsOpen()) << "the first size of this opening is not a resize";
    UpdateWindow(m_menu.window);
    EXPECT_EQ(MenuRect().bottom - MenuRect().top, 5 * 24 + 16);
    EXPECT_EQ(m_menu.m_backBuffer.Height(), 136);
    EXPECT_EQ(m_menu.m_composedFrame.Height(), 136);
    EXPECT_EQ(m_menu.m_listRect.bottom, 128);
}

TEST_F(PopupMenu, AnotherOpenMenuWindowMakesShowFailWithoutComingForward) {
    // Another program's menu, as this program sees it: a window of the menu's class and title.
    WNDCLASSW wc{};
    // DefWindowProcW is enough, since the window only has to be found by class and title.
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = Instance();
    wc.lpszClassName = u"ClassMenu";
    ASSERT_NE(RegisterClassW(&wc), 0);
    HWND foreign = CreateWindowExW(0, u"ClassMenu", u"Menu", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                                   Instance(), nullptr);
    ASSERT_NE(foreign, nullptr);
    SetForegroundWindow(m_opener.window);
    Fill(3);
    SetLastError(0);
    // Show finds a window of the menu's class and title and fails with E_FAIL, without making a
    // window or taking the foreground.
    EXPECT_EQ(Open(), E_FAIL);
    EXPECT_EQ(m_menu.window, nullptr);
    EXPECT_EQ(GetForegroundWindow(), m_opener.window);
    EXPECT_EQ(WindowFromPoint(POINT{50, 50}), m_opener.window) << "the other menu stays behind";
    EXPECT_EQ(m_menu.IsBusy(TRUE), 0) << "a refusal is no close";

    DestroyWindow(foreign);
    // The class left behind keeps the menu's window from being made: the system's error, not 0.
    EXPECT_EQ(Open(), HRESULT(0x80070000 | ERROR_CLASS_ALREADY_EXISTS));
    EXPECT_EQ(m_menu.m_ownerWindow, nullptr) << "the list is not set up";
    EXPECT_EQ(m_menu.IsBusy(TRUE), 0);
    // Once the class is unregistered, the menu can register its own class and opens without any
    // wait, since neither refusal counted as a close.
    UnregisterClassW(u"ClassMenu", Instance());
    EXPECT_EQ(Open(), S_OK) << "once it is gone the menu opens at once";
    EXPECT_TRUE(IsOpen());
}

TEST_F(PopupMenu, TheListIsDrawnOverTheFrozenScreenWithTheFrameBlendedOver) {
    RegisterFrame();
    m_menu.SetFrameSkin(kFrameId);
    m_menu.SetTextColors(InkColour('t'), InkColour('t'), InkColour('t'));
    Fill(3);
    // The fitted menu spans (60, 20) to (220, 108): 3 rows of 24 plus a border of 16 give 88.
    ASSERT_EQ(Open(60, 20, 160, 260, 0, 0), S_OK);  // (60, 20) to (220, 108), no selection shown
    UpdateWindow(m_menu.window);
    // The opener turns another colour under the open menu; the menu keeps what it found.
    m_opener.ink = 'q';
    InvalidateRect(m_opener.window, nullptr, FALSE);
    UpdateWindow(m_opener.window);
    InvalidateRect(m_menu.window, nullptr, FALSE);
    UpdateWindow(m_menu.window);
    HDC screen = GetDC(nullptr);
    // InkOf maps a screen pixel back to the ink letter it was painted with.
    auto at = [&](int x, int y) { return InkOf(GetPixel(screen, x, y)); };
    EXPECT_EQ(at(60, 20), 'f') << "the frame's rim";
    EXPECT_EQ(at(219, 107), 'f');
    EXPECT_EQ(at(64, 24), 'p') << "inside the rim the screen as it was at the opening";
    EXPECT_EQ(at(215, 60), 'p') << "to the right of the rows' text";
    // (30, 60) lies left of x 60, and (100, 120) lies below the menu's bottom at 108, so both show
    // the opener as it is now.
    EXPECT_EQ(at(30, 60), 'q') << "beside the menu the opener as it is now";
    EXPECT_EQ(at(100, 120), 'q') << "below the fitted menu";
    ReleaseDC(nullptr, screen);

    m_menu.Close();
    Wait(600);
    // Frame skin 0 draws no frame. The screen copy at this opening already shows 'q', so the
    // corner pixel is 'q'.
    m_menu.SetFrameSkin(0);
    ASSERT_EQ(Open(60, 20, 160, 260, 0, 0), S_OK);
    UpdateWindow(m_menu.window);
    screen = GetDC(nullptr);
    EXPECT_EQ(InkOf(GetPixel(screen, 60, 20)), 'q') << "without a frame the screen copy shows to the edge";
    ReleaseDC(nullptr, screen);
}

// A topmost page (the phone server's post-call screen) opens its menu over itself: the menu's
// screen copy is that page, not the windows that lie below the topmost ones.
TEST_F(PopupMenu, AMenuOverATopmostPageShowsThatPageBeneathIt) {
    // The page is topmost and painted 'q' over the opener's 'p', so a 'q' under the menu shows
    // that the copy came from the page.
    Opener page;
    page.ink = 'q';
    ASSERT_EQ(page.Create(u"Page", nullptr, Instance(), u"ClassTopPage", 0, 0, 240, 320, WS_EX_TOPMOST,
                          WS_POPUP | WS_VISIBLE),
              1);
    PumpMessages();
    Fill(3);
    ASSERT_EQ(m_menu.Show(page.window, Instance(), 0, 60, 20, 160, 260, 0), S_OK);
    PumpMessages();
    UpdateWindow(m_menu.window);
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(InkOf(GetPixel(screen, 60, 20)), 'q') << "the menu's corner shows the page it opened over";
    EXPECT_EQ(InkOf(GetPixel(screen, 215, 60)), 'q') << "to the right of the rows' text";
    ReleaseDC(nullptr, screen);
    m_menu.Close();
    page.Destroy();
}

namespace {

// Registers the contacts program's pictures as the build drew them.
void RegisterContactsPictures(std::initializer_list<UINT> ids) {
    // The table holds pointers into these strings. Reserving room for every id first stops
    // push_back from moving strings whose bytes are already listed.
    static std::vector<std::string> bytes;
    static std::vector<HostceEmbeddedResource> table;
    // Only the first call registers; later calls return at once, whatever ids they pass.
    if (!table.empty()) return;
    bytes.reserve(ids.size());
    for (UINT id : ids) {
        std::ifstream in(std::string(VESK_PICTURES) + "/contacts/" + std::to_string(id) + ".png", std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        bytes.push_back(content.str());
        const std::string& b = bytes.back();
        table.push_back(
            {u"GIF", 0, nullptr, WORD(id), reinterpret_cast<const unsigned char*>(b.data()), DWORD(b.size())});
    }
    HostceRegisterResources(table.data(), table.size());
}

// An opener that paints the contacts program's page background.
class SkinnedOpener : public Opener {
public:
    // OnDraw dereferences the painter, so it has to be set before the window first paints.
    CQorSkinPainter* painter = nullptr;
    LRESULT OnDraw(HDC dc, RECT* client) override {
        CQorSurface page;
        // The background and soft-key bar are drawn into a surface made from the DC and then
        // copied to the window in a single BitBlt.
        if (FAILED(page.Create(dc, *client, FALSE, TRUE, FALSE, -1))) return 0;
        painter->DrawBackground(page, *client, *client, 0);
        painter->DrawSoftKeyBar(page, *client, *client);
        BitBlt(dc, 0, 0, client->right, client->bottom, page.dc, 0, 0, SRCCOPY);
        return 1;
    }
};

}  // namespace

// The contacts program's menu as its callers open it: over the right three quarters of the
// screen above the soft-key bar, keeping the bottom edge; written to build/screenshots.
TEST_F(PopupMenu, TheContactsMenuAtBothProfiles) {
    RegisterContactsPictures({160, 161, 175, 176, 177, 178});
    std::filesystem::create_directories(VESK_SCREENSHOT_DIR);
    for (int width : {240, 480}) {
        // Height is four thirds of width: 320 for width 240 and 640 for width 480. Icon width is
        // 32 or 64 to match.
        int height = width * 4 / 3, icon = width == 240 ? 32 : 64;
        SCOPED_TRACE(width);
        UseScreen(width, height);
        CQorSkinPainter painter;
        SkinnedOpener opener;
        opener.painter = &painter;
        ASSERT_EQ(opener.Create(u"Skinned", nullptr, Instance(), u"ClassSkinned", 0, 0, width, height, 0,
                                WS_POPUP | WS_VISIBLE),
                  1);
        // The painter is attached before the first UpdateWindow, because that is when OnDraw first
        // uses it.
        ASSERT_EQ(painter.Attach(opener.window, Instance()), S_OK);
        UpdateWindow(opener.window);

        CQorPopupMenu menu;
        menu.SetFrameSkin(175);
        menu.SetGlyphStrip(width == 240 ? 176 : 177);
        menu.SetSelectionSkin(178);
        menu.SetTextColors(0xFFFFFF, 0xFFFFFF, 0x4AA02C);
        // The three contact actions share command 1; the separator sits between them and the edit
        // and delete items.
        for (const char16_t* text : {u"Call Mobile", u"Send SMS", u"Send E-mail"}) menu.AddTextItem(text, 1, 0, 0);
        menu.AddSeparator();
        menu.AddTextItem(u"Edit Contact", 2, 0, 0);
        menu.AddTextItem(u"Delete Contact", 3, 0, 0);
        // The frame, glyph strip and selection skins chosen above are loaded before the menu is
        // shown.
        ASSERT_EQ(menu.LoadSkins(opener.window, Instance()), S_OK);
        menu.Select(0, TRUE);
        // At width 240 the menu asks for x 60 and width 180, and for height 320 - 24 = 296 so that
        // it ends above the soft-key bar. Anchor 1 keeps that bottom edge.
        ASSERT_EQ(menu.Show(opener.window, Instance(), 12, width / 4, 0, width * 3 / 4, height - icon * 3 / 4, 1),
                  S_OK);
        PumpMessages();
        UpdateWindow(menu.window);
        RECT r{};
        GetWindowRect(menu.window, &r);
        EXPECT_EQ(r.bottom, height - icon * 3 / 4) << "the bottom edge kept";
        // Five text rows of icon x 3 / 4, plus the separator (1 at icon width 32, otherwise 2),
        // plus a border of icon / 2. At 240 that is 5 x 24 + 1 + 16 = 137; at 480 it is 5 x 48 + 2
        // + 32 = 274.
        EXPECT_EQ(r.bottom - r.top, 5 * (icon * 3 / 4) + (icon / 4 == 8 ? 1 : 2) + icon / 2);
        HDC screen = GetDC(nullptr);
        // The screenshot name holds the screen size, for example popupmenu_contacts_240x320.png.
        std::string path = std::string(VESK_SCREENSHOT_DIR) + "/popupmenu_contacts_" + std::to_string(width) + "x" +
                           std::to_string(height) + ".png";
        EXPECT_TRUE(SavePng(screen, path)) << path;
        ReleaseDC(nullptr, screen);
        menu.Close();
        Wait(600);
    }
}
