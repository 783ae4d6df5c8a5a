// The phone's contact screens as the contacts object model opens them: which request an item's
// Display and Edit make (the editor on a contact its own item just made is the new-contact editor),
// and the rows the screen shows for a contact.
#include <gtest/gtest.h>

#include "pim/contactscreens.h"
#include "pim/contactscreenwindow.h"
#include "pim/poomapp.h"
#include "pim/appsession.h"
#include "pim_fixture.h"

namespace {

class ContactScreens : public PoomTest {
protected:
    // Each screen request is recorded instead of opening a screen.
    void SetUp() override {
        PoomTest::SetUp();
        hostce::SetContactScreenHook([this](const hostce::ContactScreenRequest& r) { asked.push_back(r); });
    }
    void TearDown() override {
        // The hook is cleared so that nothing pushes into the vector of a fixture that is gone.
        hostce::SetContactScreenHook({});
        PoomTest::TearDown();
    }
    std::vector<hostce::ContactScreenRequest> asked;
};

// Edit on the item that Add made, even after Save, opens the new-contact editor; Display through
// that same item does not count as new. Edit through a second item for the same OID is an existing
// contact's editor, and all three requests carry that OID.
TEST_F(ContactScreens, OnlyTheEditorOnAContactItsItemJustMadeIsANewContactsEditor) {
    IDispatch* made = nullptr;
    ASSERT_EQ(items->Add(&made), S_OK);
    IItem* item = nullptr;
    ASSERT_EQ(made->QueryInterface(IID_IItem, reinterpret_cast<void**>(&item)), S_OK);
    ASSERT_EQ(item->Save(), S_OK);
    ASSERT_EQ(item->Edit(nullptr), S_OK);
    ASSERT_EQ(item->Display(nullptr), S_OK);
    LONG oid = 0;
    IContact* contact = nullptr;
    ASSERT_EQ(made->QueryInterface(IID_IContact, reinterpret_cast<void**>(&contact)), S_OK);
    contact->get_Oid(&oid);
    contact->Release();
    item->Release();
    made->Release();
    // The same contact through another item: an existing contact.
    IItem* again = nullptr;
    // Opening the contact again by its OID gives a separate item, which has not made the contact.
    ASSERT_EQ(app->GetItemFromOidEx(ULONG(oid), 0, &again), S_OK);
    ASSERT_EQ(again->Edit(nullptr), S_OK);
    again->Release();

    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].screen, "edit");
    EXPECT_TRUE(asked[0].isNew);
    EXPECT_EQ(hostce::ContactScreenTitle(asked[0]), u"New Contact");
    EXPECT_EQ(asked[1].screen, "display");
    EXPECT_FALSE(asked[1].isNew);
    EXPECT_EQ(hostce::ContactScreenTitle(asked[1]), u"Contact");
    EXPECT_FALSE(asked[2].isNew);
    EXPECT_EQ(hostce::ContactScreenTitle(asked[2]), u"Edit Contact");
    for (const auto& r : asked) EXPECT_EQ(LONG(r.oid), oid);
}

TEST_F(ContactScreens, TheRowsAreTheNameThenEachNumberAndAddressThatIsSet) {
    // The business number is set before the mobile one but listed after it, so the rows follow the
    // screen's own order rather than the order the fields were set in, and fields left unset give
    // no row.
    LONG oid = Add({{&IContact::put_FirstName, u"Ann"},
                    {&IContact::put_LastName, u"Lee"},
                    {&IContact::put_BusinessTelephoneNumber, u"555 0101"},
                    {&IContact::put_MobileTelephoneNumber, u"555 0100"},
                    {&IContact::put_Email2Address, u"ann@example.com"}});
    // A contact with only a company gets just the Name row, with empty text.
    LONG empty = Add({{&IContact::put_CompanyName, u"Acme"}});
    // The app interface is cast down to the concrete app to reach the session's store that the
    // rows are read from.
    auto& store = dynamic_cast<hostce::PoomApp*>(static_cast<IPOutlookApp*>(app))->Session()->Store();
    auto rows = hostce::ContactScreenRows(store, CEOID(oid));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].label, u"Name");
    EXPECT_EQ(rows[0].text, u"Ann Lee");
    EXPECT_EQ(rows[1].label, u"Mobile");
    EXPECT_EQ(rows[1].text, u"555 0100");
    EXPECT_EQ(rows[2].label, u"Work");
    EXPECT_EQ(rows[3].label, u"E-mail 2");
    EXPECT_EQ(rows[3].text, u"ann@example.com");
    rows = hostce::ContactScreenRows(store, CEOID(empty));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text, u"");
}

}  // namespace
