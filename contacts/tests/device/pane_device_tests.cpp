// The Contacts pane on the phone: fifty contacts, shown sorted on a start with "-c", kept in step with contacts renamed, added and deleted elsewhere, the phone's own
// editor opened by New contact (a name set meanwhile and Done, or Cancel), a typed letter's jump
// and the letter bubble while the pen is on the A to Z bar.
#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

#include <contactscript.h>
#include <testcontacts.h>

#include "contactsondevice.h"

namespace hostce::test {
namespace {

using namespace ondevice;

// The OIDs the store lists, in its order, read as the device CLI's contacts list reads them: on a
// logon of its own.
std::vector<LONG> ListedOids() {
    std::vector<LONG> oids;
    IPOutlookApp2* app = nullptr;
    if (FAILED(CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp2,
                                reinterpret_cast<void**>(&app))))
        return oids;
    IFolder* folder = nullptr;
    IPOutlookItemCollection* items = nullptr;
    IPOlItems* list = nullptr;
    if (SUCCEEDED(app->Logon(0)) && SUCCEEDED(app->GetDefaultFolder(olFolderContacts, &folder)) &&
        SUCCEEDED(folder->get_Items(&items)) &&
        SUCCEEDED(items->QueryInterface(IID_IPOlItems, reinterpret_cast<void**>(&list)))) {
        int count = 0;
        list->get_Count(&count);
        for (int i = 1; i <= count; ++i) {
            IItem* item = nullptr;
            LONG oid = 0;
            if (FAILED(list->GetItemByIndex(i, &item))) continue;
            if (SUCCEEDED(item->get_Oid(&oid))) oids.push_back(oid);
            item->Release();
        }
    }
    if (list) list->Release();
    if (items) items->Release();
    if (folder) folder->Release();
    app->Logoff();
    app->Release();
    return oids;
}

LONG AddContact(const std::string& first, const std::string& last) {
    std::string out = ToolOutput({"contacts", "add", "first=" + first, "last=" + last});
    return out.empty() ? 0 : std::stol(out);
}

class ContactsPaneOnTheDevice : public DeviceTest {
protected:
    void SetUp() override {
        std::filesystem::create_directories(kShots);
        // The test's own desktop is made first, so that its references never join the device's.
        MakeReference(device.Root() + "/first.png", kPaneContacts);
        running = std::make_unique<RunningDevice>(kTool);
        ASSERT_TRUE(running->Up());
    }
    void TearDown() override {
        QuitContacts(contacts);
        contacts.reset();
        running.reset();
    }
    // The device's pane shows what the reference's shows, once both have handled what happened.
    bool ListShows(const std::string& what) {
        CContactsPane& pane = reference->Main().ContactsPane();
        std::shared_ptr<Surface> shot, expected;
        bool same = WaitUntil([&] {
            expected = reference->Screen(device.Root() + "/" + what + "_reference.png");
            shot = DeviceShot(device.Root() + "/" + what + ".png");
            return shot && expected && SameIn(*shot, *expected, pane.m_rect);
        });
        if (shot) SavePng(*shot, kShots + "/contacts_pane_device_" + what + "_480x640.png");
        if (!same && expected) SavePng(*expected, kShots + "/debug_" + what + "_reference.png");
        return same;
    }
    // The reference has handled the store's news of the contact: listed, or not.
    bool Heard(LONG oid, bool listed) {
        return WaitUntil([&] {
            PumpMessages();
            return (reference->Main().ContactsPane().IndexOfOid(oid) >= 0) == listed;
        });
    }
    // A key on the device and on the reference.
    bool Press(UINT vk) {
        InputInjector().Key(vk);
        return Key(vk);
    }
    bool Pen(UINT message, int x, int y) {
        InputInjector input;
        if (message == WM_LBUTTONDOWN) input.PenDown(x, y);
        if (message == WM_MOUSEMOVE) input.PenMove(x, y);
        if (message == WM_LBUTTONUP) input.PenUp(x, y);
        return SendDevicePen(message, x, y) && Sync();
    }

