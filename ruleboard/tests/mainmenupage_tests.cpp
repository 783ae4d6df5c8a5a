// The main page at both screen profiles: its square of five rows, the pages its rows and digit
// keys open and the rows it shows again after them, the rows as drawn, Help, About, and the
// program's run from start to its end; with screenshots in two schemes.
#include <hostce/shell.h>
#include <messageboxscript.h>
#include <pixels.h>
#include <testfont.h>
#include <waituntil.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/qordraw.h"
#include "framework/qorregistry.h"
#include "framework/qorstringhelper.h"
#include "ruleboard/tests/ruleboardfixture.h"
#include "win/desktop.h"

using namespace hostce::test;
using namespace ruleboardtest;

namespace {

std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

class MainPage : public RuleboardTest {};

// The pages the digit keys and rows ran, in order.
std::vector<int> ranPages;
template <int N>
INT_PTR RecordRun(HWND, HINSTANCE, BOOL slideIn) {
    ranPages.push_back(N * 10 + (slideIn ? 1 : 0));
    return 1;
}

}  // namespace

TEST_F(MainPage, LaysItsFiveRowsOutInASquareOfIconsAtBothProfiles) {
    struct Case {
        int width, height;
        RECT square;
    } const cases[] = {{240, 320, {40, 32, 200, 192}}, {480, 640, {80, 64, 400, 384}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        Open(c.width, c.height);
        CQorTouchList& list = Ruleboard().pageList;
        EXPECT_TRUE(Same(list.m_listRect, c.square));
        ASSERT_EQ(list.GetCount(), 5);
        int icon = GetSystemMetrics(SM_CXICON);
        for (int n = 0; n < 5; ++n) {
            const QorListItem* item = list.GetItem(n);
            EXPECT_EQ(item->kind, QorListItem::OwnerDrawn);
            EXPECT_EQ(item->commandId, kMainRowCommand);
            EXPECT_EQ(*static_cast<int32_t*>(item->data), n);
            EXPECT_EQ(list.ItemTop(n), n * icon);
            EXPECT_EQ(list.ItemHeight(n), icon);
        }
        EXPECT_EQ(list.TotalHeight(), list.ViewHeight()) << "the rows fill the square exactly";
        EXPECT_EQ(list.m_selected, 0);
        EXPECT_EQ(list.m_flags, CQorTouchList::WrapAround);
        EXPECT_EQ(Narrow(CMainMenuPage::RowText(1)), "Veduv Block List");
        EXPECT_EQ(CMainMenuPage::RowText(5), nullptr);
        page->CQorWnd::Destroy();
    }
}

TEST_F(MainPage, AfterANestedPageTheRowsAreBackInTheirSquareWithTheirSelection) {
    clock.SetReadStep(5);
    CMainMenuPage::SetPageRun(kGeneralOptionsPage, &NestedPage::Run);
    // Only the nested test page opens: the rows tapped below to move the selection open nothing.
    for (int other : {kBlockListPage, kCallingRulesPage, kRingtonesPage}) CMainMenuPage::SetPageRun(other, nullptr);
    for (auto [width, height] : {std::pair{240, 320}, {480, 640}})
        for (INT_PTR result : {2, 1}) {
            SCOPED_TRACE(::testing::Message() << width << ", page ends with " << result);
            Open(width, height);
            NestedPage::endWith = result;
            NestedPage::runs = 0;
            input.Key(VK_DOWN);
            input.Key(VK_DOWN);
            PumpMessages();
            ASSERT_EQ(Ruleboard().pageList.m_selected, 2);
            SendMessageW(page->window, WM_CHAR, u'1', 0);
            PumpMessages();
            EXPECT_EQ(NestedPage::runs, 1);
            RECT content;
            RECT title, keys;
            CQorPage::PageRects(width, height, title, keys, content);
            EXPECT_TRUE(Same(NestedPage::seenListRect, content)) << "the page had the list in its own place";
            EXPECT_EQ(NestedPage::seenRows, 3);
            const CQorTouchList& list = Ruleboard().pageList;
            EXPECT_TRUE(Same(list.m_listRect, MainSquare()));
            ASSERT_EQ(list.GetCount(), 5);
            EXPECT_EQ(list.m_selected, 2) << "the same row";
            EXPECT_EQ(list.m_drawCallback, &CMainMenuPage::DrawItem);
            // The rows answer taps and keys where they are shown.
            Tap(RowCentre(3));
            EXPECT_EQ(list.m_selected, 3);
            input.Key(VK_DOWN);
            PumpMessages();
            EXPECT_EQ(list.m_selected, 4);
            // Row 0 opens the page too, and comes back selected.
            Tap(RowCentre(0));
            EXPECT_EQ(NestedPage::runs, 2);
            EXPECT_EQ(list.m_selected, 0);
            EXPECT_TRUE(Same(list.m_listRect, MainSquare()));
            page->CQorWnd::Destroy();
        }
    EXPECT_EQ(NestedPage::built, NestedPage::destroyed);
}

TEST_F(MainPage, DigitKeysOpenTheirPagesRowsOpenTheirOwnAndNoCharacterIsHandled) {
    Open(240, 320);
    CMainMenuPage::SetPageRun(kGeneralOptionsPage, &RecordRun<0>);
    CMainMenuPage::SetPageRun(kBlockListPage, &RecordRun<1>);
    CMainMenuPage::SetPageRun(kCallingRulesPage, &RecordRun<2>);
    CMainMenuPage::SetPageRun(kRingtonesPage, &RecordRun<3>);
    ranPages.clear();
    for (WCHAR key : {u'1', u'2', u'3', u'4', u'5', u'x'})
        EXPECT_EQ(page->OnChar(page->window, key, 0), -1) << char(key);
    // '2' is the calling rules and '3' the block list, though the rows show them the other way.
    EXPECT_EQ(ranPages, (std::vector<int>{1, 21, 11, 31}));
    ranPages.clear();
    for (int row = 0; row < 4; ++row) {
        Ruleboard().pageList.Select(row, TRUE);
        SendMessageW(page->window, WM_COMMAND, kMainRowCommand, 0);
    }
    EXPECT_EQ(ranPages, (std::vector<int>{1, 11, 21, 31}));
    EXPECT_EQ(Ruleboard().pageList.m_selected, 3);
    // A page not there yet leaves the row and the key doing nothing.
    CMainMenuPage::SetPageRun(kBlockListPage, nullptr);
    ranPages.clear();
    Ruleboard().pageList.Select(1, TRUE);
    SendMessageW(page->window, WM_COMMAND, kMainRowCommand, 0);
    page->OnChar(page->window, u'3', 0);
    EXPECT_TRUE(ranPages.empty());
    EXPECT_EQ(Ruleboard().pageList.m_selected, 1);
    EXPECT_EQ(Ruleboard().pageList.GetCount(), 5);
    // Enter, and the dialog manager's IDOK, activate the selected row.
    CMainMenuPage::SetPageRun(kBlockListPage, &RecordRun<1>);
    input.Key(VK_RETURN);
    PumpMessages();
    SendMessageW(page->window, WM_COMMAND, IDOK, 0);
    PumpMessages();
    EXPECT_EQ(ranPages, (std::vector<int>{11, 11}));
}

TEST_F(MainPage, RowsShowTheirSkinTheArrowPointingRightAndTextEndingInAnEllipsis) {
    InstallTestFont();
    // Icons of 23 leave a text box of 91 pixels: room for "General Options" in the test font (90),
    // too little for "Veduv Block List" (96).
    Open(240, 320, 23, 16);
    QorDeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&page->rowFont));
    page->rowFont = QorCreateFont(kTestFontHeight, 700, FALSE, kTestFontFace, 0, 0, FALSE);
    CQorSurface screen;
    ASSERT_EQ(screen.CreateSize(nullptr, 240, 320, FALSE, TRUE, FALSE, -1), S_OK);
    RECT client{0, 0, 240, 320};
    ASSERT_EQ(page->OnDraw(screen.dc, &client), 1);
    const RECT square = Ruleboard().pageList.m_listRect;
    const int i = 23, m = (16 / 4) * 2, aw = Ruleboard().rowArrow.Width(), ah = Ruleboard().rowArrow.Height();
    ASSERT_EQ(aw, 16);
    auto rowTop = [&](int n) { return square.top + n * i; };
    // The selected row is in the scheme's colour, the others grey.
    for (int n = 0; n < 5; ++n) {
        SCOPED_TRACE(n);
        COLORREF c = screen.GetPixel(square.left + 6, rowTop(n) + i - 4);  // below the text
        int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
        if (n == 0)
            EXPECT_TRUE(g > r + 20 && g > b + 20) << std::hex << c;
        else
            EXPECT_TRUE(std::abs(r - g) < 16 && std::abs(g - b) < 16) << std::hex << c;
    }
    // The arrow at the row's right end: its white ink reaches furthest right on its middle row.
    auto white = [&](int x, int y) {
        COLORREF c = screen.GetPixel(x, y);
        return GetRValue(c) >= 0xF0 && GetGValue(c) >= 0xF0 && GetBValue(c) >= 0xF0;
    };
    int ax = square.right - m - aw, ay = rowTop(1) + (i - ah) / 2;
    auto rightmostInk = [&](int y) {
        int found = -1;
        for (int x = ax; x < ax + aw; ++x)
            if (white(x, y)) found = x;
        return found;
    };
    int tip = rightmostInk(ay + ah / 2), arm = rightmostInk(ay + 3);
    EXPECT_GT(tip, arm) << "pointing right";
    EXPECT_GE(arm, ax);
    // The row text, centred in the row less the arrow, shortened with "..." to stay clear of it.
    int textLeft = 1000, textRight = -1, y = rowTop(1) + i / 2;
    for (int x = square.left; x < square.right; ++x)
        if (x < ax && white(x, y)) textLeft = std::min(textLeft, x), textRight = std::max(textRight, x);
    ASSERT_GE(textRight, 0);
    int full = 16 * kTestFontAdvance - 1;
    EXPECT_LT(textRight - textLeft + 1, full) << "shortened";
    EXPECT_LE(textRight, square.right - m - aw - 1);
    EXPECT_TRUE(white(textRight, y) && white(textRight - 6, y) && white(textRight - 12, y)) << "ends in three dots";
    // Row 0's shorter "General Options" fits: 15 cells.
    int left0 = 1000, right0 = -1, y0 = rowTop(0) + i / 2;
    for (int x = square.left; x < ax; ++x)
        if (white(x, y0)) left0 = std::min(left0, x), right0 = std::max(right0, x);
    EXPECT_EQ(right0 - left0 + 1, 14 * kTestFontAdvance + kTestFontBoxWidth);
}

