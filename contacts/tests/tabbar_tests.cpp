// The tab bar on the virtual clock: which tab a point and a release mean, the keys, whole presses
// (taps, slides, drags, releases off the bar, within the guard time and the menu's busy time), the
// glide, the pictures it draws from, and its refusals.
#include <cmath>

#include "contacts/tests/contactsfixture.h"
#include "framework/qortheme.h"

using namespace hostce::test;

namespace contactstest {
namespace {

class TabBar : public ContactsFixture {
protected:
    // The base SetUp runs first, so the fixture's clock exists before its read step is set.
    void SetUp() override {
        ContactsFixture::SetUp();
        // The glide paces itself by the tick count: each read moves the clock on.
        clock.SetReadStep(2);
    }
    CTabBar& Bar() { return main->TabBar(); }
    // Each helper sends the message synchronously, so the bar has handled it before the helper
    // returns; MAKELPARAM puts x in the low word and y in the high word.
    void Down(int x, int y) { SendMessageW(main->window, WM_LBUTTONDOWN, 0, MAKELPARAM(x, y)); }
    void Move(int x, int y) { SendMessageW(main->window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); }
    void Up(int x, int y) { SendMessageW(main->window, WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }
    void Key(UINT key) { SendMessageW(main->window, WM_KEYDOWN, key, 0); }
    // Lets the guard time of the last glide pass.
    void Settle() { Run(400); }
    // A paint after the press reaches the window: a mark put on the screen is painted over.
    bool PaintReachesTheScreen() {
        // Puts a magenta mark straight on the screen at 100,100. It then invalidates without
        // erasing and forces the paint at once with UpdateWindow. The result is true only if that
        // paint drew over the mark.
        HDC dc = GetDC(main->window);
        SetPixel(dc, 100, 100, RGB(255, 0, 255));
        ReleaseDC(main->window, dc);
        InvalidateRect(main->window, nullptr, FALSE);
        UpdateWindow(main->window);
        dc = GetDC(main->window);
        COLORREF c = GetPixel(dc, 100, 100);
        ReleaseDC(main->window, dc);
        return c != RGB(255, 0, 255);
    }
};

TEST_F(TabBar, APointAndAReleaseMeanTheTabUnderThemAndTheBarsLastPixelsMeanFavorites) {
    struct Row {
        int w, h;  // the screen
        POINT point;
        int tab;     // TabAt
        int target;  // the pane a tap there switches to, from Contacts (-1: the window hides)
    };
    // Tab order is Favorites, Contacts, History, Exit. A 240-wide portrait bar has 60-pixel tabs,
    // so x 59 is tab 0 and x 60 is tab 1, and tapping tab 3 hides the window. On the 320x240
    // landscape screen y decides instead. On the 243 and 322 wide screens the pixels past the tabs
    // give TabAt -1, yet a tap there switches to Favorites.
    const Row rows[] = {
        {240, 320, {0, 300}, 0, 0},    {240, 320, {59, 300}, 0, 0},   {240, 320, {60, 300}, 1, 1},
        {240, 320, {239, 285}, 3, -1}, {243, 320, {239, 300}, 3, -1}, {243, 320, {240, 300}, -1, 0},
        {243, 320, {242, 300}, -1, 0}, {320, 240, {10, 59}, 0, 0},    {320, 240, {51, 60}, 1, 1},
        {320, 240, {10, 200}, 3, -1},  {480, 640, {130, 600}, 1, 1},  {480, 640, {360, 561}, 3, -1},
        {322, 242, {20, 241}, -1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.w) + "x" + std::to_string(row.h) + " at " + std::to_string(row.point.x) + "," +
                     std::to_string(row.point.y));
        Screen(row.w, row.h);
        // The two screens whose tabs leave spare pixels also go through UseScreen with these extra
        // arguments.
        if (row.w == 243 || row.w == 322) UseScreen(row.w, row.h, 32, 16);
        Start(kPaneContacts);
        EXPECT_EQ(Bar().TabAt(row.point.x, row.point.y), row.tab);
        Down(row.point.x, row.point.y);
        Up(row.point.x, row.point.y);
        Run();
        if (row.target < 0) {
            EXPECT_FALSE(Shown());
            EXPECT_EQ(main->ActivePaneIndex(), kPaneContacts);
        } else {
            EXPECT_TRUE(Shown());
            EXPECT_EQ(main->ActivePaneIndex(), row.target);
        }
        // A tap must always leave no press pending.
        EXPECT_FALSE(Bar().m_penDown);
        Stop();
    }
}

TEST_F(TabBar, KeysMoveTheCurrentTabAlongTheBarAndAcrossItGiveTheFocusUp) {
    struct Row {
        bool landscape;
        int current;
        UINT key;
        int after;
        bool focus;
    };
    // In portrait Left and Right move the current tab, clamped to 0 and 3, while Up and Down give
    // the focus up and leave the tab. In landscape the two pairs swap roles. Enter on tab 0 with
    // Favorites shown keeps the focus. A key the bar does not take, here 'A', returns -1 and
    // changes nothing.
    const Row rows[] = {
        {false, 0, VK_LEFT, 0, true},  {false, 0, VK_RIGHT, 1, true}, {false, 3, VK_RIGHT, 3, true},
        {false, 2, VK_LEFT, 1, true},  {false, 1, VK_UP, 1, false},   {false, 1, VK_DOWN, 1, false},
        {true, 0, VK_UP, 0, true},     {true, 0, VK_DOWN, 1, true},   {true, 3, VK_DOWN, 3, true},
        {true, 2, VK_RIGHT, 2, false}, {true, 2, VK_LEFT, 2, false},  {false, 0, VK_RETURN, 0, true},
        {false, 1, 'A', 1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.landscape) + " tab " + std::to_string(row.current) + " key " +
                     std::to_string(row.key));
        Screen(row.landscape ? 320 : 240, row.landscape ? 240 : 320);
        Start(kPaneFavorites);
        // The tab and the focus are set directly, so each row tests one key from a known state.
        Bar().m_currentTab = row.current;
        Bar().m_hasFocus = 1;
        EXPECT_EQ(Bar().KeyDown(main->window, row.key, 0), row.key == 'A' ? -1 : 0);
        EXPECT_EQ(Bar().m_currentTab, row.after);
        EXPECT_EQ(Bar().HasFocus(), row.focus ? 1 : 0);
        Stop();
    }
}

TEST_F(TabBar, EnterSwitchesToTheCurrentTabOnlyWhenItIsNotTheShownPane) {
    Start(kPaneFavorites);
    // Two steps right from Favorites reach History, tab 2.
    Key(VK_RIGHT);
    Key(VK_RIGHT);
    Key(VK_RETURN);
    Run();
    EXPECT_EQ(main->ActivePaneIndex(), kPaneHistory);
    EXPECT_FALSE(Bar().HasFocus()) << "Enter away from Favorites gives the focus up";
    // Needed before the next Enter, so the glide just started does not swallow it.
    Settle();
    // On the shown pane's tab Enter only gives the focus up.
    Bar().m_hasFocus = 1;
    Key(VK_RETURN);
    Run();
    EXPECT_EQ(main->ActivePaneIndex(), kPaneHistory);
    EXPECT_TRUE(Shown());
    // Exit hides the window: the bar has the focus again first, as the pane's list takes the arrow
    // keys while the pane has it.
    Bar().m_hasFocus = 1;
    Key(VK_RIGHT);
    Key(VK_RETURN);
    Run();
    EXPECT_FALSE(Shown());
    // Exit hides the window, and the current tab goes back to History, the pane still held.
    EXPECT_EQ(Bar().m_currentTab, kPaneHistory) << "after Exit the current tab is back on the pane";
}

TEST_F(TabBar, AHandedOverPaneSwitchMovesTheBarWithIt) {
    Start(kPaneFavorites);
    SendMessageW(main->window, kPaneSwitchMessage, kPaneContacts, 0);
    EXPECT_EQ(Bar().m_currentTab, kPaneContacts);
    // Contacts is tab 1, and at 60 pixels a tab its highlight sits at 60 at once.
    EXPECT_EQ(Bar().m_highlightPos, 60);
    // Enter on the bar now stays on Contacts: no switch back, no hiding.
    Bar().m_hasFocus = 1;
    Key(VK_RETURN);
    Run();
    EXPECT_TRUE(Shown());
    EXPECT_EQ(main->ActivePaneIndex(), kPaneContacts);
}

TEST_F(TabBar, PressScriptsEndWithThePaneTheFingerChoseAndNoPressOrDragLeft) {
    struct Step {
        char what;  // d down, m move, u up, w wait (x ms), o open and close the menu
        int x, y;
    };
    struct Row {
        const char* name;
        std::vector<Step> steps;
        int pane;  // the pane at the end, from Contacts
        bool shown;
        bool menuOpened;
    };
    // A press on the shown tab (x 90, Contacts) drags the highlight, and the tab it is dropped on
    // is chosen. A press on another tab that slides does not drag: the tab under the finger on
    // release wins. A release off the bar changes nothing. A second tap 100 ms after the first is
    // ignored, but one 400 ms after is taken. A press made while the menu is busy is swallowed,
    // even when released after that busy time.
    const Row rows[] = {
        {"a tap on another tab", {{'d', 150, 300}, {'u', 150, 300}}, kPaneHistory, true, false},
        {"a tap on the shown tab opens the menu", {{'d', 90, 300}, {'u', 90, 300}}, kPaneContacts, true, true},
        {"a tap on Exit", {{'d', 200, 300}, {'u', 200, 300}}, kPaneContacts, false, false},
        {"released over the pane", {{'d', 150, 300}, {'m', 150, 200}, {'u', 150, 200}}, kPaneContacts, true, false},
        {"dragged off the bar and released over the pane",
         {{'d', 90, 300}, {'m', 150, 300}, {'m', 150, 150}, {'u', 150, 150}},
         kPaneContacts,
         true,
         false},
        {"a press on another tab slid to a third: no drag, the tab under the finger",
         {{'d', 30, 300}, {'m', 100, 300}, {'m', 160, 300}, {'u', 160, 300}},
         kPaneHistory,
         true,
         false},
        {"the highlight dragged onto History",
         {{'d', 90, 300}, {'m', 120, 300}, {'m', 150, 300}, {'u', 150, 300}},
         kPaneHistory,
         true,
         false},
        {"the highlight dragged past Exit and beyond the bar's end",
         {{'d', 80, 300}, {'m', 120, 300}, {'m', 200, 300}, {'m', 238, 300}, {'u', 239, 300}},
         kPaneFavorites,
         true,
         false},
        {"a second tap within the guard time",
         {{'d', 150, 300}, {'u', 150, 300}, {'w', 100, 0}, {'d', 30, 300}, {'u', 30, 300}},
         kPaneHistory,
         true,
         false},
        {"a second tap after the guard time",
         {{'d', 150, 300}, {'u', 150, 300}, {'w', 400, 0}, {'d', 30, 300}, {'u', 30, 300}},
         kPaneFavorites,
         true,
         false},
        {"a press swallowed by the menu's busy time, released after it",
         {{'o', 0, 0}, {'w', 500, 0}, {'d', 150, 300}, {'w', 600, 0}, {'u', 150, 300}},
         kPaneContacts,
         true,
         true},
        {"a release on the bar with no press", {{'u', 150, 300}}, kPaneContacts, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Start(kPaneContacts);
        bool menuOpened = false;
        for (const Step& s : row.steps) {
            switch (s.what) {
                case 'd':
                    Down(s.x, s.y);
                    break;
                case 'm':
                    Move(s.x, s.y);
                    break;
                case 'u':
                    Up(s.x, s.y);
                    break;
                case 'w':
                    // Only the virtual clock moves; the Run after every step lets whatever has
                    // fallen due by then fire.
                    clock.Advance(s.x);
                    break;
                // Opening and closing the menu at once starts its busy time with no menu left on
                // screen.
                case 'o':
                    main->ShowMainMenu();
                    main->Menu().Close();
                    menuOpened = true;
                    break;
            }
            // Also catches a menu the bar itself opened, seen as busy right after the step that
            // opened it.
            menuOpened |= main->Menu().IsBusy(FALSE) != 0;
            Run();
        }
        // Any open menu is closed before the pane and visibility are checked.
        main->Menu().Close();
        EXPECT_EQ(main->ActivePaneIndex(), row.pane);
        EXPECT_EQ(Shown(), row.shown);
        EXPECT_EQ(menuOpened, row.menuOpened);
        EXPECT_FALSE(Bar().m_penDown);
        EXPECT_FALSE(Bar().m_dragging);
        EXPECT_EQ(Bar().m_currentTab, Bar().ActivePane()) << "the current tab is back on the shown pane";
        if (row.shown) {
            EXPECT_TRUE(PaintReachesTheScreen());
        }
        Stop();
        // Pushing the clock 2000 ms on keeps any guard or busy time out of the next row.
        clock.Advance(2000);
    }
}

TEST_F(TabBar, TheGlideIsEasedAndTakes700MsOverThreeTabs) {
    struct Row {
        int from, to, progress, steps, at;
    };
    // The easing is slow at both ends: at a quarter of 180 steps the position is 26, not 45, and
    // at three quarters it is 154. Going from 180 to 0 mirrors this, and the midpoint of -4 to 56
    // is 26. With no steps and from equal to to, the result is 10.
    const Row rows[] = {
        {0, 180, 0, 180, 0},     {0, 180, 90, 180, 90},  {0, 180, 180, 180, 180}, {0, 180, 45, 180, 26},
        {0, 180, 135, 180, 154}, {180, 0, 45, 180, 154}, {-4, 56, 30, 60, 26},    {10, 10, 5, 0, 10},
    };
    for (const Row& r : rows) EXPECT_EQ(SlidePosition(r.from, r.to, r.progress, r.steps), r.at) << r.progress;

    struct Glide {
        int from, to;
        uint64_t ms;
    };
    // About 233 ms a tab: 233 for one, 466 for two, 700 for three. SwitchTo blocks and drives the
    // clock by reading it, so the time taken can be measured, with up to 10 ms allowed over.
    for (Glide g : {Glide{0, 3, 700}, Glide{0, 1, 233}, Glide{3, 1, 466}}) {
        SCOPED_TRACE(std::to_string(g.from) + " to " + std::to_string(g.to));
        // A start on Exit is not a shown pane, so the three-tab glide starts on Favorites and sets
        // the tab directly.
        Start(g.from == 3 ? kPaneFavorites : g.from);
        Bar().m_currentTab = g.from;
        // The highlight starts where the from tab sits, 60 pixels a tab.
        Bar().m_highlightPos = g.from * 60;
        uint64_t before = clock.Ticks();
        // The current tab is set to the target before SwitchTo, as a real switch would leave it.
        Bar().m_currentTab = g.to;
        Bar().SwitchTo(g.to);
        uint64_t took = clock.Ticks() - before;
        EXPECT_GE(took, g.ms);
        EXPECT_LE(took, g.ms + 10);
        EXPECT_EQ(Bar().m_highlightPos, g.to * 60);
        Stop();
    }
}

TEST_F(TabBar, SlideBitmapRefusesWhatItCannotDraw) {
    Start(kPaneFavorites);
    CQorSurface empty, small;
    HDC screen = GetDC(main->window);
    // A 10x10 surface, smaller than the 68x48 size the rows ask to draw.
    small.CreateSize(screen, 10, 10, FALSE, TRUE, FALSE, -1);
    CQorSurface& back = main->WorkSurface();
    CQorSurface& sprite = Bar().m_portraitHighlight;
    struct Row {
        const char* what;
        HDC dc;
        CQorSurface* background;
        CQorSurface* sprite;
        int w, h, steps;
        HRESULT result;
    };
    // Every missing or unusable argument is refused with E_INVALIDARG before anything is drawn;
    // only the full portrait highlight on the work surface succeeds.
    const Row rows[] = {
        {"no DC", nullptr, &back, &sprite, 68, 48, 10, E_INVALIDARG},
        {"no background", screen, nullptr, &sprite, 68, 48, 10, E_INVALIDARG},
        {"a background without a bitmap", screen, &empty, &sprite, 68, 48, 10, E_INVALIDARG},
        {"no sprite", screen, &back, nullptr, 68, 48, 10, E_INVALIDARG},
        {"a sprite smaller than the size", screen, &back, &small, 68, 48, 10, E_INVALIDARG},
        {"no width", screen, &back, &sprite, 0, 48, 10, E_INVALIDARG},
        {"no height", screen, &back, &sprite, 68, 0, 10, E_INVALIDARG},
        {"no steps", screen, &back, &sprite, 68, 48, 0, E_INVALIDARG},
        {"a good glide", screen, &back, &sprite, 68, 48, 10, S_OK},
    };
    for (const Row& r : rows)
        EXPECT_EQ(SlideBitmap(r.dc, r.background, r.sprite, 0, 269, 60, 269, r.w, r.h, r.steps, 50), r.result)
            << r.what;
    ReleaseDC(main->window, screen);
}

TEST_F(TabBar, TheDragImageIsClearWhereThePictureEndsAndASchemeChangeMarksFreshPictures) {
    Start(kPaneFavorites);
    Bar().BuildDragImage();
    CQorSurface& drag = Bar().m_dragImage;
    // The drag image is taller than the 48-row highlight; rows 48 to 50 lie below the picture and
    // must be fully transparent.
    ASSERT_EQ(drag.Height(), 40 + 11) << "the bar and the protrusion";
    ASSERT_EQ(Bar().m_portraitHighlight.Height(), 48);
    for (int y = 48; y < drag.Height(); ++y)
        for (int x = 0; x < drag.Width(); ++x) ASSERT_EQ(drag.GetAlpha(x, y), 0) << x << "," << y;

    // Green, then Pink: the marks are the Pink ones alone, as a bar built in Pink has them.
    QorSetThemeIndex(kQorPink);
    // The existing bar reloads its pictures while Pink is the theme.
    Bar().LoadThemeImages(main->window, main->instance);
    // A new bar attached while Pink is still set builds its pictures from scratch, as the
    // reference.
    CTabBar fresh;
    fresh.Attach(main->window, main->instance, &main->BackBuffer(), &main->WorkSurface(), &main->SkinPainter(),
                 &main->Options(), main.get());
    // Green is restored before comparing, so the check is on the pictures already made, not on a
    // fresh load.
    QorSetThemeIndex(kQorGreen);
    for (auto [mine, theirs] : {std::pair{&Bar().m_portraitHighlight, &fresh.m_portraitHighlight},
                                std::pair{&Bar().m_landscapeHighlight, &fresh.m_landscapeHighlight}}) {
        // Counts the pixels whose colour or alpha differs; both highlights must match the fresh
        // bar exactly.
        int differ = 0;
        for (int y = 0; y < mine->Height(); ++y)
            for (int x = 0; x < mine->Width(); ++x)
                differ +=
                    mine->GetPixel(x, y) != theirs->GetPixel(x, y) || mine->GetAlpha(x, y) != theirs->GetAlpha(x, y);
        EXPECT_EQ(differ, 0);
    }
}

}  // namespace
}  // namespace contactstest
