// The History pane's windows on the phone: a tapped unread message opens the SMS window, which
// marks it read (the phone's unread count falls) and answers through the messaging program; a
// tapped call opens Call Details, whose Call dials the number.
#include <calllogstore.h>
#include <devicetest.h>
#include <inputinjector.h>
#include <messagestore.h>
#include <pixels.h>
#include <runningdevice.h>
#include <waituntil.h>

#include <hostce/phonenetwork.h>
#include <hostce/snapi.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "contacts/contactsmainwnd.h"
#include "contacts/paneindex.h"
#include "contactsteps.h"
#include "framework/qorhardwarekeys.h"
#include "framework/qorpage.h"
#include "gdi/png.h"
#include "pimdata/poomsession.h"

namespace hostce::test {
namespace {

using namespace ondevice;

constexpr char16_t kStranger[] = u"+14255550177";
constexpr char16_t kCaller[] = u"+14255550100";

DWORD UnreadCount() {
    DWORD count = 0;
    RegistryGetDWORD(HKEY_CURRENT_USER, u"System\\State\\Messages\\SMS\\Unread", u"Count", &count);
    return count;
}

int64_t Now() {
    SYSTEMTIME t{};
    GetSystemTime(&t);
    FILETIME f{};
    SystemTimeToFileTime(&t, &f);
    return int64_t((uint64_t(f.dwHighDateTime) << 32) | f.dwLowDateTime);
}

// The History rows as the program lays them out at the device's screen, from its own main window
// on the test's desktop over the same stores.
struct Rows {
    RECT row[2]{};
};
void HistoryRows(Rows& rows) {
    UseScreen(kWidth, kHeight);
    QorForgetDisplayBpp();
    CQorPage::SetTemplateId(kQorContactsPageTemplate);
    {
        CContactsMainWnd main(kPaneHistory);
        ASSERT_EQ(main.Create(kContactsTitle, nullptr, GetModuleHandleW(nullptr), kContactsClass, 0, 0, kWidth, kHeight,
                              0, WS_VISIBLE),
                  1);
        PumpMessages();
        CHistoryPane& pane = main.HistoryPane();
        ASSERT_EQ(pane.GetCount(), 2);
        for (int i = 0; i < 2; ++i) {
            int top = pane.m_itemRect.top + pane.ItemTop(i) - pane.m_offset;
            rows.row[i] = RECT{pane.m_itemRect.left, top, pane.m_itemRect.right, top + pane.ItemHeight(i)};
        }
    }
    CQorHardwareKeys::Release();
    CPoomSession::Shutdown();
    QorForgetDisplayBpp();
}

// Yellow pixels (an unread message's sender) in the rectangle of the screenshot.
int YellowIn(const std::string& path, const RECT& r) {
    auto shot = LoadPng(path);
    if (!shot) return -1;
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            COLORREF c = shot->Read(x, y);
            n += GetRValue(c) > 0xE0 && GetGValue(c) > 0xE0 && GetBValue(c) < 0x40 ? 1 : 0;
        }
    return n;
}

class HistoryWindowsOnTheDevice : public DeviceTest {};

TEST_F(HistoryWindowsOnTheDevice, AMessageIsReadAndAnsweredAndACallIsCalledBack) {
    std::filesystem::create_directories(kShots);
    int64_t now = Now();
    PutCall({.start = now - 600 * 10000000LL, .end = now - 540 * 10000000LL, .number = kCaller, .name = u"Adams, Ann"});
    PutReceivedSms(kStranger, u"Are you home yet?", now - 60 * 10000000LL);
    Rows rows;
    HistoryRows(rows);
    ASSERT_FALSE(HasFatalFailure());

    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    ChildProcess contacts(kContacts, {"-h"});
    ASSERT_TRUE(running.WaitForShownWindow(kContactsClass));
    ASSERT_TRUE(WaitUntil(MainInFront));
    ASSERT_TRUE(Sync());
    const std::string before = device.Root() + "/before.png";
    ASSERT_TRUE(SaveDeviceScreenshot(before));
    EXPECT_GT(YellowIn(before, rows.row[0]), 0) << "the unread sender shows in yellow";
    DWORD unread = UnreadCount();
    ASSERT_GE(unread, 1u);

    // The message: opened, read, answered.
    ASSERT_TRUE(Tap(POINT{kWidth / 2, (rows.row[0].top + rows.row[0].bottom) / 2}));
    auto sms = FrontPage();
    ASSERT_TRUE(WaitUntil([&] { return (sms = FrontPage()).has_value(); })) << "the SMS window came up";
    EXPECT_TRUE(WaitUntil([&] { return UnreadCount() == unread - 1; }));
    ASSERT_TRUE(Sync());
    ASSERT_TRUE(SaveDeviceScreenshot(kShots + "/contacts_device_smsmessage_480x640.png"));
    ASSERT_TRUE(Key(VK_F2));
    ASSERT_TRUE(WaitUntil(MenuShown));
    ASSERT_TRUE(Key(VK_RETURN));  // its first item, SMS Reply
    EXPECT_TRUE(WaitUntil([&] { return TmailLog(device.Root()).find("+14255550177") != std::string::npos; }))
        << TmailLog(device.Root());
    ASSERT_TRUE(WaitUntil(MainInFront)) << "the reply ends the window";
    ASSERT_TRUE(Sync());
    const std::string after = device.Root() + "/after.png";
    // The messaging program may come forward over the History pane; the pane is looked at once it
    // is in front again.
    ASSERT_TRUE(WaitUntil([&] { return MainInFront() && Sync() && SaveDeviceScreenshot(after); }));
    EXPECT_EQ(YellowIn(after, rows.row[0]), 0) << "back in History the message reads as read";

    // The call: its details, then Call. Taps are ignored for a moment after the menu closed, so
    // the tap is given again until the window is up.
    std::optional<DeviceWindow> details;
    ASSERT_TRUE(WaitUntil([&] {
        if (!Tap(POINT{kWidth / 2, (rows.row[1].top + rows.row[1].bottom) / 2})) return false;
        return WaitUntil([&] { return (details = FrontPage()).has_value(); }, 1500);
    })) << "Call Details came up";
    EXPECT_NE(details->handle, sms->handle);
    ASSERT_TRUE(Sync());
    ASSERT_TRUE(SaveDeviceScreenshot(kShots + "/contacts_device_calldetails_480x640.png"));
    ASSERT_TRUE(Key(VK_F2));
    ASSERT_TRUE(WaitUntil(MenuShown));
    ASSERT_TRUE(Key(VK_RETURN));  // Call, the first item of a named caller's menu
    EXPECT_TRUE(WaitUntil([] {
        auto calls = PhoneNetworkCalls();
        return calls.size() == 1 && !calls[0].incoming && calls[0].number == kCaller;
    })) << "the phone dials the caller";
    ASSERT_TRUE(NetworkHangUp());
    EXPECT_TRUE(WaitUntil([] { return PhoneNetworkCalls().empty(); }));

    ChildProcess quit(kContacts, {"-q"});
    int code = -1;
    EXPECT_TRUE(quit.WaitFor(10000, code));
    EXPECT_TRUE(contacts.WaitFor(10000, code));
    EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace hostce::test
