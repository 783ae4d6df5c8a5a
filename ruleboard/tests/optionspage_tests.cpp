// The options page base: the scheme remap of the program's pictures, the pen handed to the shared
// list, the soft keys or nowhere, the soft-key sets, the modal run with and without its slide, and
// Enter on a dialog page.
#include <pixels.h>
#include <screenlooks.h>

#include <string>

#include "framework/qordraw.h"
#include "framework/qorregistry.h"
#include "framework/qortransition.h"
#include "ruleboard/tests/ruleboardfixture.h"

using namespace hostce::test;
using namespace ruleboardtest;

namespace {

class OptionsPage : public RuleboardTest {};

// A page made as a plain window, its list in its content area, counting its soft keys.
class KeyPage : public NestedPage {
public:
    void OnLeftSoftKey() override { ++left; }
    void OnRightSoftKey() override { ++right; }
    int left = 0, right = 0;
};

}  // namespace

// Each case writes or deletes the stored scheme, builds a page that reads it, and checks the
// picture ids and colour for that scheme and screen size.
TEST_F(OptionsPage, RemapsEachRowForTheSchemeReadAtEachPageAndTheResolution) {
    // Each scheme's ids are the key's plus 7 per scheme; the high-resolution id is the next one,
    // but for the popup's selection skin (146), which has one picture for both.
    auto expected = [](UINT key, int scheme, bool hi) {
        // Only these four keys are remapped; 137 and 150 come back unchanged at every scheme and
        // size.
        if (key != 149 && key != 147 && key != 146 && key != 144) return key;
        // Example: key 149 under scheme 2 gives 149 + 14 = 163, or 164 at high resolution; key 146
        // gives 160 at both sizes.
        UINT low = key + 7 * UINT(scheme);
        return hi && key != 146 ? low + 1 : low;
    };
    struct Scheme {
        const char* name;
        bool write;
        DWORD value;
        int shows;  // the scheme the remap and the colour follow
    };
    // Missing, 6 and 0xFFFFFFFF all show scheme 0, as does 0; 1 to 5 show themselves.
    const std::initializer_list<Scheme> schemes = {
        {"absent", false, 0, 0}, {"0", true, 0, 0}, {"1", true, 1, 1}, {"2", true, 2, 2},
        {"3", true, 3, 3},       {"4", true, 4, 4}, {"5", true, 5, 5}, {"6", true, 6, 0},
        {"0xFFFFFFFF", true, 0xFFFFFFFF, 0}};
    // Each size starts without a stored scheme, on the first.
    auto atSize = [](int width, int height) {
        // The value is deleted and the index set back to 0 before each size, so one size's last
        // scheme cannot carry into the next.
        QorRegDeleteValue(kQorContactsKey, u"ColorScheme");
        UseScreen(width, height);
        QorSetThemeIndex(0);
    };
    ForEachLook({{240, 320}, {480, 640}}, schemes, atSize, [&](int width, int, const Scheme& s) {
        // Only the 480-wide screen counts as high resolution, which moves every remapped id but
        // 146 up by one.
        bool hi = width == 480;
        if (s.write)
            ASSERT_EQ(QorRegWriteDword(kQorContactsKey, u"ColorScheme", s.value), S_OK);
        else
            QorRegDeleteValue(kQorContactsKey, u"ColorScheme");
        COptionsPage built;  // reads the scheme
        for (UINT key : {149u, 147u, 146u, 144u, 137u, 150u})
            EXPECT_EQ(RemapSettingsThemeResource(key), expected(key, s.shows, hi)) << key;
        EXPECT_EQ(RemapThemeResource(149), RemapSettingsThemeResource(149)) << "one table for both";
        EXPECT_EQ(ThemeColor(), QorSchemeColor(s.shows));
    });
    QorRegDeleteValue(kQorContactsKey, u"ColorScheme");
    // An unreadable value keeps the scheme the last page read.
    QorSetThemeIndex(4);
    // A string where a number is expected cannot be read as a scheme, so the index set just above
    // must survive the page's construction.
    ASSERT_EQ(QorRegWriteString(kQorContactsKey, u"ColorScheme", u"blue"), S_OK);
    COptionsPage later;
    EXPECT_EQ(QorThemeIndex(), 4);
}

