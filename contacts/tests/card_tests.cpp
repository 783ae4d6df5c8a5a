// The contact card: its rows for the contact's fields, what a row starts (a call, a message, an
// e-mail) or refuses, the framed picture and its reflection, a new picture from a file or the
// camera, taps after the menu closed, the contact followed by its OID while it moves in the folder,
// and pictures of the card for a person to look at.
#include <contactscript.h>
#include <hostce/phonenetwork.h>
#include <phonefiles.h>
#include <picturescript.h>
#include <screenink.h>
#include <pixels.h>
#include <testpictures.h>

#include <filesystem>

#include "contacts/moreinfopage.h"
#include "contacts/ringtonepage.h"
#include "contacts/tests/cardfixture.h"
#include "contacts/tests/drawnpage.h"
#include "framework/qortheme.h"
#include "framework/questionbox.h"

namespace contactstest {
namespace {

using F = ContactField;

// Each test starts from the fixture's set-up followed by Start(); the contacts-pane test and
// Screenshots call Stop() and Start() again with other arguments or settings.
class CardTest : public CardFixture {
protected:
    void SetUp() override {
        CardFixture::SetUp();
        Start();
    }
    // The picture's (x, y) of the composed card picture, and its mask.
    COLORREF PicturePixel(int x, int y) { return Card().m_picture.GetPixel(x, y); }
    // Writes a solid w by h PNG of the colour to the phone file and stores it as the contact's
    // picture. Failures are EXPECTs, so the test carries on. The oid comes back unchanged so the
    // call can wrap Add(); for example, WithPicture(Add(...), u"\\red.png", 0x0000FF, 200, 300)
    // gives a red 2:3 picture.
    LONG WithPicture(LONG oid, const std::u16string& path, COLORREF colour, int w, int h) {
        EXPECT_TRUE(hostce::test::WritePhoneFile(path.c_str(), hostce::test::SolidPng(w, h, colour)));
        EXPECT_EQ(Session()->SetPictureFromFile(oid, path.c_str()), S_OK);
        return oid;
    }
};

// Near in each channel, as 16-bit colours and scaling leave them.
bool Near(COLORREF a, COLORREF b) {
    // Compares the bytes at shifts 0, 8 and 16 (red, green and blue of a COLORREF) and ignores the
    // top byte. For example, 0x0000FF against 0x0008F0 differs by 15 in red and 8 in green, so it
    // counts as near; 0x0000FF against 0x00FF00 differs by 255 and does not.
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 24) return false;
    // Near only when every channel is within 24.
    return true;
}

// Row numbers are the ids CardRows() reports. Row 27 appears in every case, even for a contact
// with nothing but a last name.
TEST_F(CardTest, RowsFollowTheFilledFields) {
    struct Case {
        std::vector<F> fields;
        std::vector<int> rows;
    };
    // The "All" case sets its fields in reverse order but expects ascending rows. The rows follow
    // the card's own order, not the order the fields were set in. Each field from 3 to 15 yields
    // exactly one row, and the mobile number alone yields 3 and 7.
    const Case cases[] = {
        {{{&IContact::put_LastName, u"Mail"}, {&IContact::put_Email1Address, u"m@x.org"}}, {13, 27}},
        {{{&IContact::put_LastName, u"Mobile"}, {&IContact::put_MobileTelephoneNumber, u"+1 425 555 0100"}},
         {3, 7, 27}},
        {{{&IContact::put_LastName, u"None"}}, {27}},
        {{{&IContact::put_LastName, u"All"},
          {&IContact::put_Email3Address, u"c@x.org"},
          {&IContact::put_CarTelephoneNumber, u"12"},
          {&IContact::put_PagerNumber, u"11"},
          {&IContact::put_BusinessFaxNumber, u"10"},
          {&IContact::put_Business2TelephoneNumber, u"9"},
          {&IContact::put_BusinessTelephoneNumber, u"8"},
          {&IContact::put_HomeFaxNumber, u"6"},
          {&IContact::put_Home2TelephoneNumber, u"5"},
          {&IContact::put_HomeTelephoneNumber, u"4"},
          {&IContact::put_MobileTelephoneNumber, u"3"},
          {&IContact::put_Email2Address, u"b@x.org"},
          {&IContact::put_Email1Address, u"a@x.org"}},
         {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 27}},
    };
    // Each case gets a newly saved empty contact, so rows from an earlier case cannot carry over.
    for (const Case& c : cases) {
        LONG oid = hostce::test::SaveContact(Session()->Application(), {});
        for (const F& f : c.fields) Change(oid, f.put, f.value);
        std::vector<int> rows;
        // The single step reads the rows while the card is up. OpenCard yielding 1 means the card
        // closed without starting anything, as opposed to 2 after an action.
        EXPECT_EQ(OpenCard(oid, {[&] {
                               rows = CardRows();
                               return true;
                           }}),
                  1);
        // The failure message narrows the first three UTF-16 units of the first value to chars
        // ("Mai", "Mob", "Non", "All") to name the case.
        EXPECT_EQ(rows, c.rows) << std::string(c.fields[0].value, c.fields[0].value + 3);
        EXPECT_EQ(Card().m_list.GetCount(), 0) << "the card empties its list as it closes";
    }
}

// Each case fills one field, chooses its row, and checks the call placed, the command line
// started, the beep and any notice.
TEST_F(CardTest, ARowDialsTheNumberAsStoredAndTextsOrMailsAnyAddressSafely) {
    // The two lengths straddle the limit: 64 digits are dialled as stored, and 65 are refused with
    // a notice.
    const std::u16string number64(64, u'5'), number65(65, u'5');
    struct Case {
        HRESULT (STDMETHODCALLTYPE IContact::*put)(BSTR);
        std::u16string value;
        int row;
        std::u16string dialled;  // the outgoing call, if any
        std::u16string line;     // the messaging program's command line, if any
        bool notice;             // a refused call says why
    };
    // Worked cases: "+1 (425) 555-0100" dials "+14255550100" with punctuation and spaces dropped.
    // "555 CALL" dials "5552255", the letters turned to keypad digits. "555 0100 ext 12" stops at
    // the extension. A quote inside a number or address is escaped as \" so it stays inside the
    // -to argument. The number with \x01 and the 256-unit address start nothing and show no
    // notice, yet still beep.
    const Case cases[] = {
        {&IContact::put_HomeTelephoneNumber, u"+1 (425) 555-0100", 4, u"+14255550100", u"", false},
        {&IContact::put_Home2TelephoneNumber, u"030/1234567", 5, u"0301234567", u"", false},
        {&IContact::put_BusinessTelephoneNumber, u"555 CALL", 8, u"5552255", u"", false},
        {&IContact::put_PagerNumber, u"555 0100 ext 12", 11, u"5550100", u"", false},
        {&IContact::put_CarTelephoneNumber, number64, 12, number64, u"", false},
        {&IContact::put_CarTelephoneNumber, number65, 12, u"", u"", true},
        {&IContact::put_BusinessTelephoneNumber, u"CALL ME", 8, u"", u"", true},
        {&IContact::put_MobileTelephoneNumber, u"+14255550100", 7, u"", u"-service \"SMS\" -to \"+14255550100\"",
         false},
        {&IContact::put_MobileTelephoneNumber, u"+1425\" -body \"x", 7, u"",
         u"-service \"SMS\" -to \"+1425\\\" -body \\\"x\"", false},
        {&IContact::put_MobileTelephoneNumber, u"+1425\x01" u"5550100", 7, u"", u"", false},
        {&IContact::put_Email1Address, u"ann@lee.org", 13, u"", u"-service \"ActiveSync\" -to \"ann@lee.org\"", false},
        {&IContact::put_Email2Address, u"ann\"@lee.org", 14, u"", u"-service \"ActiveSync\" -to \"ann\\\"@lee.org\"",
         false},
        {&IContact::put_Email1Address, std::u16string(252, u'a') + u"@b.c", 13, u"", u"", false},
    };
    // The cases run one after another in one session, so each one takes its own baselines first.
    for (const Case& c : cases) {
        // Clearing the record of started programs leaves only this case's launch to count.
        Started().clear();
        // Beeps keep accumulating across cases, so only the difference from this count is checked.
        size_t beeps = boxes.Beeps().size();
        LONG oid = Add({{&IContact::put_LastName, u"Caller"}});
        Change(oid, c.put, c.value.c_str());
        // Taken before the card opens, so the half-second delay before an acting card closes can
        // be measured.
        DWORD before = GetTickCount();
        std::u16string notice;
        // The second step answers the notice with F1 only when the case expects one. It reports
        // false while no question box is in front yet, and copies the text first because the box
        // goes away once answered.
        INT_PTR result = OpenCard(oid, {ChooseRow(c.row), [&] {
                                            // The word to the user, answered with Ok.
                                            if (!c.notice) return true;
                                            CQuestionBox* box = Front<CQuestionBox>();
                                            if (!box) return false;
                                            notice = box->m_text ? box->m_text : u"";
                                            SendMessageW(box->window, WM_KEYUP, VK_F1, 0);
                                            return true;
                                        },
                                        WaitFor<CContactCard>()});
        // Acting means the case expects a dialled number or a command line. Every other case is a
        // refusal, with or without a notice.
        bool acted = !c.dialled.empty() || !c.line.empty();
        // Up to 20 units of the value are narrowed for failure messages; min keeps short values
        // from being read past their end.
        std::string what(c.value.begin(), c.value.begin() + std::min<size_t>(c.value.size(), 20));
        // An action closes the card with 2 after half a second; a refusal beeps and the card stays
        // until Back.
        EXPECT_EQ(result, acted ? 2 : 1) << what;
        if (acted) {
            // DWORD subtraction still gives the elapsed time if the tick count wrapped.
            EXPECT_GE(GetTickCount() - before, 500u) << what;
        }
        EXPECT_EQ(boxes.Beeps().size(), beeps + (acted ? 0 : 1)) << what;
        EXPECT_EQ(notice, c.notice ? kNoNumberToDialText : u"") << what;
        // Only the most recent call is compared, and an empty list stands for "nothing dialled".
        auto calls = hostce::PhoneNetworkCalls();
        EXPECT_EQ(calls.empty() ? std::u16string() : calls.back().number, c.dialled) << what;
        // Hanging up keeps a live call from this case out of the next one.
        if (!calls.empty()) hostce::PhoneNetworkAction(hostce::PhoneAction::Hangup);
        // ASSERT rather than EXPECT, because the lines below index Started()[0].
        ASSERT_EQ(Started().size(), c.line.empty() ? 0u : 1u) << what;
        if (!c.line.empty()) {
            EXPECT_EQ(Started()[0].image, u"tmail.exe");
            EXPECT_EQ(Started()[0].line, c.line);
        }
    }
}

// Sizes are measured in small-icon widths, so the checks hold at any resolution.
TEST_F(CardTest, ThePictureIsMaskedFramedAndReflectedAndTheDefaultOneAlike) {
    const int s = GetSystemMetrics(SM_CXSMICON);
    // 0x0000FF is red as a COLORREF.
    LONG red = WithPicture(Add({{&IContact::put_LastName, u"Red"}}), u"\\red.png", 0x0000FF, 200, 300);
    LONG none = Add({{&IContact::put_LastName, u"None"}});
    struct Probe {
        int w, h;
        COLORREF centre;
        BYTE cornerAlpha, centreAlpha;
        int reflectionHeight;
    };
    // Opens the card once and records the picture's size, its centre colour, the alpha at a corner
    // and at the centre, and the reflection's height.
    auto probe = [&](LONG oid) {
        Probe p{};
        OpenCard(oid, {[&] {
                     const CQorSurface& pic = Card().m_picture;
                     p = {pic.Width(), pic.Height(), pic.GetPixel(pic.Width() / 2, pic.Height() / 2),
                          pic.GetAlpha(0, 0), pic.GetAlpha(pic.Width() / 2, pic.Height() / 2),
                          Card().m_reflection.Height()};
                     return true;
                 }});
        return p;
    };
    // A 2:3 picture fits the box of 6 x 9 small icons exactly.
    Probe r = probe(red);
    // A 200x300 picture scales into the 6 by 9 icon box with no margin; with s = 16 that is
    // 96x144.
    EXPECT_EQ(r.w, 6 * s);
    EXPECT_EQ(r.h, 9 * s);
    EXPECT_TRUE(Near(r.centre, 0x0000FF)) << std::hex << r.centre;
    EXPECT_GE(r.centreAlpha, 240);
    // Under half alpha at (0, 0) shows the corner is cut away, while the centre stays almost
    // opaque.
    EXPECT_LT(r.cornerAlpha, 128) << "the mask rounds the corners";
    EXPECT_GT(r.reflectionHeight, 0);
    // The reflection is present and shorter than the picture it reflects.
    EXPECT_LT(r.reflectionHeight, r.h);
    // Without a picture: the default picture, a square of 6 small icons, in the same mask.
    Probe d = probe(none);
    EXPECT_EQ(d.w, 6 * s);
    EXPECT_EQ(d.h, 6 * s);
    // The same corner alpha shows the default picture goes through the same mask.
    EXPECT_EQ(d.cornerAlpha, r.cornerAlpha);
    EXPECT_GT(d.reflectionHeight, 0);
    // Not red, so the red contact's picture was not left over from the previous open.
    EXPECT_FALSE(Near(d.centre, 0x0000FF));
}

// The file picker and the camera are scripted; the camera's shot lands at the path in shot.
TEST_F(CardTest, APictureFromTheFileOrTheCameraIsStoredAndShownAndAFailedStoreKeepsTheShot) {
    hostce::test::PictureScript pictures;
    LONG oid = Add({{&IContact::put_LastName, u"Pic"}, {&IContact::put_FileAs, u"Pic"}});
    // As COLORREFs, 0xFF0000 is blue and 0x00FF00 is green.
    ASSERT_TRUE(hostce::test::WritePhoneFile(u"\\blue.png", hostce::test::SolidPng(60, 90, 0xFF0000)));
    ASSERT_TRUE(hostce::test::WritePhoneFile(u"\\green.png", hostce::test::SolidPng(60, 90, 0x00FF00)));
    ASSERT_TRUE(hostce::test::WritePhoneFile(u"\\white.png", hostce::test::SolidPng(60, 90, 0xFFFFFF)));
    const std::u16string shot = u"\\My Documents\\My Pictures\\IMAGE.jpg";
    auto centre = [this] {
        const CQorSurface& pic = Card().m_picture;
        return pic.GetPixel(pic.Width() / 2, pic.Height() / 2);
    };
    COLORREF fromFile = 0, fromCamera = 0, afterFailure = 0;
    pictures.Pick(u"\\blue.png");
    pictures.Shoot(u"\\green.png");
    // Both commands run in one card session, and the centre is read after each one, so the camera
    // picture has to replace the file picture while the card stays open.
    OpenCard(oid, {Command(kCardPictureCommand),
                   [&] {
                       fromFile = centre();
                       return true;
                   },
                   Command(kCardCameraCommand), [&] {
                       fromCamera = centre();
                       return true;
                   }});
    EXPECT_TRUE(Near(fromFile, 0xFF0000)) << std::hex << fromFile;
    EXPECT_TRUE(Near(fromCamera, 0x00FF00)) << std::hex << fromCamera;
    // Once the shot is stored as the contact's picture, the file at shot is gone.
    EXPECT_FALSE(hostce::test::PhoneFileExists(shot.c_str())) << "the stored shot is deleted";
    // The store takes no picture: the shot stays, the beep sounds, the picture is the old one.
    size_t beeps = boxes.Beeps().size();
    {
        // Limits the picture store to 16 bytes while this object lives, so storing the white shot
        // fails.
        hostce::test::PictureStreamLimit full(16);
        pictures.Shoot(u"\\white.png");
        OpenCard(oid, {Command(kCardCameraCommand), [&] {
                           afterFailure = centre();
                           return true;
                       }});
    }
    EXPECT_TRUE(hostce::test::PhoneFileExists(shot.c_str()));
    EXPECT_EQ(boxes.Beeps().size(), beeps + 1);
    // Still green: the failed store left the camera picture from the first session in place.
    EXPECT_TRUE(Near(afterFailure, 0x00FF00)) << std::hex << afterFailure;
    // Two camera requests in total, one per session.
    EXPECT_EQ(pictures.CameraRequests(), 2);
}

TEST_F(CardTest, TapsWithinASecondOfTheMenuClosingAreIgnored) {
    LONG oid = Add({{&IContact::put_LastName, u"Menu"}});
    // Sends down and up at the centre of the Back key's rectangle straight to the card window, so
    // both are handled before the call returns.
    auto tapBack = [this] {
        POINT p{(Card().m_backKeyRect.left + Card().m_backKeyRect.right) / 2,
                (Card().m_backKeyRect.top + Card().m_backKeyRect.bottom) / 2};
        SendMessageW(Card().window, WM_LBUTTONDOWN, 0, MAKELPARAM(p.x, p.y));
        SendMessageW(Card().window, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    };
    std::vector<std::u16string> items;
    int disabled = 0;
    bool openAfterEarlyTap = false;
    // The first step opens the menu with F2 and reports whether the menu window exists.
    INT_PTR result = OpenCard(oid, {[&] {
                                        SendMessageW(Card().window, WM_KEYUP, VK_F2, 0);
                                        return main->Menu().window != nullptr;
                                    },
                                    [&] {
                                        for (int i = 0; i < main->Menu().GetCount(); ++i) {
                                            QorListItem* item = main->Menu().GetItem(i);
                                            // A null text marks a separator, recorded as "-".
                                            items.push_back(item->text ? item->text : u"-");
                                            if (item->flags & QorListItem::Disabled) disabled = item->commandId;
                                        }
                                        main->Menu().Close();
                                        // This tap comes at once after the menu closed, so the
                                        // card must still be open.
                                        tapBack();
                                        openAfterEarlyTap = Card().window != nullptr;
                                        // Moving the test clock forward exactly 1000 ms is enough
                                        // for the second tap to count as Back and close the card
                                        // with 1.
                                        clock.Advance(1000);
                                        tapBack();
                                        return true;
                                    }});
    EXPECT_EQ(items, (std::vector<std::u16string>{u"Edit contact", u"Set contact picture", u"Set contact ringtone",
                                                  u"Take picture of contact", u"Conversation history", u"-",
                                                  u"Help"}));
    // Nothing is greyed in an ordinary run.
    EXPECT_EQ(disabled, 0);
    EXPECT_TRUE(openAfterEarlyTap);
    EXPECT_EQ(result, 1);
}

// Run from a window of the history, the card offers no conversation of its own; its close offers it again.
TEST_F(CardTest, TheConversationEntryIsGreyedOnlyForARunThatDisallowsIt) {
    // Card() is used before OpenCard here, so the card object and its m_allowConversation outlive
    // a single open.
    LONG oid = Add({{&IContact::put_LastName, u"Menu"}});
    auto disabledEntry = [&] {
        int disabled = 0;
        OpenCard(oid, {[&] {
                           SendMessageW(Card().window, WM_KEYUP, VK_F2, 0);
                           return main->Menu().window != nullptr;
                       },
                       [&] {
                           for (int i = 0; i < main->Menu().GetCount(); ++i) {
                               QorListItem* item = main->Menu().GetItem(i);
                               if (item->flags & QorListItem::Disabled) disabled = item->commandId;
                           }
                           main->Menu().Close();
                           // Closes with result 1 directly, with no Back tap.
                           Card().Close(1);
                           return true;
                       }});
        return disabled;
    };
    // Simulates a run started from a history window.
    Card().m_allowConversation = 0;
    EXPECT_EQ(disabledEntry(), kCardConversationCommand);
    // The close set the flag back to 1, so the second open below greys nothing.
    EXPECT_EQ(Card().m_allowConversation, 1);
    EXPECT_EQ(disabledEntry(), 0);
}

// The editor the card opened renames the contact: the contact's position moves, and every page the card opens afterwards still reaches it.
TEST_F(CardTest, EveryPageTheCardOpensReachesItsContactAfterThePositionMoved) {
    hostce::test::PictureScript pictures;
    // Adams, Baker, Cole: Baker starts at index 1.
    Add({{&IContact::put_LastName, u"Adams"}});
    LONG b = Add({{&IContact::put_LastName, u"Baker"}});
    LONG c = Add({{&IContact::put_LastName, u"Cole"}});
    ASSERT_TRUE(hostce::test::WritePhoneFile(u"\\blue.png", hostce::test::SolidPng(60, 90, 0xFF0000)));
    int before = Session()->IndexOfOid(b);
    hostce::test::ContactScreenScript editor;
    // While the scripted edit screen is up, Baker is renamed Zed. The order becomes Adams, Cole,
    // Zed, and Cole now holds Baker's old index.
    editor.meanwhile = [&](const hostce::test::ContactScreenCall&) {
        Change(b, &IContact::put_LastName, u"Zed");
    };
    LONG moreInfoOid = 0, ringtoneOid = 0;
    pictures.Pick(u"\\blue.png");
    // Edit, then a picture from the file, then More Info with its oid read and F1 back, then the
    // ringtone page with row 1 chosen and Ok. Every page opens after the move.
    OpenCard(b, {Command(kCardEditCommand), Command(kCardPictureCommand), Command(kCardMoreInfoCommand),
                 WaitFor<CMoreInfoPage>(),
                 [&] {
                     moreInfoOid = Front<CMoreInfoPage>()->m_contact.contactOid;
                     return true;
                 },
                 KeyUp(VK_F1), WaitFor<CContactCard>(), Command(kCardRingtoneCommand), WaitFor<CRingtonePage>(),
                 [&] {
                     CRingtonePage* page = Front<CRingtonePage>();
                     ringtoneOid = page->m_contactOid;
                     listWindowList.Select(1, TRUE);
                     page->OnOk();
                     return true;
                 }});
    ASSERT_EQ(editor.calls.size(), 1u);
    EXPECT_NE(Session()->IndexOfOid(b), before);
    // PictureByOid returns a surface the caller deletes. Cole, now at Baker's old index, must have
    // none.
    CQorSurface* picture = Session()->PictureByOid(b, 10, 10, 0, 0);
    EXPECT_NE(picture, nullptr) << "the new picture went to the contact";
    delete picture;
    EXPECT_EQ(Session()->PictureByOid(c, 10, 10, 0, 0), nullptr);
    EXPECT_EQ(moreInfoOid, b);
    EXPECT_EQ(ringtoneOid, b);
    SoundFileInfo tone{};
    // The ringtone went to Baker by oid; Cole, at the old index, has none.
    IItem* item = Session()->ItemFromOid(b);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Session()->GetRingtone(item, &tone), 1);
    item->Release();
    item = Session()->ItemFromOid(c);
    EXPECT_EQ(Session()->GetRingtone(item, &tone), 0);
    item->Release();
}

TEST_F(CardTest, ContactDeletedWhileItsRingtonePageIsOpenGetsNothingWritten) {
    LONG b = Add({{&IContact::put_LastName, u"Baker"}});
    LONG c = Add({{&IContact::put_LastName, u"Cole"}});
    OpenCard(b, {Command(kCardRingtoneCommand), WaitFor<CRingtonePage>(), [&] {
                     // Baker is deleted while its ringtone page is open, and Ok is pressed anyway.
                     // Cole then moves up to Baker's old index.
                     Session()->DeleteContact(b);
                     listWindowList.Select(1, TRUE);
                     Front<CRingtonePage>()->OnOk();
                     return true;
                 }});
    SoundFileInfo tone{};
    IItem* item = Session()->ItemFromOid(c);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Session()->GetRingtone(item, &tone), 0);
    item->Release();
    // Not even the rule file is created.
    EXPECT_FALSE(hostce::test::PhoneFileExists(kRingtoneRuleFile));
}