TEST_F(MainPage, PicturesLoadedAtStartKeepItsSchemeWhilePagesBuiltLaterFollowTheNewOne) {
    Open(480, 640);
    ASSERT_EQ(QorRegWriteDword(kQorContactsKey, u"ColorScheme", 3), S_OK);
    NestedPage later;
    EXPECT_EQ(QorThemeIndex(), 3);
    EXPECT_EQ(RemapSettingsThemeResource(144), 166u) << "the page's ids follow the scheme it read";
    EXPECT_EQ(RemapSettingsThemeResource(149), 171u);
    EXPECT_EQ(Ruleboard().pageList.m_glyphStripId, 145u) << "the shared list keeps the start's strip";
    EXPECT_EQ(Ruleboard().popupMenu.m_selectionSkinId, 146u);
}

TEST_F(MainPage, HelpShowsTheTaskBarAndStartsTheViewerWithTheRowsLeftAsTheyAre) {
    Open(240, 320);
    auto fullScreen = [&] { return hostce::CurrentDesktop().FullScreenState(page->window); };
    EXPECT_EQ(fullScreen(), DWORD(SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON));
    Tap(RowCentre(4));
    EXPECT_EQ(fullScreen(), DWORD(SHFS_SHOWTASKBAR | SHFS_SHOWSIPBUTTON));
    const CQorTouchList& list = Ruleboard().pageList;
    EXPECT_EQ(list.GetCount(), 5);
    EXPECT_EQ(list.m_selected, 4);
    std::string log = device.Root() + "/log/peghelp.log", shown;
    EXPECT_TRUE(WaitUntil([&] {
        std::ifstream in(log);
        shown.assign(std::istreambuf_iterator<char>(in), {});
        return shown.find("incominghelp.htm") != std::string::npos;
    }));
    EXPECT_NE(shown.find("show \"incominghelp.htm\""), std::string::npos) << shown;
    // Back in front, the page puts the task bar away again.
    SendMessageW(page->window, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(fullScreen(), DWORD(SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON));
}

TEST_F(MainPage, AboutNamesTheProductItsVersionAndItsMakers) {
    Open(240, 320);
    MessageBoxScript boxes;
    boxes.Answer(IDOK);
    const RECT& bar = page->m_softKeyRect;
    Tap(POINT{bar.right - 10, (bar.top + bar.bottom) / 2});
    auto asked = boxes.Asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].owner, page->window);
    EXPECT_EQ(Narrow(asked[0].caption), "About Call Zelkin");
    EXPECT_EQ(asked[0].type, UINT(MB_ICONINFORMATION));
    EXPECT_EQ(Narrow(asked[0].text).rfind("Call Zelkin\nVersion 1.0\n\n", 0), 0u) << Narrow(asked[0].text);
    EXPECT_GT(asked[0].text.size(), 30u) << "the maker's lines follow";
    EXPECT_TRUE(IsWindow(page->window));
}

