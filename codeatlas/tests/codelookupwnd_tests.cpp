// The lookup window at the screen profiles: its layout, typing, the search in both lists, the
// "unknown" code, the globe on the virtual clock, the rows of facts, the popups and the schemes,
// with screenshots of every page under build/screenshots.
#include "codeatlas/codeatlasmain.h"
#include "codeatlas/codelookupwnd.h"

#include <devicetest.h>
#include <inputinjector.h>
#include <narrowtext.h>
#include <pixels.h>
#include <screenlooks.h>
#include <virtualclock.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "framework/qordraw.h"
#include "framework/qorhelpers.h"
#include "framework/qorpicture.h"
#include "framework/qorregistry.h"
#include "framework/qorscale.h"
#include "framework/qorstringhelper.h"
#include "framework/qortheme.h"

using namespace hostce::test;

namespace {

// Module handle of the running test executable, passed wherever the window, its painter or its
// pictures ask for an instance, so resources load from this module.
HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

// Each test builds one CCodeLookupWnd through Open, drives it with injected pen taps and ticks of
// the virtual clock, and reads its boxes, page and entry text directly; TearDown returns the
// shared theme and display state to their start.
class Lookup : public DeviceTest {
protected:
    // Global state is reset because tests change it: the colour scheme test and the screenshots
    // set the theme index, and every Open makes the display depth be read again.
    void TearDown() override {
        // m_wnd is null when a test has already destroyed and reset its window itself, or when
        // Open stopped before creating it.
        if (m_wnd) m_wnd->CQorWnd::Destroy();
        m_wnd.reset();
        QorSetThemeIndex(0);
        QorForgetDisplayBpp();
    }
    // A window on a screen of that size, laid out, with the program's pictures and code table.
    void Open(int width, int height, int icon = 0, int smallIcon = 0) {
        // The simulated screen and its icon sizes are set before the painter and window exist; the
        // layout test shows the boxes are derived from these sizes.
        UseScreen(width, height, icon, smallIcon);
        // Drops any remembered display depth, so this screen's depth is read again and not one
        // left by an earlier Open.
        QorForgetDisplayBpp();
        m_painter = std::make_unique<CQorSkinPainter>(kQorCodeatlasSkin);
        // An ASSERT failing inside this helper returns only from Open, not from the calling test,
        // which then goes on with whatever window exists.
        ASSERT_EQ(m_painter->Attach(GetDesktopWindow(), Instance()), S_OK);
        m_wnd = std::make_unique<CCodeLookupWnd>();
        // The same CQorSurface member serves as the back surface for every window opened by this
        // fixture.
        ASSERT_EQ(m_wnd->SetSkin(&m_back, m_painter.get(), FALSE, TRUE), 1);
        m_wnd->LoadImages(GetDesktopWindow(), Instance());
        // The window covers the whole screen; a client smaller than the screen keeps its old
        // layout, as the rotation test shows.
        ASSERT_EQ(m_wnd->Create(u"Codeatlas", nullptr, Instance(), u"ClassCodeatlas", 0, 0, width, height, 0,
                                WS_POPUP | WS_VISIBLE),
                  1);
        // Pumping delivers the creation, size and paint messages, so every box is laid out before
        // Open returns.
        PumpMessages();
    }
    // Taps the integer centre of the box: for {0, 178, 48, 218} that is (24, 198).
    void Tap(const RECT& r) {
        m_input.Tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        PumpMessages();
    }
    void Type(const char* digits) {
        // Each character picks its keypad box by d - '0', so only the characters '0' to '9' may be
        // passed.
        for (const char* d = digits; *d; ++d) Tap(m_wnd->m_keyBoxes[*d - '0']);
    }
    // The default step is one globe timer period, so each Tick moves the globe one frame; pumping
    // afterwards lets the timer that became due fire.
    void Tick(uint32_t ms = kGlobeTimerMs) {
        m_clock.Advance(ms);
        PumpMessages();
    }
    std::string Entry() const { return Narrow(m_wnd->m_entryText); }

