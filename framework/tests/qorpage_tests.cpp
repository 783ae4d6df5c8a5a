// The page base: its layout per screen profile, the soft keys from keys and taps, painting through
// the shared back buffer, and modal runs with their slides, nested pages and a page asked to run
// while it runs.
#include "framework/qorpage.h"

#include <devicetest.h>
#include <hostce/resource.h>
#include <inputinjector.h>
#include <screenink.h>
#include <virtualclock.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/qortransition.h"
#include "framework/tests/picturetext.h"

using namespace hostce::test;

namespace {

// The contacts program's empty template, id 183, 200 x 205 dialog units.
std::vector<WORD> EmptyTemplate() {
    // Nine words are the 18 bytes of DLGTEMPLATE. The style value is copied in as it stands.
    std::vector<WORD> t(9);
    DLGTEMPLATE header{0x80080048, 0, 0, 0, 0, 200, 205};
    std::memcpy(t.data(), &header, sizeof header);
    // The words after the header: no menu, the default class, an empty title, then the font's
    // point size, 8.
    for (WORD w : {0, 0, 0, 8}) t.push_back(w);
    for (char16_t c : std::u16string_view(u"MS Shell Dlg")) t.push_back(WORD(c));
    // Ends the font name.
    t.push_back(0);
    return t;
}

void RegisterTemplate() {
    // Statics keep the template alive, because the registered entry points into it after this
    // function returns.
    static const std::vector<WORD> dialogTemplate = EmptyTemplate();
    // Type 5 is the standard dialog resource type. The size is in bytes, two per WORD.
    static const HostceEmbeddedResource r[] = {{nullptr, 5, nullptr, 183,
                                                reinterpret_cast<const unsigned char*>(dialogTemplate.data()),
                                                DWORD(dialogTemplate.size() * 2)}};
    static bool registered = false;
    if (!registered) HostceRegisterResources(r, 1);
    registered = true;
}

// A page that notes its soft keys and, once running, does what its test asks from its first
// activation: ends with a result, opens another page, or asks itself to run again.
class TestPage : public CQorPage {
public:
    // When set, each page appends its name as it ends, which records the order in which pages end.
    std::vector<std::string>* log = nullptr;
    const char* name = "page";
    INT_PTR endWith = 1;
    TestPage* child = nullptr;
    bool runAgain = false;
    // -5 stays only if the matching DoModal was never called.
    INT_PTR childResult = -5, againResult = -5;
    // Returned from DrawContent. 0 tests a paint that the content refuses.
    int content = 1;
    int left = 0, right = 0;
    bool started = false;

    void OnLeftSoftKey() override { ++left; }
    void OnRightSoftKey() override { ++right; }
    int DrawContent(CQorSurface& back, const RECT&, const RECT&) override {
        back.FillRect(m_contentRect, InkColour('c'));
        return content;
    }
    LRESULT OnActivate(HWND w, WPARAM wParam, LPARAM lParam) override {
        LRESULT r = CQorPage::OnActivate(w, wParam, lParam);
        // Acts only on the first activation. `started` stops later activations of the same run
        // from posting a second request.
        if (LOWORD(wParam) == WA_ACTIVE && !started) {
            started = true;
            // Posting defers the work until the modal loop is running, so OnUserMessage runs
            // inside that loop rather than during activation.
            PostMessageW(window, WM_USER + 1, 0, 0);
        }
        return r;
    }
    LRESULT OnUserMessage(HWND w, UINT, WPARAM, LPARAM) override {
        if (runAgain) againResult = DoModal(nullptr, GetModuleHandleW(nullptr), FALSE);
        // The child runs nested and ends before this page logs and ends, so the log lists the
        // innermost page first.
        if (child) childResult = child->DoModal(w, GetModuleHandleW(nullptr), FALSE);
        if (log) log->push_back(name);
        EndModal(endWith);
        return 1;
    }
};

class Page : public DeviceTest {
protected:
    // Every page in these tests shares m_back and m_painter through Skin. The back buffer starts
    // filled with ink 'o'.
    void SetUp() override {
        UseScreen(240, 320);
        RegisterTemplate();
        QorForgetDisplayBpp();
        m_back.CreateSize(nullptr, 240, 320, FALSE, TRUE, FALSE, -1);
        m_back.FillRect(RECT{0, 0, 240, 320}, InkColour('o'));
    }
    void TearDown() override {
        // Clears any frame watcher left by a failed test, so it does not keep pointing at a test's
        // local.
        QorWatchTransitionFrames(nullptr, nullptr);
        QorForgetDisplayBpp();
    }
    // The ASSERT ends only this helper on failure, not the test that called it.
    void Skin(CQorPage& page, BOOL title = TRUE, BOOL softKeys = TRUE) {
        ASSERT_EQ(page.SetSkin(&m_back, &m_painter, title, softKeys), 1);
    }

