// The main window: its layout on each screen, the routing of pen, keys, timers and messages to the
// panes and the tab bar, the main menu, the stale Select Contact list, the options record, and a
// quit handed over while a page is open.
#include <pixels.h>
#include <waituntil.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "contacts/aboutpage.h"
#include "contacts/contactsmain.h"
#include "contacts/tests/contactsfixture.h"
#include "framework/qorregistry.h"
#include "framework/qortheme.h"
#include "pimdata/selectcontactpage.h"

using namespace hostce::test;

namespace contactstest {
namespace {

class MainWindow : public ContactsFixture {};

bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(MainWindow, TheBarLiesBelowThePanesInPortraitAndBesideThemInLandscape) {
    struct Row {
        int w, h;
        RECT bar, panes;
    };
    const Row rows[] = {
        {240, 320, {0, 280, 240, 320}, {0, 0, 240, 280}},
        {480, 640, {0, 560, 480, 640}, {0, 0, 480, 560}},
        {320, 240, {0, 0, 52, 240}, {52, 0, 320, 240}},
        {640, 480, {0, 0, 104, 480}, {104, 0, 640, 480}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.w) + "x" + std::to_string(row.h));
        Screen(row.w, row.h);
        Start(kPaneContacts);
        EXPECT_TRUE(Same(main->TabBar().m_rect, row.bar));
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(Same(main->Pane(i)->m_rect, row.panes)) << "pane " << i;
        EXPECT_EQ(main->BackBuffer().Width(), row.w);
        EXPECT_EQ(main->WorkSurface().Height(), row.h);
        Stop();
    }
}

TEST_F(MainWindow, TurningTheScreenMovesTheBarAndARepeatedSizeChangesNothing) {
    Start(kPaneFavorites);
    Screen(320, 240);
    MoveWindow(main->window, 0, 0, 320, 240, TRUE);
    Run();
    EXPECT_TRUE(Same(main->TabBar().m_rect, RECT{0, 0, 52, 240}));
    EXPECT_TRUE(Same(main->Pane(kPaneHistory)->m_rect, RECT{52, 0, 320, 240}));
    EXPECT_EQ(main->TabBar().TabAt(20, 200), 3);
    // The same rectangle again: nothing is laid out or marked to draw.
    main->TabBar().m_clip = RECT{};
    main->Pane(kPaneFavorites)->m_clip = RECT{};
    SendMessageW(main->window, WM_SIZE, 0, MAKELPARAM(320, 240));
    EXPECT_TRUE(Same(main->TabBar().m_clip, RECT{}));
    EXPECT_TRUE(Same(main->Pane(kPaneFavorites)->m_clip, RECT{}));
}

TEST_F(MainWindow, TapsWaitUntilTheMenuHasBeenClosedForASecondKeysDoNot) {
    Start(kPaneFavorites);
    NotingPane& pane = Lend(kPaneFavorites);
    pane.takePen = 1;
    auto tap = [&] {
        pane.calls.clear();
        SendMessageW(main->window, WM_LBUTTONDOWN, 0, MAKELPARAM(100, 100));
        SendMessageW(main->window, WM_LBUTTONUP, 0, MAKELPARAM(100, 100));
        return pane.Got("down") && pane.Got("up");
    };
    main->ShowMainMenu();
    Run();
    ASSERT_TRUE(main->Menu().IsBusy(FALSE));
    EXPECT_FALSE(tap()) << "the menu is open";
    pane.calls.clear();
    SendMessageW(main->window, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_TRUE(pane.Got("keydown")) << "keys are not held back";
    main->Menu().Close();
    Run();
    clock.Advance(999);
    EXPECT_FALSE(tap()) << "999 ms after the close";
    clock.Advance(1);
    EXPECT_TRUE(tap()) << "1000 ms after the close";
    EXPECT_FALSE(main->TabBar().m_penDown) << "the pane took the tap, not the bar";
}

TEST_F(MainWindow, EitherSoftKeyOpensTheMenuWithThePanesItemsFirstAndGivesTheBarTheFocus) {
    Start(kPaneContacts);
    Lend(kPaneContacts);
    for (UINT key : {VK_F1, VK_F2}) {
        SCOPED_TRACE(key);
        main->TabBar().DropFocus();
        clock.Advance(2000);
        SendMessageW(main->window, WM_KEYUP, key, 0);
        Run();
        ASSERT_TRUE(main->Menu().IsBusy(FALSE)) << "the menu opened";
        EXPECT_TRUE(main->TabBar().HasFocus());
        CQorPopupMenu& menu = main->Menu();
        ASSERT_EQ(menu.GetCount(), 5);
        EXPECT_EQ(std::u16string(menu.GetItem(0)->text), u"Pane item");
        EXPECT_EQ(menu.GetItem(1)->kind, QorListItem::Separator);
        const char16_t* texts[] = {u"Options", u"Help", u"About"};
        const int commands[] = {int(kOptionsCommand), int(kHelpCommand), int(kAboutCommand)};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(std::u16string(menu.GetItem(2 + i)->text), texts[i]);
            EXPECT_EQ(menu.GetItem(2 + i)->commandId, commands[i]);
        }
        // It opens over the pane's middle two thirds and ends at the pane's bottom.
        RECT r{};
        GetWindowRect(menu.window, &r);
        EXPECT_EQ(r.left, 40);
        EXPECT_EQ(r.right - r.left, 160);
        EXPECT_EQ(r.bottom, 280);
        menu.Close();
        Run();
    }
}

TEST_F(MainWindow, MessagesReachThePanesThatWantThemWhicheverPaneShows) {
    Start(kPaneHistory);
    NotingPane& favorites = Lend(kPaneFavorites);
    NotingPane& contacts = Lend(kPaneContacts);
    NotingPane& history = Lend(kPaneHistory);
    auto reached = [&](UINT message, WPARAM wParam = 0) {
        for (NotingPane* p : {&favorites, &contacts, &history}) p->calls.clear();
        SendMessageW(main->window, message, wParam, 0);
        std::string who;
        for (auto [name, p] : {std::pair{"F", &favorites}, std::pair{"C", &contacts}, std::pair{"H", &history}})
            if (!p->calls.empty()) who += name;
        return who;
    };
    // The database's notifications go to Contacts and Favourites even with History shown.
    for (UINT m : {0x8100u, 0x8101u, 0x8102u, 0x8105u, 0x8106u, 0x8107u}) EXPECT_EQ(reached(m), "FC") << m;
    EXPECT_TRUE(contacts.Got("pim 33031")) << "with its own message number";
    // 0x8103 and 0x8104 and any other private message go to the shown pane.
    for (UINT m : {0x8103u, 0x8104u, 1324u, 2000u}) EXPECT_EQ(reached(m), "H") << m;
    SendMessageW(main->window, kPaneSwitchMessage, kPaneFavorites, 0);
    for (UINT m : {0x8103u, 1324u}) EXPECT_EQ(reached(m), "F") << m;
    // The state watches' messages go to History whichever pane shows.
    for (UINT m : {1524u, 1526u, 1527u, 1531u}) EXPECT_EQ(reached(m), "H") << m;
    // Timers: the picture loader's to Contacts, the others to the shown pane.
    EXPECT_EQ(reached(WM_TIMER, kPhotoTimer), "C");
    EXPECT_EQ(reached(WM_TIMER, CQorTouchList::kScrollTimer), "F");
    // Menu commands of the window itself are not the pane's.
    EXPECT_EQ(reached(WM_COMMAND, 40001), "");  // the base pane's command slot notes nothing
}

TEST_F(MainWindow, TheStaleSelectContactListGoesUnlessAPageShowsIt) {
    Start(kPaneFavorites);
    auto fill = [&](DWORD age) {
        sharedContactList.Clear();
        sharedContactList.AddTextItem(u"Ann Archer", kSelectContactCommand, 0, 7);
        sharedContactCount = 1;
        sharedContactFillTick = GetTickCount() - age;
    };
    fill(11 * 60 * 1000);
    SendMessageW(main->window, 1524, 0, 0);
    EXPECT_EQ(sharedContactList.GetCount(), 0);
    EXPECT_EQ(sharedContactCount, 0);

    fill(9 * 60 * 1000);
    SendMessageW(main->window, 1524, 0, 0);
    EXPECT_EQ(sharedContactList.GetCount(), 1) << "nine minutes old";

    fill(11 * 60 * 1000);
    {
        CSelectContactPage open;
        keepSharedContactList = 1;
        SendMessageW(main->window, 1524, 0, 0);
        EXPECT_EQ(sharedContactList.GetCount(), 1) << "a page shows it";
        EXPECT_EQ(sharedContactCount, 1);
    }
    keepSharedContactList = 0;
    sharedContactList.Clear();
    sharedContactCount = 0;
}

TEST_F(MainWindow, ALeavingPanesListStopsAndThePictureTimerStaysWithContacts) {
    Start(kPaneContacts);
    NotingPane& contacts = Lend(kPaneContacts);
    NotingPane& history = Lend(kPaneHistory);
    // The Contacts list coasts on its timer.
    contacts.Init(main->window, main->window, main->instance, 0, FALSE);
    contacts.m_state = CQorTouchList::Coasting;
    SetTimer(main->window, CQorTouchList::kScrollTimer, 22, nullptr);
    SetTimer(main->window, CQorTouchList::kHoldTimer, 600, nullptr);
    SetTimer(main->window, kPhotoTimer, 100, nullptr);
    Run(50);
    EXPECT_TRUE(contacts.Got("timer 3100"));
    SendMessageW(main->window, kPaneSwitchMessage, kPaneHistory, 0);
    EXPECT_EQ(contacts.m_state, CQorTouchList::Idle);
    contacts.calls.clear();
    history.calls.clear();
    Run(1000);
    EXPECT_FALSE(history.Got("timer 3100")) << "the other list's timer was stopped";
    EXPECT_FALSE(history.Got("timer 3101"));
    EXPECT_TRUE(contacts.Got("timer 1000")) << "the picture timer reaches Contacts under History";
    EXPECT_FALSE(history.Got("timer 1000"));
    KillTimer(main->window, kPhotoTimer);
}

TEST_F(MainWindow, OptionsAreReadAsOneRecordOfExactly24Bytes) {
    struct Row {
        const char* what;
        int bytes;  // 0: no value
        int sortBy;
    };
    const Row rows[] = {{"absent", 0, 1}, {"a record", 24, 3}, {"too short", 20, 1}, {"too long", 28, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QorRegDeleteValue(kQorContactsKey, u"ContactOptions");
        BYTE data[28] = {};
        ContactOptions options;
        options.sortBy = 3;
        std::memcpy(data, &options, sizeof options);
        if (row.bytes) QorRegWriteBinary(kQorContactsKey, u"ContactOptions", data, DWORD(row.bytes));
        Start(kPaneFavorites);
        EXPECT_EQ(main->Options().sortBy, row.sortBy);
        EXPECT_EQ(main->Options().showSlider, 1);
        Stop();
    }
    // Saving writes the record and the scheme.
    QorRegWriteDword(kQorContactsKey, u"ColorScheme", 4);
    Start(kPaneFavorites);
    EXPECT_EQ(QorThemeIndex(), 4);
    main->Options().historyRange = 2;
    QorSetThemeIndex(2);
    main->SaveOptions();
    ContactOptions read{};
    DWORD size = sizeof read;
    ASSERT_EQ(QorRegReadValue(kQorContactsKey, u"ContactOptions", &read, &size), S_OK);
    EXPECT_EQ(size, 24u);
    EXPECT_EQ(read.historyRange, 2);
    DWORD scheme = 0;
    ASSERT_EQ(QorRegReadDword(kQorContactsKey, u"ColorScheme", &scheme), S_OK);
    EXPECT_EQ(scheme, 2u);
    QorSetThemeIndex(0);
}

TEST_F(MainWindow, HelpHidesTheWindowAndAsksTheViewerForTheProgramsPage) {
    Start(kPaneFavorites);
    SendMessageW(main->window, WM_COMMAND, kHelpCommand, 0);
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(CQorHardwareKeys::Instance()->IsCapturing()) << "Talk is the phone's while hidden";
    // The viewer shows the program's page, which a fresh phone has.
    EXPECT_TRUE(WaitUntil([&] {
        std::ifstream log(device.Root() + "/log/peghelp.log");
        std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        return text.find("show \"contactshelp.htm\"") != std::string::npos;
    }));
}

// A screen of the phone's own (the contact editor) runs over the window and disables it as the
// program's modal pages do: what the window was told to show meanwhile (another pane) it paints
// once it is active again.
TEST_F(MainWindow, WhatChangedUnderAModalScreenIsPaintedOnceTheWindowIsActiveAgain) {
    Start(kPaneFavorites);
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"PhoneScreen";
    ASSERT_TRUE(RegisterClassW(&wc));
    HWND phoneScreen = CreateWindowExW(0, u"PhoneScreen", u"", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                                       main->window, nullptr, nullptr, nullptr);
    ASSERT_NE(phoneScreen, nullptr);
    EnableWindow(main->window, FALSE);
    SetActiveWindow(phoneScreen);
    SendMessageW(main->window, kPaneSwitchMessage, kPaneContacts, 0);
    Run();
    EnableWindow(main->window, TRUE);
    DestroyWindow(phoneScreen);
    Run();
    ASSERT_EQ(GetActiveWindow(), main->window);
    const std::string shown = device.Root() + "/shown.png";
    HDC dc = GetDC(main->window);
    ASSERT_TRUE(SavePng(dc, shown));
    InvalidateRect(main->window, nullptr, FALSE);
    UpdateWindow(main->window);
    EXPECT_EQ(CompareWithPng(dc, shown), "") << "the window shows its own paint of the Contacts pane";
    ReleaseDC(main->window, dc);
}

UINT pressKey = 0;
void CALLBACK PressKey(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    SendMessageW(GetForegroundWindow(), WM_KEYUP, pressKey, 0);
}

// Opens About from the main window, and from inside it hands "-q" over as a later start would.
void CALLBACK QuitFromAbout(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    WCHAR line[] = u"-q";
    ContactsWinMain(GetModuleHandleW(nullptr), nullptr, line, SW_SHOW);
}

TEST_F(MainWindow, AboutEndsWithEitherSoftKeyAndAQuitHandedOverWhileItIsOpenEndsTheProgram) {
    Start(kPaneFavorites);
    for (UINT key : {VK_F1, VK_F2}) {
        CAboutPage page;
        page.SetSkin(&main->BackBuffer(), &main->SkinPainter(), TRUE, TRUE);
        PostMessageW(main->window, WM_NULL, 0, 0);
        // The key reaches the page once its loop runs.
        pressKey = key;
        SetTimer(nullptr, 0, 10, &PressKey);
        EXPECT_EQ(page.DoModal(main->window, main->instance, FALSE), 1) << key;
    }
    // "-q" while the page runs: the page's loop ends with 0, and the quit reaches the program's loop.
    SetTimer(nullptr, 0, 10, &QuitFromAbout);
    main->ShowAbout();
    MSG msg{};
    bool quit = false;
    // The main window paints itself again once the page has gone, as the program's loop lets it.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT)
            quit = msg.wParam == 0;
        else
            DispatchMessageW(&msg);
    }
    EXPECT_TRUE(quit) << "the program's loop ends with exit code 0";
    EXPECT_TRUE(Shown());
}

TEST_F(MainWindow, TheAboutTextFitsItsBuffer) {
    WCHAR text[CAboutPage::kTextChars];
    ASSERT_EQ(CAboutPage::AboutText(text), S_OK);
    std::u16string t(text);
    EXPECT_EQ(t.substr(0, 15), u"Vesk Contacts\r\n");
    EXPECT_NE(t.find(u"Version 1.0\r\n\r\n"), std::u16string::npos);
}

}  // namespace
}  // namespace contactstest