    VirtualClock m_clock;
    InputInjector m_input;
    CQorSurface m_back;
    std::unique_ptr<CQorSkinPainter> m_painter;
    std::unique_ptr<CCodeLookupWnd> m_wnd;
};

// RECT has no ==, so boxes are compared field by field.
bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

// Each profile's expected boxes come from the icon sizes: 32/16 at 240x320 and 320x240, 64/32 at
// 480x640.
TEST_F(Lookup, LaysOutItsBoxesFromTheIconSizesAtEveryProfile) {
    struct Case {
        int width, height, icon, smallIcon;
        RECT title, globe, panel, entry, clear, locate, searchBy, key0, key5, key9, row0, row3, row4, row8, menuKey;
    } const cases[] = {
        {240,
         320,
         32,
         16,
         {8, 8, 232, 32},
         {132, 8, 232, 108},
         {8, 40, 232, 125},
         {24, 52, 116, 79},
         {12, 87, 76, 121},
         {80, 87, 144, 121},
         {8, 129, 232, 153},
         {0, 178, 48, 218},
         {0, 222, 48, 262},
         {192, 222, 240, 262},
         {16, 48, 224, 64},
         {16, 96, 224, 112},
         {16, 128, 224, 144},
         {16, 192, 224, 208},
         {0, 296, 120, 320}},
        // Landscape: two rows of keys do not fit, one row of ten does.
        {320,
         240,
         32,
         16,
         {8, 8, 312, 32},
         {212, 8, 312, 108},
         {8, 40, 312, 125},
         {24, 52, 196, 79},
         {12, 87, 116, 121},
         {120, 87, 224, 121},
         {8, 129, 312, 153},
         {0, 157, 32, 197},
         {160, 157, 192, 197},
         {288, 157, 320, 197},
         {16, 48, 304, 64},
         {16, 96, 304, 112},
         {16, 128, 304, 144},
         {16, 192, 304, 208},
         {0, 216, 160, 240}},
        {480,
         640,
         64,
         32,
         {16, 16, 464, 64},
         {264, 16, 464, 216},
         {16, 80, 464, 250},
         {48, 104, 232, 158},
         {24, 174, 152, 242},
         {160, 174, 288, 242},
         {16, 258, 464, 306},
         {0, 357, 96, 437},
         {0, 445, 96, 525},
         {384, 445, 480, 525},
         {32, 96, 448, 128},
         {32, 192, 448, 224},
         {32, 256, 448, 288},
         {32, 384, 448, 416},
         {0, 592, 240, 640}},
    };
    for (const Case& c : cases) {
        // Failures name the profile they occurred in.
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        // Open replaces m_wnd, and the old object is freed only after its window was destroyed at
        // the end of the previous pass.
        Open(c.width, c.height, c.icon, c.smallIcon);
        const CCodeLookupWnd& w = *m_wnd;
        EXPECT_TRUE(Same(w.m_titleBox, c.title));
        EXPECT_TRUE(Same(w.m_globeBox, c.globe));
        EXPECT_TRUE(Same(w.m_panelBox, c.panel));
        EXPECT_TRUE(Same(w.m_entryBox, c.entry));
        EXPECT_TRUE(Same(w.m_clearBox, c.clear));
        EXPECT_TRUE(Same(w.m_locateBox, c.locate));
        EXPECT_TRUE(Same(w.m_searchByBox, c.searchBy));
        EXPECT_TRUE(Same(w.m_keyBoxes[0], c.key0));
        EXPECT_TRUE(Same(w.m_keyBoxes[5], c.key5));
        EXPECT_TRUE(Same(w.m_keyBoxes[9], c.key9));
        EXPECT_TRUE(Same(w.m_rowBoxes[0], c.row0));
        EXPECT_TRUE(Same(w.m_rowBoxes[3], c.row3));
        EXPECT_TRUE(Same(w.m_rowBoxes[4], c.row4));
        EXPECT_TRUE(Same(w.m_rowBoxes[8], c.row8));
        EXPECT_TRUE(Same(w.m_menuKeyBox, c.menuKey));
        // The result box ends above the soft-key bar: at 240x320 that is 320 - 32*3/4 - 2*(16/4) =
        // 288, at 480x640 it is 640 - 48 - 16 = 576.
        EXPECT_EQ(w.m_resultBox.bottom, c.height - c.icon * 3 / 4 - 2 * (c.smallIcon / 4));
        m_wnd->CQorWnd::Destroy();
    }
}

TEST_F(Lookup, ARotationLaysTheKeypadOutAgain) {
    Open(240, 320);
    EXPECT_NE(m_wnd->m_keyBoxes[0].top, m_wnd->m_keyBoxes[5].top) << "two rows upright";
    // The screen is turned before the window is moved, so the layout that runs on the resize sees
    // the landscape screen.
    UseScreen(320, 240, 32, 16);
    MoveWindow(m_wnd->window, 0, 0, 320, 240, TRUE);
    PumpMessages();
    EXPECT_EQ(m_wnd->m_keyBoxes[0].top, m_wnd->m_keyBoxes[5].top) << "one row lying down";
    // After the resize the keypad matches the landscape layout case of the layout test.
    EXPECT_TRUE(Same(m_wnd->m_keyBoxes[9], RECT{288, 157, 320, 197}));
    // A client that is not the whole screen keeps the last layout.
    MoveWindow(m_wnd->window, 0, 0, 300, 200, TRUE);
    PumpMessages();
    EXPECT_TRUE(Same(m_wnd->m_keyBoxes[9], RECT{288, 157, 320, 197}));
}

// A code starting with 1 takes up to four digits; any other code takes three, so "12425" shows
// "1242" and "4412" shows "441".
TEST_F(Lookup, TakesFourDigitsAfterALeadingOneAndThreeOtherwise) {
    struct Case {
        const char* typed;
        const char* shown;
    } const cases[] = {{"1242", "1242"}, {"12425", "1242"}, {"4412", "441"}, {"0", "0"}, {"381", "381"}};
    Open(240, 320);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Clear is tapped first so each case starts from an empty entry.
        Tap(m_wnd->m_clearBox);
        EXPECT_EQ(Entry(), "");
        Type(c.typed);
        EXPECT_EQ(Entry(), c.shown);
    }
    // A digit outside 0 to 9 is refused, with a return of 0 and no change to the entry.
    EXPECT_EQ(m_wnd->AppendDigit(10), 0);
    EXPECT_EQ(m_wnd->AppendDigit(-1), 0);
    // The phone's keys type too, and Backspace takes the last digit back.
    Tap(m_wnd->m_clearBox);
    // WM_CHAR with 8 is Backspace, so "425" followed by it leaves "42".
    for (WPARAM c : {u'4', u'2', u'5', WCHAR(8)}) SendMessageW(m_wnd->window, WM_CHAR, c, 0);
    EXPECT_EQ(Entry(), "42");
    EXPECT_EQ(m_wnd->m_keyPressed[5], 0) << "a typed key shows released again";
}

