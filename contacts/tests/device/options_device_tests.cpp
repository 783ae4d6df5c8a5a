// The Options page on the phone: a colour scheme chosen there restyles the running program (the tab
// bar's mark turns red, and green again equals a fresh green start), and the two registrations put
// the program behind the home screen's Contacts button and its today item, and taken back leave the
// phone's own values.
#include <statevalues.h>

#include <hostce/reg.h>

#include <cstring>
#include <filesystem>

#include "contacts/tabbar.h"
#include "contactsondevice.h"
#include "framework/qortheme.h"
#include "homescreen.h"

namespace hostce::test {
namespace {

using namespace ondevice;

constexpr WCHAR kToday113[] = u"Software\\Microsoft\\Today\\Keys\\113";
constexpr WCHAR kHandlerKey[] = u"Software\\Microsoft\\Shell\\Rai\\:MSCONTACTS";

// A value as stored: its type and text (or its DWORD); none when it is missing.
struct Stored {
    DWORD type = 0;
    std::u16string text;
    DWORD number = 0;
    bool operator==(const Stored&) const = default;
};
std::optional<Stored> Read(HKEY root, const WCHAR* path, const WCHAR* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, 0, &key) != ERROR_SUCCESS) return std::nullopt;
    BYTE data[1024]{};
    DWORD type = 0, size = sizeof(data);
    LONG result = RegQueryValueExW(key, name, nullptr, &type, data, &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS) return std::nullopt;
    Stored s{type, u"", 0};
    if (type == REG_DWORD)
        std::memcpy(&s.number, data, sizeof(DWORD));
    else
        s.text = std::u16string(reinterpret_cast<const char16_t*>(data), size / 2).c_str();
    return s;
}
std::optional<Stored> Text(const std::u16string& text) { return Stored{REG_SZ, text, 0}; }

class OptionsOnTheDevice : public DeviceTest {
protected:
    void SetUp() override {
        std::filesystem::create_directories(kShots);
        // The test's own desktop first; the two schemes' pictures of the main window on Contacts.
        green = MakeReference(device.Root() + "/green.png", kPaneContacts);
        // Without a stored scheme the main window keeps the one in force.
        QorSetThemeIndex(kQorRed);
        red = MakeReference(device.Root() + "/red.png", kPaneContacts);
        QorSetThemeIndex(kQorGreen);
        favorites = MakeReference(device.Root() + "/favorites.png", kPaneFavorites);
        ASSERT_TRUE(green.screen && red.screen && favorites.screen);
        // Where the two differ at the top right corner of the shown tab: its mark.
        const RECT& tab = green.tabs[kPaneContacts];
        for (int y = tab.top - 12; y < tab.top + 12 && probe.x < 0; ++y)
            for (int x = tab.right - 1; x > tab.right - 24 && probe.x < 0; --x)
                if (green.screen->Read(x, y) != red.screen->Read(x, y)) probe = POINT{x, y};
        ASSERT_GE(probe.x, 0) << "the mark tells the schemes apart";
        running = std::make_unique<RunningDevice>(kTool, RunningDevice::WithShell);
        ASSERT_TRUE(running->Up());
        ASSERT_TRUE(running->WaitForShownWindow(kHomeScreenClass));
    }
    void TearDown() override {
        QuitContacts(contacts);
        contacts.reset();
        running.reset();
    }

    // The program started on Contacts, in front.
    void StartOnContacts() {
        contacts = std::make_unique<ChildProcess>(kContacts, std::vector<std::string>{"-c"});
        ASSERT_TRUE(WaitUntil(MainInFront));
    }
    // Options from the main menu: the menu's third item from the end.
    bool OpenOptions() {
        if (!OpenMenuWith(VK_F1)) return false;
        for (int i = 0; i < 3; ++i)
            if (!Key(VK_UP)) return false;
        return Key(VK_RETURN) && WaitUntil(PageInFront) && Sync();
    }
    // On the page: the row steps down from the one selected, its choice menu, the value steps down
    // from the menu's first value.
    bool Choose(int rowSteps, int valueSteps) {
        for (int i = 0; i < rowSteps; ++i)
            if (!Key(VK_DOWN)) return false;
        if (!OpenMenuWith(VK_RETURN)) return false;
        for (int i = 0; i < valueSteps; ++i)
            if (!Key(VK_DOWN)) return false;
        return Key(VK_RETURN) && running->WaitForNoWindow(u"ClassMenu") && Sync();
    }
    COLORREF Probe(const std::string& name) {
        auto shot = DeviceShot(device.Root() + "/" + name + ".png");
        return shot ? shot->Read(probe.x, probe.y) : COLORREF(-1);
    }
    // The pane the main window shows, by the mark on its tab: -1 for neither of the two known.
    int ShownPane(const std::string& name) {
        auto shot = DeviceShot(kShots + "/contacts_device_" + name + "_480x640.png");
        if (!shot) return -1;
        POINT onFavorites{probe.x - (green.tabs[kPaneContacts].right - green.tabs[kPaneFavorites].right), probe.y};
        bool contactsMarked = shot->Read(probe.x, probe.y) == green.screen->Read(probe.x, probe.y);
        bool favoritesMarked =
            shot->Read(onFavorites.x, onFavorites.y) == favorites.screen->Read(onFavorites.x, onFavorites.y);
        if (contactsMarked && !favoritesMarked) return kPaneContacts;
        if (favoritesMarked && !contactsMarked) return kPaneFavorites;
        return -1;
    }
    // Hidden by its Exit tab, then started again by a tap on the home screen.
    bool HideThenTap(const RECT& rect) {
        // A tap within the tab bar's guard after a glide (the glide that showed the pane) is only a
        // repaint, as the user's would be: Exit is tapped again until the program hides.
        auto hidden = [] {
            auto w = FindDeviceWindow("veskcontacts", kContactsClass);
            return w && !w->visible;
        };
        bool gone = false;
        for (int tries = 0; tries < 20 && !gone; ++tries) {
            if (!Tap(Centre(green.tabs[kPaneExit]))) return false;
            gone = WaitUntil(hidden, 1000);
        }
        if (!gone) return false;
        auto home = FindDeviceWindow("shell32.exe", kHomeScreenClass);
        return home && Tap(POINT{Centre(rect).x, home->top + Centre(rect).y}) && WaitUntil(MainInFront);
    }

