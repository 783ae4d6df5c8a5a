// The contact card on the phone, beside the phone server: a contact opened from the Contacts pane
// is called from its number rows (numbers as people store them), sent an SMS and an e-mail through
// the messaging program, given a ring tone heard first on the ring-tone page and then rung with it
// by the phone server, and its web page copied to the phone's clipboard from More Info.
#include <devicetest.h>
#include <inputinjector.h>
#include <networkcalls.h>
#include <phoneline.h>
#include <runningdevice.h>
#include <testcontacts.h>
#include <waituntil.h>

#include <hostce/deviceadmin.h>
#include <hostce/phonenetwork.h>
#include <hostce/reg.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "contacts/contactcard.h"
#include "contacts/contactsmainwnd.h"
#include "contacts/moreinfopage.h"
#include "contacts/paneindex.h"
#include "contactsteps.h"
#include "framework/qordraw.h"
#include "framework/qorhardwarekeys.h"
#include "framework/qorpage.h"
#include "framework/qorskinpainter.h"
#include "pimdata/poomsession.h"

namespace hostce::test {
namespace {

using namespace ondevice;

constexpr WCHAR kMobile[] = u"+14255550100";

std::u16string Clipboard() {
    if (!OpenClipboard(nullptr)) return u"<closed>";
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    std::u16string text = data ? static_cast<const WCHAR*>(data) : u"";
    CloseClipboard();
    return text;
}

// Where the test taps, from the program's own layout at the device's screen: the contact's row in
// the Contacts pane, the card's rows (Mobile, SMS, E-mail, More Info) and More Info's first row.
struct Layout {
    POINT paneRow{};
    POINT cardRow[4]{};
    POINT moreInfoRow{};
};

void MakeLayout(Layout& layout, LONG oid) {
    UseScreen(kWidth, kHeight);
    QorForgetDisplayBpp();
    CQorPage::SetTemplateId(kQorContactsPageTemplate);
    {
        CContactsMainWnd main(kPaneContacts);
        ASSERT_EQ(main.Create(kContactsTitle, nullptr, GetModuleHandleW(nullptr), kContactsClass, 0, 0, kWidth, kHeight,
                              0, WS_VISIBLE),
                  1);
        PumpMessages();
        CContactsPane& pane = main.ContactsPane();
        int row = -1;
        for (int i = 0; i < pane.GetCount(); ++i) {
            QorListItem* item = pane.GetItem(i);
            if (item->kind == QorListItem::OwnerDrawn && static_cast<ContactRecord*>(item->data)->contactOid == oid)
                row = i;
        }
        ASSERT_GE(row, 0);
        const RECT& r = pane.m_itemRect;
        layout.paneRow = POINT{(r.left + r.right) / 2, r.top + pane.ItemTop(row) - pane.m_offset + 8};
        CQorSkinPainter painter;
        CContactCard card;
        card.m_skinPainter = &painter;
        card.OnSize(nullptr, 0, MAKELPARAM(kWidth, kHeight));
        const RECT& c = card.m_list.m_itemRect;
        int rowHeight = GetSystemMetrics(SM_CXICON) * 3 / 2;
        for (int i = 0; i < 4; ++i)
            layout.cardRow[i] = POINT{(c.left + c.right) / 2, c.top + i * rowHeight + rowHeight / 2};
        CMoreInfoPage info;
        info.m_skinPainter = &painter;
        info.OnSize(nullptr, 0, MAKELPARAM(kWidth, kHeight));
        const RECT& m = listWindowList.m_itemRect;
        layout.moreInfoRow = POINT{(m.left + m.right) / 2, m.top + 10};
    }
    CQorHardwareKeys::Release();
}

class CardOnTheDevice : public DeviceTest {
protected:
    void SetUp() override {
        UseScreen(kWidth, kHeight);
        {
            auto* session = new CPoomSession(nullptr);
            ASSERT_EQ(session->IsInitialised(), 1);
            oid = SaveContact(session->Application(), {{&IContact::put_FirstName, u"Ann"},
                                                       {&IContact::put_LastName, u"Lee"},
                                                       {&IContact::put_MobileTelephoneNumber, kMobile},
                                                       {&IContact::put_Email1Address, u"ann@lee.org"},
                                                       {&IContact::put_WebPage, u"http://example.org/ann"}});
            CPoomSession::Shutdown();
            ASSERT_NE(oid, 0);
        }
        MakeLayout(layout, oid);
        // The phone server handles ring tones and shows none of its screens, which would stand in
        // front of the contacts program.
        HKEY key = nullptr;
        DWORD disposition = 0, options = 8;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Tovrani\\VeduvZelkin", 0, nullptr, 0, 0, nullptr, &key,
                                  &disposition),
                  ERROR_SUCCESS);
        RegSetValueExW(key, u"GeneralOptions", 0, REG_DWORD, reinterpret_cast<BYTE*>(&options), sizeof(options));
        RegCloseKey(key);
        CPoomSession::Shutdown();
        ASSERT_FALSE(HasFatalFailure());
        running = std::make_unique<RunningDevice>(kTool);
        ASSERT_TRUE(running->Up());
        ringhost = std::make_unique<ChildProcess>(kRinghost, std::vector<std::string>{});
        ASSERT_TRUE(running->WaitForWindow(u"ClassRinghost"));
        contacts = std::make_unique<ChildProcess>(kContacts, std::vector<std::string>{"-c"});
        ASSERT_TRUE(running->WaitForWindow(kContactsClass));
        ASSERT_TRUE(WaitUntil(MainInFront));
        ASSERT_TRUE(Sync());
    }
    void TearDown() override {
        QuitContacts(contacts);
        contacts.reset();
        ringhost.reset();
        running.reset();
    }
    // The Contacts pane in front, then the contact's card opened from its row.
    bool OpenCard() {
        if (StartAgain({"-c"}) != 0 || !WaitUntil(MainInFront) || !Sync()) return false;
        return Tap(layout.paneRow) && WaitUntil(PageInFront);
    }