TEST_F(Lookup, ATapActsOnlyWhereThePressBegan) {
    Open(240, 320);
    Type("42");
    const RECT& locate = m_wnd->m_locateBox;
    const RECT& key = m_wnd->m_keyBoxes[7];
    // Only the press lands on Locate here; the release comes later over another box.
    m_input.PenDown((locate.left + locate.right) / 2, (locate.top + locate.bottom) / 2);
    PumpMessages();
    EXPECT_EQ(m_wnd->m_locatePressed, 1);
    // The pressed button shows its own skin beside the released one.
    CQorSurface screen;
    RECT client{0, 0, 240, 320};
    // An off-screen surface the size of the client receives OnDraw, so pixels are read without
    // going through the screen.
    ASSERT_EQ(screen.CreateSize(nullptr, 240, 320, FALSE, TRUE, FALSE, -1), S_OK);
    ASSERT_EQ(m_wnd->OnDraw(screen.dc, &client), 1);
    // The sample sits three quarters of the way down the button and 6 pixels in; at 240x320 Locate
    // and Clear are both 34 high starting at 87, so dy is 25 and both reads are at y 112, x 86 and
    // x 18.
    int dy = (locate.bottom - locate.top) * 3 / 4;
    EXPECT_NE(screen.GetPixel(locate.left + 6, locate.top + dy),
              screen.GetPixel(m_wnd->m_clearBox.left + 6, m_wnd->m_clearBox.top + dy));
    // Releasing over key 7 must neither type a 7 nor complete the Locate press that began
    // elsewhere.
    m_input.PenUp((key.left + key.right) / 2, (key.top + key.bottom) / 2);
    PumpMessages();
    EXPECT_EQ(Entry(), "42") << "the key takes no digit";
    EXPECT_EQ(m_wnd->m_locatePressed, 0);
    // A Locate would have started the globe timer, so one tick leaving frame 0 shows that no
    // search ran.
    Tick();
    EXPECT_EQ(m_wnd->m_globeFrame, 0) << "and nothing was located";
}

