// The post-call screen: its header by the kind of call, the actions a caller allows and what each
// does (the contact editor, the messaging program's command line, the call placed), the block
// slider's round trip through the block list's file and counter, the auto-hide on the virtual
// clock, and the details page of the call; with screenshots at both screen sizes.
#include <contactscript.h>
#include <phonefiles.h>
#include <pixels.h>

#include <hostce/shell.h>

#include <filesystem>
#include <set>

#include "framework/qorhelpers.h"
#include "framework/qorrecordfile.h"
#include "framework/questionbox.h"
#include "framework/qorregistry.h"
#include "framework/qorstringhelper.h"
#include "pimdata/tests/startedprograms.h"
#include "ringhostfixture.h"
#include "win/desktop.h"

using namespace ringhosttest;

namespace {

// A number in full international form, with no spaces or brackets, used as the caller in most
// cases below.
constexpr WCHAR kStranger[] = u"+14255550100";
// The block list's file on the phone; the checks read its raw bytes back through FileRecords and
// compare them whole.
constexpr WCHAR kBlockFile[] = u"\\windows\\vesk_blocklist.dat";

// What the messaging program was started with.
std::vector<StartedProgram>& started = StartedPrograms::List();

// A details page that runs its script once it is up.
class ScriptedDetails : public CCallLogDetailsWnd {
public:
    // Runs once, from the page's own message loop, after the page has first become active.
    std::function<void(ScriptedDetails&)> script;
    bool started = false;
    // Calls the base handler first so the page is fully activated, then queues the script instead
    // of running it here, so the script runs after activation returns.
    LRESULT OnActivate(HWND w, WPARAM wParam, LPARAM lParam) override {
        LRESULT r = CCallLogDetailsWnd::OnActivate(w, wParam, lParam);
        // The started flag lets only the first activation post the message; later activations, for
        // example after a box closes, do not run the script again.
        if (LOWORD(wParam) == WA_ACTIVE && !started) {
            started = true;
            PostMessageW(window, WM_USER + 1, 0, 0);
        }
        return r;
    }
    LRESULT OnUserMessage(HWND, UINT message, WPARAM, LPARAM) override {
        // The page is passed in so the script can draw, inspect and close it. Without a script the
        // message is swallowed.
        if (message == WM_USER + 1 && script) script(*this);
        return 1;
    }
};

class PostCall : public RinghostFixture {
public:
    // Kept as a member so it lives exactly as long as each test.
    StartedPrograms programs;

    // The post-call window is reached through the in-call window each time, so a test always sees
    // the current one.
    CPostCallWnd& Post() { return InCall().PostCall(); }
    // Up means the window exists and is visible. A hidden window that still exists counts as down.
    bool Up() { return Post().window && IsWindowVisible(Post().window); }

    // Defaults describe a stranger, with no contact (-1), no duration and no kind of number.
    void Show(int kind, const WCHAR* number, LONG oid = -1, LONG seconds = 0, const WCHAR* type = u"") {
        // The fixed local start time is 14:05 on day 16, with day of week 3 and zero seconds, so
        // headers and details are the same in every run.
        SYSTEMTIME start{2026, 12, 3, 16, 14, 5, 0, 0};
        PostCallRequest request{
            u"Caller", number, type, u"Washington", oid, start, seconds, InCall().Engine().BlockList(), kind};
        Post().ShowCall(request);
        // Run lets the show and bring-to-front messages be handled before the test checks
        // anything.
        Post().BringToFront(1);
        Run();
    }
    // The texts of the action rows, the header included.
    std::vector<std::u16string> Rows() {
        // Indexed by the int each action item's data points to; a header item has no such data and
        // is shown as its own text in brackets.
        static const char16_t* names[] = {u"SMS Response", u"Add to Contacts", u"Call Back"};
        std::vector<std::u16string> rows;
        CQorTouchList& list = Post().Actions();
        for (int i = 0; i < list.GetCount(); i++) {
            QorListItem* item = list.GetItem(i);
            rows.push_back(item->kind == QorListItem::Header ? u"[" + std::u16string(item->text) + u"]"
                                                             : names[*static_cast<int*>(item->data)]);
        }
        return rows;
    }
    // The command is posted rather than sent, so it goes through the window's queue as a real menu
    // choice would. Run then handles it.
    void Choose(int command) {
        PostMessageW(Post().window, WM_COMMAND, command, 0);
        Run();
    }
    // Drags the knob from its rest place by dx.
    void Slide(int dx) {
        const RECT& t = Post().TrackRect();
        // Starts at the knob's centre: the track's left edge plus the knob's current offset plus
        // half its width, halfway down the track.
        int x = t.left + Post().KnobOffset() + Post().KnobWidth() / 2, y = (t.top + t.bottom) / 2;
        input.PenDown(x, y);
        Run();
        for (int step = 1; step <= 4; step++) {
            // Moves in four even steps. For dx = 100 the pen passes x+25, x+50, x+75 and x+100
            // before it lifts at x+100.
            input.PenMove(x + dx * step / 4, y);
            Run();
        }
        input.PenUp(x + dx, y);
        // The longer run after the lift gives the knob time to finish or spring back before the
        // knob's offset is read.
        Run(700);
    }
    static DWORD Counter() {
        DWORD counter = 0;  // absent reads as 0
        // The counter is stored in the suite's registry key, and the slider changes it after each
        // stored change to the list.
        QorRegReadDword(kQorSuiteKey, u"Blocklistchanged", &counter);
        return counter;
    }
    static std::vector<BlockEntry> FileRecords() {
        std::string bytes = hostce::test::PhoneFileBytes(kBlockFile);
        std::vector<BlockEntry> records;
        if (bytes == "<none>" || bytes.size() < sizeof(BlockEntry)) return records;
        // Integer division drops a trailing partial record. With 2.5 records' worth of bytes, two
        // records are copied.
        records.resize(bytes.size() / sizeof(BlockEntry));
        memcpy(records.data(), bytes.data(), records.size() * sizeof(BlockEntry));
        return records;
    }
};

// 75 s shows as 01:15 and 3725 s (3600 + 120 + 5) as 01:02:05. Calls that never connected show
// 00:00.
TEST_F(PostCall, TheHeaderTellsHowTheCallWent) {
    struct Case {
        int kind;
        LONG seconds;
        const char16_t* header;
        const char16_t* duration;
    } cases[] = {
        {CallKindIncomingConnected, 75, u"Call Ended", u"01:15"},
        {CallKindOutgoingConnected, 3725, u"Call Ended", u"01:02:05"},
        {CallKindIncoming, 0, u"Missed Call", u"00:00"},
        {CallKindOutgoing, 0, u"Call Incomplete", u"00:00"},
    };
    for (const Case& c : cases) {
        // Labels a failure with the code of the header's sixth character.
        SCOPED_TRACE(int(c.header[5]));
        Show(c.kind, kStranger, -1, c.seconds);
        EXPECT_EQ(std::u16string(Post().HeaderText()), c.header);
        EXPECT_EQ(std::u16string(Post().DurationText()), c.duration);
        EXPECT_EQ(std::u16string(Post().SliderLabel()), u"Slide to Block Caller");
        EXPECT_TRUE(Up());
    }
}

TEST_F(PostCall, AMissedCallFromAStrangerComesUpOnItsOwn) {
    // The stranger's call rings and then hangs up unanswered. The second of the three seconds lets
    // the screen come up with no Show call.
    Ring(kStranger);
    Phone().Hangup(true);
    Run(1000);
    ASSERT_EQ(InCall().PostCallCount(), 1);
    EXPECT_TRUE(Up());
    EXPECT_EQ(GetForegroundWindow(), Post().window);
    EXPECT_EQ(std::u16string(Post().HeaderText()), u"Missed Call");
    EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"[Options]", u"Add to Contacts", u"Call Back"}));
    // The first action is lit, not the last one the wrap-around list would reach going back.
    EXPECT_EQ(Post().Actions().m_selected, 1);
    EXPECT_TRUE(Post().Actions().m_showSelection);
    // The next call puts the screen away.
    Ring(u"+14255550111");
    EXPECT_FALSE(Up());
}

