// The program's start and the hand-over: each command line at a first start and handed to a running
// instance, and the hand-over records that any program could send.
#include <string>

#include "contacts/contactsmain.h"
#include "contacts/tests/contactsfixture.h"

using namespace hostce::test;

namespace contactstest {
namespace {

// What a first start left: its window as the loop first saw it, and the exit code.
struct FirstStart {
    // found and shown describe the window of the program's class and title as the timer saw it;
    // pane stays -1 if no main window object existed at that moment; exitCode is what
    // ContactsWinMain returned.
    bool found = false, shown = false;
    int pane = -1;
    int exitCode = -1;
};
// Points at the current row's record while ContactsWinMain runs its loop, since the timer callback
// has no other way to reach it; it is set before each start and cleared after the rows.
FirstStart* seen = nullptr;

// Runs once from inside the started program's own message loop, 10 ms after the start: it kills
// its timer so it cannot fire again, records what it finds, then posts quit code 7, which the loop
// hands back as the exit code.
void CALLBACK LookThenQuit(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    HWND window = FindWindowW(kContactsClass, kContactsTitle);
    seen->found = window != nullptr;
    seen->shown = window && IsWindowVisible(window);
    // ContactsMainWindow can be null here, and then pane keeps its -1.
    if (CContactsMainWnd* main = ContactsMainWindow()) seen->pane = main->ActivePaneIndex();
    PostQuitMessage(7);
}

class StartUp : public ContactsFixture {};

TEST_F(StartUp, AFirstStartPicksItsPaneAndShowsTheWindowUnlessTheLineIsEmpty) {
    struct Row {
        std::u16string line;
        int pane;
        bool shown;
    };
    // Only an exact "-c", "-f" or "-h" picks a pane; anything else, including "-q", the upper-case
    // "-C", a trailing space or two switches, falls back to Favorites and still shows; only the
    // empty line leaves the window hidden.
    const Row rows[] = {
        {u"", kPaneFavorites, false},   {u"-c", kPaneContacts, true},     {u"-f", kPaneFavorites, true},
        {u"-h", kPaneHistory, true},    {u"-q", kPaneFavorites, true},    {u"-C", kPaneFavorites, true},
        {u"-c ", kPaneFavorites, true}, {u"-c -h", kPaneFavorites, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.line.begin(), row.line.end()));
        FirstStart start;
        seen = &start;
        // A thread timer is set first because ContactsWinMain does not return until its loop ends,
        // and LookThenQuit is what ends it; the timer must also be set after seen points at this
        // row's record.
        SetTimer(nullptr, 0, 10, &LookThenQuit);
        // A writable copy, as ContactsWinMain is handed a non-const pointer to the line.
        std::u16string line = row.line;
        start.exitCode = ContactsWinMain(GetModuleHandleW(nullptr), nullptr, line.data(), SW_SHOW);
        EXPECT_TRUE(start.found);
        EXPECT_EQ(start.pane, row.pane);
        EXPECT_EQ(start.shown, row.shown);
        EXPECT_EQ(start.exitCode, 7) << "the loop's quit code";
        // After each row neither a window of the class and title nor a main window object is left,
        // so the next row starts from nothing.
        EXPECT_FALSE(FindWindowW(kContactsClass, kContactsTitle)) << "the window went with the loop";
        EXPECT_EQ(ContactsMainWindow(), nullptr);
    }
    seen = nullptr;
}

TEST_F(StartUp, AStartWhileAWindowOfTheTitleExistsEndsWithZero) {
    Start(kPaneContacts);
    // The window base refuses a second window of the class and title.
    EXPECT_EQ(RunMainWindow(SW_SHOW, GetModuleHandleW(nullptr), kPaneHistory), 0);
    // The refused start did not touch the running window: its pane is still Contacts, not History.
    EXPECT_EQ(main->ActivePaneIndex(), kPaneContacts);
}

// The pane switch a hand-over posted, or -1; the quit code posted, or -1.
struct Posted {
    int pane = -1;
    int quit = -1;
};

// Reads the pane switch first without removing it, then dispatches every queued message so the
// switch really takes effect; a WM_QUIT is only recorded and never dispatched, so the test's own
// thread keeps running.
Posted TakePosted(HWND window) {
    Posted posted;
    MSG msg;
    // PM_NOREMOVE leaves the message queued, so the loop below still dispatches it and the pane
    // changes.
    if (PeekMessageW(&msg, window, kPaneSwitchMessage, kPaneSwitchMessage, PM_NOREMOVE)) posted.pane = int(msg.wParam);
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            posted.quit = int(msg.wParam);
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return posted;
}

TEST_F(StartUp, ALaterStartShowsTheRunningWindowHandsItsLineOverAndEndsWithZero) {
    struct Row {
        std::u16string line;
        int posted;  // the pane switch posted, -1 none
        bool quits;
    };
    // At a later start "-q" posts a quit with code 0 and no pane switch; every other line maps to
    // a pane as at a first start. The long "-c" line with 38 x's is not a bare "-c", so it gives
    // Favorites.
    const Row rows[] = {
        {u"", kPaneFavorites, false},
        {u"-c", kPaneContacts, false},
        {u"-f", kPaneFavorites, false},
        {u"-h", kPaneHistory, false},
        {u"-q", -1, true},
        {u"-C", kPaneFavorites, false},
        {u"-c ", kPaneFavorites, false},
        {u"-c -h", kPaneFavorites, false},
        {u"-c" + std::u16string(38, u'x'), kPaneFavorites, false},
    };
    Start(kPaneContacts, false);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.line.begin(), row.line.end()));
        // Each row begins hidden, on Contacts, with the queue run, so that what Shown and the pane
        // show afterwards comes only from the hand-over.
        main->Hide();
        SendMessageW(main->window, kPaneSwitchMessage, kPaneContacts, 0);
        Run();
        ASSERT_FALSE(Shown());
        std::u16string line = row.line;
        // The second start finds the running window, shows it, brings it to the front and posts
        // its line, then returns 0 at once.
        EXPECT_EQ(ContactsWinMain(GetModuleHandleW(nullptr), nullptr, line.data(), SW_SHOW), 0);
        EXPECT_TRUE(Shown()) << "shown before the hand-over";
        EXPECT_EQ(GetForegroundWindow(), main->window);
        Posted posted = TakePosted(main->window);
        EXPECT_EQ(posted.pane, row.posted);
        EXPECT_EQ(posted.quit, row.quits ? 0 : -1);
        // With no switch posted, as for "-q", the pane stays Contacts.
        EXPECT_EQ(main->ActivePaneIndex(), row.posted < 0 ? kPaneContacts : row.posted);
    }
}