TEST_F(MainPage, TheMainPageAsAPersonSeesIt) {
    std::filesystem::create_directories(VESK_SCREENSHOT_DIR);
    for (auto [width, height] : {std::pair{240, 320}, {480, 640}})
        for (int scheme : {0, 3}) {
            SCOPED_TRACE(::testing::Message() << width << " scheme " << scheme);
            ASSERT_EQ(QorRegWriteDword(kQorContactsKey, u"ColorScheme", DWORD(scheme)), S_OK);
            Open(width, height);
            EXPECT_EQ(QorThemeIndex(), scheme);
            Ruleboard().pageList.Select(1, TRUE);
            InvalidateRect(page->window, nullptr, FALSE);
            UpdateWindow(page->window);
            HDC screen = GetDC(nullptr);
            EXPECT_TRUE(SavePng(screen, std::string(VESK_SCREENSHOT_DIR) + "/ruleboard_main_scheme" +
                                            std::to_string(scheme) + "_" + std::to_string(width) + "x" +
                                            std::to_string(height) + ".png"));
            ReleaseDC(nullptr, screen);
            // "Veduv Options", "Exit" and "About", and the five rows with the bar under the second.
            ExpectPageInk(*page, {});
            ExpectListRows(Ruleboard().pageList);
            page->CQorWnd::Destroy();
            page.reset();
        }
}

