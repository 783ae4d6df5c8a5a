// The call, message and signal commands: in this process on a temporary device, and as the device
// CLI in its own processes while this program watches the state values through the broker.
#include <calllogstore.h>
#include <devicetest.h>
#include <gtest/gtest.h>
#include <hostce/snapi.h>
#include <hostce/win.h>
#include <statevalues.h>

#include <chrono>
#include <sstream>

#include "commandoutcome.h"
#include "phonecallcommand.h"
#include "phonecommand.h"

using namespace hostce::test;

namespace {

using clitest::Outcome;

// Runs the call command in this process on the fixture's device; calls, messages and state values
// carry over from one Cli call to the next within a test.
Outcome Cli(std::vector<std::string> args) {
    return clitest::Capture([&](std::ostream& out, std::ostream& err) { return RunPhoneCallCommand(args, out, err); });
}

// The key under HKLM that holds the phone's state values read by this file's checks and by the
// watcher.
constexpr char16_t kPhoneKey[] = u"System\\State\\Veduv";

using PhoneCallCommand = DeviceTest;

// dial puts the connected call 1 on hold and adds call 2, still dialing. The plain hangup that
// follows ends call 2, so hold then finds call 1 held and brings it back to connected. Once hangup
// --remote has ended call 1, another hangup has no call to end and gives 1.
TEST_F(PhoneCallCommand, ACallRingsIsAnsweredAndEndsInTheCallLog) {
    Outcome rang = Cli({"call", "+14255550123", "--name", "Ann Lee"});
    EXPECT_EQ(rang.rc, 0);
    EXPECT_EQ(rang.out, "1 incoming ringing +14255550123 (Ann Lee)\n");
    EXPECT_EQ(Cli({"answer"}).out, "answer: call 1 +14255550123\n1 incoming connected +14255550123 (Ann Lee)\n");
    EXPECT_EQ(Cli({"dial", "+14255550999"}).out,
              "1 incoming held +14255550123 (Ann Lee)\n2 outgoing dialing +14255550999\n");
    EXPECT_EQ(Cli({"hangup"}).rc, 0);
    EXPECT_EQ(Cli({"hold"}).out, "hold: call 1 +14255550123\n1 incoming connected +14255550123 (Ann Lee)\n");
    EXPECT_EQ(Cli({"hangup", "--remote"}).out, "hangup: call 1 +14255550123\n(no calls)\n");
    EXPECT_EQ(Cli({"hangup"}).rc, 1);
    // The call log has the answered incoming call and the outgoing call that was hung up before it
    // connected, with the caller's name after the number.
    Outcome log = Cli({"calllog"});
    EXPECT_EQ(log.rc, 0);
    EXPECT_NE(log.out.find(" incoming connected "), std::string::npos) << log.out;
    EXPECT_NE(log.out.find(" outgoing not connected "), std::string::npos) << log.out;
    EXPECT_NE(log.out.find("+14255550123 Ann Lee\n"), std::string::npos) << log.out;
}

// The radio is switched off by the phone command on the same device; with it off, both a ringing
// call and a dialled call are refused with 1.
TEST_F(PhoneCallCommand, ACallIsRefusedWhileTheRadioIsOffAndBadWordsAreUsageErrors) {
    std::ostringstream out, err;
    ASSERT_EQ(RunPhoneCommand({"radio", "off"}, out, err), 0);
    Outcome refused = Cli({"call", "+14255550123"});
    EXPECT_EQ(refused.rc, 1);
    EXPECT_EQ(refused.err, "vesk-device: the phone's radio is off\n");
    EXPECT_EQ(Cli({"dial", "+14255550123"}).rc, 1);
    // Each one is a usage error: no number, a letter in the number, a late-oid that is not a
    // number, --name with no value, a battery above 100, a negative signal, an empty operator, a
    // message with no text, and an extra word after answer.
    for (std::vector<std::string> bad : std::vector<std::vector<std::string>>{{"call"},
                                                                              {"call", "42x"},
                                                                              {"call", "+1", "--late-oid", "soon"},
                                                                              {"call", "+1", "--name"},
                                                                              {"battery", "101"},
                                                                              {"signal", "-3"},
                                                                              {"operator", ""},
                                                                              {"sms", "+1"},
                                                                              {"answer", "now"}}) {
        EXPECT_EQ(Cli(bad).rc, 2) << bad[0];
    }
}

// The limit counts UTF-16 units, not bytes or characters. é (two bytes) is one unit, so 1600 of
// them fit. The four-byte character is a surrogate pair, two units, so 800 fit and 801 give 1602.
TEST_F(PhoneCallCommand, AMessageIsCountedInUtf16UnitsUpToItsLimit) {
    auto repeat = [](const std::string& piece, int times) {
        std::string text;
        for (int i = 0; i < times; ++i) text += piece;
        return text;
    };
    const std::string accented = "\xc3\xa9", outsideTheBmp = "\xf0\x9f\x93\x9e";  // two and four bytes
    struct Case {
        std::string text;
        int rc;
        std::string err;
    } cases[] = {
        {repeat(accented, 1600), 0, ""},
        {repeat(outsideTheBmp, 800), 0, ""},
        {repeat("a", 1601), 2, "vesk-device: a message holds at most 1600 UTF-16 units; this one has 1601\n"},
        {repeat(outsideTheBmp, 801), 2, "vesk-device: a message holds at most 1600 UTF-16 units; this one has 1602\n"},
    };
    for (const auto& c : cases) {
        Outcome got = Cli({"sms", "+14255550123", c.text});
        EXPECT_EQ(got.rc, c.rc) << c.text.size();
        EXPECT_EQ(got.err, c.err);
    }
    // Only the two accepted messages raise the unread count; the two refused ones add nothing.
    EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, u"System\\State\\Messages\\SMS\\Unread", u"Count"), 2u);
}