// The caller's name stands in a line a little lower than its font: the tails of g, j, p, q and y
// reach below the line and are drawn whole.
TEST_F(PostCall, TheTailsOfTheCallersNameAreDrawnWhole) {
    // The name's rectangle at the current screen size. It must match the layout the window itself
    // uses.
    RECT line = CPostCallWnd::Layout(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)).name;
    // The rows below the line and below where its shadow, a pixel lower, would be cut.
    auto belowTheLine = [&](const WCHAR* name) {
        SYSTEMTIME start{2026, 12, 3, 16, 14, 5, 0, 0};
        PostCallRequest request{
            name, kStranger, u"", u"Washington", -1, start, 0, InCall().Engine().BlockList(), CallKindIncoming};
        Post().ShowCall(request);
        Post().BringToFront(1);
        Run();
        UpdateWindow(Post().window);
        std::vector<COLORREF> pixels;
        HDC screen = GetDC(nullptr);
        // Three pixel rows starting two below the line's bottom edge: rows that neither the line
        // nor a shadow one pixel lower would reach.
        for (int y = line.bottom + 1; y < line.bottom + 4; y++)
            for (int x = line.left; x < line.right; x++) pixels.push_back(GetPixel(screen, x, y));
        ReleaseDC(nullptr, screen);
        return pixels;
    };
    // The same call drawn twice, once without descenders and once with them. Only the descenders
    // can make those rows differ.
    std::vector<COLORREF> plain = belowTheLine(u"Memo Oates"), tails = belowTheLine(u"Memo Oatesgjpqy");
    int differing = 0;
    for (size_t i = 0; i < plain.size(); i++) differing += plain[i] != tails[i];
    EXPECT_GT(differing, 0) << "the tails show below the line";
}

// The status strip's pixels on the screen, its grey line below included.
std::vector<COLORREF> Strip(HWND window) {
    UpdateWindow(window);
    // 26 pixel rows on a high-resolution screen and 13 otherwise, plus the grey line under them.
    int height = (QorIsHiRes() ? 26 : 13) + 1;
    std::vector<COLORREF> pixels;
    HDC screen = GetDC(nullptr);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < GetSystemMetrics(SM_CXSCREEN); x++) pixels.push_back(GetPixel(screen, x, y));
    ReleaseDC(nullptr, screen);
    return pixels;
}

