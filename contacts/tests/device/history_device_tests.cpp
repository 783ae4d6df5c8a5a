// The History pane as it runs on the phone: a message that arrives shows at the top in yellow, a
// call the caller gave up on shows as missed and showing History clears the missed-call count, and
// "Delete entry" takes a call out of the phone's call log; the menu's Call and Delete entry act on
// the entry it was opened on while messages arrive beneath it; and a waiting call missed while the
// first call goes on is listed with that call once both have ended.
#include <calllogstore.h>
#include <devicetest.h>
#include <messagestore.h>
#include <inputinjector.h>
#include <pixels.h>
#include <runningdevice.h>
#include <statevalues.h>
#include <waituntil.h>

#include <signal.h>

#include <hostce/phonenetwork.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "contacts/contactsmainwnd.h"
#include "contacts/historypane.h"
#include "contacts/paneindex.h"
#include "contactsondevice.h"
#include "contactsteps.h"
#include "framework/qordraw.h"
#include "framework/qorhardwarekeys.h"
#include "framework/qorpage.h"
#include "gdi/png.h"
#include "pimdata/poomsession.h"

namespace hostce::test {
namespace {

using namespace ondevice;

// The top row's name area on the device's screen, from the program's own layout.
RECT TopRowNameArea() {
    UseScreen(kWidth, kHeight);
    QorForgetDisplayBpp();
    CQorPage::SetTemplateId(kQorContactsPageTemplate);
    RECT area{};
    {
        CContactsMainWnd main(kPaneHistory);
        if (main.Create(kContactsTitle, nullptr, GetModuleHandleW(nullptr), kContactsClass, 0, 0, kWidth, kHeight, 0,
                        WS_VISIBLE) != 1)
            return area;
        PumpMessages();
        CHistoryPane& pane = main.HistoryPane();
        int small = GetSystemMetrics(SM_CXSMICON);
        RECT row{pane.m_itemRect.left, pane.m_itemRect.top, pane.m_itemRect.right - small / 16,
                 pane.m_itemRect.top + 3 * small + 8};
        CSmsHistoryItem item(nullptr);
        area = item.NameArea(MainIconStrip(), row);
    }
    CQorHardwareKeys::Release();
    CPoomSession::Shutdown();
    QorForgetDisplayBpp();
    return area;
}

int YellowIn(const std::string& path, const RECT& area) {
    if (!Sync() || !SaveDeviceScreenshot(path)) return -1;
    auto shot = LoadPng(path);
    if (!shot || shot->width != kWidth) return -1;
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            COLORREF c = shot->Read(x, y);
            n += GetRValue(c) > 0xF0 && GetGValue(c) > 0xF0 && GetBValue(c) < 0x20 ? 1 : 0;
        }
    return n;
}

std::optional<DWORD> MissedCount() {
    return ReadDword(HKEY_CURRENT_USER, u"System\\State\\Veduv", u"Missed Call Count");
}

class HistoryOnTheDevice : public DeviceTest {};

TEST_F(HistoryOnTheDevice, NewMessagesAndMissedCallsShowAndAnEntryIsDeleted) {
    std::filesystem::create_directories(kShots);
    RECT name = TopRowNameArea();
    ASSERT_GT(name.right, name.left);

    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    ASSERT_NE(LaunchProgram("veskcontacts"), 0);
    auto window = running.WaitForWindow(kContactsClass);
    ASSERT_TRUE(window);
    EndAtLast guard{window->processId};
    EXPECT_EQ(StartAgain({"-h"}), 0);
    ASSERT_TRUE(WaitUntil(MainInFront));
    ASSERT_TRUE(Sync());

    // A message arrives: at the top, its sender in yellow, within 2 s.
    std::string shot = device.Root() + "/history.png";
    ASSERT_TRUE(ReceiveSms(u"+441234567890", u"Lunch at one?"));
    EXPECT_TRUE(WaitUntil([&] { return YellowIn(shot, name) > 10; }, 2000));
    std::filesystem::copy_file(shot, kShots + "/contacts_device_historysms_480x640.png",
                               std::filesystem::copy_options::overwrite_existing);

    // The caller gives up before the call is answered: a missed call, counted.
    ASSERT_TRUE(NetworkCall("+14255550123"));
    ASSERT_TRUE(WaitUntil([] { return PhoneNetworkCalls().size() == 1; }));
    ASSERT_TRUE(NetworkHangUp(true));
    ASSERT_TRUE(WaitUntil([] { return PhoneNetworkCalls().empty(); }));
    ASSERT_TRUE(WaitUntil([] {
        auto log = ReadCallLog();
        return !log.empty() && log[0].iom == 0 && log[0].number == u"+14255550123";
    }));
    EXPECT_TRUE(WaitUntil([] { return MissedCount().value_or(0) >= 1; }));
    // History shown again (the phone's screen took the front meanwhile): the count goes back to 0,
    // and the missed call is listed on top, no longer the message.
    EXPECT_EQ(StartAgain({"-h"}), 0);
    ASSERT_TRUE(WaitUntil(MainInFront));
    EXPECT_TRUE(WaitUntil([] { return MissedCount().value_or(1) == 0; }));
    EXPECT_TRUE(WaitUntil([&] { return YellowIn(shot, name) == 0; }));
    std::filesystem::copy_file(shot, kShots + "/contacts_device_historymissed_480x640.png",
                               std::filesystem::copy_options::overwrite_existing);

    // The message stayed chosen as the call came in above it: Up chooses the call (a first Up takes
    // the keys from the tab bar when it has them, a second one at the top row changes nothing). Then
    // Menu, down to "Delete", the sixth item for a call
    // with a number and no name (Add to Contacts, Call, Compose SMS, Conversation history, Mark
    // All as Read, Delete), then "Delete entry", the Delete menu's first item.
    ASSERT_TRUE(Key(VK_UP));
    ASSERT_TRUE(Key(VK_UP));
    ASSERT_TRUE(Key(VK_F1));
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(Key(VK_DOWN));
    ASSERT_TRUE(Key(VK_RETURN));
    ASSERT_TRUE(WaitUntil(MenuShown));
    ASSERT_TRUE(Key(VK_RETURN));
    EXPECT_TRUE(WaitUntil([] {
        for (const auto& call : ReadCallLog())
            if (call.number == u"+14255550123") return false;
        return true;
    }));

    EXPECT_EQ(StartAgain({"-q"}), 0);
    EXPECT_TRUE(WaitUntil([&] { return ProcessGone(guard.pid); }));
}

int64_t UtcNow() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return int64_t((uint64_t(now.dwHighDateTime) << 32) | now.dwLowDateTime);
}