    // The phone's screen opened by the main menu's item (New contact first, Edit contact second).
    std::optional<DeviceWindow> OpenPhoneScreen(int item = 0) {
        if (!OpenMenuWith(VK_F1)) return {};
        for (int i = 0; i < item; ++i)
            if (!Key(VK_DOWN)) return {};
        if (!Key(VK_RETURN)) return {};
        std::optional<DeviceWindow> screen;
        WaitUntil([&] {
            screen = FindDeviceWindow("veskcontacts", kContactScreenClass);
            return screen && screen->visible && screen->foreground;
        });
        return screen;
    }
    POINT ScreenButton(const DeviceWindow& screen, bool cancel) {
        POINT p = Centre(ContactEditorButton(screen.right - screen.left, screen.bottom - screen.top, 2, cancel));
        return POINT{p.x + screen.left, p.y + screen.top};
    }

    // Fifty contacts saved by the test beforehand (in reverse, so that the store's own order is not
    // the list's; a start of the device CLI for each would take most of the test's time), the
    // reference, and the program started on Contacts.
    void StartWithFiftyContacts() {
        const char16_t* lasts[] = {u"Adams", u"Baker",  u"Clark", u"Davis", u"Evans",  u"Fisher", u"Green",
                                   u"Hughes", u"Irwin", u"Jones", u"King",  u"Lewis",  u"Moore",  u"Nolan",
                                   u"Owens", u"Price",  u"Quinn", u"Reed",  u"Scott",  u"Turner", u"Upton",
                                   u"Vance", u"Walker", u"Young", u"Zhang"};
        {
            CPoomSession session(nullptr);
            for (int i = 0; i < 50; ++i) {
                oids.push_back(SaveContact(session.Application(), {{&IContact::put_FirstName, i < 25 ? u"Ann" : u"Bob"},
                                                                   {&IContact::put_LastName, lasts[24 - i % 25]}}));
                ASSERT_NE(oids.back(), 0);
            }
        }
        CPoomSession::Shutdown();
        reference = std::make_unique<LiveReference>(kPaneContacts);
        ASSERT_TRUE(reference->Ok());
        contacts = std::make_unique<ChildProcess>(kContacts, std::vector<std::string>{"-c"});
        ASSERT_TRUE(WaitUntil([] { return WindowInFront("veskcontacts", kContactsClass); }));
    }

    std::unique_ptr<RunningDevice> running;
    std::unique_ptr<ChildProcess> contacts;
    std::unique_ptr<LiveReference> reference;
    std::vector<LONG> oids;
};

TEST_F(ContactsPaneOnTheDevice, FiftyContactsSortedAndKeptInStepWithChangesMadeElsewhere) {
    ASSERT_NO_FATAL_FAILURE(StartWithFiftyContacts());
    EXPECT_TRUE(ListShows("sorted"));

    // Renamed elsewhere: Ann Adams goes to the Z group, where a typed Z finds her.
    ASSERT_EQ(RunChild(kTool, {"contacts", "set", std::to_string(oids[24]), "last=Zeller"}), 0);
    EXPECT_TRUE(ListShows("renamedheard"));
    ASSERT_TRUE(Press('Z'));
    EXPECT_TRUE(ListShows("renamed"));

    // Added elsewhere: selected; a typed O on it steps to the next O row. Deleted: gone.
    LONG added = AddContact("Olga", "Ortiz");
    ASSERT_NE(added, 0);
    EXPECT_TRUE(ListShows("added"));
    ASSERT_TRUE(Press('O'));
    EXPECT_TRUE(ListShows("typed"));
    ASSERT_EQ(RunChild(kTool, {"contacts", "delete", std::to_string(added)}), 0);
    EXPECT_TRUE(ListShows("deleted"));
}

TEST_F(ContactsPaneOnTheDevice, ThePhonesEditorAndViewFromTheMenuAndTheBubbleOnTheBar) {
    ASSERT_NO_FATAL_FAILURE(StartWithFiftyContacts());
    EXPECT_TRUE(ListShows("started"));

    // New contact: the phone's editor; the name typed meanwhile (from the command line), then Done.
    std::set<LONG> before;
    for (LONG oid : ListedOids()) before.insert(oid);
    auto editor = OpenPhoneScreen();
    ASSERT_TRUE(editor);
    LONG made = 0;
    for (LONG oid : ListedOids())
        if (!before.count(oid)) made = oid;
    ASSERT_NE(made, 0) << "the new contact is in the store while its editor is open";
    ASSERT_TRUE(Heard(made, true));
    ASSERT_EQ(RunChild(kTool, {"contacts", "set", std::to_string(made), "first=Nia", "last=Abbott"}), 0);
    ASSERT_TRUE(Sync());
    ASSERT_TRUE(SaveDeviceScreenshot(kShots + "/contacts_phone_editor_480x640.png"));
    ASSERT_TRUE(Tap(ScreenButton(*editor, false)));
    ASSERT_TRUE(running->WaitForNoWindow(kContactScreenClass));
    // The empty contact was listed and selected at the end; named, it moves to A and the selection
    // stays at the end of the list. A typed A finds it.
    EXPECT_TRUE(ListShows("newdone"));
    ASSERT_TRUE(Press('A'));
    EXPECT_TRUE(ListShows("newfound"));

    // Edit contact shows the selected contact in the phone's view; Enter is its Done.
    auto view = OpenPhoneScreen(1);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->title, u"Contact");
    ASSERT_TRUE(SaveDeviceScreenshot(kShots + "/contacts_phone_view_480x640.png"));
    ASSERT_TRUE(Key(VK_RETURN));
    ASSERT_TRUE(running->WaitForNoWindow(kContactScreenClass));
    EXPECT_TRUE(ListShows("viewed"));