TEST_F(CardTest, TheContactsPaneOpensTheCardOnItsRow) {
    LONG oid = Add({{&IContact::put_LastName, u"Pane"}, {&IContact::put_MobileTelephoneNumber, u"+1 425 555 0100"}});
    // Restarts the program on the contacts pane.
    Stop();
    Start(kPaneContacts);
    CContactsPane& pane = main->ContactsPane();
    int row = -1;
    for (int i = 0; i < pane.GetCount(); ++i) {
        QorListItem* item = pane.GetItem(i);
        // Only owner-drawn items carry a ContactRecord in data, so the cast is made only for them.
        if (item->kind == QorListItem::OwnerDrawn && static_cast<ContactRecord*>(item->data)->contactOid == oid) row = i;
    }
    ASSERT_GE(row, 0);
    std::vector<int> rows;
    // ActivateItem opens the card from inside its own call. A thread timer (null window) runs the
    // steps from the message loop that runs while the card is open; the step presses F1 to close
    // it.
    CardSteps() = {[&] {
                       if (!Card().window) return false;
                       rows = CardRows();
                       SendMessageW(Card().window, WM_KEYUP, VK_F1, 0);
                       return true;
                   }};
    UINT_PTR timer = SetTimer(nullptr, 0, 20, &RunCardStep);
    EXPECT_EQ(pane.ActivateItem(row), 1);
    KillTimer(nullptr, timer);
    // The same rows as the mobile-number case in RowsFollowTheFilledFields.
    EXPECT_EQ(rows, (std::vector<int>{3, 7, 27}));
}