    VirtualClock clock;
    CQorSurface m_back;
    CQorSkinPainter m_painter;
};

}  // namespace

// Title, bar and content come from the screen and icon size. At 240 x 320 with icon 32, the title
// is 21 high, the bar 24, and the content is inset 5 on each side with one pixel between it and
// each bar. Icons 48 and 64 give an inset of 10, while 32 and 44 give 5.
TEST_F(Page, TheLayoutFollowsTheScreenAndTheIconWidth) {
    struct Case {
        int width, height, icon;
        RECT title, softKeys, content;
    } cases[] = {
        {240, 320, 32, {0, 0, 240, 21}, {0, 296, 240, 320}, {5, 22, 235, 295}},
        {480, 640, 64, {0, 0, 480, 42}, {0, 592, 480, 640}, {10, 43, 470, 591}},
        {320, 240, 32, {0, 0, 320, 21}, {0, 216, 320, 240}, {5, 22, 315, 215}},
        {480, 640, 48, {0, 0, 480, 34}, {0, 604, 480, 640}, {10, 35, 470, 603}},
        {480, 640, 44, {0, 0, 480, 27}, {0, 607, 480, 640}, {5, 28, 475, 606}},
    };
    auto same = [](const RECT& a, const RECT& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " icon " << c.icon);
        UseScreen(c.width, c.height, c.icon, c.icon / 2);
        TestPage page;
        Skin(page);
        EXPECT_EQ(page.OnSize(nullptr, 0, MAKELPARAM(c.width, c.height)), 1);
        EXPECT_TRUE(same(page.m_titleRect, c.title));
        EXPECT_TRUE(same(page.m_softKeyRect, c.softKeys));
        EXPECT_TRUE(same(page.m_contentRect, c.content));
    }
    // Never skinned, so OnSize still answers 1 but computes nothing.
    TestPage bare;
    EXPECT_EQ(bare.OnSize(nullptr, 0, MAKELPARAM(240, 320)), 1);
    EXPECT_EQ(bare.m_softKeyRect.bottom, 0) << "without a painter the rectangles stay as they were";
}

TEST_F(Page, ARotationDropsTheBackBufferAndTheNextPaintMakesItAtTheNewSize) {
    TestPage page;
    Skin(page);
    UseScreen(320, 240, 32, 16);
    page.OnSize(nullptr, 0, MAKELPARAM(320, 240));
    // Resizing to the new shape frees the shared back buffer.
    EXPECT_EQ(m_back.dc, nullptr);
    CQorSurface screen;
    screen.CreateSize(nullptr, 320, 240, FALSE, TRUE, FALSE, -1);
    RECT client{0, 0, 320, 240};
    // The paint rebuilds the back buffer at the client size, 320 x 240.
    EXPECT_EQ(page.OnDraw(screen.dc, &client), 1);
    EXPECT_EQ(m_back.Width(), 320);
    EXPECT_EQ(m_back.Height(), 240);
}

TEST_F(Page, SoftKeysComeFromF1AndF2AndFromTapsOnTheBarsHalves) {
    TestPage page;
    Skin(page);
    page.OnSize(nullptr, 0, MAKELPARAM(240, 320));
    // At width 240, x = 120 is the first column of the right half and 119 the last of the left. y
    // = 295 lies just above the bar, which starts at 296.
    EXPECT_EQ(page.OnLButtonUp(nullptr, POINT{120, 300}), 1);
    EXPECT_EQ(page.right, 1) << "half the width is the right key";
    EXPECT_EQ(page.OnLButtonUp(nullptr, POINT{119, 300}), 1);
    EXPECT_EQ(page.left, 1);
    EXPECT_EQ(page.OnLButtonUp(nullptr, POINT{10, 295}), -1) << "above the bar";
    // Only F1 and F2 are soft keys, so F3 answers -1.
    EXPECT_EQ(page.OnKeyUp(nullptr, VK_F3, 0), -1);

    TestPage bare;
    Skin(bare, TRUE, FALSE);
    bare.OnSize(nullptr, 0, MAKELPARAM(240, 320));
    EXPECT_EQ(bare.OnLButtonUp(nullptr, POINT{10, 300}), -1) << "no bar, no taps";
    EXPECT_EQ(bare.OnKeyUp(nullptr, VK_F1, 0), 1);
    EXPECT_EQ(bare.OnKeyUp(nullptr, VK_F2, 0), 1);
    // 11 means one left and one right, from F1 and F2.
    EXPECT_EQ(bare.left + bare.right * 10, 11) << "the keys work without a bar";
}

