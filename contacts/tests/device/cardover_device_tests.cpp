// What the phone's screen shows around a contact card: after Back, the Contacts pane without the
// contact deleted while its card was open, and the pane a later start handed over meanwhile; after
// the help viewer and the picture picker, the card still in front, taking taps, with the task bar
// hidden again.
#include <filesystem>
#include <memory>
#include <string>

#include <testcontacts.h>

#include "contacts/contactcard.h"
#include "contactsondevice.h"
#include "framework/qorskinpainter.h"

namespace hostce::test {
namespace {

using namespace ondevice;

class CardOverOnTheDevice : public DeviceTest {
protected:
    void SetUp() override {
        std::filesystem::create_directories(kShots);
        {
            CPoomSession session(nullptr);
            for (auto [first, last] : {std::pair{u"Ann", u"Lee"}, std::pair{u"Bob", u"Marsh"}, std::pair{u"Cy", u"Nolan"}})
                oids.push_back(SaveContact(session.Application(), {{&IContact::put_FirstName, first},
                                                                   {&IContact::put_LastName, last},
                                                                   {&IContact::put_MobileTelephoneNumber, u"+1 425 555 0100"}}));
        }
        CPoomSession::Shutdown();
        for (LONG oid : oids) ASSERT_NE(oid, 0);
        MakeCardLayout();
        ASSERT_FALSE(HasFatalFailure());
    }
    void TearDown() override {
        QuitContacts(contacts);
        contacts.reset();
        running.reset();
    }
    // The device (with the phone's shell when asked), and the program on the Contacts pane.
    void StartProgram(RunningDevice::Shell shell = RunningDevice::WithoutShell) {
        running = std::make_unique<RunningDevice>(kTool, shell);
        ASSERT_TRUE(running->Up());
        contacts = std::make_unique<ChildProcess>(kContacts, std::vector<std::string>{"-c"});
        ASSERT_TRUE(running->WaitForWindow(kContactsClass));
        ASSERT_TRUE(WaitUntil(MainInFront));
        ASSERT_TRUE(Sync());
    }
    // Where the card's rows lie at the device's screen: the card laid out on the test's own desktop.
    void MakeCardLayout() {
        UseScreen(kWidth, kHeight);
        CQorSkinPainter painter;
        CContactCard card;
        card.m_skinPainter = &painter;
        card.OnSize(nullptr, 0, MAKELPARAM(kWidth, kHeight));
        const RECT& c = card.m_list.m_itemRect;
        int rowHeight = GetSystemMetrics(SM_CXICON) * 3 / 2;
        // Mobile, SMS, More Info.
        moreInfoRow = POINT{(c.left + c.right) / 2, c.top + 2 * rowHeight + rowHeight / 2};
    }
    // The contact's row in the pane of the live reference (which lists what the program lists).
    POINT RowOf(LiveReference& reference, LONG oid) {
        CContactsPane& pane = reference.Main().ContactsPane();
        int row = pane.IndexOfOid(oid);
        EXPECT_GE(row, 0);
        const RECT& r = pane.m_itemRect;
        return POINT{(r.left + r.right) / 2, r.top + pane.ItemTop(row) - pane.m_offset + 8};
    }
    // The card opened by a tap on the row: the program's page in front.
    bool OpenCardAt(POINT row) { return Tap(row) && WaitUntil(PageInFront) && Sync(); }
    // The device's screen in the rectangle is the reference's as soon as every program is idle:
    // not only later, once something else (the minute's tick, a picture loaded) made the program
    // paint again.
    bool ScreenShows(const std::string& what, const std::shared_ptr<Surface>& expected, const RECT& area) {
        std::shared_ptr<Surface> shot = DeviceShot(device.Root() + "/" + what + ".png");
        bool same = shot && expected && SameIn(*shot, *expected, area);
        if (shot) SavePng(*shot, kShots + "/contacts_cardover_" + what + "_480x640.png");
        if (!same && expected) SavePng(*expected, kShots + "/debug_cardover_" + what + "_reference.png");
        return same;
    }
    // The card in front: the program's page, and no window of another program over it.
    static bool CardInFront() {
        auto front = FrontWindow();
        return front && front->program == "veskcontacts" && front->className == u"Dialog" && front->visible;
    }
    // The card's menu, and its item reached by the keys from the first (Edit contact).
    bool ChooseFromMenu(int downs, int ups = 0) {
        if (!OpenMenuWith(VK_F2)) return false;
        for (int i = 0; i < downs; ++i)
            if (!Key(VK_DOWN)) return false;
        for (int i = 0; i < ups; ++i)
            if (!Key(VK_UP)) return false;
        return Key(VK_RETURN);
    }
    // A tap on the card's More Info row opens More Info over it: a second page in front. The card
    // takes no tap for a second after its menu closed, so the tap is given again until one opens it.
    bool CardTakesATap() {
        auto card = FrontWindow();
        if (!card) return false;
        auto moreInfoInFront = [&] {
            auto front = FrontWindow();
            return front && front->program == "veskcontacts" && front->className == u"Dialog" &&
                   front->handle != card->handle;
        };
        bool opened = WaitUntil([&] { return Tap(moreInfoRow) && WaitUntil(moreInfoInFront, 300); });
        // More Info's Back gives the card the front again.
        return opened && Key(VK_F1) && WaitUntil([&] {
                   auto front = FrontWindow();
                   return front && front->handle == card->handle;
               });
    }
    static bool TaskBarHidden() {
        auto bar = FindDeviceWindow("shell32.exe", u"HHTaskBar");
        return !bar || !bar->visible;
    }

