// The phone server's start and stop, its hidden window's forwarding and command, its watches with
// their conditions and readers, and its one-row picture remap.
#include <messageboxscript.h>

#include <hostce/reg.h>

#include "framework/qorhelpers.h"
#include "ringhost/ringhoststate.h"
#include "ringhostfixture.h"

using namespace ringhosttest;

namespace {

// The key the phone writes its state to under HKEY_LOCAL_MACHINE; the tests below write Status,
// caller, signal and operator values there to make the watches fire.
constexpr WCHAR kPhoneKey[] = u"System\\State\\Veduv";

// Adds nothing to the fixture, so each test gets a started server, the key hook and the phone
// windows.
class Server : public RinghostFixture {};

// The second start runs from a timer inside the first server's loop, as another program would.
int s_secondStart = -1;
// The timer is killed first so it fires just once; the nested RinghostMain then runs inside the
// first server's loop, and its result is kept for the test to check.
void CALLBACK SecondStart(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    s_secondStart = RinghostMain(GetModuleHandleW(nullptr));
}
void CALLBACK CloseServer(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    // Finds the first server by its window class, as an outside program would; it is set only
    // after No, when the server keeps running.
    PostMessageW(FindWindowW(kRinghostClass, nullptr), WM_CLOSE, 0, 0);
}

// Derives from DeviceTest, not the fixture, so no server is started in SetUp: RinghostMain starts
// one itself, and boxes gives each message box its scripted answer and records what was asked.
class SecondStartTest : public hostce::test::DeviceTest {
protected:
    hostce::test::VirtualClock clock;
    hostce::test::MessageBoxScript boxes;
};

TEST_F(SecondStartTest, YesStopsTheRunningServerAndNoLeavesIt) {
    // No runs first: with No the first server goes on, so the Yes round then faces a server that
    // is still being asked about.
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
        s_secondStart = -1;
        boxes.Answer(answer);
        SetTimer(nullptr, 0, 100, SecondStart);
        // After No the server still runs until it is closed.
        if (answer == IDNO) SetTimer(nullptr, 0, 5000, CloseServer);
        uint64_t before = clock.Ticks();
        // RinghostMain returns only when its loop ends, after Yes when the second start stops it,
        // after No when CloseServer fires at 5000 ms; both starts return 0.
        EXPECT_EQ(RinghostMain(GetModuleHandleW(nullptr)), 0);
        EXPECT_EQ(s_secondStart, 0);
        // The virtual clock tells the rounds apart: only the No round waits for the 5000 ms close
        // timer.
        EXPECT_EQ(clock.Ticks() - before >= 5000, answer == IDNO) << "No leaves the server running";
        EXPECT_EQ(FindWindowW(kRinghostClass, nullptr), nullptr) << "nothing is left running";
        EXPECT_EQ(FindWindowW(u"ClassCheekGuard", nullptr), nullptr);
    }
    auto asked = boxes.Asked();
    // One box per round, each asked by the second start.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].text, u"Would you like to close Tovrani Call Zelkin?");
    EXPECT_EQ(asked[0].caption, u"Call Zelkin");
    EXPECT_EQ(asked[0].type & MB_TYPEMASK, UINT(MB_YESNO));
    EXPECT_EQ(asked[0].owner, nullptr);
}