TEST_F(Page, APaintWhoseContentSaysNoLeavesTheScreenAsItWas) {
    for (int content : {1, 0}) {
        SCOPED_TRACE(content);
        TestPage page;
        page.content = content;
        Skin(page);
        page.OnSize(nullptr, 0, MAKELPARAM(240, 320));
        CQorSurface screen;
        screen.CreateSize(nullptr, 240, 320, FALSE, TRUE, FALSE, -1);
        screen.FillRect(RECT{0, 0, 240, 320}, InkColour('s'));
        RECT client{0, 0, 240, 320};
        EXPECT_EQ(page.OnDraw(screen.dc, &client), 1);
        // (100, 100) lies in the content rectangle. A content result of 0 leaves the screen's 's'
        // there.
        EXPECT_EQ(InkOf(screen.GetPixel(100, 100)), content ? 'c' : 's');
        // The bar is drawn by the painter in a colour that is no test ink, which reads as '?'.
        EXPECT_EQ(InkOf(screen.GetPixel(0, 319)), content ? '?' : 's') << "the soft-key bar";
    }
    TestPage unskinned;
    RECT client{0, 0, 240, 320};
    // A page with no skin paints nothing and answers 0.
    EXPECT_EQ(unskinned.OnDraw(m_back.dc, &client), 0);
}

TEST_F(Page, DoModalRefusesWithoutItsSkinOrInstance) {
    TestPage page;
    // Refuses before skinning. SetSkin itself refuses a null back buffer or painter, and a skinned
    // page still refuses a null instance.
    EXPECT_EQ(page.DoModal(nullptr, GetModuleHandleW(nullptr), FALSE), 0);
    EXPECT_EQ(page.SetSkin(nullptr, &m_painter, TRUE, TRUE), 0);
    EXPECT_EQ(page.SetSkin(&m_back, nullptr, TRUE, TRUE), 0);
    Skin(page);
    EXPECT_EQ(page.DoModal(nullptr, nullptr, FALSE), 0);
}

TEST_F(Page, ThePageSlidesInWhenAnimatedAndTheOpenerSlidesBackOnlyForAResultOf1) {
    clock.SetReadStep(5);
    struct Case {
        BOOL animate;
        INT_PTR result;
        int slides;
    } cases[] = {{TRUE, 1, 2}, {TRUE, 2, 1}, {FALSE, 1, 0}};
    CQorWnd opener;
    ASSERT_EQ(opener.Create(u"Opener", nullptr, GetModuleHandleW(nullptr), u"ClassOpener", 0, 0, 240, 320, 0,
                            WS_POPUP | WS_VISIBLE),
              1);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "animate " << c.animate << ", result " << c.result);
        struct Slides {
            int count = 0, last = 1 << 30;
            // Counts a frame whose position falls below the previous one. For the expected counts,
            // this marks the start of each slide, with positions rising within a slide.
            static void Watch(HDC, int position, void* context) {
                auto* s = static_cast<Slides*>(context);
                if (position < s->last) ++s->count;
                s->last = position;
            }
        } slides;
        QorWatchTransitionFrames(&Slides::Watch, &slides);
        TestPage page;
        page.endWith = c.result;
        Skin(page);
        EXPECT_EQ(page.DoModal(opener.window, GetModuleHandleW(nullptr), c.animate), c.result);
        EXPECT_EQ(slides.count, c.slides);
        // The animation flag is back to 0 after the run, so a later paint does not slide.
        EXPECT_EQ(page.m_animateFirstPaint, 0);
        // Stops watching before `slides` goes out of scope at the end of the iteration.
        QorWatchTransitionFrames(nullptr, nullptr);
    }
}