TEST_F(PostCall, TheStatusStripIsTheInCallScreensWithWhatWasReadWhenTheWindowWasMade) {
    ASSERT_TRUE(Phone().SetBattery(45));
    ASSERT_TRUE(Phone().SetSignal(72));
    ASSERT_TRUE(Phone().SetOperator(u"Vesk Net"));
    // A new server reads the levels and the operator as both its windows are made.
    server.reset();
    server = std::make_unique<CRinghostWnd>();
    ASSERT_EQ(server->Start(GetModuleHandleW(nullptr)), 1);
    Run();
    Ring(kStranger);
    ASSERT_TRUE(Shown());
    const std::vector<COLORREF> inCall = Strip(InCall().window);
    // More than three distinct colours shows the strip drew its content and is not a flat fill.
    ASSERT_GT(std::set<COLORREF>(inCall.begin(), inCall.end()).size(), 3u) << "icons, meters and a name";
    Phone().Hangup(true);
    Run(1000);
    ASSERT_TRUE(Up());
    // Compared pixel for pixel, so any change in icons, meters or name fails the test.
    EXPECT_TRUE(Strip(Post().window) == inCall) << "the same strip from the same values";
    // What changes later is not read again by the post-call screen.
    ASSERT_TRUE(Phone().SetBattery(15));
    ASSERT_TRUE(Phone().SetSignal(20));
    ASSERT_TRUE(Phone().SetOperator(u"Other Net"));
    // A new Show after the values change reuses what was read when the window was made. Its strip
    // must still equal the in-call one.
    Show(CallKindIncoming, kStranger);
    EXPECT_TRUE(Strip(Post().window) == inCall);
}

TEST_F(PostCall, TheActionsAreWhatTheCallerAllows) {
    // The stored number is formatted differently from the calling number.
    LONG ann = Contact(u"Adams", u"1 (425) 555-0100");
    // Owns a number that differs from the caller's, for the last case.
    LONG bob = Contact(u"Brown", u"+1 425 555 0199");
    struct Case {
        const char* name;
        const WCHAR* number;
        LONG oid;
        LONG seconds;
        std::vector<std::u16string> rows;
    } cases[] = {
        {"a stranger", kStranger, -1, 0, {u"[Options]", u"Add to Contacts", u"Call Back"}},
        {"a short number", u"555 0100", -1, 0, {u"[Options]", u"Add to Contacts"}},
        {"a contact whose mobile called, missed",
         u"+14255550100",
         ann,
         0,
         {u"[Options]", u"SMS Response", u"Call Back"}},
        {"the same contact connected", u"+14255550100", ann, 30, {u"[Options]", u"Call Back"}},
        {"a contact from another number", u"+14255550100", bob, 0, {u"[Options]", u"Call Back"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case is an incoming call, shown again on the same window. The actions change only
        // with the number, the contact and the duration.
        Show(CallKindIncoming, c.number, c.oid, c.seconds);
        EXPECT_EQ(Rows(), c.rows);
    }
    // Without Call Back neither the list nor the slider takes the pen.
    Show(CallKindIncoming, u"555 0100");
    // A drag far past the track's end: with no Call Back row, the knob must not move and nothing
    // is blocked.
    Slide(1000);
    EXPECT_EQ(Post().Blocked(), 0);
    EXPECT_EQ(InCall().Engine().BlockList()->GetCount(), 0);
}

TEST_F(PostCall, InLandscapeNoOptionsHeaderIsShown) {
    hostce::test::UseScreen(640, 480);
    Show(CallKindIncoming, kStranger);
    EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"Add to Contacts", u"Call Back"}));
    EXPECT_EQ(Post().Actions().m_selected, 0);
}

TEST_F(PostCall, CallBackDialsTheNumberWithItsPlus) {
    // Dialled as +14255550100: the spaces, brackets and dash are removed and the plus is kept.
    Show(CallKindIncoming, u"+1 (425) 555-0100");
    Choose(kPostCallCallBackCommand);
    auto calls = Phone().Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].incoming);
    EXPECT_EQ(calls[0].number, u"+14255550100");
    EXPECT_FALSE(Up());
}

TEST_F(PostCall, AddToContactsOpensTheEditorWithTheScreenAway) {
    hostce::test::ContactScreenScript script;
    bool upMeanwhile = true;
    // Runs while the editor is up, so it records whether the post-call screen was already hidden
    // at that moment.
    script.meanwhile = [&](const hostce::test::ContactScreenCall&) { upMeanwhile = Up(); };
    Show(CallKindIncoming, kStranger);
    Choose(kPostCallAddContactCommand);
    ASSERT_EQ(script.calls.size(), 1u);
    EXPECT_EQ(script.calls[0].screen, "edit");
    EXPECT_FALSE(upMeanwhile);
    EXPECT_FALSE(Up());
    // A known caller is not added again.
    LONG ann = Contact(u"Adams", kStranger);
    Show(CallKindIncoming, kStranger, ann);
    // Returns 0 and does not open the editor again for a caller already tied to a contact.
    EXPECT_EQ(Post().AddToContacts(), 0);
    EXPECT_EQ(script.calls.size(), 1u);
}

TEST_F(PostCall, ARepliesGoToTheMessagingProgramWithTheMobileNumber) {
    // The contact's number is stored with spaces and brackets, and the reply is addressed with it
    // in exactly that form.
    LONG ann = Contact(u"Adams", u"+1 (425) 555-0100");
    Show(CallKindIncoming, kStranger, ann);
    ASSERT_TRUE(Post().SmsAllowed());
    Choose(kPostCallSmsCommand);
    CQorPopupMenu& menu = Post().ReplyMenu();
    ASSERT_TRUE(menu.window && IsWindowVisible(menu.window));
    // Five items: item 2 is a stock reply in quotes and item 4 is Custom. The reply commands are
    // numbered from kPostCallFirstReplyCommand.
    ASSERT_EQ(menu.GetCount(), 5);
    EXPECT_EQ(std::u16string(menu.GetItem(2)->text), u"\"I'm in a meeting.\"");
    EXPECT_EQ(std::u16string(menu.GetItem(4)->text), u"Custom...");
    // Picks item 2. Its text goes to the body without the quotes the menu shows.
    Choose(kPostCallFirstReplyCommand + 2);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].image, u"tmail.exe");
    EXPECT_EQ(started[0].line, u"-service \"SMS\" -to \"+1 (425) 555-0100\" -body \"I'm in a meeting.\"");
    EXPECT_FALSE(Up());
    EXPECT_FALSE(menu.window && IsWindowVisible(menu.window));

    Show(CallKindIncoming, kStranger, ann);
    // A custom reply starts the messaging program with an empty body, leaving the text to be
    // written there.
    Choose(kPostCallCustomReplyCommand);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1].line, u"-service \"SMS\" -to \"+1 (425) 555-0100\" -body \"\"");
}