    std::vector<LONG> oids;
    POINT moreInfoRow{};
    std::unique_ptr<RunningDevice> running;
    std::unique_ptr<ChildProcess> contacts;
};

// Bob's card open; Bob deleted meanwhile (by another program: the device's CLI); Back: the pane the
// program paints is the reference's, which selected Bob's row and heard of the deletion alike.
TEST_F(CardOverOnTheDevice, AContactDeletedWhileItsCardIsOpenIsGoneFromThePaneAfterBack) {
    LiveReference reference(kPaneContacts);
    ASSERT_TRUE(reference.Ok());
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    POINT bob = RowOf(reference, oids[1]);
    ASSERT_TRUE(OpenCardAt(bob));
    // The reference chooses Bob too, a moment after the program did.
    CContactsPane& pane = reference.Main().ContactsPane();
    pane.Select(pane.IndexOfOid(oids[1]), TRUE);
    InvalidateRect(reference.Main().window, nullptr, FALSE);
    UpdateWindow(reference.Main().window);
    ASSERT_EQ(RunChild(kTool, {"contacts", "delete", std::to_string(oids[1])}), 0);
    ASSERT_TRUE(WaitUntil([&] {
        PumpMessages();
        return pane.IndexOfOid(oids[1]) < 0;
    })) << "the reference heard of the deletion";
    // The person reads the card a moment longer: the neighbour's picture is asked for (a load the
    // pane defers until 600 ms after Bob's) in the reference, which chose Bob after the program
    // did, and so in the program before; whatever that makes the program paint is behind the card,
    // before Back.
    ContactRecord* neighbour = pane.RecordAt(pane.m_selected);
    ASSERT_NE(neighbour, nullptr);
    ASSERT_TRUE(WaitUntil([&] {
        PumpMessages();
        return pane.m_loader.CurrentOid() == neighbour->contactOid && pane.m_loader.Workers() == 0;
    }));
    ASSERT_TRUE(Sync());
    ASSERT_TRUE(Key(VK_F1));
    ASSERT_TRUE(WaitUntil(MainInFront));
    EXPECT_TRUE(ScreenShows("deleted", reference.Screen(device.Root() + "/deleted_reference.png"), pane.m_rect))
        << "the pane without Bob";
}

// A card open, and a later start hands "-h" over (then "-f"): after Back the pane is the one the
// last start chose, at once (the taps go to that pane already).
TEST_F(CardOverOnTheDevice, AHandOverWhileTheCardIsOpenShowsItsPaneAfterBack) {
    Reference history = MakeReference(device.Root() + "/history.png", kPaneHistory);
    Reference favorites = MakeReference(device.Root() + "/favorites.png", kPaneFavorites);
    ASSERT_TRUE(history.screen && favorites.screen);
    LiveReference reference(kPaneContacts);
    ASSERT_TRUE(reference.Ok());
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    POINT ann = RowOf(reference, oids[0]);
    for (auto [option, picture] : {std::pair{"-h", &history}, std::pair{"-f", &favorites}}) {
        SCOPED_TRACE(option);
        ASSERT_TRUE(StartAgain({"-c"}) == 0 && WaitUntil(MainInFront) && Sync());
        ASSERT_TRUE(OpenCardAt(ann));
        ASSERT_EQ(StartAgain({option}), 0);
        ASSERT_TRUE(Sync());
        EXPECT_TRUE(CardInFront()) << "the card stays in front of the hand-over";
        ASSERT_TRUE(Key(VK_F1));
        ASSERT_TRUE(WaitUntil(MainInFront));
        EXPECT_TRUE(ScreenShows(std::string("handover") + option, picture->screen, picture->pane))
            << "the pane handed over";
    }
}

// Help from the card's menu, the help viewer closed; then "Set contact picture", the picker
// cancelled: each time the card is in front again, takes a tap, and the task bar is hidden.
TEST_F(CardOverOnTheDevice, AfterHelpAndThePickerTheCardIsInFrontAndTakesATap) {
    LiveReference reference(kPaneContacts);
    ASSERT_TRUE(reference.Ok());
    ASSERT_NO_FATAL_FAILURE(StartProgram(RunningDevice::WithShell));
    ASSERT_TRUE(OpenCardAt(RowOf(reference, oids[0])));
    ASSERT_TRUE(CardTakesATap()) << "the card before";

    // Help: the last item of the menu, one step up from the first.
    ASSERT_TRUE(ChooseFromMenu(0, 1));
    ASSERT_TRUE(WaitUntil([] { return WindowInFront("peghelp.exe", u"HelpViewer"); })) << DescribeWindow(FrontWindow());
    ASSERT_EQ(RunChild(kTool, {"close", "peghelp.exe"}), 0);
    EXPECT_TRUE(WaitUntil(CardInFront)) << "after Help: " << DescribeWindow(FrontWindow());
    EXPECT_TRUE(CardTakesATap()) << "after Help";
    EXPECT_TRUE(TaskBarHidden()) << "after Help";

    // Set contact picture, the second item; the picker is cancelled (the device has no picture set
    // for a person to pick).
    ASSERT_TRUE(ChooseFromMenu(1));
    ASSERT_TRUE(Sync());
    EXPECT_TRUE(WaitUntil(CardInFront)) << "after the picker: " << DescribeWindow(FrontWindow());
    EXPECT_TRUE(CardTakesATap()) << "after the picker";
    EXPECT_TRUE(TaskBarHidden()) << "after the picker";
    ASSERT_TRUE(Key(VK_F1));
    EXPECT_TRUE(WaitUntil(MainInFront));
}

}  // namespace
}  // namespace hostce::test