    Reference green, red, favorites;
    POINT probe{-1, -1};
    std::unique_ptr<RunningDevice> running;
    std::unique_ptr<ChildProcess> contacts;
};

TEST_F(OptionsOnTheDevice, ASchemeRestylesTheProgramAndGreenAgainIsAFreshGreenStart) {
    ASSERT_NO_FATAL_FAILURE(StartOnContacts());
    const COLORREF freshGreen = Probe("fresh");
    EXPECT_EQ(freshGreen, green.screen->Read(probe.x, probe.y));

    // Red, the first row's sixth value; Ok.
    ASSERT_TRUE(OpenOptions());
    ASSERT_TRUE(Choose(0, 5));
    ASSERT_TRUE(Key(VK_F1));
    ASSERT_TRUE(WaitUntil(MainInFront));
    EXPECT_EQ(Read(HKEY_CURRENT_USER, kQorContactsKey, u"ColorScheme"), (Stored{REG_DWORD, u"", 5}));
    EXPECT_TRUE(WaitUntil([&] { return Probe("red") == red.screen->Read(probe.x, probe.y); })) << "the mark is red";
    ASSERT_TRUE(SaveDeviceScreenshot(kShots + "/contacts_device_red_480x640.png"));
    // Green again, the second value: as a fresh green start.
    ASSERT_TRUE(OpenOptions());
    ASSERT_TRUE(Choose(0, 1));
    ASSERT_TRUE(Key(VK_F1));
    ASSERT_TRUE(WaitUntil(MainInFront));
    EXPECT_TRUE(WaitUntil([&] { return Probe("green") == freshGreen; }));
}

TEST_F(OptionsOnTheDevice, TheRegistrationsPutTheProgramBehindTheHomeScreenAndTakenBackLeaveThePhonesValues) {
    const auto freshHandler = Read(HKEY_LOCAL_MACHINE, kHandlerKey, u"1");
    ASSERT_EQ(freshHandler, Text(kFreshContactsCommand));
    ASSERT_NO_FATAL_FAILURE(StartOnContacts());

    // Both registrations on ("On" is each menu's first value); Ok, and the soft-reset notice.
    ASSERT_TRUE(OpenOptions());
    ASSERT_TRUE(Choose(1, 0));
    ASSERT_TRUE(Choose(1, 0));
    ASSERT_TRUE(Key(VK_F1));
    ASSERT_TRUE(WaitUntil(PageInFront));
    ASSERT_TRUE(Key(VK_F1));
    ASSERT_TRUE(WaitUntil(MainInFront));
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, kHandlerKey, u"1"), Text(u"\"\\windows\\veskcontacts.exe\" -c"));
    EXPECT_EQ(Read(HKEY_CURRENT_USER, kToday113, u"Open"), Text(u"\"\\windows\\veskcontacts.exe\""));

    // The home screen's Contacts button opens the program on Contacts, its today item on Favorites.
    auto home = FindDeviceWindow("shell32.exe", kHomeScreenClass);
    ASSERT_TRUE(home);
    const int homeWidth = home->right - home->left, homeHeight = home->bottom - home->top;
    ASSERT_TRUE(HideThenTap(HomeScreen::ContactsButtonRect(homeWidth, homeHeight, 2)));
    EXPECT_TRUE(WaitUntil([&] { return ShownPane("button") == kPaneContacts; }));
    std::vector<ShellProgram> programs = BuiltShellPrograms();
    auto items = HomeScreen::ReadTodayItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].caption, u"Favorites");
    ASSERT_TRUE(HideThenTap(HomeScreen::TodayRowRect(0, int(programs.size()), homeWidth, 2)));
    EXPECT_TRUE(WaitUntil([&] { return ShownPane("today") == kPaneFavorites; }));

    // Both off ("Off" the second value): the keys are a fresh phone's again.
    ASSERT_TRUE(OpenOptions());
    ASSERT_TRUE(Choose(1, 1));
    ASSERT_TRUE(Choose(1, 1));
    ASSERT_TRUE(Key(VK_F1));
    ASSERT_TRUE(WaitUntil(PageInFront));
    ASSERT_TRUE(Key(VK_F1));
    ASSERT_TRUE(WaitUntil(MainInFront));
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, kHandlerKey, u"1"), freshHandler);
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, kHandlerKey, u"VeskLocation"), std::nullopt);
    EXPECT_EQ(Read(HKEY_CURRENT_USER, kToday113, nullptr), Text(u"Contacts"));
    EXPECT_EQ(Read(HKEY_CURRENT_USER, kToday113, u"Open"), Text(u":MSCONTACTS"));
    EXPECT_EQ(Read(HKEY_CURRENT_USER, kToday113, u"VeskName"), std::nullopt);
    EXPECT_EQ(Read(HKEY_CURRENT_USER, kToday113, u"VeskLocation"), std::nullopt);
    EXPECT_EQ(HomeScreen::ReadTodayItems()[0].caption, u"Contacts");
}

}  // namespace
}  // namespace hostce::test