bool Logged(const std::u16string& number) {
    for (const auto& call : ReadCallLog())
        if (call.number == number) return true;
    return false;
}

bool InInbox(const std::u16string& sender) {
    for (const auto& message : SmsInFolder(kInbox))
        if (message.sender == sender) return true;
    return false;
}

// The menu is opened on the selected missed call; a message arrives while it is open and lands on
// top. "Call" dials the missed caller, and "Delete entry" deletes the missed call, not the message
// the user never saw.
TEST_F(HistoryOnTheDevice, TheMenuActsOnTheEntryItWasOpenedOnWhileMessagesArrive) {
    int64_t minute = 600000000LL, now = UtcNow();
    PutReceivedSms(u"+15550007", u"older", now - 10 * minute);
    LoggedCall missed;
    missed.start = now - 5 * minute;
    missed.end = missed.start;
    missed.iom = 0;
    missed.connected = false;
    missed.number = u"+15550002";
    PutCall(missed);

    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    ASSERT_NE(LaunchProgram("veskcontacts"), 0);
    auto window = running.WaitForWindow(kContactsClass);
    ASSERT_TRUE(window);
    EndAtLast guard{window->processId};
    EXPECT_EQ(StartAgain({"-h"}), 0);
    ASSERT_TRUE(WaitUntil(MainInFront));
    ASSERT_TRUE(Sync());

    // The menu of a call listed without a name: Add to Contacts, Call, ..., Delete (the sixth).
    ASSERT_TRUE(OpenMenuWith(VK_F2));
    ASSERT_TRUE(ReceiveSms(u"+15550008", u"just arrived"));
    ASSERT_TRUE(Sync());
    ASSERT_TRUE(Key(VK_DOWN));
    ASSERT_TRUE(Key(VK_RETURN));
    ASSERT_TRUE(WaitUntil([] { return PhoneNetworkCalls().size() == 1; }));
    std::vector<PhoneCall> calls = PhoneNetworkCalls();
    EXPECT_FALSE(calls[0].incoming);
    EXPECT_EQ(calls[0].number, u"+15550002");
    ASSERT_TRUE(NetworkHangUp());
    ASSERT_TRUE(WaitUntil([] { return PhoneNetworkCalls().empty(); }));

    // Back on History (the phone's screen took the front), the missed call still chosen: the same
    // over another arriving message with Delete and "Delete entry".
    EXPECT_EQ(StartAgain({"-h"}), 0);
    ASSERT_TRUE(WaitUntil(MainInFront));
    ASSERT_TRUE(Sync());
    ASSERT_TRUE(OpenMenuWith(VK_F2));
    ASSERT_TRUE(ReceiveSms(u"+15550009", u"arrived too"));
    ASSERT_TRUE(Sync());
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(Key(VK_DOWN));
    ASSERT_TRUE(Key(VK_RETURN));
    ASSERT_TRUE(WaitUntil(MenuShown));
    ASSERT_TRUE(Key(VK_RETURN));
    EXPECT_TRUE(WaitUntil([] {
        for (const auto& call : ReadCallLog())
            if (call.number == u"+15550002" && call.iom == 0) return false;
        return true;
    }));
    ASSERT_TRUE(Sync());
    EXPECT_TRUE(InInbox(u"+15550009"));
    EXPECT_TRUE(InInbox(u"+15550008"));
    EXPECT_TRUE(InInbox(u"+15550007"));

    EXPECT_EQ(StartAgain({"-q"}), 0);
    EXPECT_TRUE(WaitUntil([&] { return ProcessGone(guard.pid); }));
}

