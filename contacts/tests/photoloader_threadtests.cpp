// The picture loader's worker on the virtual clock, with picture reads held at a gate until the
// test lets them go: the hold-back, the last request winning, cancelled reads never shown, the end
// waiting for a held read, no thread, contacts without a picture and changed pictures.
#include <contactscript.h>
#include <inputinjector.h>
#include <testcontacts.h>
#include <testpictures.h>
#include <waituntil.h>

#include <pixels.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "contacts/tests/contactsfixture.h"
#include "framework/qortheme.h"

using namespace hostce::test;

namespace contactstest {
namespace {

class PhotoLoader : public ContactsFixture {
protected:
    void SetUp() override {
        ContactsFixture::SetUp();
        // On another pane, so the Contacts pane's own loader reads nothing meanwhile.
        Start(kPaneHistory);
        for (int i = 0; i < 6; ++i) {
            WCHAR name[3] = {u'A', WCHAR(u'a' + i), 0};
            oids.push_back(SaveContact(CPoomSession::Instance()->Application(), {{&IContact::put_LastName, name}}));
            ASSERT_TRUE(WritePhoneFile(u"\\p.png", SolidPng(60, 40, RGB(0, 0, 255))));
            if (i < 5) {
                ASSERT_EQ(CPoomSession::Instance()->SetPictureFromFile(oids.back(), u"\\p.png"), S_OK);
            }
        }
        Run();
        loader = std::make_unique<CContactPhotoLoader>();
    }
    void TearDown() override {
        loader.reset();
        gate.reset();
        ContactsFixture::TearDown();
    }
    void Ask(LONG oid) { loader->Start(oid, 40, 40, main->window, main->instance); }
    // Lets the held reads go and waits for the workers' messages, handled as the pane would.
    bool Settle() {
        gate->ReleaseAll();
        bool done = WaitUntil([&] { return loader->Workers() == 0; });
        loader->TakeResult();
        return done;
    }
    // Timer 1000 as the pane handles it: the loader is asked again for the selected contact.
    void HoldBackEnds(LONG selected) {
        clock.Advance(CContactPhotoLoader::kHoldBack);
        KillTimer(main->window, 1000);
        Ask(selected);
    }
    std::vector<LONG> oids;
    std::unique_ptr<CContactPhotoLoader> loader;
    std::unique_ptr<PictureReadGate> gate = std::make_unique<PictureReadGate>();
};

TEST_F(PhotoLoader, FiveSelectionsWithinASecondReadTwoPictures) {
    for (int i = 0; i < 5; ++i) {
        Ask(oids[i]);
        clock.Advance(100);
    }
    EXPECT_TRUE(WaitUntil([&] { return gate->Reads() == 1; }));
    HoldBackEnds(oids[4]);
    EXPECT_TRUE(Settle());
    EXPECT_EQ(gate->Reads(oids[0]), 1);
    EXPECT_EQ(gate->Reads(oids[4]), 1);
    EXPECT_EQ(gate->Reads(), 2) << "the contacts in between are never read";
    ASSERT_NE(loader->Shown(), nullptr);
    EXPECT_EQ(loader->Shown()->Width(), 40);
    // The same contact again starts nothing.
    Ask(oids[4]);
    EXPECT_EQ(loader->Workers(), 0);
    EXPECT_EQ(gate->Reads(), 2);
}

TEST_F(PhotoLoader, AwayAndBackWithinTheHoldBackKeepsThePicture) {
    Ask(oids[0]);
    ASSERT_TRUE(Settle());
    ASSERT_NE(loader->Shown(), nullptr);
    clock.Advance(100);
    Ask(oids[1]);
    EXPECT_EQ(loader->Shown(), nullptr) << "another contact's picture is not drawn";
    Ask(oids[0]);
    EXPECT_NE(loader->Shown(), nullptr);
    HoldBackEnds(oids[0]);
    EXPECT_EQ(gate->Reads(), 1);
}

TEST_F(PhotoLoader, ACancelledReadIsNeverShown) {
    Ask(oids[0]);
    ASSERT_TRUE(WaitUntil([&] { return gate->Held() == 1; }));
    clock.Advance(700);
    Ask(oids[1]);  // cancels the first, whose read is still held; the second waits behind it
    gate->Release(oids[0]);
    ASSERT_TRUE(WaitUntil([&] { return gate->Reads(oids[1]) == 1; }));
    loader->TakeResult();
    EXPECT_EQ(loader->Shown(), nullptr) << "the cancelled read's picture is dropped";
    ASSERT_TRUE(Settle());
    ASSERT_NE(loader->Shown(), nullptr);
    EXPECT_EQ(loader->CurrentOid(), oids[1]);
}

TEST_F(PhotoLoader, TheEndWaitsForAHeldReadAndPostsNothing) {
    Ask(oids[0]);
    ASSERT_TRUE(WaitUntil([&] { return gate->Held() == 1; }));
    clock.Advance(700);
    Ask(oids[1]);
    // The second read waits behind the first, which the gate holds.
    ASSERT_TRUE(WaitUntil([&] { return loader->Workers() == 2; }));
    std::atomic<bool> ending{false};
    std::thread release([&] {
        while (!ending) std::this_thread::yield();
        gate->ReleaseAll();
    });
    ending = true;
    loader.reset();
    release.join();
    EXPECT_EQ(gate->Reads(oids[0]), 1);
    EXPECT_EQ(gate->Reads(oids[1]), 1) << "both reads ran to their end before the loader went";
    MSG m;
    EXPECT_FALSE(PeekMessageW(&m, main->window, kPhotoReadyMessage, kPhotoReadyMessage, PM_REMOVE));
}

TEST_F(PhotoLoader, NoThreadReleasesTheItemAndAContactWithoutPictureIsNotReadAgain) {
    {
        ThreadCreationFault fault;
        Ask(oids[0]);
    }
    EXPECT_EQ(loader->Workers(), 0);
    EXPECT_EQ(gate->Reads(), 0);
    // The store can still delete the contact: nothing holds its item.
    clock.Advance(700);
    Ask(oids[5]);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(gate->Reads(oids[5]), 1);
    EXPECT_EQ(loader->Shown(), nullptr);
    Ask(oids[5]);
    EXPECT_EQ(gate->Reads(oids[5]), 1);
}

TEST_F(PhotoLoader, AChangedPictureIsReadAgain) {
    Ask(oids[0]);
    ASSERT_TRUE(Settle());
    loader->Forget(oids[0]);
    clock.Advance(700);
    Ask(oids[0]);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(gate->Reads(oids[0]), 2);
    EXPECT_NE(loader->Shown(), nullptr);
}

TEST_F(PhotoLoader, TheHoldBackHoldsAcrossTheTickCountsWrap) {
    // 200 ms before the 32-bit tick count wraps.
    clock.Advance(uint32_t(0xFFFFFFFFu - GetTickCount() - 199));
    Ask(oids[0]);
    ASSERT_TRUE(Settle());
    clock.Advance(300);  // past the wrap: 300 ms after the last start
    ASSERT_LT(GetTickCount(), 1000u);
    Ask(oids[1]);
    EXPECT_EQ(loader->Workers(), 0) << "held back, not started";
    EXPECT_EQ(gate->Reads(oids[1]), 0);
    HoldBackEnds(oids[1]);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(gate->Reads(oids[1]), 1);
    EXPECT_EQ(loader->CurrentOid(), oids[1]);
}

// The Contacts pane on one contact with a picture, on the selected row; the store's notifications
// and the fade as the program's loop meets them.
class PaneFade : public ContactsFixture {
protected:
    void Open(int w, int h, int contacts) {
        Screen(w, h);
        Start(kPaneHistory);
        ASSERT_TRUE(WritePhoneFile(u"\\p.png", SolidPng(80, 60, RGB(0, 0, 255))));
        for (int i = 0; i < contacts; ++i) {
            WCHAR last[3] = {u'A', WCHAR(u'a' + i), 0};
            oids.push_back(SaveContact(CPoomSession::Instance()->Application(),
                                       {{&IContact::put_FirstName, u"Ann"}, {&IContact::put_LastName, last}}));
            ASSERT_EQ(CPoomSession::Instance()->SetPictureFromFile(oids.back(), u"\\p.png"), S_OK);
        }
        Run();
        Pane().Reload();
        PostMessageW(main->window, kPaneSwitchMessage, kPaneContacts, 0);
        Run();
    }
    CContactsPane& Pane() { return main->ContactsPane(); }
    // Handles the program's messages one at a time until the fade is the next thing to run.
    bool UntilTheFadeIsDue() {
        return WaitUntil([&] {
            MSG m;
            if (PeekMessageW(&m, main->window, kPhotoFadeMessage, kPhotoFadeMessage, PM_NOREMOVE)) return true;
            if (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&m);
                DispatchMessageW(&m);
            } else {
                clock.Advance(10);  // the hold-back's timer, the worker's message
            }
            return false;
        });
    }
    // The selected row's picture shown, its fade over.
    bool Faded() {
        return WaitUntil([&] {
            Run(10);
            UpdateWindow(main->window);
            return Pane().m_loader.Workers() == 0 && Pane().m_loader.Shown() && !Pane().m_fadePending;
        });
    }
    std::vector<LONG> oids;
};

TEST_F(PaneFade, TheSelectedRowsPictureFadesInBesideTheBarInLandscape) {
    Open(320, 240, 1);
    CContactsPane& pane = Pane();
    UpdateWindow(main->window);
    // The worker's message, the fade after the paint, and the picture drawn into the row.
    ASSERT_TRUE(Faded());
    Run();
    UpdateWindow(main->window);
    const RECT& box = pane.m_pictureBox;
    EXPECT_GE(box.left, main->TabBar().m_rect.right) << "the fade's box lies in the pane, not over the bar";
    HDC screen = GetDC(nullptr);
    COLORREF c = GetPixel(screen, (box.left + box.right) / 2, (box.top + box.bottom) / 2);
    EXPECT_GT(GetBValue(c), 150);
    EXPECT_LT(GetRValue(c), 100);
    std::filesystem::create_directories(VESK_SCREENSHOT_DIR);
    EXPECT_TRUE(SavePng(screen, std::string(VESK_SCREENSHOT_DIR) + "/contacts_pane_picture_320x240.png"));
    ReleaseDC(nullptr, screen);
}

TEST_F(PaneFade, Screenshots) {
    struct Shot {
        int width, height, scheme;
        const char* name;
    };
    const Shot shots[] = {{240, 320, kQorGreen, "picture"},
                          {480, 640, kQorGreen, "picture"},
                          {640, 480, kQorGreen, "picture"},
                          {480, 640, kQorRed, "picture_red"}};
    std::filesystem::create_directories(VESK_SCREENSHOT_DIR);
    for (const Shot& s : shots) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        Stop();
        oids.clear();
        QorSetThemeIndex(s.scheme);
        Open(s.width, s.height, oids.empty() && s.width == 240 ? 3 : 0);
        ASSERT_TRUE(Faded());
        Run();
        UpdateWindow(main->window);
        HDC screen = GetDC(nullptr);
        const RECT& box = Pane().m_pictureBox;
        EXPECT_GT(GetBValue(GetPixel(screen, (box.left + box.right) / 2, (box.top + box.bottom) / 2)), 150);
        std::string name = std::string("contacts_pane_") + s.name + "_" + std::to_string(s.width) + "x" +
                           std::to_string(s.height) + ".png";
        EXPECT_TRUE(SavePng(screen, std::string(VESK_SCREENSHOT_DIR) + "/" + name));
        ReleaseDC(nullptr, screen);
    }
    QorSetThemeIndex(kQorGreen);
}