TEST_F(PostCall, AMobileNumberWithQuotesStaysOneArgumentAndOneWithAControlCharacterIsRefused) {
    // The number holds quotes that would otherwise close the -to argument and add a second
    // -service switch.
    LONG quoted = Contact(u"Odd", u"+14255550100\" -service \"x");
    Show(CallKindIncoming, kStranger, quoted);
    EXPECT_EQ(Post().SendSms(u"I'm in the car."), 1);
    ASSERT_EQ(started.size(), 1u);
    // Each quote in the number is escaped with a backslash, so the whole number stays inside the
    // quoted -to argument.
    EXPECT_EQ(started[0].line, u"-service \"SMS\" -to \"+14255550100\\\" -service \\\"x\" -body \"I'm in the car.\"");
    EXPECT_FALSE(Up());
    // A newline inside the number makes SendSms return 0, and no program is started.
    LONG broken = Contact(u"Broken", u"+1425555\n0100");
    Show(CallKindIncoming, kStranger, broken);
    EXPECT_EQ(Post().SendSms(u"I'm in the car."), 0);
    EXPECT_EQ(started.size(), 1u);
}

TEST_F(PostCall, TheSliderBlocksTheCallerAndSlidBackUnblocks) {
    Show(CallKindIncoming, kStranger);
    DWORD counter = Counter();
    const RECT& t = Post().TrackRect();
    // The farthest offset the knob can reach: the track's width minus the knob's width.
    const int end = (t.right - t.left) - Post().KnobWidth();
    Slide(end);
    EXPECT_EQ(Post().Blocked(), 1);
    EXPECT_EQ(std::u16string(Post().SliderLabel()), u"Slide to Unblock");
    EXPECT_EQ(Post().KnobOffset(), (t.right - t.left) - Post().KnobWidth()) << "the knob stays at the end";
    auto records = FileRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, DWORD(BlockEntryFullNumber));
    EXPECT_EQ(std::u16string(records[0].text), kStranger);
    // The counter wraps in four bits, so from 15 one change gives 0.
    EXPECT_EQ(Counter(), (counter + 1) & 15);

    // A short slide back springs to the end again.
    Slide(-5);
    EXPECT_EQ(Post().Blocked(), 1);
    EXPECT_EQ(Post().KnobOffset(), (t.right - t.left) - Post().KnobWidth());

    // Dragging back the full distance removes the entry, rewrites the file empty and bumps the
    // counter a second time.
    Slide(-end);
    EXPECT_EQ(Post().Blocked(), 0);
    EXPECT_EQ(std::u16string(Post().SliderLabel()), u"Slide to Block Caller");
    EXPECT_EQ(Post().KnobOffset(), 0);
    EXPECT_TRUE(FileRecords().empty());
    EXPECT_EQ(Counter(), (counter + 2) & 15);
    EXPECT_EQ(InCall().Engine().BlockList()->GetCount(), 0);
}

// Answers the box in front with Ok from a thread timer while its loop runs, and keeps its text and
// whether it stood over everything at the screen's centre.
struct AnsweredBox {
    std::u16string text;
    bool onTop;
};
std::vector<AnsweredBox> answeredBoxes;
// Fires every 50 ms while the slide's box runs its own loop. Until a question box is in front it
// does nothing and leaves the timer running.
void CALLBACK AnswerBox(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND front = GetForegroundWindow();
    // Finds the object behind the foreground window through its GWL_USERDATA value. Only a
    // CQuestionBox is answered.
    auto* box = front ? dynamic_cast<CQuestionBox*>(reinterpret_cast<CQorWnd*>(GetWindowLongPtrW(front, GWL_USERDATA)))
                      : nullptr;
    if (!box) return;
    // Killed before answering, so exactly one box is recorded.
    KillTimer(nullptr, timer);
    POINT centre{GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2};
    // A null text is stored as empty. The window found at the screen's centre tells whether the
    // box is on top there.
    answeredBoxes.push_back({box->m_text ? box->m_text : u"", WindowFromPoint(centre) == front});
    box->OnLeftSoftKey();
}