TEST_F(Lookup, SeeksTheTypedCodeInTheShownListFirstThenInTheOther) {
    Open(240, 320);
    // The code table has already been loaded by the window at creation, with no loading done by
    // the test.
    ASSERT_GT(m_wnd->m_table.CountryCount(), 0);
    struct Case {
        CodeListKind mode;
        const char* typed;
        CodeListKind found;
        const char* place;  // country or region of the selected entry
    } const cases[] = {
        {CountryList, "415", AreaList, "California"},  // no country has 415
        {CountryList, "212", CountryList, "Morocco"},  // the country before the area code
        {AreaList, "212", AreaList, "New York"},
        {AreaList, "381", CountryList, "Serbia"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The list in view is set directly; the search looks in this list first.
        m_wnd->m_mode = c.mode;
        Tap(m_wnd->m_clearBox);
        Type(c.typed);
        Tap(m_wnd->m_locateBox);
        EXPECT_EQ(m_wnd->m_mode, c.found);
        const CodeEntry* e = m_wnd->m_table.GetSelected();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(Narrow(c.found == AreaList ? e->region : e->country), c.place);
        // Locate starts the globe timer; killing it keeps its ticks from running into the next
        // case.
        KillTimer(m_wnd->window, kGlobeTimer);
    }
    // The "Search By" box switches the list by hand.
    Tap(m_wnd->m_searchByBox);
    // The last case left the mode at CountryList, so one tap on Search By gives AreaList.
    EXPECT_EQ(m_wnd->m_mode, AreaList);
}

TEST_F(Lookup, ACodeFoundNowhereShowsUnknownForTwoAndAHalfSeconds) {
    Open(240, 320);
    Type("999");
    // Releasing Return acts as Locate.
    SendMessageW(m_wnd->window, WM_KEYUP, VK_RETURN, 0);
    EXPECT_EQ(Entry(), "unknown");
    EXPECT_EQ(m_wnd->m_table.GetSelected(), nullptr);
    EXPECT_EQ(m_wnd->AppendDigit(4), 0) << "no digits while it shows";
    // 2499 ms still shows "unknown"; the single millisecond after it reaches 2500 and clears the
    // entry.
    Tick(2499);
    EXPECT_EQ(Entry(), "unknown");
    Tick(1);
    EXPECT_EQ(Entry(), "");
    // Clearing "unknown" leaves the Search page in place.
    EXPECT_EQ(m_wnd->m_page, kSearchPage);
    // Backspace takes its letters one by one; Locate on what is left looks up 0, again unknown.
    Type("999");
    Tap(m_wnd->m_locateBox);
    SendMessageW(m_wnd->window, WM_CHAR, 8, 0);
    EXPECT_EQ(Entry(), "unknow");
    Tap(m_wnd->m_locateBox);
    EXPECT_EQ(Entry(), "unknown");
}

// Each frame of the globe, made when it is first shown, is that square of the whole strip decoded
// at once (doubled on a high-resolution screen), colours and mask, at both resolutions; the frame
// is made once and a frame outside the strip is none.
TEST_F(Lookup, EachGlobeFrameIsItsSquareOfTheWholeStrip) {
    // The check is run at both resolutions, so both the unscaled strip and the doubled one are
    // covered.
    for (auto [width, height] : {std::pair{240, 320}, std::pair{480, 640}}) {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        Open(width, height);
        // G is the globe box width: 100 at 240x320 and 200 at 480x640, following the layout cases.
        const int G = m_wnd->m_globeBox.right - m_wnd->m_globeBox.left;
        CQorSurface decoded, strip;
        ASSERT_EQ(QorLoadGif(&decoded, 131, GetDesktopWindow(), Instance(), TRUE), S_OK);
        // When the decoded strip is already G high it is used as it stands; otherwise the whole
        // strip is scaled by nearest neighbour to kGlobeFrames*G by G, with the key colour kept
        // for the mask.
        if (G == decoded.Height())
            strip.TakeOver(decoded);
        else
            ASSERT_EQ(QorResizeSurfaceNearest(&decoded, &strip, kGlobeFrames * G, G, FALSE, kQorKeyColor), S_OK);
        // Both ends of the strip and two frames inside it are checked.
        for (int n : {0, 1, 17, kGlobeFrames - 1}) {
            const CQorSurface* frame = m_wnd->GlobeFrame(n);
            ASSERT_NE(frame, nullptr) << "frame " << n;
            ASSERT_EQ(frame->Width(), G);
            ASSERT_EQ(frame->Height(), G);
            ASSERT_EQ(frame->Bpp(), strip.Bpp());
            int differ = 0;
            for (int y = 0; y < G; ++y)
                for (int x = 0; x < G; ++x)
                    differ += GetPixel(frame->dc, x, y) != GetPixel(strip.dc, n * G + x, y) ||
                              frame->GetAlpha(x, y) != strip.GetAlpha(n * G + x, y);
            EXPECT_EQ(differ, 0) << "pixels of frame " << n << " unlike the strip's";
            // A second call returns the same pointer, so the frame is kept after it is first made.
            EXPECT_EQ(m_wnd->GlobeFrame(n), frame) << "made once";
        }
        // Both one past the last frame and -1 lie outside the strip.
        EXPECT_EQ(m_wnd->GlobeFrame(kGlobeFrames), nullptr);
        EXPECT_EQ(m_wnd->GlobeFrame(-1), nullptr);
        // The window is destroyed and released before the next resolution opens its own.
        m_wnd->CQorWnd::Destroy();
        m_wnd.reset();
    }
}

TEST_F(Lookup, TheGlobeTurnsToThePlaceOneFrameATickThenShowsItsLocation) {
    Open(240, 320);
    Type("415");
    Tap(m_wnd->m_locateBox);
    const CodeEntry* e = m_wnd->m_table.GetSelected();
    ASSERT_NE(e, nullptr);
    ASSERT_GT(e->globeFrame, 0);
    // Each tick before the target frame advances the frame by exactly one, with the page staying
    // on Search.
    for (int tick = 1; tick < e->globeFrame; ++tick) {
        Tick();
        ASSERT_EQ(m_wnd->m_globeFrame, tick);
        ASSERT_EQ(m_wnd->m_page, kSearchPage);
    }
    // One millisecond short of a full period fires no tick, so the page change waits for the timer
    // itself.
    Tick(kGlobeTimerMs - 1);
    EXPECT_EQ(m_wnd->m_page, kSearchPage) << "not before the tick is due";
    Tick(1);
    EXPECT_EQ(m_wnd->m_globeFrame, e->globeFrame);
    EXPECT_EQ(m_wnd->m_page, kResultPage);
    // Ten further periods leave the frame unchanged, so the timer was stopped on arrival.
    Tick(10 * kGlobeTimerMs);
    EXPECT_EQ(m_wnd->m_globeFrame, e->globeFrame) << "the timer has stopped";

    // The place already faced turns a whole turn: 31 ticks, every frame shown once.
    Tap(m_wnd->m_rightKeyBox);
    ASSERT_EQ(m_wnd->m_page, kSearchPage);
    EXPECT_EQ(Entry(), "") << "Back clears the code";
    Type("415");
    Tap(m_wnd->m_locateBox);
    int ticks = 0;
    // The loop is capped at 40 ticks, so a globe that never arrives fails the test and does not
    // hang it.
    while (m_wnd->m_page == kSearchPage && ticks < 40) {
        Tick();
        ++ticks;
    }
    // Starting from the frame it already faces, the globe takes kGlobeFrames ticks to reach the
    // Location page.
    EXPECT_EQ(ticks, kGlobeFrames);
}

TEST_F(Lookup, TheLocationRowsReadAsTheFactsOfThePlace) {
    Open(240, 320);
    m_wnd->m_mode = AreaList;
    // Find selects the matching entry, which every row then reads.
    ASSERT_TRUE(m_wnd->m_table.Find(415, AreaList));
    CodeEntry* e = m_wnd->m_table.GetSelected();
    // With a UTC offset of 0 the local time row shows the virtual clock's UTC time unchanged, and
    // a fixed population keeps row 7 independent of the table data.
    e->utcOffset = 0;
    e->population = 1234567;
    auto row = [&](int n) {
        WCHAR text[300];
        // Row text is written into a caller buffer of the given length.
        m_wnd->ResultRowText(n, text, 300);
        return Narrow(text);
    };
    EXPECT_EQ(row(0), "Area Code: 415");
    EXPECT_EQ(row(1), "United States");
    EXPECT_EQ(row(2), "California");
    EXPECT_EQ(row(5), "Capital: Sacramento");
    EXPECT_EQ(row(7), "Population: 1,234,567 (2020)");
    EXPECT_EQ(row(8), "Exit Code: 011  Trunk Code: 1");
    struct Clock {
        WORD hour, minute;
        const char* shown;
    } const times[] = {{0, 30, "Local Time: 12:30am"},
                       {12, 5, "Local Time: 12:05pm"},
                       {13, 0, "Local Time: 1:00pm"},
                       {9, 7, "Local Time: 9:07am"},
                       {23, 59, "Local Time: 11:59pm"}};
    for (const Clock& t : times) {
        // Only the hour and minute change between cases; row 3 is read again after each setting of
        // the clock.
        m_clock.SetUtc(SYSTEMTIME{2026, 1, 1, 15, t.hour, t.minute, 0, 0});
        EXPECT_EQ(row(3), t.shown);
    }
    // Thousands are grouped by commas: 999 has none, while 1000 and 38081173 get them.
    for (auto [population, shown] : {std::pair{999, "999"}, {1000, "1,000"}, {38081173, "38,081,173"}}) {
        e->population = population;
        EXPECT_EQ(row(7), std::string("Population: ") + shown + " (2020)");
    }
    // A population of 0 blanks the whole row, label included.
    e->population = 0;
    EXPECT_EQ(row(7), "");
    // In the country list the code is the country's, and the region is not repeated.
    m_wnd->m_mode = CountryList;
    EXPECT_EQ(row(0), "Country Code: 1");
    EXPECT_EQ(row(2), "");
    // Selecting another entry changes the exit and trunk codes that row 8 reads.
    ASSERT_TRUE(m_wnd->m_table.Find(212, CountryList));
    EXPECT_EQ(row(8), "Exit Code: 00  Trunk Code: 0");
}

// The rows beside the globe end where its picture begins: a long name is cut short with "...", and
// the globe shows the same whatever the name.
TEST_F(Lookup, ALongNameBesideTheGlobeEndsWhereTheGlobeBegins) {
    for (auto [width, height] : {std::pair{240, 320}, {480, 640}}) {
        SCOPED_TRACE(width);
        Open(width, height);
        m_wnd->m_mode = CountryList;
        // The entry found under 1784 in the country list is used because its name is long enough
        // for the test.
        ASSERT_TRUE(m_wnd->m_table.Find(1784, CountryList));
        CodeEntry* e = m_wnd->m_table.GetSelected();
        ASSERT_NE(e, nullptr);
        // The name is measured in the title font on a screen DC, and the selected font is put back
        // before the DC is released.
        HDC measure = GetDC(nullptr);
        HGDIOBJ old = SelectObject(measure, m_wnd->m_titleFont);
        SIZE size{};
        GetTextExtentPoint32W(measure, e->country, int(CQorStringHelper::Length(e->country)), &size);
        SelectObject(measure, old);
        ReleaseDC(nullptr, measure);
        // The name must be wider than the space from row 1's left edge to the globe, or the test
        // would prove nothing.
        ASSERT_GT(size.cx, m_wnd->m_globeBox.left - m_wnd->m_rowBoxes[1].left) << "the name reaches the globe";
        // The page and frame are set directly, skipping the animation.
        m_wnd->m_globeFrame = e->globeFrame;
        m_wnd->m_page = kResultPage;
        const RECT& globe = m_wnd->m_globeBox;
        // The window is repainted at once, and screen pixels are read only where the frame's alpha
        // is at least 128, so only the opaque globe is compared.
        auto globePixels = [&] {
            InvalidateRect(m_wnd->window, nullptr, FALSE);
            UpdateWindow(m_wnd->window);
            HDC screen = GetDC(nullptr);
            std::vector<COLORREF> pixels;
            const CQorSurface* frame = m_wnd->GlobeFrame(e->globeFrame);
            EXPECT_NE(frame, nullptr);
            for (int y = globe.top; y < globe.bottom && frame; ++y)
                for (int x = globe.left; x < globe.right; ++x)
                    if (frame->GetAlpha(x - globe.left, y - globe.top) >= 128)
                        pixels.push_back(GetPixel(screen, x, y));
            ReleaseDC(nullptr, screen);
            return pixels;
        };
        std::vector<COLORREF> withTheName = globePixels();
        // The entry's name pointer is swapped for a one-letter local name and restored afterwards,
        // so the table keeps its own text.
        WCHAR* name = e->country;
        WCHAR shortName[] = u"S";
        e->country = shortName;
        std::vector<COLORREF> withAShortName = globePixels();
        e->country = name;
        EXPECT_TRUE(withTheName == withAShortName) << "nothing of the name is written over the globe";
        m_wnd->CQorWnd::Destroy();
        m_wnd.reset();
    }
}

TEST_F(Lookup, AListRowThatSharesItsCodeShowsThatRowItself) {
    Open(240, 320);
    // Two rows of one code, facing different frames of the globe.
    static const char text[] =
        "381,,00,0,Serbia,,1,4,48,16,Belgrade,Serbian dinar (RSD),Serbian,6586476,2024\r\n"
        "381,,00,0,Kosovo,,1,5,49,17,Pristina,Euro (EUR),Albanian/Serbian,1586659,2024\r\n";
    // The table is emptied and reloaded from two CSV lines; sizeof text - 1 leaves out the
    // terminating NUL.
    m_wnd->m_table.Clear();
    ASSERT_TRUE(m_wnd->m_table.LoadText(text, sizeof text - 1));
    ASSERT_EQ(m_wnd->m_table.CountryCount(), 2);
    // The test does not depend on the order in which the table stores the rows, so it finds
    // Kosovo's index first.
    int kosovo = Narrow(m_wnd->m_table.CountryAt(0)->country) == "Kosovo" ? 0 : 1;
    // On the Search page the right soft key opens the List popup, with one item per row, labelled
    // as name and code.
    Tap(m_wnd->m_rightKeyBox);  // the List popup
    ASSERT_EQ(m_wnd->m_popupMenu.GetCount(), 2);
    EXPECT_EQ(Narrow(m_wnd->m_popupMenu.GetItem(kosovo)->text), "Kosovo (381)");
    m_wnd->m_popupMenu.Close();
    // Choosing item n arrives as kListCommandFirst + n; here it is sent directly after the popup
    // is closed.
    SendMessageW(m_wnd->window, WM_COMMAND, kListCommandFirst + kosovo, 0);
    EXPECT_EQ(Entry(), "381");
    ASSERT_EQ(m_wnd->m_table.GetSelected(), m_wnd->m_table.CountryAt(kosovo));
    for (int n = 0; n < 10 && m_wnd->m_page == kSearchPage; ++n) Tick();
    // Frame 5 is the globe frame field of the Kosovo line, while Serbia's is 4.
    EXPECT_EQ(m_wnd->m_globeFrame, 5) << "Kosovo's frame, not Serbia's";
    EXPECT_EQ(m_wnd->m_page, kResultPage);
    // A row beyond the list does nothing.
    Tick(1000);  // the menu's busy time after its close
    // From the Location page this tap is Back, which clears the entry, so the out-of-range command
    // must leave that state alone.
    Tap(m_wnd->m_rightKeyBox);
    SendMessageW(m_wnd->window, WM_COMMAND, kListCommandFirst + 7, 0);
    EXPECT_EQ(m_wnd->m_page, kSearchPage);
    EXPECT_EQ(Entry(), "");
}

TEST_F(Lookup, TheMenuOffersAboutHelpAndQuit) {
    Open(240, 320);
    Tap(m_wnd->m_menuKeyBox);
    // The popup is a separate window found by its class and title.
    HWND menu = FindWindowW(u"ClassMenu", u"Menu");
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(m_wnd->m_popupMenu.GetCount(), 4);
    EXPECT_EQ(Narrow(m_wnd->m_popupMenu.GetItem(0)->text), "About");
    EXPECT_EQ(Narrow(m_wnd->m_popupMenu.GetItem(1)->text), "Help");
    EXPECT_EQ(m_wnd->m_popupMenu.GetItem(2)->kind, 2);
    EXPECT_EQ(Narrow(m_wnd->m_popupMenu.GetItem(3)->text), "Quit");
    RECT r{};
    GetWindowRect(menu, &r);
    // The menu's bottom meets the top of the soft-key bar, and it is only as tall as its four
    // items.
    EXPECT_EQ(r.bottom, m_wnd->m_menuKeyBox.top) << "it stands on the soft-key bar";
    EXPECT_LT(r.bottom - r.top, 200) << "as high as its list";
    m_wnd->m_popupMenu.Close();
    // The tap that closed the menu, and any within a second of it, acts on nothing below.
    Tick(CQorPopupMenu::kBusyAfterClose - 1);
    Tap(m_wnd->m_keyBoxes[4]);
    EXPECT_EQ(Entry(), "");
    Tick(1);
    Tap(m_wnd->m_keyBoxes[4]);
    EXPECT_EQ(Entry(), "4");

    SendMessageW(m_wnd->window, WM_COMMAND, kAboutCommand, 0);
    EXPECT_EQ(m_wnd->m_page, kAboutPage);
    Tap(m_wnd->m_rightKeyBox);
    EXPECT_EQ(m_wnd->m_page, kSearchPage) << "Cancel goes back";

    SendMessageW(m_wnd->window, WM_COMMAND, kHelpCommand, 0);
    // The help viewer writes to a log under the device root; the whole file is read again on each
    // pass for up to 30 seconds, until the help page appears.
    std::string log = device.Root() + "/log/peghelp.log";
    std::string shown;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (shown.find("codeatlashelp.htm") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(log);
        shown.assign(std::istreambuf_iterator<char>(in), {});
        std::this_thread::yield();
    }
    EXPECT_NE(shown.find("show \"codeatlashelp.htm\""), std::string::npos) << shown;

    SendMessageW(m_wnd->window, WM_COMMAND, kQuitCommand, 0);
    MSG msg{};
    // Removing the WM_QUIT here also keeps it out of later tests' message loops.
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "Quit ends the loop";
}

TEST_F(Lookup, TheCKeyWalksTheSixSchemesAndWrapsAfterTheLastToTheFirst) {
    // The scheme is stored before Open, because the window reads it only at start.
    ASSERT_EQ(QorRegWriteDword(kQorContactsKey, u"ColorScheme", 4), S_OK);
    Open(240, 320);
    EXPECT_EQ(QorThemeIndex(), 4) << "read once at start";
    UINT before = m_wnd->m_popupMenu.m_glyphStripId;
    // From 4, three presses of c give 5, then wrap to 0, then 1.
    for (int expected : {5, 0, 1}) {
        SendMessageW(m_wnd->window, WM_CHAR, u'c', 0);
        EXPECT_EQ(QorThemeIndex(), expected);
        EXPECT_NE(m_wnd->m_titleSkin.m_composed.dc, nullptr) << "the title box is composed again";
    }
    EXPECT_NE(m_wnd->m_popupMenu.m_glyphStripId, before) << "the popup takes the scheme's strip";
    // The stored value is still 4 after the changes, so cycling schemes writes nothing back.
    DWORD stored = 0;
    ASSERT_EQ(QorRegReadDword(kQorContactsKey, u"ColorScheme", &stored), S_OK);
    EXPECT_EQ(stored, 4u) << "nothing is written";
    // A stored scheme outside the six shows as the first, and C moves on to the second.
    QorSetThemeIndex(9);
    // The upper-case C cycles schemes in the same way as the lower-case c.
    SendMessageW(m_wnd->window, WM_CHAR, u'C', 0);
    EXPECT_EQ(QorThemeIndex(), 1);
}

TEST_F(Lookup, TheLetterKeysSwitchPagesAndQuit) {
    Open(240, 320);
    // s switches to the Location page and S switches back, so both cases are accepted.
    SendMessageW(m_wnd->window, WM_CHAR, u's', 0);
    EXPECT_EQ(m_wnd->m_page, kResultPage);
    EXPECT_EQ(m_wnd->AppendDigit(4), 0) << "digits only on the Search page";
    SendMessageW(m_wnd->window, WM_CHAR, u'S', 0);
    EXPECT_EQ(m_wnd->m_page, kSearchPage);
    // SendMessage returns 0 for a letter the window does not handle.
    EXPECT_EQ(SendMessageW(m_wnd->window, WM_CHAR, u'x', 0), 0) << "other letters are not handled";
    SendMessageW(m_wnd->window, WM_CHAR, u'q', 0);
    MSG msg{};
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(Lookup, ThePagesAsAPersonSeesThem) {
    std::filesystem::create_directories(VESK_SCREENSHOT_DIR);
    // Each size is shot in schemes 0 and 3, except landscape, which is shot only in scheme 0 and
    // with explicit icon sizes 32 and 16.
    ForEachLook({{240, 320}, {480, 640}, {320, 240}}, {0, 3}, [&](int width, int height, int scheme) {
        if (width == 320 && scheme) return;
        QorSetThemeIndex(scheme);
        if (width == 320)
            Open(width, height, 32, 16);
        else
            Open(width, height);
        // Files are named by size, scheme and page, for example
        // codeatlas_240x320_scheme3_search.png.
        std::string name = std::string(VESK_SCREENSHOT_DIR) + "/codeatlas_" + std::to_string(width) + "x" +
                           std::to_string(height) + "_scheme" + std::to_string(scheme) + "_";
        RECT client{0, 0, width, height};
        CQorSurface screen;
        ASSERT_EQ(screen.CreateSize(nullptr, width, height, FALSE, TRUE, FALSE, -1), S_OK);
        auto shoot = [&](const char* page) {
            ASSERT_EQ(m_wnd->OnDraw(screen.dc, &client), 1);
            EXPECT_TRUE(SavePng(screen.dc, name + page + ".png"));
        };
        Type("425");
        shoot("search");
        // The entry box's frame is on the panel; the pressed look of a key differs from the key.
        RECT entry = m_wnd->m_entryBox;
        // The mask 0xF0F0F0 drops the low bits of each channel, so the check holds whether the
        // colour went through 16 or 24 bits.
        EXPECT_EQ(screen.GetPixel(entry.left, (entry.top + entry.bottom) / 2) & 0xF0F0F0, COLORREF(0x909090));
        // The two popups as the screen shows them, over the page.
        for (auto [key, popup] : {std::pair{m_wnd->m_menuKeyBox, "menu"}, {m_wnd->m_rightKeyBox, "list"}}) {
            // Each popup is opened, found, saved from the screen and closed; the busy time is then
            // ticked away so the next tap is not swallowed.
            Tap(key);
            ASSERT_NE(FindWindowW(u"ClassMenu", u"Menu"), nullptr) << popup;
            EXPECT_TRUE(SaveScreen(name + popup + ".png"));
            m_wnd->m_popupMenu.Close();
            Tick(CQorPopupMenu::kBusyAfterClose);
        }
        Tap(m_wnd->m_locateBox);
        // Up to 40 ticks are allowed, enough for the turn the timing test measured.
        for (int n = 0; n < 40 && m_wnd->m_page == kSearchPage; ++n) Tick();
        ASSERT_EQ(m_wnd->m_page, kResultPage);
        shoot("location");
        // The marker sits on the place in yellow.
        const CodeEntry* e = m_wnd->m_table.GetSelected();
        int G = m_wnd->m_globeBox.right - m_wnd->m_globeBox.left;
        EXPECT_EQ(
            screen.GetPixel(m_wnd->m_globeBox.left + e->globeX * G / 100, m_wnd->m_globeBox.top + e->globeY * G / 100) &
                0xF0F0F0,
            COLORREF(0x00F0F0));
        // Back returns to Search before About is opened by its command.
        Tap(m_wnd->m_rightKeyBox);
        SendMessageW(m_wnd->window, WM_COMMAND, kAboutCommand, 0);
        shoot("about");
        m_wnd->CQorWnd::Destroy();
        m_wnd.reset();
    });
}

// What the running program showed, seen from inside its loop, and how the test ends it.
struct ProgramRun {
    // The message and wParam that LookAndEnd posts to the page to end the running program.
    UINT message;
    WPARAM wParam;
    // Filled in from inside the program's message loop by LookAndEnd; all of them are false unless
    // the lookup window was found.
    bool sawWindow, painterAttached, backdropBuilt, tableLoaded;
    HWND page;
};
// The timer callback carries no user data, so the current run is reached through this pointer,
// which is set before each run.
ProgramRun* currentRun = nullptr;

// The timer is killed first, so the callback runs only once per run; the foreground window's user
// data is taken as a CQorWnd and checked with dynamic_cast to be the lookup window.
void CALLBACK LookAndEnd(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    HWND page = GetForegroundWindow();
    auto* self = dynamic_cast<CCodeLookupWnd*>(reinterpret_cast<CQorWnd*>(GetWindowLongPtrW(page, GWL_USERDATA)));
    ProgramRun& run = *currentRun;
    if (self) {
        run.sawWindow = true;
        run.page = page;
        run.painterAttached = self->m_skinPainter && self->m_skinPainter->m_instance;
        // A background surface with a DC shows that a paint has already built the backdrop.
        run.backdropBuilt = self->m_skinPainter && self->m_skinPainter->m_background.dc;
        run.tableLoaded = self->m_table.CountryCount() > 0 && self->m_table.AreaCount() > 0;
    }
    // The ending message is posted even when no lookup window was found, so the program still gets
    // its chance to end.
    PostMessageW(page, run.message, run.wParam, 0);
}

TEST_F(Lookup, TheProgramRunsItsPageWithItsBackdropAndEndsWithZeroEveryWay) {
    UseScreen(240, 320);
    CQorStringHelper* helper = CQorStringHelper::Instance();
    ASSERT_NE(helper, nullptr);
    {
        // The window's end leaves the string helper to the program's end.
        CCodeLookupWnd window;
    }
    EXPECT_EQ(CQorStringHelper::Instance(), helper);
    // The three runs end the program with q, the Quit command and WM_CLOSE; the other fields start
    // out zero or false.
    ProgramRun runs[] = {{WM_CHAR, u'q'}, {WM_COMMAND, kQuitCommand}, {WM_CLOSE, 0}};
    for (ProgramRun& run : runs) {
        SCOPED_TRACE(::testing::Message() << "ended by message " << run.message);
        currentRun = &run;
        // A thread timer with no window fires within the program's own message loop, 200 ms after
        // it starts.
        ASSERT_NE(SetTimer(nullptr, 0, 200, LookAndEnd), 0u);
        EXPECT_EQ(CodeatlasWinMain(Instance(), nullptr, nullptr, SW_SHOW), 0);
        MSG msg{};
        // Any WM_QUIT still queued is removed so it cannot end the next run's loop early.
        PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        EXPECT_TRUE(run.sawWindow);
        EXPECT_TRUE(run.painterAttached) << "the painter knows its window and module";
        EXPECT_TRUE(run.backdropBuilt) << "so the first paint built the backdrop";
        EXPECT_TRUE(run.tableLoaded);
        // After WinMain returns, the page window recorded during the run no longer exists.
        EXPECT_FALSE(IsWindow(run.page)) << "no page is left";
    }
    // The pointer is cleared so no later timer can reach a run that is gone.
    currentRun = nullptr;
}