// The History list on the program's own main window on the test's desktop, over the same stores:
// what the device's screen must show there.
std::shared_ptr<Surface> ReferenceList(const std::string& path, RECT& list, int& rows) {
    UseScreen(kWidth, kHeight);
    QorForgetDisplayBpp();
    CQorPage::SetTemplateId(kQorContactsPageTemplate);
    std::shared_ptr<Surface> shot;
    {
        CContactsMainWnd main(kPaneHistory);
        if (main.Create(kContactsTitle, nullptr, GetModuleHandleW(nullptr), kContactsClass, 0, 0, kWidth, kHeight, 0,
                        WS_VISIBLE) == 1) {
            PumpMessages();
            SendMessageW(main.window, kPaneSwitchMessage, kPaneHistory, 0);
            InvalidateRect(main.window, nullptr, FALSE);
            UpdateWindow(main.window);
            PumpMessages();
            list = main.HistoryPane().m_listRect;
            rows = main.HistoryPane().GetCount();
            HDC screen = GetDC(nullptr);
            if (SavePng(screen, path)) shot = LoadPng(path);
            ReleaseDC(nullptr, screen);
        }
    }
    CQorHardwareKeys::Release();
    CPoomSession::Shutdown();
    QorForgetDisplayBpp();
    return shot;
}

// A call is answered, a second one waits and its caller gives up, then the first call ends: the
// call log holds both (the first logged last, though it began first), and History lists both.
TEST_F(HistoryOnTheDevice, AWaitingCallMissedDuringACallIsListedWithThatCall) {
    std::filesystem::create_directories(kShots);
    // The test's own desktop is made first, so that its reference never joins the device's.
    RECT list{};
    int rows = -1;
    ASSERT_TRUE(ReferenceList(device.Root() + "/empty.png", list, rows));
    EXPECT_EQ(rows, 0);
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    ASSERT_NE(LaunchProgram("veskcontacts"), 0);
    auto window = running.WaitForWindow(kContactsClass);
    ASSERT_TRUE(window);
    EndAtLast guard{window->processId};
    EXPECT_EQ(StartAgain({"-h"}), 0);
    ASSERT_TRUE(WaitUntil(MainInFront));
    ASSERT_TRUE(Sync());

    ASSERT_TRUE(NetworkCall("+15550031"));
    ASSERT_TRUE(WaitUntil([] { return PhoneNetworkCalls().size() == 1; }));
    ASSERT_EQ(PhoneNetworkAction(PhoneAction::Answer), PhoneResult::Ok);
    ASSERT_TRUE(NetworkCall("+15550032"));
    ASSERT_TRUE(WaitUntil([] { return PhoneNetworkCalls().size() == 2; }));
    int first = 0, waiting = 0;
    for (const PhoneCall& call : PhoneNetworkCalls()) (call.number == u"+15550031" ? first : waiting) = call.id;
    ASSERT_EQ(PhoneNetworkAction(PhoneAction::HangupRemote, waiting), PhoneResult::Ok);
    ASSERT_TRUE(WaitUntil([] { return Logged(u"+15550032"); }));
    ASSERT_TRUE(Sync());
    ASSERT_EQ(PhoneNetworkAction(PhoneAction::Hangup, first), PhoneResult::Ok);
    ASSERT_TRUE(WaitUntil([] { return Logged(u"+15550031") && PhoneNetworkCalls().empty(); }));

    EXPECT_EQ(StartAgain({"-h"}), 0);
    ASSERT_TRUE(WaitUntil(MainInFront));
    auto reference = ReferenceList(kShots + "/contacts_device_historywaiting_reference.png", list, rows);
    ASSERT_TRUE(reference);
    ASSERT_EQ(rows, 2);
    std::string shot = device.Root() + "/waiting.png";
    EXPECT_TRUE(WaitUntil([&] {
        auto screen = DeviceShot(shot);
        return screen && SameIn(*screen, *reference, list);
    }));
    std::filesystem::copy_file(shot, kShots + "/contacts_device_historywaiting_480x640.png",
                               std::filesystem::copy_options::overwrite_existing);

    EXPECT_EQ(StartAgain({"-q"}), 0);
    EXPECT_TRUE(WaitUntil([&] { return ProcessGone(guard.pid); }));
}

}  // namespace
}  // namespace hostce::test