// A contact with only a company is titled by it; the title of a contact with nothing to name it by
// stays empty.
TEST_F(CardTest, ACompanysOwnContactIsTitledByItsCompany) {
    // One contact has only a company; the other has only a job title, which does not name it.
    LONG firm = Add({{&IContact::put_CompanyName, u"Taxi Central"}});
    LONG blank = Add({{&IContact::put_JobTitle, u"Driver"}});
    // Repaints the card and reads the low (red) byte of each screen pixel in the title rectangle
    // into a string. It serves as a raw fingerprint of what the title shows.
    auto title = [&](LONG oid) {
        std::string pixels;
        OpenCard(oid, {[&] {
                     if (!Card().window) return false;
                     InvalidateRect(Card().window, nullptr, FALSE);
                     UpdateWindow(Card().window);
                     HDC screen = GetDC(nullptr);
                     RECT r = Card().m_titleRect;
                     for (int y = r.top; y < r.bottom; ++y)
                         for (int x = r.left; x < r.right; ++x) pixels += char(GetPixel(screen, x, y) & 0xFF);
                     ReleaseDC(nullptr, screen);
                     return true;
                 }});
        return pixels;
    };
    std::string named = title(firm), unnamed = title(blank);
    ASSERT_FALSE(named.empty());
    // Different fingerprints show that something was drawn for the company.
    EXPECT_TRUE(named != unnamed) << "the company is drawn in the title";
}