// A block list as full as a list may be: the slide says so in a box and springs back, the caller
// stays unblocked and the file is as it was; a caller the full list holds already is blocked.
TEST_F(PostCall, AFullListSaysSoInABoxAndTheSliderSpringsBack) {
    // Exactly as many entries as a record file may hold, numbered 0000000 upward, so the list is
    // full.
    std::vector<BlockEntry> entries(kQorMaxRecordFileRecords);
    for (int n = 0; n < kQorMaxRecordFileRecords; ++n) {
        entries[n].kind = BlockEntryFullNumber;
        CQorStringHelper::Format(entries[n].text, 32, u"%07d", n);
    }
    ASSERT_TRUE(hostce::test::WriteRecords(kBlockFile, entries));
    CBlockList& list = *InCall().Engine().BlockList();
    ASSERT_EQ(list.Load(), 1);
    ASSERT_TRUE(list.IsFull());
    const std::string before = hostce::test::PhoneFileBytes(kBlockFile);
    DWORD counter = Counter();

    Show(CallKindIncoming, kStranger);
    answeredBoxes.clear();
    // A thread timer with no window, so the test's own message loops run it while the box is
    // modal.
    UINT_PTR timer = SetTimer(nullptr, 0, 50, &AnswerBox);
    const RECT& t = Post().TrackRect();
    Slide((t.right - t.left) - Post().KnobWidth());
    // Killed here as well, in case no box appeared and the callback never stopped itself.
    KillTimer(nullptr, timer);
    ASSERT_EQ(answeredBoxes.size(), 1u);
    EXPECT_EQ(answeredBoxes[0].text, CBlockList::kFullNotice);
    EXPECT_TRUE(answeredBoxes[0].onTop) << "the box stands over the post-call screen";
    EXPECT_EQ(Post().Blocked(), 0);
    EXPECT_EQ(std::u16string(Post().SliderLabel()), u"Slide to Block Caller");
    EXPECT_EQ(Post().KnobOffset(), 0) << "the knob sprang back";
    EXPECT_TRUE(Up()) << "the screen is in front again";
    // Compares the file byte for byte with its contents before the slide.
    EXPECT_TRUE(hostce::test::PhoneFileBytes(kBlockFile) == before) << "nothing stored changed";
    EXPECT_EQ(Counter(), counter);

    // "0000005" is one of the numbers written above, so blocking it again needs no new entry.
    Show(CallKindIncoming, u"0000005");
    EXPECT_EQ(Post().BlockCaller(), 1) << "the full list holds this caller already";
    EXPECT_EQ(Post().Blocked(), 1);
}

// A block list of 10,001 entries (an older phone's): a listed caller counts as blocked, and
// unblocking it keeps in the file the entry the list never loaded.
TEST_F(PostCall, UnblockingOnABlockListOfTooManyEntriesKeepsTheEntriesItNeverLoaded) {
    // One entry past the most a record file holds. Entry n is "555" plus n in five digits, so
    // entry 5 is 55500005 and the last is 55510000.
    std::vector<BlockEntry> records(size_t(kQorMaxRecordFileRecords) + 1);
    for (size_t n = 0; n < records.size(); ++n) {
        records[n].kind = BlockEntryFullNumber;
        CQorStringHelper::Format(records[n].text, 256, u"555%05d", int(n));
    }
    // Written as raw bytes, not through WriteRecords, so the file can hold more records than the
    // maximum.
    ASSERT_TRUE(hostce::test::WritePhoneFile(kBlockFile, records.data(), records.size() * sizeof(BlockEntry)));
    CBlockList& list = *InCall().Engine().BlockList();
    ASSERT_EQ(list.Load(), 1);
    const std::string before = hostce::test::PhoneFileBytes(kBlockFile);
    DWORD counter = Counter();
    Show(CallKindIncoming, u"55500005");
    EXPECT_EQ(Post().BlockCaller(), 1) << "a listed caller is blocked already";
    // Blocking a number already listed leaves the file exactly as it was.
    EXPECT_TRUE(hostce::test::PhoneFileBytes(kBlockFile) == before);
    EXPECT_EQ(Post().UnblockCaller(), 1);
    auto saved = FileRecords();
    // Unblocking removes only entry 5. Entry 6 moves into its place, and the entry past the most
    // the list loads is still written back.
    ASSERT_EQ(saved.size(), records.size() - 1);
    EXPECT_EQ(std::u16string(saved[5].text), u"55500006");
    EXPECT_EQ(std::u16string(saved.back().text), u"55510000") << "the entry past the most is kept";
    EXPECT_EQ(Counter(), (counter + 1) & 15);
}

TEST_F(PostCall, AContactIsBlockedByItsContactAndName) {
    LONG ann = Contact(u"Adams", u"+14255550100");
    Show(CallKindIncoming, kStranger, ann);
    // With a contact known, the entry stores the contact's oid and name instead of the number.
    ASSERT_EQ(Post().BlockCaller(), 1);
    auto records = FileRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, DWORD(BlockEntryContact));
    EXPECT_EQ(records[0].contactOid, ann);
    EXPECT_EQ(std::u16string(records[0].text), u"Adams");
    // The same contact again is refused, and the slider stays as it was.
    Show(CallKindIncoming, kStranger, ann);
    // A second block of the same contact returns 0, whereas a second block of a number (below)
    // returns 1.
    EXPECT_EQ(Post().BlockCaller(), 0);
    EXPECT_EQ(Post().Blocked(), 0);
    EXPECT_EQ(InCall().Engine().BlockList()->GetCount(), 1);
    ASSERT_EQ(Post().UnblockCaller(), 1);
    EXPECT_TRUE(FileRecords().empty());
}

