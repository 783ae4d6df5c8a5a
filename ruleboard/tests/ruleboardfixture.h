// What the call options program's tests share: a temporary phone with the virtual clock, the main
// page laid out as the program's window makes it, and a small settings page that fills the shared
// list with rows of its own in a rectangle of its own.
#pragma once

#include <devicetest.h>
#include <inputinjector.h>
#include <pixels.h>
#include <screenink.h>
#include <virtualclock.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/qordraw.h"
#include "framework/qorhelpers.h"
#include "framework/qortheme.h"
#include "gdi/surface.h"
#include "win/desktop.h"
#include "ruleboard/mainmenupage.h"
#include "ruleboard/ruleboardmain.h"
#include "ruleboard/ruleboardshared.h"

namespace ruleboardtest {

inline HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

inline bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Suite text as ASCII for the tests' messages, '?' for every other character.
inline std::string AsciiText(const WCHAR* text) {
    std::string out;
    for (; text && *text; ++text) out += char(*text < 128 ? *text : '?');
    return out;
}

// The texts of the shared page list's rows, from the top.
inline std::vector<std::string> ListRowTexts() {
    std::vector<std::string> rows;
    const CQorTouchList& list = Ruleboard().pageList;
    for (int n = 0; n < list.GetCount(); ++n) rows.push_back(AsciiText(list.GetItem(n)->text));
    return rows;
}

// A settings page over the main page: three text rows in its content area, counting its soft keys
// and the rows chosen. Run by the main page's rows and keys, it ends itself with endWith on its
// first activation, after noting what the shared list showed then.
class NestedPage : public COptionsPage {
public:
    static inline INT_PTR endWith = 1;
    static inline int built = 0, destroyed = 0, runs = 0;
    static inline RECT seenListRect{};
    static inline int seenRows = 0;
    static inline bool endsItself = true;

    NestedPage() { ++built; }
    ~NestedPage() override { ++destroyed; }

    static INT_PTR Run(HWND parent, HINSTANCE instance, BOOL slideIn) {
        ++runs;
        return RunOptionsPage<NestedPage>(parent, instance, slideIn);
    }

    LRESULT OnCreate(HWND, WPARAM, LPARAM) override {
        CQorTouchList& list = Ruleboard().pageList;
        list.Init(window, window, instance, CQorTouchList::WrapAround, FALSE);
        PlaceSharedList();
        for (const WCHAR* row : {u"First", u"Second", u"Third"}) list.AddTextItem(row, 5000, 0, 0);
        list.Select(0, TRUE);
        return Handled();
    }
    LRESULT OnSize(HWND w, WPARAM wParam, LPARAM lParam) override {
        CQorPage::OnSize(w, wParam, lParam);
        if (LOWORD(lParam) == GetSystemMetrics(SM_CXSCREEN) && HIWORD(lParam) == GetSystemMetrics(SM_CYSCREEN))
            KeepListRect(m_contentRect.left, m_contentRect.top, m_contentRect.right - m_contentRect.left,
                         m_contentRect.bottom - m_contentRect.top);
        return 1;
    }
    LRESULT OnCommand(HWND, WPARAM wParam, LPARAM) override {
        if (LOWORD(wParam) == IDOK) {
            Ruleboard().pageList.OnKeyDown(VK_RETURN, 0);
            return 1;
        }
        if (LOWORD(wParam) == 5000) {
            ++chosen;
            return 1;
        }
        return -1;
    }
    LRESULT OnActivate(HWND w, WPARAM wParam, LPARAM lParam) override {
        LRESULT r = COptionsPage::OnActivate(w, wParam, lParam);
        if (LOWORD(wParam) == WA_ACTIVE && !started) {
            started = true;
            if (endsItself) PostMessageW(window, WM_USER + 1, 0, 0);
        }
        return r;
    }
    LRESULT OnUserMessage(HWND, UINT, WPARAM, LPARAM) override {
        seenListRect = Ruleboard().pageList.m_listRect;
        seenRows = Ruleboard().pageList.GetCount();
        EndModal(endWith);
        return 1;
    }
    void OnLeftSoftKey() override { EndModal(1); }
    void OnRightSoftKey() override { EndModal(2); }