TEST_F(OptionsPage, ThePenGoesToTheListTheSoftKeysOrNowhereWhileTheChooserIsBusy) {
    Open(240, 320);
    KeyPage keys;
    RuleboardShared& shared = Ruleboard();
    // The page draws through the shared back buffer and skin painter that the list also uses.
    keys.SetSkin(&shared.pageBackBuffer, &shared.skinPainter, TRUE, TRUE);
    ASSERT_EQ(keys.Create(u"Keys", nullptr, Instance(), u"ClassKeys", 0, 0, 240, 320, 0, WS_POPUP | WS_VISIBLE), 1);
    PumpMessages();
    const RECT bar = keys.m_softKeyRect;
    // The middle row of the soft-key bar; x = 119 falls in the left half of the 240-wide bar and x
    // = 120 in the right.
    const int barY = (bar.top + bar.bottom) / 2;
    // The shared list must sit in this page's content area, so (120, 34) is a tap on a row.
    ASSERT_TRUE(Same(shared.pageList.m_listRect, keys.m_contentRect));
    // Closed999 and Closed1000 close the menu 999 or 1000 ms before the tap: the pen is still
    // swallowed at 999 and passes through at 1000.
    enum Menu { Never, Open, Closed999, Closed1000 };
    enum Goes { ToList, ToLeftKey, ToRightKey, Swallowed };
    struct Case {
        Menu menu;
        POINT p;
        Goes goes;
    } const cases[] = {
        {Never, {120, 34}, ToList},          {Open, {120, 34}, Swallowed},          {Closed999, {120, 34}, Swallowed},
        {Closed1000, {120, 34}, ToList},     {Never, {119, barY}, ToLeftKey},       {Never, {120, barY}, ToRightKey},
        {Closed999, {119, barY}, Swallowed}, {Closed1000, {120, barY}, ToRightKey},
    };
    CQorPopupMenu& menu = shared.popupMenu;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "menu " << c.menu << " at " << c.p.x << "," << c.p.y);
        clock.Advance(1000);  // the menu opens again only 500 ms after it closed
        if (c.menu != Never) {
            menu.Init(keys.window, keys.window, Instance(), 0, FALSE);
            menu.AddTextItem(u"Yes", 5001, 0, 0);
            ASSERT_EQ(menu.Show(keys.window, Instance(), 0, 20, 100, 200, 100, CQorPopupMenu::AsGiven), S_OK);
            if (c.menu != Open) {
                menu.Close();
                clock.Advance(c.menu == Closed999 ? 999 : 1000);
            }
        }
        // chosen comes from NestedPage and counts rows activated; all three counters start at zero
        // for each case.
        keys.left = keys.right = keys.chosen = 0;
        LRESULT down = keys.OnLButtonDown(keys.window, c.p), up = keys.OnLButtonUp(keys.window, c.p);
        // The Open case closes the menu only after both taps, so the next case starts without a
        // menu on screen.
        if (c.menu == Open) menu.Close();
        PumpMessages();
        // Down reports 1 when the list takes the pen or it is swallowed, 0 on a soft key; up is
        // the reverse.
        EXPECT_EQ(down, c.goes == ToList || c.goes == Swallowed ? 1 : 0);
        EXPECT_EQ(up, c.goes == ToLeftKey || c.goes == ToRightKey ? 0 : 1);
        EXPECT_EQ(keys.chosen, c.goes == ToList ? 1 : 0) << "a row chosen";
        EXPECT_EQ(keys.left, c.goes == ToLeftKey ? 1 : 0);
        EXPECT_EQ(keys.right, c.goes == ToRightKey ? 1 : 0);
        // A move is swallowed, returning 1, only in the cases where the down was swallowed too.
        EXPECT_EQ(keys.OnMouseMove(keys.window, c.p), c.menu == Open || c.menu == Closed999 ? 1 : 0);
    }
    keys.CQorWnd::Destroy();
}