TEST_F(Server, StartsHiddenWithItsInCallWindowAndItsSkinPainter) {
    HWND main = FindWindowW(kRinghostClass, u"Ringhost");
    ASSERT_EQ(main, server->window);
    EXPECT_FALSE(IsWindowVisible(main));
    HWND inCall = FindWindowW(u"ClassCheekGuard", u"Cheek Guard");
    ASSERT_EQ(inCall, InCall().window);
    EXPECT_FALSE(IsWindowVisible(inCall));
    EXPECT_TRUE(GetWindowLongW(inCall, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(server->SkinPainter().m_window, main);
    EXPECT_NE(server->SkinPainter().m_background.bitmap, nullptr) << "the painter built its parts";
    EXPECT_EQ(InCall().SkinPainter(), &server->SkinPainter());
    EXPECT_NE(InCall().BackBuffer(), nullptr);
    EXPECT_GT(InCall().CodeTable().CountryCount(), 0) << "the embedded code table is loaded";
    int watches = 0;
    // Indices 0 to 19 are probed, and the non-null count must equal kRinghostWatchCount.
    for (int i = 0; i < 20; ++i) watches += RinghostWatch(i) != nullptr;
    EXPECT_EQ(watches, kRinghostWatchCount);
}

TEST_F(Server, CommandQuitEndsTheLoopAndOtherCommandsAreNotHandled) {
    // 32770 is an id the window does not handle and returns 0; the quit command returns 1 and
    // queues WM_QUIT.
    EXPECT_EQ(SendMessageW(server->window, WM_COMMAND, 32770, 0), 0);
    EXPECT_EQ(SendMessageW(server->window, WM_COMMAND, kRinghostQuitCommand, 0), 1);
    MSG msg;
    bool quit = false;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) quit = quit || msg.message == WM_QUIT;
    EXPECT_TRUE(quit);
}

TEST_F(Server, OnlyTheWatchRangeIsForwardedToTheInCallWindow) {
    // A battery change forwarded as 1531 reaches the in-call window; the same outside the range
    // does not.
    Phone().SetBattery(75);
    Run();
    // The in-call window keeps levels on its own scale: battery 75 reads 7, 25 reads 2, and signal
    // 100 reads 9.
    EXPECT_EQ(InCall().BatteryLevel(), 7);
    Phone().SetBattery(25);
    // 1523 lies just below the forwarded range and 1623 above it, so neither refreshes the level;
    // 1531 inside it does.
    for (UINT message : {1523u, 1623u}) SendMessageW(server->window, message, 0, 0);
    EXPECT_EQ(InCall().BatteryLevel(), 7);
    SendMessageW(server->window, 1531, 0, 0);
    EXPECT_EQ(InCall().BatteryLevel(), 2);
    Phone().SetSignal(100);
    Run();
    EXPECT_EQ(InCall().SignalLevel(), 9);
}

TEST(RemapThemeValue, OnlyTheGlyphStripFollowsTheResolution) {
    hostce::test::TempDevice device;
    struct Case {
        int width, height, id, expected;
    } cases[] = {
        {240, 320, 244, 244}, {480, 640, 244, 245}, {240, 320, 246, 246},
        {480, 640, 246, 246}, {480, 640, -1, -1},   {480, 640, 251, 251},
    };
    for (const Case& c : cases) {
        hostce::test::UseScreen(c.width, c.height);
        // Only 244 changes, to 245 at 480x640; 246, 251 and -1 come back as given at either
        // resolution.
        EXPECT_EQ(RemapThemeValue(c.id), c.expected) << c.width << " " << c.id;
    }
}

// A window that records the watch messages posted to it.
std::vector<std::pair<UINT, WPARAM>> s_posted;
LRESULT CALLBACK Recorder(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Only messages in the watch range are recorded with their wParam; every message still goes on
    // to the default procedure.
    if (message >= kMsgWatchFirst && message <= kMsgWatchLast) s_posted.emplace_back(message, wParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

class Watches : public hostce::test::DeviceTest {
protected:
    void SetUp() override {
        WNDCLASSW cls{};
        cls.lpfnWndProc = Recorder;
        cls.lpszClassName = u"Recorder";
        RegisterClassW(&cls);
        window = CreateWindowExW(0, u"Recorder", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        RegisterStateWatches(window);
        // s_posted is static, so records left by an earlier test are dropped here.
        s_posted.clear();
    }
    void TearDown() override { DestroyWindow(window); }
    std::vector<UINT> Posted() {
        // Pumping delivers the watch messages posted so far to Recorder; their ids come back in
        // order and the record is emptied.
        hostce::test::PumpMessages();
        std::vector<UINT> messages;
        for (auto& p : s_posted) messages.push_back(p.first);
        s_posted.clear();
        return messages;
    }
    HWND window = nullptr;
};

TEST_F(Watches, EachValueChangeSendsItsMessageUnderItsCondition) {
    using M = std::vector<UINT>;
    auto status = [](DWORD value) { RegistrySetDWORD(HKEY_LOCAL_MACHINE, kPhoneKey, u"Status", value); };
    auto name = [](const WCHAR* text) {
        RegistrySetString(HKEY_LOCAL_MACHINE, kPhoneKey, u"Incoming Caller Name", text);
    };
    auto suite = [](const WCHAR* value, DWORD data) { RegistrySetDWORD(HKEY_CURRENT_USER, kSuiteKey, value, data); };
    // A Status write posts one message per watched bit that changes: 0x10000 alone gives 1524.
    status(0x10000);
    EXPECT_EQ(Posted(), (M{1524}));
    status(0x20000000);  // answered: the incoming bit clears and the talking bit sets
    EXPECT_EQ(Posted(), (M{1524, 1530}));
    // Posted emptied the record, so nothing from the answer stays behind.
    ASSERT_FALSE(s_posted.size());
    status(0x20000000 | 0x200);  // roaming, say: none of the watched bits
    EXPECT_EQ(Posted(), (M{}));
    // From 0x20000200 to 0x20000, bit 0x20000 sets (1529) and 0x20000000 clears (1530).
    status(0x20000);
    EXPECT_EQ(Posted(), (M{1529, 1530}));
    name(u"Ann");
    name(u"Bob");
    name(u"");
    // Three writes give two messages: the empty name posts nothing.
    EXPECT_EQ(Posted(), (M{1525, 1525}));
    suite(u"Blocklistchanged", 1);
    suite(u"Ringtonerulechanged", 1);
    suite(u"Ruleboardchanged", 1);
    suite(u"Blocklistchanged", 0x11);  // the low four bits stay
    suite(u"GeneralOptions", 7);
    // Five writes give four messages: 0x11 keeps the low four bits at 1, as the first blocklist
    // write left them, so it posts nothing.
    EXPECT_EQ(Posted(), (M{1526, 1527, 1528, 1541}));
    RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Battery", u"Main", 0x00500001);
    RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Battery", u"Main", 0x00500002);
    RegistrySetDWORD(HKEY_LOCAL_MACHINE, kPhoneKey, u"Signal Strength Raw", 40);
    RegistrySetString(HKEY_LOCAL_MACHINE, kPhoneKey, u"Current Operator Name", u"Net");
    RegistrySetDWORD(HKEY_LOCAL_MACHINE, kPhoneKey, u"Incoming Caller OID", 5);
    RegistrySetDWORD(HKEY_LOCAL_MACHINE, kPhoneKey, u"Caller OID", 5);
    RegistrySetDWORD(HKEY_CURRENT_USER, u"ControlPanel\\SoundCategories\\Ring", u"InitVol", 3);
    RegistrySetString(HKEY_CURRENT_USER, u"ControlPanel\\Sounds\\RingTone0", u"Sound", u"x.wav");
    EXPECT_EQ(Posted(), (M{1531, 1532, 1533, 1539, 1540, 1536, 1537}));
    // A second registration replaces the first.
    RegisterStateWatches(window);
    status(0x10000);
    // Status was last 0x20000, so 0x10000 sets one watched bit and clears another, giving 1524 and
    // 1529 once each: the old registration no longer posts.
    EXPECT_EQ(Posted(), (M{1524, 1529}));
}

TEST_F(Watches, TheOptionsReadAllOnWhenAbsentAndTheReadersLeaveBuffersOnFailure) {
    // Absent GeneralOptions makes each reader return 1, so the sum is 3; with the value 2 only the
    // post-call screen stays on.
    EXPECT_EQ(IncomingScreenEnabled() + PostCallEnabled() + CheekGuardEnabled(), 3);
    RegistrySetDWORD(HKEY_CURRENT_USER, kSuiteKey, u"GeneralOptions", 2);
    EXPECT_EQ(IncomingScreenEnabled(), 0);
    EXPECT_EQ(PostCallEnabled(), 1);
    EXPECT_EQ(CheekGuardEnabled(), 0);
    WCHAR text[8] = u"keep";
    LONG number = 42;
    // A label longer than its 8 characters and a number stored as text are not read.
    RegistrySetString(HKEY_LOCAL_MACHINE, kPhoneKey, u"Last Incoming Caller PropName", u"workplace");
    RegistrySetString(HKEY_LOCAL_MACHINE, kPhoneKey, u"Active Call Count", u"2");
    // Both readers return 0 on failure and leave their buffers as they were, which the next two
    // checks read back.
    EXPECT_EQ(ReadLastCallerPropName(text), 0);
    EXPECT_EQ(ReadActiveCallCount(&number), 0);
    EXPECT_EQ(std::u16string(text), u"keep");
    EXPECT_EQ(number, 42);
    RegistrySetString(HKEY_LOCAL_MACHINE, kPhoneKey, u"Last Incoming Caller PropName", u"w");
    // A one-letter label fits, so it is read and replaces "keep".
    EXPECT_EQ(ReadLastCallerPropName(text), 1);
    EXPECT_EQ(std::u16string(text), u"w");
}

}  // namespace