TEST_F(PaneFade, ATapDuringTheFadeEndsItAndIsHandledAfterIt) {
    PictureReadGate gate;  // so that the read cannot finish, and the fade run, while the pane opens
    Open(240, 320, 3);
    gate.ReleaseAll();
    CContactsPane& pane = Pane();
    ASSERT_TRUE(UntilTheFadeIsDue());
    int selected = pane.m_selected;
    // A tap on the bar below its letters (a jump to the last contact), queued as the fade starts.
    int next = pane.IndexOfOid(oids[2]);
    ASSERT_GT(next, selected);
    hostce::test::InputInjector().Tap((pane.m_sliderRect.left + pane.m_sliderRect.right) / 2,
                                      pane.m_letterRect.bottom + 1);
    DWORD before = GetTickCount();
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, main->window, kPhotoFadeMessage, kPhotoFadeMessage, PM_REMOVE));
    DispatchMessageW(&m);
    EXPECT_LT(GetTickCount() - before, 100u) << "the tap ended the fade";
    EXPECT_EQ(pane.m_selected, selected) << "the tap is still queued";
    Run();
    EXPECT_EQ(pane.m_selected, next) << "the main loop handled the tap";
    EXPECT_EQ(pane.m_fadePending, 0);
}

TEST_F(PaneFade, ADeletionDuringTheFadeFreesNothingTheFadeDraws) {
    PictureReadGate gate;
    Open(240, 320, 2);
    gate.ReleaseAll();
    CContactsPane& pane = Pane();
    ASSERT_TRUE(UntilTheFadeIsDue());
    LONG shown = pane.m_loader.CurrentOid();
    ASSERT_EQ(pane.RecordAt(pane.m_selected)->contactOid, shown);
    // The store's word that the contact went comes while the fade runs: it waits for the loop.
    ASSERT_EQ(CPoomSession::Instance()->DeleteContact(shown), S_OK);
    PostMessageW(main->window, PIM_ITEM_DELETED_LOCAL, WPARAM(shown), 0);
    DWORD before = GetTickCount();
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, main->window, kPhotoFadeMessage, kPhotoFadeMessage, PM_REMOVE));
    DispatchMessageW(&m);
    EXPECT_GE(GetTickCount() - before, 500u) << "the whole fade ran";
    EXPECT_GE(pane.IndexOfOid(shown), 0) << "nothing was removed meanwhile";
    Run();
    UpdateWindow(main->window);
    EXPECT_LT(pane.IndexOfOid(shown), 0);
    EXPECT_NE(pane.RecordAt(pane.m_selected), nullptr) << "the other contact is selected";
}