    // Cancel leaves no new contact.
    size_t count = ListedOids().size();
    editor = OpenPhoneScreen();
    ASSERT_TRUE(editor);
    LONG cancelled = 0;
    for (LONG oid : ListedOids())
        if (!before.count(oid) && oid != made) cancelled = oid;
    ASSERT_NE(cancelled, 0);
    ASSERT_TRUE(Heard(cancelled, true));
    ASSERT_TRUE(Tap(ScreenButton(*editor, true)));
    ASSERT_TRUE(running->WaitForNoWindow(kContactScreenClass));
    EXPECT_TRUE(WaitUntil([&] { return ListedOids().size() == count; }));
    EXPECT_TRUE(Heard(cancelled, false));
    EXPECT_TRUE(ListShows("newcancelled"));

    // The pen on the bar shows the bubble beside it; released there, the list jumps to the letter.
    CContactsPane& pane = reference->Main().ContactsPane();
    const int x = (pane.m_sliderRect.left + pane.m_sliderRect.right) / 2;
    const int y = (pane.m_letterRect.top + pane.m_letterRect.bottom) / 2;
    auto plain = DeviceShot(device.Root() + "/plain.png");
    ASSERT_TRUE(plain);
    // A press comes to the pane only a moment after the menu closed: while none shows the bubble,
    // the pen is lifted where it stands and put down again on the screen as it is then. The
    // reference, which takes every press, is given the pen once, as the device took it.
    RECT beside{pane.m_listArea.left, pane.m_letterRect.top, pane.m_sliderRect.left, pane.m_letterRect.bottom};
    auto devicePen = [&](UINT message, int px, int py) { return SendDevicePen(message, px, py) && Sync(); };
    std::shared_ptr<Surface> bubble;
    EXPECT_TRUE(WaitUntil([&] {
        if (bubble) {
            devicePen(WM_LBUTTONUP, x, y);
            plain = DeviceShot(device.Root() + "/plain.png");
            if (!plain) return false;
        }
        devicePen(WM_LBUTTONDOWN, x, pane.m_letterRect.top + 4);
        devicePen(WM_MOUSEMOVE, x, y);
        bubble = DeviceShot(kShots + "/contacts_pane_device_bubble_480x640.png");
        return bubble && !SameIn(*plain, *bubble, beside);
    })) << "the bubble shows beside the bar";
    ASSERT_TRUE(bubble);
    {
        InputInjector input;
        input.PenDown(x, pane.m_letterRect.top + 4);
        input.PenMove(x, y);
    }
    RECT top{pane.m_listArea.left, pane.m_letterRect.top, pane.m_sliderRect.left, pane.m_letterRect.top + 4};
    EXPECT_TRUE(SameIn(*plain, *bubble, top)) << "the first bubble went when the pen moved";
    ASSERT_TRUE(Pen(WM_LBUTTONUP, x, y));
    EXPECT_TRUE(ListShows("slid"));
}

}  // namespace
}  // namespace hostce::test