TEST_F(PostCall, ANumberAlreadyBlockedCountsAsBlockedButASaveFailureChangesNothing) {
    CBlockList& list = *InCall().Engine().BlockList();
    Show(CallKindIncoming, kStranger);
    ASSERT_EQ(Post().BlockCaller(), 1);
    // The list already holds the number: the new entry is not taken, and the caller is blocked.
    Show(CallKindIncoming, kStranger);
    // Returns 1 because the number is already listed, and the list keeps a single entry.
    EXPECT_EQ(Post().BlockCaller(), 1);
    EXPECT_EQ(Post().Blocked(), 1);
    EXPECT_EQ(list.GetCount(), 1);

    const std::string before = hostce::test::PhoneFileBytes(kBlockFile);
    DWORD counter = Counter();
    // Writes to the block file fail until ClearFileFaults, so the save that blocking needs cannot
    // succeed.
    device.FailWrites(kBlockFile, 600);
    Show(CallKindIncoming, u"+14255550111");
    // A failed save leaves the caller unblocked, the slider's label unchanged and the list without
    // the new number.
    EXPECT_EQ(Post().BlockCaller(), 0);
    EXPECT_EQ(Post().Blocked(), 0);
    EXPECT_EQ(std::u16string(Post().SliderLabel()), u"Slide to Block Caller");
    // Cleared before the file is read back, so the check sees the stored bytes.
    device.ClearFileFaults();
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.FindNumber(u"+14255550111"), nullptr);
    EXPECT_EQ(hostce::test::PhoneFileBytes(kBlockFile), before);
    EXPECT_EQ(Counter(), counter);
}

TEST_F(PostCall, TwentySecondsWithoutInputHideTheScreen) {
    Show(CallKindIncoming, kStranger);
    // Nineteen seconds of the virtual clock is just under the twenty-second limit.
    Run(19000);
    EXPECT_TRUE(Up());
    // A touch starts the twenty seconds again.
    const RECT& info = Post().MoreInfoRect();
    // Taps two pixels above and left of the More Info area. The touch counts as input but does not
    // open the details page.
    input.PenDown(info.left - 2, info.top - 2);
    input.PenUp(info.left - 2, info.top - 2);
    Run(19000);
    EXPECT_TRUE(Up());
    // 19000 + 1100 ms after the touch passes twenty seconds, and the screen hides.
    Run(1100);
    EXPECT_FALSE(Up());
}

TEST_F(PostCall, BroughtUpWithRepeatItPutsTheTaskBarAwayAgainFourTimes) {
    auto fullScreen = [&] { return hostce::CurrentDesktop().FullScreenState(Post().window); };
    constexpr DWORD kShown = SHFS_SHOWTASKBAR | SHFS_SHOWSIPBUTTON, kHidden = SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON;
    Show(CallKindIncoming, kStranger);
    EXPECT_EQ(fullScreen(), kHidden);
    // Another program brings the task bar and the input button back each time; every 350 ms the
    // screen puts them away again, four times, then leaves them.
    for (int tick = 1; tick <= 4; tick++) {
        SCOPED_TRACE(tick);
        SHFullScreen(Post().window, kShown);
        // 340 ms after the task bar comes back it is still shown. 10 ms more reaches the 350 ms
        // mark, when the screen hides it again.
        Run(340);
        EXPECT_EQ(fullScreen(), kShown) << "not before its time";
        Run(10);
        EXPECT_EQ(fullScreen(), kHidden);
    }
    SHFullScreen(Post().window, kShown);
    // After the fourth time nothing hides the task bar, even after two seconds.
    Run(2000);
    EXPECT_EQ(fullScreen(), kShown);
    // Brought up without repeat (the letter s) it does not start again.
    input.Key('S');
    Run();
    SHFullScreen(Post().window, kShown);
    Run(2000);
    EXPECT_EQ(fullScreen(), kShown);
}

TEST_F(PostCall, QuitHidesTheScreenAndTheServerKeepsRunning) {
    Show(CallKindIncoming, kStranger);
    // F1 hides the screen while the in-call window stays alive.
    input.Key(VK_F1);
    Run();
    EXPECT_FALSE(Up());
    EXPECT_TRUE(IsWindow(InCall().window));
}

// ---- The details page ----

class CallDetails : public PostCall {};