TEST_F(PaneFade, AChangedContactsPictureIsReadAgainThroughTheStoresWord) {
    PictureReadGate gate;
    gate.ReleaseAll();
    Open(240, 320, 1);
    ASSERT_TRUE(Faded());
    ASSERT_EQ(gate.Reads(oids[0]), 1);
    // A new picture for the shown contact: the store's changed notice makes the pane read it again.
    ASSERT_TRUE(WritePhoneFile(u"\\q.png", SolidPng(80, 60, RGB(255, 0, 0))));
    ASSERT_EQ(CPoomSession::Instance()->SetPictureFromFile(oids[0], u"\\q.png"), S_OK);
    clock.Advance(700);
    ASSERT_TRUE(WaitUntil([&] {
        Run(10);
        UpdateWindow(main->window);
        return gate.Reads(oids[0]) == 2 && Pane().m_loader.Workers() == 0 && !Pane().m_fadePending;
    }));
    Run();
    UpdateWindow(main->window);
    HDC screen = GetDC(nullptr);
    const RECT& box = Pane().m_pictureBox;
    EXPECT_GT(GetRValue(GetPixel(screen, (box.left + box.right) / 2, (box.top + box.bottom) / 2)), 150);
    ReleaseDC(nullptr, screen);
}

}  // namespace
}  // namespace contactstest