// ---- The program from start to end ----

namespace {

// What the running program showed, seen from inside its loop, and how the test ends it.
struct ProgramRun {
    const char* how;
    bool sawRows = false, painterAttached = false;
    HWND window = nullptr;
    int step = 0;
};
ProgramRun* currentRun = nullptr;

HWND MainWindow() { return FindWindowW(u"CallClass", u"Call Options"); }

HWND PlainWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = u"OtherWindow";
    RegisterClassW(&wc);
    return CreateWindowExW(0, u"OtherWindow", u"Other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

void CALLBACK Drive(HWND, UINT, UINT_PTR id, DWORD) {
    ProgramRun& run = *currentRun;
    HWND main = MainWindow();
    std::string how = run.how;
    if (run.step++ == 0) {
        run.window = main;
        run.sawRows = Ruleboard().pageList.GetCount() == 5 && IsWindowVisible(main);
        run.painterAttached = Ruleboard().skinPainter.m_instance != nullptr;
        if (how == "Exit") PostMessageW(main, WM_KEYUP, VK_F1, 0);
        if (how == "WM_CLOSE") PostMessageW(main, WM_CLOSE, 0, 0);
        if (how == "a quit code of 5") PostQuitMessage(5);
        if (how == "WM_CLOSE over a page") PostMessageW(main, WM_CHAR, u'1', 0);
        if (how == "a second start") {
            // Another window in front; the second start brings the first back and runs no loop.
            HWND other = PlainWindow();
            EXPECT_NE(other, nullptr);
            SetForegroundWindow(other);
            EXPECT_EQ(GetForegroundWindow(), other);
            EXPECT_EQ(RuleboardWinMain(GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW), 0);
            EXPECT_EQ(GetForegroundWindow(), main) << "the first window is in front";
            DestroyWindow(other);
            PostMessageW(main, WM_CLOSE, 0, 0);
        }
        if (how != "WM_CLOSE over a page") KillTimer(nullptr, id);
        return;
    }
    // The page runs over the main window now: close the main window under it.
    KillTimer(nullptr, id);
    EXPECT_EQ(NestedPage::built - NestedPage::destroyed, 1) << "the page is up";
    SendMessageW(main, WM_CLOSE, 0, 0);
}

class Program : public RuleboardTest {};

}  // namespace

TEST_F(Program, RunsFromStartToItsEndAndEndsWithZeroEveryWay) {
    clock.SetReadStep(5);
    UseScreen(240, 320);
    QorForgetDisplayBpp();
    NestedPage::endsItself = false;
    CMainMenuPage::SetPageRun(kGeneralOptionsPage, &NestedPage::Run);
    const char* ways[] = {"Exit", "WM_CLOSE", "a quit code of 5", "WM_CLOSE over a page", "a second start"};
    for (const char* way : ways) {
        SCOPED_TRACE(way);
        ProgramRun run{way};
        currentRun = &run;
        ASSERT_NE(SetTimer(nullptr, 0, 200, Drive), 0u);
        EXPECT_EQ(RuleboardWinMain(Instance(), nullptr, nullptr, SW_SHOW), 0);
        MSG msg{};
        PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        EXPECT_TRUE(run.sawRows);
        EXPECT_TRUE(run.painterAttached);
        EXPECT_FALSE(IsWindow(run.window)) << "no window is left";
        EXPECT_EQ(MainWindow(), nullptr);
        EXPECT_EQ(NestedPage::built, NestedPage::destroyed) << "every page destroyed";
        EXPECT_EQ(Ruleboard().rowArrow.dc, nullptr) << "the program-wide pictures are freed";
        EXPECT_EQ(Ruleboard().pageList.GetCount(), 0);
    }
    EXPECT_EQ(NestedPage::runs, 1);
    currentRun = nullptr;
}