// Another program may rename the window (WM_SETTEXT is marshalled between programs): a later start
// still finds the running instance by its class, hands its line over and ends, and no second main
// window is made.
TEST_F(StartUp, ALaterStartFindsTheRunningWindowAfterAnotherProgramRenamedIt) {
    Start(kPaneContacts, false);
    main->Hide();
    Run();
    ASSERT_TRUE(SendMessageW(main->window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"Renamed")));
    // The title no longer matches, so the later start must find the window by its class alone.
    ASSERT_EQ(FindWindowW(kContactsClass, kContactsTitle), nullptr);
    WCHAR line[] = u"-h";
    EXPECT_EQ(ContactsWinMain(GetModuleHandleW(nullptr), nullptr, line, SW_SHOW), 0);
    EXPECT_TRUE(Shown()) << "the running window is shown";
    Posted posted = TakePosted(main->window);
    EXPECT_EQ(posted.pane, kPaneHistory);
    EXPECT_EQ(main->ActivePaneIndex(), kPaneHistory);
    EXPECT_EQ(FindWindowW(kContactsClass, nullptr), main->window) << "one main window";
    EXPECT_EQ(FindWindowW(kContactsClass, kContactsTitle), nullptr) << "no second window of the title";
}

TEST_F(StartUp, HandOverRecordsFromAnyProgramAreReadSafely) {
    Start(kPaneContacts);
    WCHAR history[] = u"-h";
    // Forty characters, no terminator: only 31 are read.
    WCHAR contacts[40];
    for (WCHAR& c : contacts) c = u'x';
    contacts[0] = u'-', contacts[1] = u'c';
    struct Row {
        const char* what;
        bool withRecord;
        COPYDATASTRUCT record;
        int pane;
    };
    // Counts are in bytes: 5 bytes hold the two whole characters "-h", 1 byte holds none. A null
    // data pointer with a count, a zero count and no record at all each act as an unrecognised
    // line, and so select Favorites.
    const Row rows[] = {
        {"no record", false, {}, kPaneFavorites},
        {"no data but a count", true, {0, 6, nullptr}, kPaneFavorites},
        {"an odd count keeps whole characters", true, {0, 5, history}, kPaneHistory},
        {"one byte is no character", true, {0, 1, history}, kPaneFavorites},
        {"a count beyond the text is cut to 31 characters", true, {0, 80, contacts}, kPaneFavorites},
        {"an empty text", true, {0, 0, history}, kPaneFavorites},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row starts on Contacts, so a Favorites result can only come from the record.
        SendMessageW(main->window, kPaneSwitchMessage, kPaneContacts, 0);
        Run();
        // The "no record" row sends an lParam of 0.
        SendMessageW(main->window, WM_COPYDATA, 0, row.withRecord ? reinterpret_cast<LPARAM>(&row.record) : 0);
        Posted posted = TakePosted(main->window);
        EXPECT_EQ(posted.pane, row.pane);
        EXPECT_EQ(main->ActivePaneIndex(), row.pane);
    }
}

TEST_F(StartUp, TheWindowCannotBeClosedAndHidingKeepsItsPane) {
    Start(kPaneHistory);
    // WM_CLOSE neither destroys nor hides the window.
    SendMessageW(main->window, WM_CLOSE, 0, 0);
    Run();
    EXPECT_TRUE(IsWindow(main->window));
    EXPECT_TRUE(Shown());
    // The Exit switch hides the window but leaves the active pane on History.
    SendMessageW(main->window, kPaneSwitchMessage, kPaneExit, 0);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(main->ActivePaneIndex(), kPaneHistory);
    // The next start shows it again on the pane its line asks for.
    WCHAR line[] = u"-c";
    EXPECT_EQ(ContactsWinMain(GetModuleHandleW(nullptr), nullptr, line, SW_SHOW), 0);
    // The start returns at once; Run then dispatches the switch it posted.
    Run();
    EXPECT_TRUE(Shown());
    EXPECT_EQ(main->ActivePaneIndex(), kPaneContacts);
}

TEST_F(StartUp, AccessorsAnswerSafelyOnceTheWindowIsGone) {
    Start(kPaneFavorites);
    EXPECT_EQ(GetContactOptions(), &main->Options());
    EXPECT_NE(GetNormalFont(), nullptr);
    EXPECT_NE(GetBoldFont(), nullptr);
    // Destroying the main window object must leave each global accessor returning null, not a
    // pointer into the gone object.
    main.reset();
    EXPECT_EQ(GetContactOptions(), nullptr);
    EXPECT_EQ(GetNormalFont(), nullptr);
    EXPECT_EQ(GetBoldFont(), nullptr);
    EXPECT_EQ(MainIconStrip(), nullptr);
    EXPECT_EQ(CTabBar::Instance(), nullptr);
}

}  // namespace
}  // namespace contactstest