    LONG oid = 0;
    Layout layout;
    std::unique_ptr<RunningDevice> running;
    std::unique_ptr<ChildProcess> ringhost, contacts;
};

// Each row of the card from a card just opened, the phone server beside the program in each.
TEST_F(CardOnTheDevice, TheMobileRowCallsTheNumberAndTheCardCloses) {
    ASSERT_TRUE(OpenCard());
    ASSERT_TRUE(Tap(layout.cardRow[0]));
    EXPECT_TRUE(WaitUntil([] {
        auto calls = PhoneNetworkCalls();
        return calls.size() == 1 && !calls[0].incoming && calls[0].number == kMobile;
    }));
    EXPECT_TRUE(WaitUntil([] { return !PageInFront(); })) << "the card closed";
    ASSERT_TRUE(NetworkHangUp());
    ASSERT_TRUE(WaitUntil([] { return PhoneNetworkCalls().empty(); }));
}

// The numbers as people store them: separators dropped, keypad letters, the extension left off.
TEST_F(CardOnTheDevice, TheRowsDialNumbersAsPeopleStoreThem) {
    {
        auto* session = new CPoomSession(nullptr);
        IDispatch* item = nullptr;
        ASSERT_EQ(session->Application()->GetItemFromOid(oid, &item), S_OK);
        IContact* contact = nullptr;
        item->QueryInterface(IID_IContact, reinterpret_cast<void**>(&contact));
        ASSERT_NE(contact, nullptr);
        contact->put_MobileTelephoneNumber(const_cast<BSTR>(u"555 0100 ext 12"));
        contact->put_HomeTelephoneNumber(const_cast<BSTR>(u"030/1234567"));
        contact->put_BusinessTelephoneNumber(const_cast<BSTR>(u"1-800-FLOWERS"));
        EXPECT_EQ(contact->Save(), S_OK);
        contact->Release();
        item->Release();
        CPoomSession::Shutdown();
    }
    // The rows: Mobile, Home, SMS, Work.
    const struct {
        int row;
        std::u16string dialled;
    } cases[] = {{0, u"5550100"}, {1, u"0301234567"}, {3, u"18003569377"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        ASSERT_TRUE(OpenCard());
        ASSERT_TRUE(Tap(layout.cardRow[c.row]));
        EXPECT_TRUE(WaitUntil([&] {
            auto calls = PhoneNetworkCalls();
            return calls.size() == 1 && !calls[0].incoming && calls[0].number == c.dialled;
        })) << (PhoneNetworkCalls().empty() ? "(no calls)" : admin::ToUtf8(PhoneNetworkCalls()[0].number));
        EXPECT_TRUE(WaitUntil([] { return !PageInFront(); })) << "the card closed";
        ASSERT_TRUE(NetworkHangUp());
        ASSERT_TRUE(WaitUntil([] { return PhoneNetworkCalls().empty(); }));
    }
}

TEST_F(CardOnTheDevice, TheSmsAndEMailRowsAskTheMessagingProgramToCompose) {
    ASSERT_TRUE(OpenCard());
    ASSERT_TRUE(Tap(layout.cardRow[1]));
    EXPECT_TRUE(WaitUntil([] { return TmailLog().find("compose SMS to \"+14255550100\"") != std::string::npos; }));
    ASSERT_TRUE(OpenCard());
    ASSERT_TRUE(Tap(layout.cardRow[2]));
    EXPECT_TRUE(WaitUntil([] { return TmailLog().find("compose e-mail to \"ann@lee.org\"") != std::string::npos; }));
}

TEST_F(CardOnTheDevice, TheRingtoneHeardAndChosenOnTheCardRingsTheContactsNextCall) {
    // The ring-tone page from the menu: Ring 2 is heard, then chosen.
    ASSERT_TRUE(OpenCard());
    ASSERT_TRUE(Key(VK_F2));
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(Key(VK_DOWN));  // "Set contact ringtone"
    ASSERT_TRUE(Key(VK_RETURN));
    ASSERT_TRUE(WaitUntil(PageInFront));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Key(VK_DOWN));  // - No Ringtone -, Chime, Ring 1, Ring 2
    ASSERT_TRUE(Key(VK_RETURN));
    EXPECT_TRUE(WaitUntil([] {
        auto playing = SoundPlaying();
        return playing && playing->sound == u"\\windows\\rings\\Ring 2.wav";
    })) << "the preview plays";
    ASSERT_TRUE(Key(VK_F1));
    EXPECT_TRUE(WaitUntil([] { return !SoundPlaying(); })) << "Ok stops the preview";
    ASSERT_TRUE(Key(VK_F1));  // the card's Back
    ASSERT_TRUE(WaitUntil(MainInFront));

    // The phone server rings the contact's call with its tone.
    ASSERT_TRUE(NetworkCall("+14255550100"));
    EXPECT_TRUE(WaitUntil([] {
        auto playing = SoundPlaying();
        return playing && playing->sound == u"\\windows\\rings\\Ring 2.wav";
    })) << "the call rings the contact's tone: "
        << (SoundPlaying() ? admin::ToUtf8(SoundPlaying()->category + u" " + SoundPlaying()->sound) : "silent");
    ASSERT_TRUE(NetworkHangUp());
    ASSERT_TRUE(WaitUntil([] { return PhoneNetworkCalls().empty(); }));
}

TEST_F(CardOnTheDevice, ATapOnMoreInfosWebsiteRowPutsTheAddressOnTheClipboard) {
    ASSERT_TRUE(OpenCard());
    ASSERT_TRUE(Tap(layout.cardRow[3]));
    ASSERT_TRUE(WaitUntil(PageInFront));
    ASSERT_TRUE(Sync());
    ASSERT_TRUE(Tap(layout.moreInfoRow));
    EXPECT_TRUE(WaitUntil([] { return Clipboard() == u"http://example.org/ann"; }));
    EXPECT_EQ(RunChild(kTool, {"clipboard"}), 0);
    ASSERT_TRUE(Key(VK_F1));  // the message's Ok
    ASSERT_TRUE(Key(VK_F1));  // More Info's Back
    ASSERT_TRUE(Key(VK_F1));  // the card's Back
    EXPECT_TRUE(WaitUntil(MainInFront));
}

}  // namespace
}  // namespace hostce::test