    bool started = false;
    int chosen = 0;
};

// Steps that drive nested modal pages: a thread timer runs them one at a time while a page's loop
// waits, each after the input of the step before has been handled.
class Script {
public:
    static void Run(std::initializer_list<std::function<void()>> steps) {
        for (const auto& step : steps) Steps().push_back(step);
        if (!s_timer) s_timer = SetTimer(nullptr, 0, 50, &Script::Tick);
    }
    static void Stop() {
        if (s_timer) KillTimer(nullptr, s_timer);
        s_timer = 0;
        Steps().clear();
    }
    static bool Done() { return Steps().empty(); }

private:
    static std::deque<std::function<void()>>& Steps() {
        static std::deque<std::function<void()>> steps;
        return steps;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        if (Steps().empty()) return Stop();
        std::function<void()> step = Steps().front();
        Steps().pop_front();
        step();
    }
    static inline UINT_PTR s_timer = 0;
};

// The page object of the window in front, when it is a T.
template <class T>
T* FrontPage() {
    HWND front = GetForegroundWindow();
    return front ? dynamic_cast<T*>(reinterpret_cast<CQorWnd*>(GetWindowLongPtrW(front, GWL_USERDATA))) : nullptr;
}

// The program-wide lists made their fonts for the first screen of this process: made again at this
// screen's size, for a shot after a test at another size.
inline void RemakeListFonts(std::initializer_list<CQorTouchList*> lists) {
    for (CQorTouchList* list : lists) {
        QorDeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&list->m_font));
        list->m_font = QorCreateFont(GetSystemMetrics(SM_CXICON) * 4 / 9, 700, TRUE, u"Tahoma", 0, 0, FALSE);
    }
}

// ---- What the screenshots show ----

// The composed screen as it stands.
inline std::shared_ptr<hostce::Surface> ScreenPicture() {
    HDC screen = GetDC(nullptr);
    auto picture = hostce::test::PictureOf(screen);
    ReleaseDC(nullptr, screen);
    return picture;
}

// What a page shows of its frame: the title's text in the title bar (a question box has none) and
// each soft key's caption in its half of the bar.
struct PageInk {
    bool title = true;
    bool leftKey = true;
    bool rightKey = true;
};

// Where a soft key's caption lies: the middle of its half of the bar, a sixteenth of the bar each
// side of the half's centre, clear of the back arrow left of "Back".
inline RECT SoftKeyCaptionArea(const RECT& bar, bool right) {
    int width = bar.right - bar.left, centre = bar.left + (right ? width * 3 / 4 : width / 4);
    return RECT{centre - width / 16, bar.top + 2, centre + width / 16, bar.bottom - 2};
}

// The page's frame on the screen (the page covers it from its origin) as the page says it shows.
inline void ExpectPageInk(const CQorPage& page, PageInk want) {
    auto screen = ScreenPicture();
    ASSERT_TRUE(screen);
    EXPECT_EQ(hostce::test::HoldsText(*screen, page.m_titleRect), want.title) << "the title's text";
    EXPECT_EQ(hostce::test::HoldsText(*screen, SoftKeyCaptionArea(page.m_softKeyRect, false)), want.leftKey)
        << "the left soft key's caption";
    EXPECT_EQ(hostce::test::HoldsText(*screen, SoftKeyCaptionArea(page.m_softKeyRect, true)), want.rightKey)
        << "the right soft key's caption";
}

// Pixels of a strong colour (two channels at least 48 apart): the schemes' selection skins, unlike
// the greys of the pages, of the rows not selected and of the white text.
inline int ColourfulPixels(const hostce::Surface& picture, const RECT& region) {
    int n = 0;
    for (int y = std::max(LONG(0), region.top); y < std::min(LONG(picture.height), region.bottom); ++y)
        for (int x = std::max(LONG(0), region.left); x < std::min(LONG(picture.width), region.right); ++x) {
            COLORREF c = picture.Read(x, y);
            int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
            n += std::max({r, g, b}) - std::min({r, g, b}) >= 48;
        }
    return n;
}

// The shared list's rows as the screen shows them: each row in view holds its text, and the
// selection bar lies under the selected row and under no other.
inline void ExpectListRows(CQorTouchList& list) {
    auto screen = ScreenPicture();
    ASSERT_TRUE(screen);
    ASSERT_GT(list.GetCount(), 0);
    for (int n = 0; n < list.GetCount(); ++n) {
        int top = list.m_itemRect.top + list.ItemTop(n) - list.m_offset, height = list.ItemHeight(n);
        if (top < list.m_itemRect.top || top + height > list.m_itemRect.bottom) continue;
        SCOPED_TRACE(::testing::Message() << "row " << n);
        RECT row{list.m_itemRect.left, top, list.m_itemRect.right, top + height};
        // Its text, in the row's left three fifths, clear of the arrows and marks at its right end.
        RECT text{row.left, row.top, row.left + (row.right - row.left) * 3 / 5, row.bottom};
        EXPECT_TRUE(hostce::test::HoldsText(*screen, text)) << "its text";
        // The middle half of the row's height, where the bar is solid.
        RECT middle{row.left, top + height / 4, row.right, top + height * 3 / 4};
        int area = (middle.right - middle.left) * (middle.bottom - middle.top);
        if (n == list.m_selected)
            EXPECT_GT(ColourfulPixels(*screen, middle), area / 2) << "the selection bar";
        else
            EXPECT_LT(ColourfulPixels(*screen, middle), area / 20) << "no selection bar";
    }
}