// A page's opener paints itself again from what it holds once the page has ended: its surface
// holds neither the page's last picture nor the one slid back, with or without the slides.
TEST_F(Page, TheOpenerPaintsItselfAfreshFromItsOwnStateWhenThePageEnds) {
    clock.SetReadStep(5);
    struct Opener : CQorPage {
        char ink = 'o';
        int DrawContent(CQorSurface& back, const RECT&, const RECT&) override {
            back.FillRect(m_contentRect, InkColour(ink));
            return 1;
        }
    } opener;
    Skin(opener);
    ASSERT_EQ(opener.Create(u"Opener", nullptr, GetModuleHandleW(nullptr), u"ClassOpener", 0, 0, 240, 320, 0,
                            WS_VISIBLE),
              1);
    ShowWindow(opener.window, SW_SHOW);
    // Lets the opener paint before its colour is sampled.
    PumpMessages();
    POINT middle{120, 160};
    auto ColourOnScreen = [&] {
        // Samples the real screen through the desktop DC, not the back buffer.
        HDC screen = GetDC(nullptr);
        COLORREF c = ColourAt(*PictureOf(screen), middle);
        ReleaseDC(nullptr, screen);
        return c;
    };
    ASSERT_EQ(ColourOnScreen(), InkColour('o'));
    struct Case {
        BOOL animate;
        INT_PTR result;
        char openerInk;
    } const cases[] = {{TRUE, 1, 'p'}, {TRUE, 2, 'q'}, {FALSE, 1, 'r'}, {FALSE, 2, 's'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "animate " << c.animate << ", result " << c.result);
        TestPage page;
        page.endWith = c.result;
        Skin(page);
        EXPECT_EQ(page.DoModal(opener.window, GetModuleHandleW(nullptr), c.animate), c.result);
        // What the opener holds changed while the page ran (its rows rebuilt, a record gone).
        opener.ink = c.openerInk;
        // Lets the opener repaint. The new ink shows that it drew from its own state.
        PumpMessages();
        EXPECT_EQ(InkOf(ColourOnScreen()), c.openerInk);
    }
    // Destroys the opener's window through the CQorWnd base before the local object goes away.
    opener.CQorWnd::Destroy();
}

TEST_F(Page, PagesOverPagesEndInnermostFirstWithTheirOwnResults) {
    std::vector<std::string> log;
    TestPage outer, middle, inner;
    outer.name = "outer";
    middle.name = "middle";
    inner.name = "inner";
    outer.child = &middle;
    middle.child = &inner;
    outer.endWith = 1;
    middle.endWith = 2;
    inner.endWith = 7;
    for (TestPage* p : {&outer, &middle, &inner}) {
        p->log = &log;
        Skin(*p);
    }
    // Outer returns its own 1. Each childResult holds the nested page's result: 2 from middle and
    // 7 from inner.
    EXPECT_EQ(outer.DoModal(nullptr, GetModuleHandleW(nullptr), FALSE), 1);
    EXPECT_EQ(outer.childResult, 2);
    EXPECT_EQ(middle.childResult, 7);
    EXPECT_EQ(log, (std::vector<std::string>{"inner", "middle", "outer"}));
    // An ended page no longer holds a window.
    EXPECT_EQ(outer.window, nullptr);
    // The same objects run again.
    outer.started = middle.started = inner.started = false;
    EXPECT_EQ(outer.DoModal(nullptr, GetModuleHandleW(nullptr), FALSE), 1);
}

TEST_F(Page, APageAskedToRunWhileItRunsAnswers0AndGoesOn) {
    TestPage page;
    page.runAgain = true;
    page.endWith = 1;
    Skin(page);
    EXPECT_EQ(page.DoModal(nullptr, GetModuleHandleW(nullptr), FALSE), 1);
    // The nested call is refused with 0, and the running page still ends with its own 1.
    EXPECT_EQ(page.againResult, 0) << "not accepted";
}

TEST_F(Page, ARunningPageGoesFullScreenAndEndsOnItsSoftKeys) {
    class Ending : public TestPage {
    public:
        void OnLeftSoftKey() override { EndModal(1); }
        void OnRightSoftKey() override { EndModal(2); }
        // Records the window's size while the page runs, then presses F2 or taps at (10, 310),
        // which is in the left half of the bar that starts at y = 296.
        LRESULT OnUserMessage(HWND, UINT, WPARAM, LPARAM) override {
            RECT r{};
            GetWindowRect(window, &r);
            size = r;
            InputInjector input;
            if (useKey)
                input.Key(VK_F2);
            else
                input.Tap(10, 310);
            return 1;
        }
        RECT size{};
        bool useKey = false;
    };
    for (bool key : {false, true}) {
        SCOPED_TRACE(key ? "F2" : "a tap on the left half");
        Ending page;
        page.useKey = key;
        Skin(page);
        EXPECT_EQ(page.DoModal(nullptr, GetModuleHandleW(nullptr), FALSE), key ? 2 : 1);
        // The running page fills the whole 240 x 320 screen.
        EXPECT_EQ(page.size.right - page.size.left, 240);
        EXPECT_EQ(page.size.bottom - page.size.top, 320);
    }
}