TEST_F(PhoneCallCommand, MessagesAndSignalsReachTheStateValues) {
    EXPECT_EQ(Cli({"sms", "+14255550123", "Call me"}).rc, 0);
    EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, u"System\\State\\Messages\\SMS\\Unread", u"Count"), 1u);
    EXPECT_EQ(Cli({"battery", "20"}).out, "battery: 20%\n");
    // The test reads the battery percentage from the bits above 16 of Main (20 << 16 shifts back
    // to 20); value_or(0) makes a missing value fail the comparison.
    EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, u"System\\State\\Battery", u"Main").value_or(0) >> 16, 20u);
    EXPECT_EQ(Cli({"signal", "7"}).rc, 0);
    EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, kPhoneKey, u"Signal Strength Raw"), 7u);
    EXPECT_EQ(Cli({"operator", "Other Net"}).rc, 0);
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kPhoneKey, u"Current Operator Name"), u"Other Net");
}

// A program on the device watching the phone's values, as the phone server does.
class PhoneCallCli : public DeviceTest {
protected:
    // A hidden 1x1 popup window receives the notifications. Each watched value gets its own
    // message number, 1524 to 1527, so the order of notes shows which value changed when. notes is
    // static, so it is cleared before each test.
    void SetUp() override {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = u"PhoneCallCliWatcher";
        RegisterClassW(&wc);
        window = CreateWindowExW(0, wc.lpszClassName, u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        notes.clear();
        Watch(u"Status", 1524);
        Watch(u"Incoming Caller Number", 1525);
        Watch(u"Active Call Count", 1526);
        Watch(u"Incoming Caller OID", 1527);
    }
    void TearDown() override {
        // The notification handles are closed before the window they post to is destroyed.
        for (HREGNOTIFY h : handles) RegistryCloseNotification(h);
        DestroyWindow(window);
    }
    void Watch(const char16_t* value, UINT message) {
        HREGNOTIFY h = nullptr;
        // Each change of the value posts the message to window; the handle is kept so that
        // TearDown can close it.
        ASSERT_EQ(RegistryNotifyWindow(HKEY_LOCAL_MACHINE, kPhoneKey, value, window, message, 0, nullptr, &h), S_OK);
        handles.push_back(h);
    }
    // Waits until count notes came (the deadline only keeps a broken build from hanging).
    std::vector<std::pair<UINT, WPARAM>> Take(size_t count) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Waits up to a second for input, then dispatches every pending message to Proc, until
        // count notes have arrived or the deadline passes; fewer than count may be returned.
        while (notes.size() < count && std::chrono::steady_clock::now() < deadline) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 1000, QS_ALLINPUT);
            MSG msg{};
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        }
        std::vector<std::pair<UINT, WPARAM>> taken;
        // The swap empties notes, so the next Take counts only notes that come after this one.
        taken.swap(notes);
        return taken;
    }
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
        // A window procedure gets no object, so the notes are static. Messages below WM_USER, such
        // as those of window creation, are skipped; the expectations read wParam as the value that
        // was written.
        if (m >= WM_USER) notes.push_back({m, w});
        return DefWindowProcW(h, m, w, l);
    }

    HWND window = nullptr;
    std::vector<HREGNOTIFY> handles;
    static inline std::vector<std::pair<UINT, WPARAM>> notes;
};

TEST_F(PhoneCallCli, AWatcherSeesTheCallerBeforeTheIncomingBitAndTheLogHasTheCall) {
    // --late-oid 0 makes the contact note come last, after the incoming bit, rather than with the
    // caller's number.
    ASSERT_EQ(RunChild(VESK_DEVICE_TOOL, {"call", "+14255550123", "--late-oid", "0"}), 0);
    using Notes = std::vector<std::pair<UINT, WPARAM>>;
    // Number, unknown contact, count, the incoming bit; then the contact (none matches: 0).
    EXPECT_EQ(Take(5), (Notes{{1525, 0}, {1527, 0xFFFFFFFF}, {1526, 1}, {1524, 0x10000}, {1527, 0}}));
    ASSERT_EQ(RunChild(VESK_DEVICE_TOOL, {"answer"}), 0);
    // Answering gives exactly these three notes, Status first.
    EXPECT_EQ(Take(3), (Notes{{1524, 0x20000000}, {1525, 0}, {1527, 0}}));
    ASSERT_EQ(RunChild(VESK_DEVICE_TOOL, {"hangup"}), 0);
    // On hangup the call count drops to 0 before Status is cleared.
    EXPECT_EQ(Take(2), (Notes{{1526, 0}, {1524, 0}}));
    auto log = ReadCallLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].number, u"+14255550123");
    EXPECT_TRUE(log[0].connected);

    // A message sent by the CLI in its own process reaches the same HKCU count as one sent in this
    // process.
    ASSERT_EQ(RunChild(VESK_DEVICE_TOOL, {"sms", "+14255550123", "Call me back"}), 0);
    EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, u"System\\State\\Messages\\SMS\\Unread", u"Count"), 1u);
}

}  // namespace