TEST_F(OptionsPage, EachSoftKeySetWritesItsCaptionsInItsHalves) {
    Open(240, 320);
    KeyPage keys;
    keys.SetSkin(&Ruleboard().pageBackBuffer, &Ruleboard().skinPainter, TRUE, TRUE);
    // Sizing alone lays out m_softKeyRect, so the sets can be drawn without a window.
    keys.OnSize(nullptr, 0, MAKELPARAM(240, 320));
    const RECT bar = keys.m_softKeyRect;
    CQorSurface back;
    ASSERT_EQ(back.CreateSize(nullptr, 240, 320, FALSE, TRUE, FALSE, -1), S_OK);
    auto ink = [&](int from, int to) {
        int n = 0;
        for (int y = bar.top; y < bar.bottom; ++y)
            for (int x = from; x < to; ++x) n += back.GetPixel(x, y) == COLORREF(0xF8FCF8);
        return n;
    };
    struct Case {
        COptionsPage::SoftKeySet set;
        bool left, right;
    } const cases[] = {{COptionsPage::BackKeys, true, false},
                       {COptionsPage::OkCancelKeys, true, true},
                       {COptionsPage::OkCancelChooserKeys, true, true},
                       {COptionsPage::ExitAboutKeys, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        back.FillRect(RECT{0, 0, 240, 320}, 0x202020);
        keys.DrawSoftKeySet(back, bar, c.set);
        // More than 20 white pixels in a half counts as a caption there.
        EXPECT_EQ(ink(0, 120) > 20, c.left);
        EXPECT_EQ(ink(120, 240) > 20, c.right);
    }
    // "Back" carries its arrow an eighth of the way in; the chooser's "Ok" waits while it is open.
    back.FillRect(RECT{0, 0, 240, 320}, 0x202020);
    keys.DrawSoftKeySet(back, bar, COptionsPage::BackKeys);
    // With 240 / 8 = 30 and a 16-pixel arrow, the arrow is looked for in columns 14 to 29.
    int arrowRight = 240 / 8, arrowWidth = Ruleboard().backArrow.Width();
    ASSERT_EQ(arrowWidth, 16);
    int coloured = 0;
    for (int y = bar.top; y < bar.bottom; ++y)
        for (int x = arrowRight - arrowWidth; x < arrowRight; ++x) coloured += back.GetPixel(x, y) != 0x202020;
    EXPECT_GT(coloured, 40) << "the arrow";
    CQorPopupMenu& menu = Ruleboard().popupMenu;
    // The window is needed as the popup menu's owner, so the chooser can be shown open.
    keys.Create(u"Keys", nullptr, Instance(), u"ClassKeys", 0, 0, 240, 320, 0, WS_POPUP | WS_VISIBLE);
    menu.Init(keys.window, keys.window, Instance(), 0, FALSE);
    menu.AddTextItem(u"Yes", 5001, 0, 0);
    ASSERT_EQ(menu.Show(keys.window, Instance(), 0, 20, 100, 200, 100, CQorPopupMenu::AsGiven), S_OK);
    back.FillRect(RECT{0, 0, 240, 320}, 0x202020);
    keys.DrawSoftKeySet(back, bar, COptionsPage::OkCancelChooserKeys);
    EXPECT_EQ(ink(0, 120), 0) << "no Ok while the chooser is open";
    EXPECT_GT(ink(120, 240), 20);
    menu.Close();
    keys.CQorWnd::Destroy();
}

TEST_F(OptionsPage, RunModalSlidesInOnlyWhenAskedAndEndsWithThePagesResult) {
    clock.SetReadStep(5);
    Open(240, 320);
    EXPECT_EQ(CQorPage::TemplateId(), kQorRuleboardPageTemplate);
    struct Case {
        BOOL slideIn;
        INT_PTR result;
        int slides;
    } const cases[] = {{TRUE, 1, 2}, {TRUE, 2, 1}, {FALSE, 1, 0}, {FALSE, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "slide-in " << c.slideIn << ", result " << c.result);
        struct Slides {
            int count = 0, last = 1 << 30;
            static void Watch(HDC, int position, void* context) {
                auto* s = static_cast<Slides*>(context);
                // A frame counts only when the position falls below the previous one, so each
                // descending run of frames counts once; the first frame always counts against the
                // huge starting value.
                if (position < s->last) ++s->count;
                s->last = position;
            }
        } slides;
        QorWatchTransitionFrames(&Slides::Watch, &slides);
        NestedPage::endWith = c.result;
        EXPECT_EQ(NestedPage::Run(page->window, Instance(), c.slideIn), c.result);
        // Unhooked before slides goes out of scope, so no later frame writes through a stale
        // context.
        QorWatchTransitionFrames(nullptr, nullptr);
        EXPECT_EQ(slides.count, c.slides);
        // The list is given its own rectangle inside the modal page, whichever case ran.
        EXPECT_TRUE(Same(NestedPage::seenListRect, RECT{5, 22, 235, 295})) << "its own rectangle";
    }
    // Every page built across the four runs was also destroyed.
    EXPECT_EQ(NestedPage::built, NestedPage::destroyed);
}

namespace {

// Presses Enter once the page is up, then ends it.
class EnterPage : public NestedPage {
public:
    // WM_USER + 1 injects Enter and posts WM_USER + 2; any other user message ends the run with 1.
    LRESULT OnUserMessage(HWND, UINT message, WPARAM, LPARAM) override {
        if (message == WM_USER + 1) {
            hostce::test::InputInjector().Key(VK_RETURN);
            // Posting the end as a separate message lets the injected key be handled before the
            // run ends.
            PostMessageW(window, WM_USER + 2, 0, 0);
        } else {
            EndModal(1);
        }
        return 1;
    }
};

}  // namespace

TEST_F(OptionsPage, EnterOnADialogPageActivatesTheSelectedRowOnce) {
    Open(240, 320);
    EnterPage enter;
    EXPECT_EQ(enter.RunModal(page->window, Instance(), FALSE), 1);
    // Enter activates the selected row exactly once, not once on key down and again on key up.
    EXPECT_EQ(enter.chosen, 1);
}