// The card, its ring-tone page, then More Info and its Ok box: the ring tone the page writes (and
// any later change) tells the main window under the card to paint; it leaves the back buffer the
// card draws through to the card, so More Info takes the card's picture to slide back, and the
// card is whole after it.
TEST_F(CardTest, TheCardIsWholeAfterMoreInfoThatFollowsItsRingtonePage) {
    LONG ann = Add({{&IContact::put_FirstName, u"Ann"},
                    {&IContact::put_LastName, u"Lee"},
                    {&IContact::put_MobileTelephoneNumber, u"+1 425 555 0100"},
                    {&IContact::put_Categories, u"Friends"}});
    // The whole screen, at the fixture's width and height.
    const RECT all{0, 0, width, height};
    // Compares the card window's pixels with another surface over the whole screen; an empty
    // string means they match.
    auto cardAgainst = [&](const CQorSurface& other) {
        HDC card = GetDC(Card().window);
        std::string differs = hostce::test::CompareRegions(*hostce::test::PictureOf(card),
                                                           *hostce::test::PictureOf(other.dc), all);
        ReleaseDC(Card().window, card);
        return differs;
    };
    // Starting as "(not compared)" makes the final checks fail if the steps that compare never
    // ran.
    std::string beforeMoreInfo = "(not compared)", afterMoreInfo = "(not compared)";
    bool boxShown = false;
    CQorSurface fresh;
    OpenCard(ann, {PageUp(Card()), Command(kCardRingtoneCommand), WaitFor<CRingtonePage>(),
                   [&] {
                       listWindowList.Select(1, TRUE);
                       Front<CRingtonePage>()->OnOk();
                       return true;
                   },
                   WaitFor<CContactCard>(),
                   [&] {
                       // The change the page wrote reaches the main window; so does any later
                       // reason to paint it (the minute's tick, another program's change).
                       Run();
                       InvalidateRect(main->window, nullptr, FALSE);
                       UpdateWindow(main->window);
                       beforeMoreInfo = cardAgainst(main->BackBuffer());
                       return true;
                   },
                   ChooseRow(kCardMoreInfoRow), WaitFor<CMoreInfoPage>(),
                   [&] {
                       // Posting the row command to More Info brings up its Ok box; the next step
                       // waits until a question box is in front.
                       PostMessageW(Front<CMoreInfoPage>()->window, WM_COMMAND, kListWindowRowCommand, 0);
                       return true;
                   },
                   [&] { return boxShown = Front<CQuestionBox>() != nullptr; }, KeyUp(VK_F1),
                   WaitFor<CMoreInfoPage>(), KeyUp(VK_F1), WaitFor<CContactCard>(),
                   [&] {
                       Run();
                       // The card's own paint of what it holds now, beside what it shows.
                       HDC card = GetDC(Card().window);
                       // An off-screen surface of screen size into which the card paints itself,
                       // to compare with what its window shows.
                       fresh.CreateSize(card, width, height, FALSE, TRUE, FALSE, -1);
                       ReleaseDC(Card().window, card);
                       RECT client = all;
                       Card().OnDraw(fresh.dc, &client);
                       afterMoreInfo = cardAgainst(fresh);
                       return true;
                   }},
             TRUE);
    SoundFileInfo tone{};
    IItem* item = Session()->ItemFromOid(ann);
    ASSERT_NE(item, nullptr);
    // GetRingtone returns 1 when the contact has a ring tone.
    EXPECT_EQ(Session()->GetRingtone(item, &tone), 1) << "the page wrote the contact's ring tone";
    item->Release();
    EXPECT_TRUE(boxShown);
    EXPECT_EQ(beforeMoreInfo, "") << "the back buffer holds the card's picture as More Info opens";
    EXPECT_EQ(afterMoreInfo, "") << "the card is whole after More Info";
}

