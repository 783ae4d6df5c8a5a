// The History pane as it runs on the phone: a message that arrives shows at the top in yellow, a
// call the caller gave up on shows as missed and showing History clears the missed-call count, and
// "Delete entry" takes a call out of the phone's call log.
#include <calllogstore.h>
#include <devicetest.h>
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
        CHistoryPane& pane = main.m_historyPane;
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

    // The missed call is the selected top row: Menu, down to "Delete", the sixth item for a call
    // with a number and no name (Add to Contacts, Call, Compose SMS, Conversation history, Mark
    // All as Read, Delete), then "Delete entry", the Delete menu's first item.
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

}  // namespace
}  // namespace hostce::test
