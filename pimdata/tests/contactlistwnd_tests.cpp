// The contact list window: list windows run over one another each keeping their rows, taps while
// the menu is busy (and without a menu), the layout at full screen only, the soft keys, the
// header's name and picture tap, and the header skin's own pictures.
#include "pimdata/contactlistwnd.h"

#include <contactscript.h>
#include <pixels.h>
#include <testpictures.h>

#include <filesystem>

#include "framework/qorpicture.h"
#include "framework/qortheme.h"
#include "listpage_fixture.h"

using namespace hostce::test;

namespace {

// A list window whose rows are its own texts; it notes the rows chosen and the menu's openings.
class RowsWnd : public ScriptedPage<CContactListWnd, RowsWnd> {
public:
    // The texts FillList turns into rows, one text item each and in this order; an empty vector
    // leaves the window with a list of no rows.
    std::vector<std::u16string> rows;
    // Row indexes handed to OnListItem, in the order taps chose them, so a test can compare whole
    // sequences such as {1, 0}.
    std::vector<int> chosen;
    // Counts ShowMenu calls in place of opening a menu, so a test can check that only one of two
    // inputs opened it.
    int menus = 0;

    // Init is called again on each fill, so the shared list starts empty and belongs to this
    // window; the nesting tests rely on the opener's fill running again when it takes the list
    // back.
    void FillList() override {
        listWindowList.Init(window, window, instance, 12, FALSE);
        for (const auto& row : rows) listWindowList.AddTextItem(row.c_str(), kListWindowRowCommand, 0, 0);
    }
    void OnListItem(int index, QorListItem*) override { chosen.push_back(index); }
    void ShowMenu() override { ++menus; }
    using CContactListWnd::RunNested;
};

// listWindowList and listWindowMenu outlive any one window, so each test starts and ends with the
// list destroyed and the menu pointer cleared; otherwise rows or a stale menu would carry into the
// next test.
class ListWindow : public ListPageTest {
protected:
    void SetUp() override {
        ListPageTest::SetUp();
        // The base SetUp has already sized the screen; Screen repeats that size so the shared
        // pictures are also loaded against this fixture's back buffer.
        listWindowList.Destroy();
        Screen(240, 320);
    }
    // The screen, with the shared pictures loaded for it.
    void Screen(int width, int height) {
        UseScreen(width, height);
        // The pictures are freed first so that a change of screen size reloads them for the new
        // size instead of keeping those of the previous one.
        CContactListWnd::FreeSharedImages();
        CContactListWnd::InitSharedImages(GetDesktopWindow(), GetModuleHandleW(nullptr), &m_back, nullptr);
    }
    void TearDown() override {
        listWindowList.Destroy();
        // A test may point this at a menu on its own stack, which is gone by now.
        listWindowMenu = nullptr;
        ListPageTest::TearDown();
    }
    std::vector<CQorTouchList*> SharedLists() override { return {&listWindowList}; }