// The screen as a PNG file, once the window in front has painted again.
inline bool SaveScreen(const std::string& path) {
    HWND front = GetForegroundWindow();
    InvalidateRect(front, nullptr, FALSE);
    UpdateWindow(front);
    HDC screen = GetDC(nullptr);
    bool saved = hostce::test::SavePng(screen, path);
    ReleaseDC(nullptr, screen);
    return saved;
}

// The topmost page on the screen: the page in front, or the one under the chooser in front. (The
// program's pages run as dialogs over its main window.)
inline CQorPage* TopPage() {
    for (HWND h : hostce::CurrentDesktop().ZOrder()) {
        WCHAR name[16] = {};
        GetClassNameW(h, name, 16);
        std::u16string cls(name);
        if (!IsWindowVisible(h) || (cls != u"Dialog" && cls != u"CallClass")) continue;
        if (auto* p = dynamic_cast<CQorPage*>(reinterpret_cast<CQorWnd*>(GetWindowLongPtrW(h, GWL_USERDATA))))
            return p;
    }
    return nullptr;
}

// The screen as a PNG file, and what it shows of the page in front: its frame, and with rows set,
// the shared list's rows.
inline void ShotOfFrontPage(const std::string& path, PageInk ink, bool rows = false) {
    EXPECT_TRUE(SaveScreen(path));
    CQorPage* front = TopPage();
    ASSERT_NE(front, nullptr) << "a page on the screen";
    ExpectPageInk(*front, ink);
    if (rows) ExpectListRows(Ruleboard().pageList);
}

class RuleboardTest : public hostce::test::DeviceTest {
protected:
    void SetUp() override {
        QorSetThemeIndex(0);
        NestedPage::endWith = 1;
        NestedPage::endsItself = true;
        NestedPage::built = NestedPage::destroyed = NestedPage::runs = 0;
        for (int n = 0; n < kRuleboardPageCount; ++n) programRuns[n] = CMainMenuPage::PageRun(n);
        // The program's one menu outlives the test, and every test's clock starts at the same tick:
        // a menu an earlier test closed is not a menu just closed in this one (which would keep the
        // pages from taking the pen).
        Ruleboard().popupMenu.m_closeTick = GetTickCount() - CQorPopupMenu::kBusyAfterClose;
    }
    void TearDown() override {
        Script::Stop();
        if (page) page->CQorWnd::Destroy();
        page.reset();
        for (int n = 0; n < kRuleboardPageCount; ++n) CMainMenuPage::SetPageRun(n, programRuns[n]);
        QorSetThemeIndex(0);
        QorForgetDisplayBpp();
    }
    // The main page on a screen of that size, as the program's window makes it, without its loop.
    void Open(int width, int height, int icon = 0, int smallIcon = 0) {
        hostce::test::UseScreen(width, height, icon, smallIcon);
        QorForgetDisplayBpp();
        page = std::make_unique<CMainMenuPage>();
        InitAppGlobals(*page, GetDesktopWindow(), Instance());
        RuleboardShared& shared = Ruleboard();
        ASSERT_EQ(page->SetSkin(&shared.pageBackBuffer, &shared.skinPainter, TRUE, TRUE), 1);
        ASSERT_EQ(page->Create(u"Call Options", nullptr, Instance(), u"CallClass", 0, 0, width, height, 0, WS_VISIBLE),
                  1);
        ShowWindow(page->window, SW_SHOW);
        hostce::test::PumpMessages();
    }
    void Tap(POINT p) {
        input.Tap(p.x, p.y);
        hostce::test::PumpMessages();
    }
    // The middle of main-page row n on the screen.
    POINT RowCentre(int n) const {
        const CQorTouchList& list = Ruleboard().pageList;
        int icon = GetSystemMetrics(SM_CXICON);
        return POINT{(list.m_listRect.left + list.m_listRect.right) / 2, list.m_listRect.top + n * icon + icon / 2};
    }
    RECT MainSquare() const {
        int i = GetSystemMetrics(SM_CXICON), w = GetSystemMetrics(SM_CXSCREEN);
        return RECT{(w - 5 * i) / 2, i, (w - 5 * i) / 2 + 5 * i, 6 * i};
    }

    hostce::test::VirtualClock clock;
    hostce::test::InputInjector input;
    std::unique_ptr<CMainMenuPage> page;
    RuleboardPageRun programRuns[kRuleboardPageCount] = {};
};

}  // namespace ruleboardtest