// The duration format here differs from the header's: 3725 s shows as 1:02:05 with a single-digit
// hour, while 75 s still shows as 01:15.
TEST_F(CallDetails, TheRowsFollowTheCall) {
    struct Case {
        const char* name;
        int missed, incoming;
        LONG seconds;
        const WCHAR* type;
        const WCHAR* location;
        std::vector<std::u16string> rows;
    } cases[] = {
        {"missed, no kind of number",
         1,
         1,
         0,
         u"",
         u"",
         {u"Type: Missed call", u"Duration: 00:00", u"Call status: None", u"Location: Unknown"}},
        {"outgoing of 3725 s",
         0,
         0,
         3725,
         u"w",
         u"Washington",
         {u"Type: Outgoing call", u"Veduv: Work", u"Duration: 1:02:05", u"Call status: Completed",
          u"Location: Washington"}},
        {"incoming, a kind the table lacks",
         0,
         1,
         75,
         u"zz",
         u"France",
         {u"Type: Incoming call", u"Veduv: Unknown", u"Duration: 01:15", u"Call status: Completed",
          u"Location: France"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh page for each case, filled directly without showing it.
        CCallLogDetailsWnd details;
        SYSTEMTIME start{2026, 12, 3, 16, 14, 5, 0, 0};
        details.SetCall(u"Caller", kStranger, c.type, c.location, c.missed, 1, 1, c.incoming, c.seconds, start, -1);
        details.window = InCall().window;  // the list needs a window to post to
        details.FillList();
        std::vector<std::u16string> rows;
        // Only owner-drawn items are data rows. Each row's number comes from its data and picks
        // the row's label and value.
        for (int i = 0; i < listWindowList.GetCount(); i++) {
            QorListItem* item = listWindowList.GetItem(i);
            if (item->kind != QorListItem::OwnerDrawn) continue;
            int row = *static_cast<int*>(item->data);
            WCHAR value[64];
            details.RowValue(row, value);
            rows.push_back(std::u16string(details.RowLabel(row)) + u" " + value);
        }
        // The borrowed window is detached and the shared list cleared, so the next case starts
        // empty.
        details.window = nullptr;
        listWindowList.Clear();
        EXPECT_EQ(rows, c.rows);
    }
}

TEST_F(CallDetails, TheStartIsKeptInUtcAndShownInLocalTime) {
    TIME_ZONE_INFORMATION zone{};
    zone.Bias = -120;  // two hours east of UTC, no daylight time
    ASSERT_TRUE(SetTimeZoneInformation(&zone));
    CCallLogDetailsWnd details;
    // Local 00:05 on day 16. With a bias of -120, UTC is the local time plus the bias: 00:05 - 2 h
    // = 22:05 on day 15.
    SYSTEMTIME start{2026, 12, 3, 16, 0, 5, 0, 0};
    details.SetCall(nullptr, kStranger, nullptr, nullptr, 0, 1, 1, 1, 0, start, -1);
    SYSTEMTIME utc{};
    ASSERT_TRUE(FileTimeToSystemTime(&details.m_start, &utc));
    EXPECT_EQ(utc.wDay, 15);
    EXPECT_EQ(utc.wHour, 22);
    EXPECT_EQ(utc.wMinute, 5);
    WCHAR shown[64];
    details.StartText(shown);
    // Converted back to local time for display. 00:05 shows as 12:05 AM on day 16.
    EXPECT_EQ(std::u16string(shown), u"12:05 AM - 12/16/2026");
    start.wHour = 12;
    start.wMinute = 30;
    // A second SetCall replaces the stored start. 12:30 local shows as 12:30 PM.
    details.SetCall(nullptr, kStranger, nullptr, nullptr, 0, 1, 1, 1, 0, start, -1);
    details.StartText(shown);
    EXPECT_EQ(std::u16string(shown), u"12:30 PM - 12/16/2026");
}

TEST_F(CallDetails, MoreInfoHoldsTheAutoHideUntilTheDetailsClose) {
    ScriptedDetails details;
    Post().SetDetailsPage(&details);
    Show(CallKindIncoming, kStranger, -1, 0, u"m");
    bool detailsUp = false, stillUp = false;
    std::u16string name;
    details.script = [&](ScriptedDetails& d) {
        UpdateWindow(d.window);  // the slide in
        // The page is up when it is visible and is the window found at a point well inside the
        // screen.
        detailsUp = IsWindowVisible(d.window) && WindowFromPoint(POINT{10, 100}) == d.window;
        name = d.m_displayName ? d.m_displayName : u"";
        // Moves the clock 25 seconds, past the auto-hide limit, while the page is open. The screen
        // must still be up afterwards.
        clock.Advance(25000);
        hostce::test::PumpMessages();
        stillUp = Up();
        // Set again before closing, so the slide-out also advances.
        clock.SetReadStep(2);
        d.Close(1);
    };
    const RECT& info = Post().MoreInfoRect();
    // The slides in and out are paced by the tick count.
    clock.SetReadStep(2);
    input.Tap((info.left + info.right) / 2, (info.top + info.bottom) / 2);
    Run();
    // Set back to 0 once the page has closed.
    clock.SetReadStep(0);
    Run();
    Post().SetDetailsPage(nullptr);
    EXPECT_TRUE(detailsUp);
    EXPECT_EQ(name, u"Caller");
    EXPECT_TRUE(stillUp) << "no auto-hide while the details are open";
    EXPECT_TRUE(Up());
    EXPECT_EQ(details.m_missed, 1);
    EXPECT_EQ(details.m_incoming, 1);
    // 19900 + 200 ms after the page closed passes twenty seconds; only then does the screen hide.
    Run(19900);
    EXPECT_TRUE(Up()) << "the twenty seconds start again when the details close";
    Run(200);
    EXPECT_FALSE(Up());
}

// A call that comes while an old call's details are open closes them with the old call's screen,
// which does not come back.
TEST_F(PostCall, ANewCallClosesTheOldCallsDetailsAndItsScreenStaysAway) {
    ScriptedDetails details;
    Post().SetDetailsPage(&details);
    Show(CallKindIncoming, kStranger, -1, 0, u"m");
    bool closedByTheCall = false;
    details.script = [&](ScriptedDetails& d) {
        UpdateWindow(d.window);
        // A failed ASSERT here leaves only the lambda. The new call arrives while the old call's
        // details page is open.
        ASSERT_EQ(Phone().Incoming(u"+442071234567", u"", false), hostce::PhoneResult::Ok);
        hostce::test::PumpMessages();
        closedByTheCall = !IsWindowVisible(Post().window);
        // Closes the page itself if the call did not, so ShowMoreInfo can return and the checks
        // below report the failure.
        if (!closedByTheCall) d.Close(1);
    };
    clock.SetReadStep(2);  // the page slides in and out
    // The checks after this rely on the page having run its script and closed by the time the call
    // returns.
    Post().ShowMoreInfo();
    clock.SetReadStep(0);
    Run();
    Post().SetDetailsPage(nullptr);
    EXPECT_TRUE(details.started);
    EXPECT_TRUE(closedByTheCall);
    EXPECT_EQ(details.window, nullptr) << "the details are closed";
    EXPECT_FALSE(Up()) << "the old call's screen does not come back";
    // The new call is left ringing on the in-call window.
    EXPECT_EQ(InCall().Call().state, InCallRinging);
    EXPECT_TRUE(IsWindowVisible(InCall().window));
}

// ---- Screenshots at both screen sizes ----

class PostCallShots : public PostCall, public ::testing::WithParamInterface<int> {
public:
    void SetUp() override {
        int width = GetParam();
        // Height is four thirds of the width: 240 gives 320 and 480 gives 640. It is set before
        // the fixture builds its windows.
        hostce::test::UseScreen(width, width * 4 / 3);
        PostCall::SetUp();
    }
    void Shot(const std::string& name) {
        Run();
        UpdateWindow(Post().window);
        Save(name);
    }
    void Save(const std::string& name) {
        std::filesystem::create_directories(VESK_SCREENSHOT_DIR);
        int width = GetParam();
        // For example, postcall_ended_240x320.png.
        std::string path = std::string(VESK_SCREENSHOT_DIR) + "/postcall_" + name + "_" + std::to_string(width) + "x" +
                           std::to_string(width * 4 / 3) + ".png";
        HDC screen = GetDC(nullptr);
        EXPECT_TRUE(hostce::test::SavePng(screen, path)) << path;
        ReleaseDC(nullptr, screen);
    }
    // Where the screen's parts stand at this size.
    PostCallLayout Parts() const { return CPostCallWnd::Layout(GetParam(), GetParam() * 4 / 3); }
    // The composed screen's pixels in the rectangle, row by row.
    static std::vector<COLORREF> Pixels(const RECT& r) {
        std::vector<COLORREF> pixels;
        HDC screen = GetDC(nullptr);
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x) pixels.push_back(GetPixel(screen, x, y));
        ReleaseDC(nullptr, screen);
        return pixels;
    }
    // How many of them are the texts' white.
    static int WhiteIn(const RECT& r) {
        int white = 0;
        // A pixel counts as white when the top five bits of red and blue and the top six bits of
        // green are all set.
        for (COLORREF c : Pixels(r)) white += (c & 0xF8FCF8) == 0xF8FCF8;
        return white;
    }
    static int Differing(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b) {
        int differing = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) differing += a[i] != b[i];
        return differing;
    }
    // The header's left part, where its text stands, and its right part, where a connected call's
    // duration stands.
    RECT HeaderLeft() const {
        RECT r = Parts().header;
        // The left half of the header. For a header from 0 to 240 that is 0 to 120.
        r.right = (r.left + r.right) / 2;
        return r;
    }
    RECT HeaderRight() const {
        RECT r = Parts().header;
        // The right quarter of the header. For a header from 0 to 240 that is 180 to 240.
        r.left = r.right - (r.right - r.left) / 4;
        return r;
    }
};