    // Reads the list at the moment of the call, so it shows the rows of whichever window last
    // filled it.
    std::vector<std::u16string> Rows() {
        std::vector<std::u16string> rows;
        for (int i = 0; i < listWindowList.GetCount(); ++i) rows.push_back(listWindowList.GetItem(i)->text);
        return rows;
    }
    // A tap on row `index` of the list, handled by the window, with what it posts.
    static void TapRow(CContactListWnd& w, int index) {
        // The point lies 10 pixels in from the item area's left edge and 2 pixels below the top of
        // row `index`, inside that row whatever its height.
        RECT r = listWindowList.m_itemRect;
        POINT p{r.left + 10, r.top + listWindowList.ItemTop(index) + 2};
        w.OnLButtonDown(w.window, p);
        w.OnLButtonUp(w.window, p);
        // Messages posted by the tap are handled here, before the caller looks at `chosen`.
        PumpMessages();
    }
};

bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

// Three windows nest: each selects a row, runs the next one, and then checks that its own rows and
// selection came back once the inner window closed.
TEST_F(ListWindow, WindowsOpenedOverAListWindowGiveItItsRowsAndSelectionBack) {
    RowsWnd outer, middle, inner;
    outer.rows = {u"o1", u"o2", u"o3"};
    middle.rows = {u"m1", u"m2"};
    inner.rows = {u"i1"};
    for (RowsWnd* w : {&outer, &middle, &inner}) Skin(*w);
    std::vector<std::u16string> outerAfter, middleAfter;
    int outerSelected = -1;
    bool outerAttached = false;
    // The inner window closes as soon as it is up, and its 1 becomes the result of the middle
    // window's RunNested.
    inner.script = [](RowsWnd& w) { w.Close(1); };
    middle.script = [&](RowsWnd& w) {
        // A row is selected before the inner window opens, so the check below shows that the
        // selection survived the inner window's own fill.
        listWindowList.Select(1, TRUE);
        EXPECT_EQ(w.RunNested(inner, FALSE), 1);
        middleAfter = Rows();
        EXPECT_EQ(listWindowList.m_selected, 1);
        w.Close(1);
    };
    outer.script = [&](RowsWnd& w) {
        listWindowList.Select(2, TRUE);
        EXPECT_EQ(w.RunNested(middle, FALSE), 1);
        outerAfter = Rows();
        outerSelected = listWindowList.m_selected;
        // If the list still had another owner, the tap below would not reach the outer window's
        // OnListItem.
        outerAttached = listWindowList.m_ownerWindow == w.window;
        // The list is this window's again: a tap chooses its row.
        TapRow(w, 0);
        w.Close(1);
    };
    EXPECT_EQ(Run(outer), 1);
    EXPECT_EQ(middleAfter, (std::vector<std::u16string>{u"m1", u"m2"}));
    EXPECT_EQ(outerAfter, (std::vector<std::u16string>{u"o1", u"o2", u"o3"}));
    EXPECT_EQ(outerSelected, 2);
    EXPECT_TRUE(outerAttached);
    EXPECT_EQ(outer.chosen, std::vector<int>{0});
    // By now the outermost window has closed as well, and with it the last owner of the rows.
    EXPECT_EQ(listWindowList.GetCount(), 0) << "a closed window leaves no rows";
}

TEST_F(ListWindow, AWindowThatGoesAfterItsOpenerRefilledLeavesTheOpenersRows) {
    RowsWnd outer;
    outer.rows = {u"o1", u"o2"};
    Skin(outer);
    std::vector<std::u16string> after;
    outer.script = [&](RowsWnd& w) {
        {
            RowsWnd nested;  // on the opener's stack, gone only after the opener took the list back
            nested.rows = {u"n1"};
            nested.script = [](RowsWnd& n) { n.Close(2); };
            Skin(nested);
            // `nested` is destroyed at the closing brace, after RunNested has returned and the
            // outer window has refilled the list; its destruction must not clear the opener's
            // rows.
            EXPECT_EQ(w.RunNested(nested, FALSE), 2);
        }
        after = Rows();
        w.Close(1);
    };
    Run(outer);
    EXPECT_EQ(after, (std::vector<std::u16string>{u"o1", u"o2"}));
}

TEST_F(ListWindow, TapsReachTheListWithoutAMenuAndNotWhileTheMenuWasJustClosed) {
    CQorPopupMenu menu;
    RowsWnd w;
    w.rows = {u"r1", u"r2"};
    Skin(w);
    w.script = [&](RowsWnd& p) {
        listWindowMenu = nullptr;
        // With no menu set, MenuBusy reports 0, so taps go straight to the list.
        EXPECT_EQ(CContactListWnd::MenuBusy(), 0);
        TapRow(p, 1);
        EXPECT_EQ(p.chosen, std::vector<int>{1}) << "no menu is not busy";

        listWindowMenu = &menu;
        menu.Init(p.window, p.window, p.instance, 0, FALSE);
        menu.AddTextItem(u"Item", kListWindowMenuCommand, 0, 0);
        // The menu is shown and closed at once, which starts the busy period measured on the
        // fixture's virtual clock.
        ASSERT_EQ(menu.Show(p.window, p.instance, 0, 0, 0, 120, 100, CQorPopupMenu::KeepTop), S_OK);
        menu.Close();
        Wait(999);
        TapRow(p, 0);
        EXPECT_EQ(p.chosen, std::vector<int>{1}) << "ignored 999 ms after the menu closed";
        // One more millisecond brings the gap to 1000 ms, and the tap at row 0 is then chosen.
        Wait(1);
        TapRow(p, 0);
        EXPECT_EQ(p.chosen, (std::vector<int>{1, 0}));
        p.Close(1);
    };
    Run(w);
    // `menu` is a local about to be destroyed, so the shared pointer to it is dropped first.
    listWindowMenu = nullptr;
}

TEST_F(ListWindow, TheHeaderAndListAreLaidOutOnlyAtFullScreen) {
    struct Case {
        int width, height;
        RECT header, picture, list;
    } cases[] = {
        {240, 320, {6, 23, 234, 83}, {12, 29, 60, 77}, {6, 87, 234, 291}},
        {480, 640, {12, 45, 468, 165}, {24, 57, 120, 153}, {12, 173, 468, 583}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        Screen(c.width, c.height);
        RowsWnd w;
        Skin(w);
        // A height one pixel short of the screen is refused: OnSize returns 0 and the header rect
        // stays unset.
        EXPECT_EQ(w.OnSize(nullptr, 0, MAKELPARAM(c.width, c.height - 1)), 0);
        EXPECT_EQ(w.m_headerRect.bottom, 0);
        EXPECT_EQ(w.OnSize(nullptr, 0, MAKELPARAM(c.width, c.height)), 1);
        // At 240 wide the picture sits 6 pixels inside the header (12,29 against 6,23, with 77
        // against 83); at 480 wide the gap is 12. The list starts 4 or 8 pixels below the header
        // and shares its left and right edges.
        EXPECT_TRUE(Same(w.m_headerRect, c.header));
        EXPECT_TRUE(Same(w.m_pictureRect, c.picture));
        EXPECT_TRUE(Same(listWindowList.m_listRect, c.list));
    }
}

TEST_F(ListWindow, F1AndBackEndWith1AndF2AndMenuOpenTheMenu) {
    struct Case {
        const char* how;
        std::function<void(RowsWnd&)> act;
    } cases[] = {
        {"F1 and F2",
         [](RowsWnd&) {
             InputInjector input;
             // F2 goes first because F1 ends the run with 1; pressed the other way round, the
             // window would be gone before F2 arrived.
             input.Key(VK_F2);
             input.Key(VK_F1);
         }},
        {"taps on the bar",
         [](RowsWnd& w) {
             InputInjector input;
             // Both taps land 4 pixels into the soft-key bar: the one at x 200 comes first, as F2
             // does in the key case, and the one at x 10 ends the run.
             input.Tap(200, w.m_softKeyRect.top + 4);
             input.Tap(10, w.m_softKeyRect.top + 4);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        RowsWnd w;
        w.script = c.act;
        Skin(w);
        EXPECT_EQ(Run(w), 1);
        EXPECT_EQ(w.menus, 1);
    }
}

TEST_F(ListWindow, TheHeaderNamesTheContactOrUnknownAndATapOnThePictureShowsTheContact) {
    LONG lee = Add({{&IContact::put_FirstName, u"Ann"}, {&IContact::put_LastName, u"Lee"}});
    Add({{&IContact::put_CompanyName, u"Acme"}});
    WCHAR buffer[kContactNameChars];
    struct Case {
        int index;
        const char16_t* displayName;
        const char16_t* shown;
    } cases[] = {{-1, nullptr, u"Unknown"},
                 {session->IndexOfOid(lee), nullptr, u"Lee, Ann"},
                 {session->IndexOfOid(lee), u"Mum", u"Mum"},
                 {session->IndexOfOid(lee), u"", u"Lee, Ann"},
                 {session->IndexOfOid(lee) == 1 ? 2 : 1, nullptr, u"Unknown"}};
    for (const Case& c : cases) {
        RowsWnd w;
        w.m_contactIndex = c.index;
        // LoadContactPicture is what loads the contact at m_contactIndex into m_contact (as the
        // picture test shows), so it runs before the name is read.
        w.LoadContactPicture();
        w.SetDisplayName(c.displayName);
        // A display name overrides the contact's name only when it is not empty; the empty one
        // falls back to "Lee, Ann".
        EXPECT_EQ(std::u16string(w.HeaderName(buffer)), c.shown);
    }

    for (int index : {-1, session->IndexOfOid(lee)}) {
        SCOPED_TRACE(index);
        ContactScreenScript screens;
        bool hidden = false;
        RowsWnd w;
        w.m_contactIndex = index;
        // This runs while the contact screen is up, so `hidden` records the window's visibility at
        // that moment.
        screens.meanwhile = [&](const ContactScreenCall&) { hidden = !IsWindowVisible(w.window); };
        w.script = [](RowsWnd& p) {
            POINT centre{(p.m_pictureRect.left + p.m_pictureRect.right) / 2,
                         (p.m_pictureRect.top + p.m_pictureRect.bottom) / 2};
            p.OnLButtonUp(p.window, centre);
            EXPECT_TRUE(IsWindowVisible(p.window));
            p.Close(1);
        };
        Skin(w);
        Run(w);
        // With no contact (index -1), a tap on the picture opens no screen at all.
        ASSERT_EQ(screens.calls.size(), index == -1 ? 0u : 1u);
        if (index != -1) {
            EXPECT_EQ(screens.calls[0].screen, "display");
            EXPECT_EQ(LONG(screens.calls[0].oid), lee);
            EXPECT_TRUE(hidden);
        }
    }
}

TEST_F(ListWindow, AContactsPictureIsCutToASquareFromItsCentreRoundedAndFramed) {
    // Red, a green middle and blue, wider than high: the square comes from the middle.
    std::string wide = PngBytes(
        90, 30, [](int x, int) -> uint32_t { return x < 30   ? 0xFFFF0000
                                                    : x < 60 ? 0xFF00FF00
                                                             : 0xFF0000FF; }, false);
    LONG withPicture = Add({{&IContact::put_FirstName, u"Pic"}});
    LONG without = Add({{&IContact::put_FirstName, u"None"}});
    ASSERT_TRUE(WritePhoneFile(u"\\picture.png", wide));
    ASSERT_EQ(session->SetPictureFromFile(withPicture, u"\\picture.png"), S_OK);

    RowsWnd w;
    w.m_contactIndex = session->IndexOfOid(without);
    w.LoadContactPicture();
    // A contact without a picture leaves the picture empty but still becomes the loaded contact.
    EXPECT_EQ(w.m_picture.dc, nullptr) << "the default picture stands in";
    EXPECT_EQ(w.m_contact.contactOid, without);

    w.m_contactIndex = session->IndexOfOid(withPicture);
    w.LoadContactPicture();
    ASSERT_NE(w.m_picture.dc, nullptr);
    EXPECT_EQ(w.m_contact.contactOid, withPicture);
    // The picture is one and a half icon widths square; for example, a 32-pixel icon gives a
    // 48-pixel side.
    int side = GetSystemMetrics(SM_CXICON) * 3 / 2;
    EXPECT_EQ(w.m_picture.Width(), side);
    EXPECT_EQ(w.m_picture.Height(), side);
    COLORREF centre = w.m_picture.GetPixel(side / 2, side / 2);
    // The source is 90 by 30, so a square cut from its centre spans x 30 to 59, which is the green
    // band; a red or blue centre would mean the cut started at an edge.
    EXPECT_GT(GetGValue(centre), 200);
    EXPECT_LT(GetRValue(centre) + GetBValue(centre), 60);
    EXPECT_GT(w.m_picture.GetAlpha(side / 2, side / 2), 240);
    EXPECT_LT(w.m_picture.GetAlpha(0, 0), 64) << "the corner is rounded off";

    // Index -1 clears both the picture and the contact's oid.
    w.m_contactIndex = -1;
    w.LoadContactPicture();
    EXPECT_EQ(w.m_picture.dc, nullptr);
    EXPECT_EQ(w.m_contact.contactOid, 0);
}

TEST_F(ListWindow, TheHeaderSkinHasItsOwnPicturePair) {
    // The contacts program's remap table keys the tab bar with 256; the header skin stays apart.
    for (const QorThemeRow& row : kContactsThemeTable)
        for (UINT id : row.ids) {
            // Neither header skin id may appear in the remap table, or the theme would swap its
            // pictures.
            EXPECT_NE(id, kContactsListPictures.headerSkin);
            EXPECT_NE(id, kContactsListPictures.headerSkinHigh);
        }
    EXPECT_EQ(kContactsListPictures.headerSkinHigh, 276u);
    CQorSurface low, high;
    ASSERT_EQ(QorLoadGif(&low, 275, GetDesktopWindow(), GetModuleHandleW(nullptr), TRUE), S_OK);
    ASSERT_EQ(QorLoadGif(&high, 276, GetDesktopWindow(), GetModuleHandleW(nullptr), TRUE), S_OK);
    // A skin cut at its middle doubles all but its one middle column and row.
    EXPECT_EQ(high.Width(), 2 * low.Width() - 1);
    EXPECT_EQ(high.Height(), 2 * low.Height() - 1);
}

TEST_F(ListWindow, AListWindowAtBothScreenProfiles) {
    std::filesystem::create_directories(VESK_SCREENSHOT_DIR);
    for (int width : {240, 480}) {
        // This gives 320 for 240 and 640 for 480, the two profiles of the layout test.
        int height = width * 4 / 3;
        Screen(width, height);
        // Each size is drawn once with three rows and once with none.
        for (bool empty : {false, true}) {
            RowsWnd w;
            if (!empty) w.rows = {u"Mobile", u"Home", u"Work"};
            w.SetDisplayName(u"Adams, Ann");
            w.script = [&](RowsWnd& p) {
                CQorSurface screen;
                ASSERT_EQ(screen.CreateSize(nullptr, width, height, FALSE, TRUE, FALSE, -1), S_OK);
                RECT client{0, 0, width, height};
                ASSERT_EQ(p.OnDraw(screen.dc, &client), 1);
                // The header's panel is drawn over the page's background.
                RECT h = p.m_headerRect;
                // Ten pixels in from the header's right edge, the middle of the header must differ
                // from the point 2 pixels below it.
                EXPECT_NE(screen.GetPixel(h.right - 10, (h.top + h.bottom) / 2),
                          screen.GetPixel(h.right - 10, h.bottom + 2));
                // The name is, for example, listwindow_empty_240x320.png for the empty list on the
                // small screen.
                std::string path = std::string(VESK_SCREENSHOT_DIR) + "/listwindow_" + (empty ? "empty_" : "") +
                                   std::to_string(width) + "x" + std::to_string(height) + ".png";
                EXPECT_TRUE(SavePng(screen.dc, path)) << path;
                p.Close(1);
            };
            Skin(w);
            EXPECT_EQ(Run(w), 1);
        }
    }
}
