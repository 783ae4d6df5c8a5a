// veskcontacts as it runs on the phone: loaded hidden by a bare start, shown and switched by later
// starts (each ending at once with 0), hidden by its Exit tab, started from the home screen, a page
// of it brought back from behind another program, ended by "-q"; and the Talk key beside the phone
// server: the program's only while it is in front, so Ringhost answers with Talk either way.
#include <devicetest.h>
#include <inputinjector.h>
#include <networkcalls.h>
#include <pixels.h>
#include <runningdevice.h>
#include <waituntil.h>

#include <signal.h>

#include <hostce/phonenetwork.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "contacts/contactsmainwnd.h"
#include "contacts/paneindex.h"
#include "contactsteps.h"
#include "framework/qordraw.h"
#include "framework/qorhardwarekeys.h"
#include "framework/qorpage.h"
#include "gdi/png.h"
#include "homescreen.h"
#include "pimdata/poomsession.h"
#include "ringhost/cheekguardwnd.h"
#include "shellprograms.h"

namespace hostce::test {
namespace {

using namespace ondevice;

bool ContactsShown() { return Shown("veskcontacts", kContactsClass); }
bool PhoneShown() { return Shown("phone", u"Veduv"); }
bool GuardShown() {
    for (const auto& w : Windows())
        if (w.title == u"Cheek Guard") return w.visible;
    return false;
}
bool GuardInFront() {
    for (const auto& w : Windows())
        if (w.title == u"Cheek Guard") return w.visible && w.foreground;
    return false;
}
bool CallIs(CallState state) {
    auto calls = PhoneNetworkCalls();
    return calls.size() == 1 && calls[0].state == state;
}
bool NoCalls() { return PhoneNetworkCalls().empty(); }

// What the test takes from the main window laid out and painted here, on the test's own desktop, at
// the device's screen: the tabs, and the strip above the bar where the highlight stands out of it,
// as each pane shows it.
struct Reference {
    RECT tabs[4]{};
    RECT strip{};
    std::shared_ptr<Surface> pane[3];
};

void MakeReference(Reference& ref, const std::string& dir, std::vector<int> panes = {0, 1, 2}) {
    UseScreen(kWidth, kHeight);
    QorForgetDisplayBpp();
    CQorPage::SetTemplateId(kQorContactsPageTemplate);
    {
        CContactsMainWnd main(kPaneFavorites);
        ASSERT_EQ(main.Create(kContactsTitle, nullptr, GetModuleHandleW(nullptr), kContactsClass, 0, 0, kWidth, kHeight,
                              0, WS_VISIBLE),
                  1);
        PumpMessages();
        for (int i = 0; i < 4; ++i) ref.tabs[i] = main.TabBar().m_tabs[i];
        const RECT& bar = main.TabBar().m_rect;
        ref.strip = RECT{bar.left, bar.top - CTabBar::Protrusion(), bar.right, bar.top};
        for (int pane : panes) {
            SendMessageW(main.window, kPaneSwitchMessage, WPARAM(pane), 0);
            UpdateWindow(main.window);
            PumpMessages();
            std::string path = dir + "/reference" + std::to_string(pane) + ".png";
            HDC screen = GetDC(nullptr);
            ASSERT_TRUE(SavePng(screen, path));
            ReleaseDC(nullptr, screen);
            ref.pane[pane] = LoadPng(path);
            ASSERT_TRUE(ref.pane[pane]);
        }
    }
    CQorHardwareKeys::Release();
    CPoomSession::Shutdown();
    QorForgetDisplayBpp();
}

// The pane whose highlight the phone's screen shows above the bar, -1 for none of them.
int HighlightedPane(const Reference& ref, const std::string& path) {
    if (!Sync() || !SaveDeviceScreenshot(path)) return -1;
    auto shot = LoadPng(path);
    if (!shot || shot->width != kWidth) return -1;
    for (int pane = 0; pane < 3; ++pane) {
        if (!ref.pane[pane]) continue;
        bool same = true;
        for (int y = ref.strip.top; same && y < ref.strip.bottom; ++y)
            for (int x = ref.strip.left; same && x < ref.strip.right; ++x)
                same = shot->Read(x, y) == ref.pane[pane]->Read(x, y);
        if (same) return pane;
    }
    return -1;
}

class ContactsOnTheDevice : public DeviceTest {};

TEST_F(ContactsOnTheDevice, LoadsHiddenIsShownAndSwitchedByLaterStartsAndHiddenByExit) {
    std::filesystem::create_directories(kShots);
    Reference ref;
    MakeReference(ref, device.Root(), {kPaneContacts, kPaneHistory});
    ASSERT_FALSE(HasFatalFailure());

    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    // Loaded as the phone loads it: the window is made and hidden.
    ASSERT_NE(LaunchProgram("veskcontacts"), 0);
    auto window = running.WaitForWindow(kContactsClass);
    ASSERT_TRUE(window);
    EndAtLast guard{window->processId};
    ASSERT_TRUE(Sync());
    EXPECT_FALSE(ContactsShown());

    // A later start with -h shows it on History and ends at once.
    EXPECT_EQ(StartAgain({"-h"}), 0);
    ASSERT_TRUE(WaitUntil([] { return InFront("veskcontacts", kContactsClass); }));
    EXPECT_TRUE(WaitUntil([&] { return HighlightedPane(ref, device.Root() + "/history.png") == kPaneHistory; }));
    std::filesystem::copy_file(device.Root() + "/history.png", kShots + "/contacts_device_history_480x640.png",
                               std::filesystem::copy_options::overwrite_existing);

    // Exit hides it; the same process stays.
    ASSERT_TRUE(Tap(Centre(ref.tabs[kPaneExit])));
    EXPECT_TRUE(WaitUntil([] { return !ContactsShown(); }));
    EXPECT_FALSE(ProcessGone(guard.pid));

    // -c shows Contacts with the bar's highlight there, and Enter on the bar keeps it.
    EXPECT_EQ(StartAgain({"-c"}), 0);
    ASSERT_TRUE(WaitUntil([] { return InFront("veskcontacts", kContactsClass); }));
    EXPECT_TRUE(WaitUntil([&] { return HighlightedPane(ref, device.Root() + "/contacts.png") == kPaneContacts; }));
    ASSERT_TRUE(Key(VK_RETURN));
    EXPECT_TRUE(InFront("veskcontacts", kContactsClass)) << "Enter on the shown pane's tab does not hide it";
    EXPECT_EQ(HighlightedPane(ref, device.Root() + "/contacts.png"), kPaneContacts);

    EXPECT_EQ(StartAgain({"-q"}), 0);
    EXPECT_TRUE(WaitUntil([&] { return ProcessGone(guard.pid); })) << "the program ended";
}

TEST_F(ContactsOnTheDevice, StartsFromTheHomeScreenAndItsPageComesBackFromBehindAnotherProgramUntilQuit) {
    Reference ref;
    MakeReference(ref, device.Root(), {kPaneFavorites});
    ASSERT_FALSE(HasFatalFailure());
    RunningDevice running(kTool, RunningDevice::WithShell);
    ASSERT_TRUE(running.Up());
    ASSERT_TRUE(running.WaitForShownWindow(u"DesktopExplorerWindow"));
    ASSERT_NE(LaunchProgram("veskcontacts"), 0);
    auto window = running.WaitForWindow(kContactsClass);
    ASSERT_TRUE(window);
    EndAtLast guard{window->processId};
    ASSERT_TRUE(Sync());

    // Started from its row on the home screen: Favorites.
    auto programs = BuiltShellPrograms();
    auto row = std::find_if(programs.begin(), programs.end(), [](auto& p) { return p.image == u"veskcontacts"; });
    ASSERT_NE(row, programs.end());
    auto home = Find("shell32.exe", u"DesktopExplorerWindow");
    ASSERT_TRUE(home);
    RECT rowRect = HomeScreen::RowRect(int(row - programs.begin()), kWidth, 2);
    ASSERT_TRUE(Tap(POINT{kWidth / 2, home->top + (rowRect.top + rowRect.bottom) / 2}));
    ASSERT_TRUE(WaitUntil([] { return InFront("veskcontacts", kContactsClass); }));
    EXPECT_TRUE(WaitUntil([&] { return HighlightedPane(ref, device.Root() + "/home.png") == kPaneFavorites; }));

    // About from the menu (the left soft key, then its last item).
    ASSERT_TRUE(Key(VK_F1));
    ASSERT_TRUE(running.WaitForShownWindow(u"ClassMenu"));
    ASSERT_TRUE(Sync());
    ASSERT_TRUE(Key(VK_UP));
    ASSERT_TRUE(Key(VK_RETURN));
    std::optional<DeviceWindow> about;
    ASSERT_TRUE(WaitUntil([&] { return (about = FrontPage()).has_value(); })) << "the About page in front";
    ASSERT_TRUE(Sync());
    ASSERT_TRUE(SaveDeviceScreenshot(kShots + "/contacts_device_about_480x640.png"));

    // Behind another program, a later start brings the page back to the front.
    ASSERT_NE(LaunchProgram("Codeatlas"), 0);
    ASSERT_TRUE(WaitUntil([] {
        for (const auto& w : Windows())
            if (w.program == "Codeatlas" && w.visible && w.foreground) return true;
        return false;
    }));
    EXPECT_EQ(StartAgain({"-f"}), 0);
    EXPECT_TRUE(WaitUntil([&] {
        for (const auto& w : Windows())
            if (w.handle == about->handle) return w.visible && w.foreground;
        return false;
    })) << "the page, not only the main window, came forward";

    // -q with the page open ends the program: nothing of it is left.
    EXPECT_EQ(StartAgain({"-q"}), 0);
    EXPECT_TRUE(WaitUntil([&] { return ProcessGone(guard.pid); })) << "the program ended";
    EXPECT_TRUE(WaitUntil([] {
        for (const auto& w : Windows())
            if (w.program == "veskcontacts") return false;
        return true;
    }));
}

// The phone server and the contacts program on the phone, the contacts program loaded hidden.
class TalkOnTheDevice : public DeviceTest {
protected:
    void SetUp() override {
        UseScreen(kWidth, kHeight);
        running = std::make_unique<RunningDevice>(kTool);
        ASSERT_TRUE(running->Up());
        ringhost = std::make_unique<ChildProcess>(kRinghost, std::vector<std::string>{});
        ASSERT_TRUE(running->WaitForWindow(u"ClassRinghost"));
        ASSERT_TRUE(WaitUntil([] {
            for (const auto& w : Windows())
                if (w.title == u"Cheek Guard") return true;
            return false;
        }));
        contacts = std::make_unique<ChildProcess>(kContacts, std::vector<std::string>{});
        ASSERT_TRUE(running->WaitForWindow(kContactsClass));
        ASSERT_TRUE(Sync());
    }
    void TearDown() override {
        // "-q" ends it with 0 (the device's stop would end it only after 3 s: it swallows WM_CLOSE).
        if (contacts) {
            EXPECT_EQ(StartAgain({"-q"}), 0);
            int code = -1;
            EXPECT_TRUE(contacts->WaitFor(10000, code));
            EXPECT_EQ(code, 0);
        }
        contacts.reset();
        ringhost.reset();
        running.reset();
    }
    // A call rings and is answered by the step; it ends connected under the locked guard.
    void AnsweredBy(const std::function<bool()>& answer) {
        ASSERT_TRUE(NetworkCall("+12065550100"));
        ASSERT_TRUE(WaitUntil(GuardShown)) << "Ringhost's screen came forward";
        ASSERT_TRUE(Sync());
        ASSERT_TRUE(answer());
        EXPECT_TRUE(WaitUntil([] { return CallIs(CallState::Connected); })) << "Talk reached the phone";
        EXPECT_TRUE(WaitUntil(GuardShown)) << "the guard stands over the connected call";
        ASSERT_TRUE(NetworkHangUp());
        ASSERT_TRUE(WaitUntil(NoCalls));
    }
    std::unique_ptr<RunningDevice> running;
    std::unique_ptr<ChildProcess> ringhost, contacts;
};

TEST_F(TalkOnTheDevice, LoadedHiddenItLeavesTalkToThePhoneAndToRinghostsAnswer) {
    ASSERT_TRUE(Key(VK_TTALK));
    EXPECT_TRUE(WaitUntil(PhoneShown)) << "hidden, the program leaves Talk to the phone";
    ASSERT_TRUE(Key(VK_TEND));
    ASSERT_TRUE(WaitUntil([] { return !PhoneShown(); }));
    // ANSWER presses Talk.
    const CheekGuardLayout layout = CCheekGuardWnd::Layout(kWidth, kHeight);
    AnsweredBy([&] { return Tap(Centre(layout.answer)); });
}

TEST_F(TalkOnTheDevice, InFrontItTakesTalkUntilACallBringsRinghostsScreenForward) {
    EXPECT_EQ(StartAgain({"-f"}), 0);
    ASSERT_TRUE(WaitUntil([] { return InFront("veskcontacts", kContactsClass); }));
    ASSERT_TRUE(Sync());
    ASSERT_TRUE(Key(VK_TTALK));
    EXPECT_FALSE(PhoneShown()) << "in front, Talk is the program's";
    EXPECT_TRUE(InFront("veskcontacts", kContactsClass));
    // A call arriving with it in front: Ringhost's screen comes forward, the program hears it lost
    // the front and gives Talk back, and Talk answers.
    AnsweredBy([] {
        return WaitUntil(GuardInFront) && Sync() && Key(VK_TTALK);
    });
}

}  // namespace
}  // namespace hostce::test