TEST_P(PostCallShots, ThePostCallScreenAndItsPages) {
    LONG ann = Contact(u"Adams", u"+14255550100");
    const PostCallLayout parts = Parts();
    // Each screen shows its header in white, a connected call's duration at its right, and the
    // caller's name and number.
    Show(CallKindIncomingConnected, kStranger, ann, 75, u"m");
    Shot("ended");
    EXPECT_GT(WhiteIn(HeaderLeft()), 20);
    EXPECT_GT(WhiteIn(HeaderRight()), 10) << "the duration";
    EXPECT_GT(WhiteIn(parts.name), 20);
    EXPECT_GT(WhiteIn(parts.number), 20);
    Show(CallKindIncoming, kStranger, -1, 0, u"");
    Shot("missed");
    EXPECT_GT(WhiteIn(HeaderLeft()), 20);
    EXPECT_EQ(WhiteIn(HeaderRight()), 0) << "a missed call has no duration";
    EXPECT_GT(WhiteIn(parts.number), 20);
    Show(CallKindOutgoing, u"+442079460000", -1, 0, u"w");
    Shot("incomplete");
    EXPECT_GT(WhiteIn(HeaderLeft()), 20);
    EXPECT_GT(WhiteIn(parts.number), 20);
    Show(CallKindIncoming, kStranger, ann, 0, u"m");
    Run();
    UpdateWindow(Post().window);
    // The panel as drawn before the replies menu, taken as the reference for both overlay checks.
    const std::vector<COLORREF> beforeMenu = Pixels(parts.panel);
    Choose(kPostCallSmsCommand);
    Run(100);
    Shot("replies");
    // More than half of the panel's pixels must change for the menu to count as lying over it.
    EXPECT_GT(Differing(beforeMenu, Pixels(parts.panel)), int(beforeMenu.size() / 2))
        << "the replies lie over the panel";
    Post().ReplyMenu().Close();
    // The second after closing lets the menu go before the details page opens.
    Run(1100);

    ScriptedDetails details;
    Post().SetDetailsPage(&details);
    details.script = [&](ScriptedDetails& d) {
        UpdateWindow(d.window);  // the slide in
        // A second of running lets the slide-in finish before the page is saved.
        Run(1000);
        UpdateWindow(d.window);
        Save("details");
        EXPECT_GT(Differing(beforeMenu, Pixels(parts.panel)), int(beforeMenu.size() / 2))
            << "the details page lies over the post-call screen";
        clock.SetReadStep(2);
        d.Close(1);
    };
    clock.SetReadStep(2);
    Post().ShowMoreInfo();
    clock.SetReadStep(0);
    // Detached before details leaves scope, so the post-call window keeps no pointer to it.
    Post().SetDetailsPage(nullptr);
    EXPECT_TRUE(details.started);
}

// Runs every screenshot check at 240x320 and at 480x640.
INSTANTIATE_TEST_SUITE_P(Screens, PostCallShots, ::testing::Values(240, 480));

}  // namespace