// Pictures of the card for a person to look at: with a picture and with the default one, its
// menu, at both resolutions and in two schemes.
TEST_F(CardTest, Screenshots) {
    const std::string shots = VESK_SCREENSHOT_DIR;
    std::filesystem::create_directories(shots);
    // Both resolutions and, for each, schemes 0 and 3. The program is stopped and restarted around
    // each combination so the new screen and scheme take effect.
    for (auto [w, h] : {std::pair{240, 320}, std::pair{480, 640}}) {
        Stop();
        Screen(w, h);
        QorForgetDisplayBpp();
        for (int scheme : {0, 3}) {
            QorSetThemeIndex(scheme);
            Start();
            LONG pic = Add({{&IContact::put_FirstName, u"Ann"},
                            {&IContact::put_LastName, u"Lee"},
                            {&IContact::put_MobileTelephoneNumber, u"+1 425 555 0100"},
                            {&IContact::put_BusinessTelephoneNumber, u"+1 425 555 0199"},
                            {&IContact::put_Email1Address, u"ann.lee@example.org"}});
            // The picture's pixel (x, y) has red 2x, green y + 60 and blue 160. At the middle of a
            // 120x160 picture that is RGB(120, 140, 160), the colour expected at the middle of the
            // picture box.
            ASSERT_TRUE(hostce::test::WritePhoneFile(
                u"\\ann.png", hostce::test::PngBytes(
                                  120, 160, [](int x, int y) { return 0xFF000000u | (x * 2) << 16 | (y + 60) << 8 | 160; },
                                  false)));
            Session()->SetPictureFromFile(pic, u"\\ann.png");
            LONG plain = Add({{&IContact::put_FirstName, u"Bob"}, {&IContact::put_LastName, u"Ames"},
                              {&IContact::put_HomeTelephoneNumber, u"555 0123"}});
            // For example, scheme 3 at 480x640 saves "contacts_card_menu_pink_480x640.png".
            const std::string suffix = (scheme ? "_pink_" : "_") + std::to_string(w) + "x" + std::to_string(h) + ".png";
            // Builds a step that saves the screen, then checks the title, both soft keys, the
            // selection on the card's first row, the framed picture, and the menu when it is open.
            // The step copies what and title so it can run after save returns.
            auto save = [&](const std::string& what, const std::u16string& title) {
                return [=, this] {
                    if (!Card().window) return false;
                    InvalidateRect(Card().window, nullptr, FALSE);
                    UpdateWindow(Card().window);
                    if (main->Menu().window) UpdateWindow(main->Menu().window);
                    HDC screen = GetDC(nullptr);
                    EXPECT_TRUE(hostce::test::SavePng(screen, shots + "/contacts_card_" + what + suffix));
                    ReleaseDC(nullptr, screen);
                    SCOPED_TRACE(what + suffix);
                    auto shown = ScreenNow();
                    EXPECT_TRUE(TitleShows(*shown, Card(), title));
                    EXPECT_TRUE(SoftKeysShow(*shown, Card(), true, true));
                    EXPECT_TRUE(SelectionShown(*shown, Card().m_list, 0, Card().m_selectedRowSkin, 1));
                    // The framed picture: the contact's own colours in the middle of the box, or
                    // the default picture's figure.
                    const RECT& box = Card().m_pictureRect;
                    POINT middle{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
                    if (what == "picture")
                        EXPECT_TRUE(Near(hostce::test::ColourAt(*shown, middle), RGB(120, 140, 160)))
                            << hostce::test::DescribeColour(hostce::test::ColourAt(*shown, middle));
                    else
                        EXPECT_TRUE(hostce::test::HoldsInk(*shown, box, box.right - box.left));
                    if (main->Menu().window) {
                        RECT menu{};
                        GetWindowRect(main->Menu().window, &menu);
                        POINT origin{menu.left, menu.top};
                        EXPECT_TRUE(SelectionShown(*shown, main->Menu(), 0, 1, origin));
                        // The first two menu rows and the last one must hold text.
                        for (int row : {0, 1, main->Menu().GetCount() - 1})
                            EXPECT_TRUE(hostce::test::HoldsText(*shown, RowOnScreen(main->Menu(), row, origin)))
                                << "menu row " << row;
                    }
                    return true;
                };
            };
            OpenCard(pic, {save("picture", u"Lee, Ann"),
                           [&] {
                               SendMessageW(Card().window, WM_KEYUP, VK_F2, 0);
                               return main->Menu().window != nullptr;
                           },
                           save("menu", u"Lee, Ann"), [&] {
                               main->Menu().Close();
                               return true;
                           }});
            OpenCard(plain, {save("default", u"Ames, Bob")});
            Stop();
        }
    }
    // Puts scheme 0 back so later tests start with the default scheme.
    QorSetThemeIndex(0);
}

}  // namespace
}  // namespace contactstest
