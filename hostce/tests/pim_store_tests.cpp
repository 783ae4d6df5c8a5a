// The contacts store through its object model on a temporary device: the session, fields, order and
// positions, properties by id, the folder's categories, pictures, new and deleted contacts, the
// phone's contact screens and use from two threads.
#include <hostce/file.h>
#include <hostce/kernel.h>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "pim/contactscreens.h"
#include "pim_fixture.h"

namespace {

// Reads one property through IItem::GetProps into a heap buffer.
struct PropRead {
    // Keeps the call's result and the not-found flag apart, so "not set" (S_OK with the flag) is
    // not confused with a failed read.
    HRESULT hr = E_FAIL;
    bool notFound = false;
    std::u16string text;
    DWORD number = 0;
};

// With CEDB_ALLOWREALLOC and a null buffer, GetProps allocates the values on the given heap, and
// the caller frees them with HeapFree.
PropRead ReadProp(IItem* item, CEPROPID id) {
    PropRead read;
    CEPROPVAL* vals = nullptr;
    ULONG size = 0;
    read.hr = item->GetProps(&id, CEDB_ALLOWREALLOC, 1, &vals, &size, GetProcessHeap());
    if (SUCCEEDED(read.hr)) {
        // Only text and UI4 values are copied out. For any other type, text and number keep their
        // defaults.
        read.notFound = (vals->wFlags & CEDB_PROPNOTFOUND) != 0;
        if (!read.notFound && TypeFromPropID(id) == CEVT_LPWSTR) read.text = vals->val.lpwstr;
        if (!read.notFound && TypeFromPropID(id) == CEVT_UI4) read.number = vals->val.ulVal;
        EXPECT_TRUE(HeapFree(GetProcessHeap(), 0, vals)) << "the buffer is the process heap's";
    }
    return read;
}

// Passes the text as is, including null, which the ring-tone test uses to clear the value. The
// change stays on the item until Save.
HRESULT WriteText(IItem* item, CEPROPID id, const char16_t* text) {
    CEPROPVAL val{};
    val.propid = id;
    val.val.lpwstr = const_cast<LPWSTR>(text);
    return item->SetProps(0, 1, &val);
}

// Reads in 7-byte chunks until a read gives 0 bytes or fails, so longer pictures take several
// reads: 10 bytes come as 7, then 3, then 0.
std::string Picture(IItem* item) {
    IStream* stream = nullptr;
    if (FAILED(item->OpenProperty(PIMPR_PICTURE, GENERIC_READ, &stream))) return "<failed>";
    std::string bytes;
    char chunk[7];
    ULONG read = 0;
    while (SUCCEEDED(stream->Read(chunk, sizeof chunk, &read)) && read > 0) bytes.append(chunk, read);
    stream->Release();
    return bytes;
}

}  // namespace

// Each helper opens a fresh item by OID, so what it reads comes from the store and not from an
// item the test already holds.
class Poom : public PoomTest {
protected:
    std::string PictureOf(LONG oid) {
        IItem* item = Item(oid);
        if (!item) return "<no item>";
        std::string bytes = Picture(item);
        item->Release();
        return bytes;
    }
    PropRead ReadPropOf(LONG oid, CEPROPID id) {
        IItem* item = Item(oid);
        // A missing item gives the default PropRead, whose hr is E_FAIL.
        if (!item) return PropRead{};
        PropRead read = ReadProp(item, id);
        item->Release();
        return read;
    }
};

TEST_F(Poom, SessionNeedsLogonAndOffersTheContactsFolderOnly) {
    IPOutlookApp2* fresh = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp2,
                               reinterpret_cast<void**>(&fresh)),
              S_OK);
    // The sentinel proves GetDefaultFolder nulls its out-pointer when it fails before Logon.
    IFolder* other = reinterpret_cast<IFolder*>(0x1);
    EXPECT_EQ(fresh->GetDefaultFolder(olFolderContacts, &other), E_UNEXPECTED);
    EXPECT_EQ(other, nullptr);
    ASSERT_EQ(fresh->Logon(0), S_OK);
    // Only the contacts folder is offered once logged on.
    EXPECT_EQ(fresh->GetDefaultFolder(olFolderCalendar, &other), E_INVALIDARG);
    EXPECT_EQ(fresh->Logoff(), S_OK);
    IItem* item = nullptr;
    // After Logoff the session refuses lookups again, as it did before Logon.
    EXPECT_EQ(fresh->GetItemFromOidEx(0x10001, 0, &item), E_UNEXPECTED);
    fresh->Release();

    // The folder's item interface switches the notifications of its session on and reads them back.
    IItem* folderItem = nullptr;
    ASSERT_EQ(folder->QueryInterface(IID_IItem, reinterpret_cast<void**>(&folderItem)), S_OK);
    CEPROPVAL on{};
    on.propid = PIMPR_FOLDERNOTIFICATIONS;
    on.val.ulVal = PIMFOLDERNOTIFICATION_ALL;
    EXPECT_EQ(folderItem->SetProps(0, 1, &on), S_OK);
    EXPECT_EQ(ReadProp(folderItem, PIMPR_FOLDERNOTIFICATIONS).number, 3u);
    // PIMPR_FOLDER_CATEGORIES is derived from the contacts, so SetProps refuses it.
    EXPECT_EQ(WriteText(folderItem, PIMPR_FOLDER_CATEGORIES, u"Work"), E_INVALIDARG) << "the list is read-only";
    folderItem->Release();
}

TEST(PoomStore, LogonFailsWhenTheStoreCannotBeOpened) {
    hostce::test::TempDevice device;
    // Something else holds the store's name: a folder where the database should be.
    ASSERT_TRUE(CreateDirectoryW(u"\\pim.vol", nullptr));
    IPOutlookApp2* app = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp2,
                               reinterpret_cast<void**>(&app)),
              S_OK);
    EXPECT_EQ(app->Logon(0), E_FAIL);
    IFolder* folder = nullptr;
    EXPECT_EQ(app->GetDefaultFolder(olFolderContacts, &folder), E_UNEXPECTED);
    app->Release();
}

TEST_F(Poom, EveryFieldIsStoredAndReadBackThroughAFreshItem) {
    struct Field {
        HRESULT (STDMETHODCALLTYPE IContact::*put)(BSTR);
        HRESULT (STDMETHODCALLTYPE IContact::*get)(BSTR*);
        const char16_t* value;
    };
// Pairs each setter with its getter, so one table drives both the writes and the reads.
#define FIELD(Name, value) \
    { &IContact::put_##Name, &IContact::get_##Name, value }
    const Field fields[] = {
        FIELD(FirstName, u"John"),
        FIELD(MiddleName, u"Q"),
        FIELD(LastName, u"Public"),
        FIELD(MobileTelephoneNumber, u"+1 (425) 555-0101"),
        FIELD(HomeTelephoneNumber, u"425 555 0102"),
        FIELD(Home2TelephoneNumber, u"0103"),
        FIELD(HomeFaxNumber, u"0104"),
        FIELD(BusinessTelephoneNumber, u"0105"),
        FIELD(Business2TelephoneNumber, u"0106"),
        FIELD(BusinessFaxNumber, u"0107"),
        FIELD(PagerNumber, u"0108"),
        FIELD(CarTelephoneNumber, u"0109"),
        FIELD(Email1Address, u"john@example.com"),
        FIELD(Email2Address, u"jq@example.com"),
        FIELD(Email3Address, u"  spaced@example.com  "),
        FIELD(CompanyName, u"Tovrani"),
        FIELD(Department, u"Phones"),
        FIELD(JobTitle, u"Tester"),
        FIELD(Categories, u"Work, Golf"),
        FIELD(WebPage, u"http://example.com/"),
        FIELD(HomeAddressStreet, u"1 Main St"),
        FIELD(HomeAddressCity, u"Redmond"),
        FIELD(HomeAddressState, u"WA"),
        FIELD(HomeAddressPostalCode, u"98052"),
        FIELD(HomeAddressCountry, u"USA"),
        FIELD(BusinessAddressStreet, u"2 Side St"),
        FIELD(BusinessAddressCity, u"Seattle"),
        FIELD(BusinessAddressState, u"WA"),
        FIELD(BusinessAddressPostalCode, u"98101"),
        FIELD(BusinessAddressCountry, u"Canada"),
        FIELD(Body, u"Line one\r\nLine two"),
        FIELD(FileAs, u"Mr Public"),
    };
#undef FIELD
    IDispatch* made = nullptr;
    IContact* contact = nullptr;
    // CreateItem gives an unsaved contact: its OID stays 0 until Save.
    ASSERT_EQ(app->CreateItem(olContactItem, &made), S_OK);
    ASSERT_EQ(made->QueryInterface(IID_IContact, reinterpret_cast<void**>(&contact)), S_OK);
    for (const auto& field : fields) {
        BSTR value = SysAllocString(field.value);
        EXPECT_EQ((contact->*field.put)(value), S_OK);
        SysFreeString(value);
    }
    EXPECT_EQ(contact->put_Birthday(29000.5), S_OK);
    LONG oid = -5;
    contact->get_Oid(&oid);
    EXPECT_EQ(oid, 0) << "not saved yet";
    ASSERT_EQ(contact->Save(), S_OK);
    contact->get_Oid(&oid);
    EXPECT_GT(oid, 1);
    contact->Release();
    made->Release();

    IContact* stored = Contact(oid);
    ASSERT_NE(stored, nullptr);
    // Each getter reads from a newly fetched contact, so a value that survives here went through
    // the store.
    for (const auto& field : fields) EXPECT_EQ(Text(stored, field.get), field.value);
    DATE date = 0;
    EXPECT_EQ(stored->get_Birthday(&date), S_OK);
    EXPECT_EQ(date, 29000.5);
    EXPECT_EQ(stored->get_Anniversary(&date), S_OK);
    EXPECT_EQ(date, 949998.0) << "an unset date is the store's 1 January 4501";

    // An empty text clears a field; unset fields read as empty strings.
    BSTR empty = SysAllocString(u"");
    stored->put_MiddleName(empty);
    // A null BSTR clears the field as well as an empty one.
    stored->put_FileAs(nullptr);
    SysFreeString(empty);
    ASSERT_EQ(stored->Save(), S_OK);
    stored->Release();
    IContact* again = Contact(oid);
    EXPECT_EQ(Text(again, &IContact::get_MiddleName), u"");
    // Once cleared, FileAs is derived as "Last, First": Public and John give "Public, John".
    EXPECT_EQ(Text(again, &IContact::get_FileAs), u"Public, John") << "filed under its names once cleared";
    again->Release();
}

TEST_F(Poom, ItemsStandInFileAsOrderThenOidWithOneBasedPositions) {
    LONG bob = Add({{&IContact::put_FirstName, u"bob"}});
    LONG zed = Add({{&IContact::put_LastName, u"Zed"}, {&IContact::put_FirstName, u"Ann"}});
    LONG alice1 = Add({{&IContact::put_FirstName, u"Alice"}});
    LONG alice2 = Add({{&IContact::put_FirstName, u"alice"}});
    LONG company = Add({{&IContact::put_CompanyName, u"Acme"}});
    // An explicit FileAs wins over the names, so Zoe files as "Aaron" and comes first.
    LONG named = Add({{&IContact::put_FirstName, u"Zoe"}, {&IContact::put_FileAs, u"Aaron"}});
    ASSERT_TRUE(bob && zed && alice1 && alice2 && company && named);
    // The sort ignores case: in plain code-unit order "bob" would come after "Zed, Ann". Alice and
    // alice tie, and the lower OID, alice1, goes first. With no names, the company files the
    // contact.
    EXPECT_EQ(Order(), (std::vector<LONG>{named, company, alice1, alice2, bob, zed}));

    for (LONG oid : {named, alice2, zed}) {
        DWORD index = 99;
        ASSERT_EQ(GetItemIndexFromOid(items2, CEOID(oid), &index), S_OK);
        IDispatch* at = nullptr;
        // The loop checks that position and OID lookups agree in both directions.
        ASSERT_EQ(items->Item(int(index) + 1, &at), S_OK) << "the index is 0-based, Item 1-based";
        IContact* contact = nullptr;
        at->QueryInterface(IID_IContact, reinterpret_cast<void**>(&contact));
        LONG found = 0;
        contact->get_Oid(&found);
        EXPECT_EQ(found, oid);
        contact->Release();
        at->Release();
    }
    DWORD index = 0;
    // The plain collection interface is accepted here too. An OID no contact has sets the index to
    // DWORD(-1).
    EXPECT_EQ(GetItemIndexFromOid(items, 0x7FFFFF, &index), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
    EXPECT_EQ(index, DWORD(-1));
    IDispatch* none = nullptr;
    // With six contacts, Item takes 1 to 6: 0 and 7 are rejected, and the out-pointer stays null.
    EXPECT_EQ(items->Item(0, &none), E_INVALIDARG);
    EXPECT_EQ(items->Item(7, &none), E_INVALIDARG);
    EXPECT_EQ(none, nullptr);

    // A rename moves the contact to its new place at once, for every collection.
    IContact* contact = Contact(zed);
    BSTR last = SysAllocString(u"Able");
    contact->put_LastName(last);
    SysFreeString(last);
    ASSERT_EQ(contact->Save(), S_OK);
    contact->Release();
    // "Able, Ann" now sorts between "Aaron" and "Acme".
    EXPECT_EQ(Order(), (std::vector<LONG>{named, zed, company, alice1, alice2, bob}));
}

// A value once read is kept for the next reads: read again, in the other order and through other
// items, every field gives what was stored, a field not set stays not set (not an empty text), and
// the date keeps its value.
TEST_F(Poom, FieldsReadAgainGiveWhatWasStored) {
    using Get = HRESULT (STDMETHODCALLTYPE IContact::*)(BSTR*);
    // Longer than any short-string buffer, so a value read back more than once must keep its full
    // length.
    const std::u16string company = u"A company whose name is longer than a short string";
    LONG oid = Add({{&IContact::put_LastName, u"Zeller"},
                    {&IContact::put_FirstName, u"Ann"},
                    {&IContact::put_CompanyName, company.c_str()},
                    {&IContact::put_Email2Address, u"ann@example.com"}});
    IContact* dated = Contact(oid);
    ASSERT_NE(dated, nullptr);
    // The birthday is set by a second save after Add, so the date goes through an update and not
    // only a creation.
    ASSERT_EQ(dated->put_Birthday(30000.25), S_OK);
    ASSERT_EQ(dated->Save(), S_OK);
    dated->Release();
    // Unset text fields must read as empty strings every time, not as failures.
    const std::pair<Get, std::u16string> fields[] = {
        {&IContact::get_FirstName, u"Ann"},           {&IContact::get_MiddleName, u""},
        {&IContact::get_LastName, u"Zeller"},         {&IContact::get_Email1Address, u""},
        {&IContact::get_Email2Address, u"ann@example.com"}, {&IContact::get_Email3Address, u""},
        {&IContact::get_CompanyName, company},        {&IContact::get_MobileTelephoneNumber, u""},
    };
    const size_t count = std::size(fields);
    for (int pass = 0; pass < 3; ++pass) {
        IContact* contact = Contact(oid);
        ASSERT_NE(contact, nullptr);
        for (size_t n = 0; n < count; ++n) {
            // Pass 1 reads the fields in reverse, so no read depends on the ones before it.
            const auto& [get, expected] = fields[pass == 1 ? count - 1 - n : n];
            EXPECT_EQ(Text(contact, get), expected) << "pass " << pass;
        }
        DATE date = 0;
        EXPECT_EQ(contact->get_Birthday(&date), S_OK);
        EXPECT_EQ(date, 30000.25) << "pass " << pass;
        // The ring tone is never set: each pass must still see it as not found.
        EXPECT_TRUE(ReadPropOf(oid, PIMPR_RINGTONE).notFound) << "pass " << pass;
        contact->Release();
    }
}

TEST_F(Poom, PropertiesByIdTellNotSetApartFromAFailedRead) {
    LONG oid = Add({{&IContact::put_FirstName, u"Ring"}});
    IItem* item = Item(oid);
    ASSERT_NE(item, nullptr);
    // An unset property is S_OK with CEDB_PROPNOTFOUND, not an error.
    PropRead unset = ReadProp(item, PIMPR_RINGTONE);
    EXPECT_EQ(unset.hr, S_OK);
    EXPECT_TRUE(unset.notFound);

    ASSERT_EQ(WriteText(item, PIMPR_RINGTONE, u"\\Windows\\Rings\\Bells.wav"), S_OK);
    // Categories is written by property id here and read through get_Categories below.
    ASSERT_EQ(WriteText(item, PIMPR_CATEGORIES, u"Family"), S_OK);
    ASSERT_EQ(item->Save(), S_OK);
    IItem* fresh = Item(oid);
    EXPECT_EQ(ReadProp(fresh, PIMPR_RINGTONE).text, u"\\Windows\\Rings\\Bells.wav");
    IContact* contact = Contact(oid);
    EXPECT_EQ(Text(contact, &IContact::get_Categories), u"Family") << "one property, two ways in";
    contact->Release();

    // Several values in a caller's buffer: too small is told with the size needed.
    CEPROPID ids[] = {PIMPR_RINGTONE, PIMPR_CATEGORIES, 0x12340013};
    // A caller's 8-byte buffer is too small: GetProps fails with ERROR_INSUFFICIENT_BUFFER and
    // writes the size it needs into size.
    ULONG size = 8;
    alignas(8) char small[8];
    CEPROPVAL* vals = reinterpret_cast<CEPROPVAL*>(small);
    EXPECT_EQ(fresh->GetProps(ids, 0, 3, &vals, &size, nullptr), HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER));
    // Rounds up to whole 8-byte units, aligned for CEPROPVAL: a needed size of 100 gives 13 units,
    // or 104 bytes.
    std::vector<uint64_t> room(size / 8 + 1);
    vals = reinterpret_cast<CEPROPVAL*>(room.data());
    ASSERT_EQ(fresh->GetProps(ids, 0, 3, &vals, &size, nullptr), S_OK);
    EXPECT_EQ(std::u16string(vals[1].val.lpwstr), u"Family");
    EXPECT_TRUE(vals[2].wFlags & CEDB_PROPNOTFOUND) << "an id the store does not keep is not set";

    // A null text clears the ring tone.
    ASSERT_EQ(WriteText(fresh, PIMPR_RINGTONE, nullptr), S_OK);
    ASSERT_EQ(fresh->Save(), S_OK);
    EXPECT_TRUE(ReadPropOf(oid, PIMPR_RINGTONE).notFound);

    // Once the contact is gone a read fails: that is not "not set".
    ASSERT_EQ(item->Delete(), S_OK);
    PropRead gone = ReadProp(fresh, PIMPR_RINGTONE);
    EXPECT_TRUE(FAILED(gone.hr));
    item->Release();
    fresh->Release();
}

// What this program read stays known to it only until another program changes the store: each of
// the other program's changes is seen by the very next read, through the same item as through a
// new one, and the order follows.
TEST_F(Poom, AnotherProgramsChangeIsSeenByTheNextRead) {
    LONG changed = Add({{&IContact::put_FirstName, u"Changed"}, {&IContact::put_Categories, u"Family"}});
    LONG kept = Add({{&IContact::put_FirstName, u"Kept"}, {&IContact::put_Categories, u"Golf"}});
    IItem* item = Item(changed);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(ReadProp(item, PIMPR_CATEGORIES).text, u"Family");
    EXPECT_EQ(ReadPropOf(kept, PIMPR_CATEGORIES).text, u"Golf");
    EXPECT_EQ(Order(), (std::vector<LONG>{changed, kept}));

    // The child process changes the store as another program, after this one has read the value.
    ASSERT_EQ(hostce::test::RunChild(HOSTCE_CHILD, {"setcategories", std::to_string(changed), "VIP, Work"}), 0);
    // The item opened before the change returns the new value on its next read.
    EXPECT_EQ(ReadProp(item, PIMPR_CATEGORIES).text, u"VIP, Work");
    EXPECT_EQ(ReadPropOf(changed, PIMPR_CATEGORIES).text, u"VIP, Work");
    EXPECT_EQ(ReadPropOf(kept, PIMPR_CATEGORIES).text, u"Golf");

    ASSERT_EQ(hostce::test::RunChild(HOSTCE_CHILD, {"setcategories", std::to_string(changed), "VIP"}), 0);
    EXPECT_EQ(ReadProp(item, PIMPR_CATEGORIES).text, u"VIP") << "a second change after a read of the first";

    ASSERT_EQ(hostce::test::RunChild(HOSTCE_CHILD, {"deletecontact", std::to_string(changed)}), 0);
    // Once the child deletes the contact, reading through the old item fails instead of returning
    // its last values.
    EXPECT_TRUE(FAILED(ReadProp(item, PIMPR_CATEGORIES).hr)) << "a deleted contact is not read from memory";
    EXPECT_EQ(Order(), (std::vector<LONG>{kept}));

    // The child's contact files as "Remote, Added", which sorts after "Kept".
    ASSERT_EQ(hostce::test::RunChild(HOSTCE_CHILD, {"addcontact", "Added", "Remote", "425 555 0199"}), 0);
    std::vector<LONG> order = Order();
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0], kept) << "\"Kept\" files before \"Remote, Added\"";
    IContact* added = Contact(order[1]);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(Text(added, &IContact::get_FirstName), u"Added");
    added->Release();
    item->Release();
}

// A list going through every contact in order gets them read many at a time; whatever the order of
// the reads, each contact reads as stored, a contact without fields as empty, its picture as stored,
// and each change, of this program or another, is seen by the next read.
// Long names included, which stay in the database and are read from there.
TEST_F(Poom, ContactsReadInAnyOrderReadAsStored) {
    const int count = 300;
    // Short first names cycle through letters and digits: i = 27 gives "Fb7".
    auto first = [](size_t i) { return std::u16string(u"F") + char16_t(u'a' + i % 26) + char16_t(u'0' + i % 10); };
    // Some last names are longer than the store keeps in memory: in letters, and in characters
    // that take two units each (fewer characters than units).
    auto last = [](size_t i) {
        // The letter after L steps by 7 mod 26. Every fifth name gets 10000 extra letters, and the
        // next one gets 200 emoji of two UTF-16 units each, 400 units in all.
        std::u16string name = std::u16string(u"L") + char16_t(u'a' + i * 7 % 26);
        if (i % 5 == 0) name += std::u16string(10000, u'z');
        if (i % 5 == 1)
            for (int n = 0; n < 200; ++n) name += u"\U0001F600";
        return name;
    };
    std::vector<LONG> oids;
    for (size_t i = 0; i < size_t(count); ++i) {
        std::u16string f = first(i), l = last(i);
        // Contact 150 gets no fields at all and must read as three empty strings.
        if (i == 150)
            oids.push_back(Add({}));
        else if (i % 3 == 0)
            oids.push_back(Add({{&IContact::put_FirstName, f.c_str()}, {&IContact::put_LastName, l.c_str()},
                                {&IContact::put_CompanyName, u"Acme"}}));
        else
            oids.push_back(Add({{&IContact::put_FirstName, f.c_str()}, {&IContact::put_LastName, l.c_str()}}));
        ASSERT_NE(oids.back(), 0);
    }
    // Contact 7 gets a picture, committed and saved, to check that bulk reads leave it alone.
    IItem* pictured = Item(oids[7]);
    ASSERT_NE(pictured, nullptr);
    IStream* stream = nullptr;
    ASSERT_EQ(pictured->OpenProperty(PIMPR_PICTURE, GENERIC_READ | GENERIC_WRITE, &stream), S_OK);
    ULONG written = 0;
    ASSERT_EQ(stream->Write("picture", 7, &written), S_OK);
    ASSERT_EQ(stream->Commit(STGC_DEFAULT), S_OK);
    stream->Release();
    ASSERT_EQ(pictured->Save(), S_OK);
    pictured->Release();

    // Contact 8 starts with no company (8 is not a multiple of 3). Each round changes it and
    // records the value here.
    std::u16string changed;  // the company of contact 8, which the rounds change
    auto expected = [&](LONG oid) {
        size_t i = size_t(std::find(oids.begin(), oids.end(), oid) - oids.begin());
        if (i == 150) return std::u16string(u"||");
        // Finds a contact's index by its OID and rebuilds the text it was given, with contact 8's
        // company taken from changed.
        return first(i) + u"|" + last(i) + u"|" + (i == 8 ? changed : i % 3 == 0 ? u"Acme" : u"");
    };
    auto fields = [&](IItem* item) {
        IContact* contact = nullptr;
        if (FAILED(item->QueryInterface(IID_IContact, reinterpret_cast<void**>(&contact)))) return std::u16string();
        std::u16string text = Text(contact, &IContact::get_FirstName) + u"|" + Text(contact, &IContact::get_LastName) +
                              u"|" + Text(contact, &IContact::get_CompanyName);
        contact->Release();
        return text;
    };
    // Every contact by its place, first to last, last to first, then every seventh.
    std::vector<int> places;
    for (int i = 1; i <= count; ++i) places.push_back(i);
    for (int i = count; i >= 1; --i) places.push_back(i);
    // The places run 1 to 300, 300 to 1, then 1, 8 and so on up to 295: 643 reads per round.
    for (int i = 1; i <= count; i += 7) places.push_back(i);
    // The order is read once. The test expects the company changes to leave contact 8 where it is.
    std::vector<LONG> order = Order();
    ASSERT_EQ(order.size(), size_t(count));
    for (int round = 0; round < 2; ++round) {
        for (int place : places) {
            IItem* item = nullptr;
            ASSERT_EQ(items2->GetItemByIndex(place, &item), S_OK);
            EXPECT_EQ(fields(item), expected(order[size_t(place - 1)])) << "place " << place << ", round " << round;
            item->Release();
        }
        EXPECT_EQ(PictureOf(oids[7]), "picture");
        EXPECT_EQ(ReadPropOf(oids[8], PIMPR_CATEGORIES).notFound, true);
        // A change of this program's between the rounds: the whole order is read again.
        IContact* contact = Contact(oids[8]);
        ASSERT_NE(contact, nullptr);
        // Round 0 sets the company and round 1 clears it with null, so both a write and a clear
        // must be seen by the next round's reads.
        ASSERT_EQ(contact->put_CompanyName(round ? nullptr : const_cast<BSTR>(u"Acme")), S_OK);
        ASSERT_EQ(contact->Save(), S_OK);
        contact->Release();
        // Kept in step with the save, so the next round's expected text matches.
        changed = round ? u"" : u"Acme";
    }
    // Another program's change and deletion, after every contact was read.
    ASSERT_EQ(hostce::test::RunChild(HOSTCE_CHILD, {"setcategories", std::to_string(oids[200]), "VIP"}), 0);
    EXPECT_EQ(ReadPropOf(oids[200], PIMPR_CATEGORIES).text, u"VIP");
    IItem* doomed = Item(oids[201]);
    ASSERT_NE(doomed, nullptr);
    ASSERT_EQ(hostce::test::RunChild(HOSTCE_CHILD, {"deletecontact", std::to_string(oids[201])}), 0);
    // The item was opened before the deletion. Every getter then fails, so each field reads as
    // "<failed>".
    EXPECT_EQ(fields(doomed), u"<failed>|<failed>|<failed>") << "a deleted contact reads as gone";
    doomed->Release();
    // One of the 300 contacts is gone, so 299 remain.
    EXPECT_EQ(Order().size(), size_t(count - 1));
}

TEST_F(Poom, FolderCategoriesAreTheCategoriesTheContactsUse) {
    IItem* folderItem = nullptr;
    ASSERT_EQ(folder->QueryInterface(IID_IItem, reinterpret_cast<void**>(&folderItem)), S_OK);
    PropRead none = ReadProp(folderItem, PIMPR_FOLDER_CATEGORIES);
    EXPECT_EQ(none.hr, S_OK);
    EXPECT_TRUE(none.notFound);
    Add({{&IContact::put_FirstName, u"A"}, {&IContact::put_Categories, u"Work, Family"}});
    Add({{&IContact::put_FirstName, u"B"}, {&IContact::put_Categories, u"golf,,work "}});
    // Entries are trimmed and empty ones dropped, and "work " merges with "Work". The result comes
    // out in code-unit order, so "golf" follows "Work".
    EXPECT_EQ(ReadProp(folderItem, PIMPR_FOLDER_CATEGORIES).text, u"Family, Work, golf");
    folderItem->Release();
}

TEST_F(Poom, PictureStreamIsStoredOnCommitAndSave) {
    LONG oid = Add({{&IContact::put_FirstName, u"Pic"}});
    IItem* item = Item(oid);
    EXPECT_EQ(Picture(item), "") << "no picture reads empty";

    IStream* stream = nullptr;
    ASSERT_EQ(item->OpenProperty(PIMPR_PICTURE, GENERIC_READ | GENERIC_WRITE, &stream), S_OK);
    ULARGE_INTEGER size{};
    size.QuadPart = 10;
    // SetSize before writing: after the write, a seek to the end shows the stream is exactly 10
    // bytes.
    ASSERT_EQ(stream->SetSize(size), S_OK);
    ULONG written = 0;
    ASSERT_EQ(stream->Write("PNGDATA123", 10, &written), S_OK);
    ASSERT_EQ(stream->Commit(STGC_DEFAULT), S_OK);
    stream->Release();
    // Commit alone leaves the store unchanged: a fresh item still reads no picture.
    EXPECT_EQ(PictureOf(oid), "") << "the store has it only once the item is saved";
    ASSERT_EQ(item->Save(), S_OK);
    IItem* fresh = Item(oid);
    EXPECT_EQ(Picture(fresh), "PNGDATA123");

    IStream* reading = nullptr;
    ASSERT_EQ(fresh->OpenProperty(PIMPR_PICTURE, GENERIC_READ, &reading), S_OK);
    ULARGE_INTEGER end{};
    LARGE_INTEGER zero{};
    ASSERT_EQ(reading->Seek(zero, STREAM_SEEK_END, &end), S_OK);
    EXPECT_EQ(end.QuadPart, 10u);
    // A stream opened for reading only refuses writes.
    EXPECT_EQ(reading->Write("x", 1, &written), STG_E_ACCESSDENIED);
    reading->Release();
    // Only the picture opens as a stream: a text property is rejected.
    EXPECT_EQ(fresh->OpenProperty(PIMPR_RINGTONE, GENERIC_READ, &reading), E_INVALIDARG);

    // A store that fills up takes part of a write and says so.
    hostce::SetPictureStreamCapacity(4);
    // With capacity 4, the 10-byte write stores 4 bytes, reports them in written, and returns
    // STG_E_MEDIUMFULL.
    ASSERT_EQ(fresh->OpenProperty(PIMPR_PICTURE, GENERIC_WRITE, &stream), S_OK);
    EXPECT_EQ(stream->Write("0123456789", 10, &written), STG_E_MEDIUMFULL);
    EXPECT_EQ(written, 4u);
    stream->Release();
    // Puts the limit back so later writes are not cut short.
    hostce::SetPictureStreamCapacity(UINT64_MAX);
    EXPECT_EQ(PictureOf(oid), "PNGDATA123") << "nothing committed, nothing changed";
    item->Release();
    fresh->Release();
}

TEST_F(Poom, NewContactsAreSavedAndDeletedContactsAreGone) {
    int count = -1;
    items->get_Count(&count);
    EXPECT_EQ(count, 0);
    LONG oid = Add({{&IContact::put_MobileTelephoneNumber, u"4255550123"}});
    ASSERT_GT(oid, 1);
    items->get_Count(&count);
    EXPECT_EQ(count, 1);

    IItem* item = Item(oid);
    ASSERT_EQ(item->Delete(), S_OK);
    items->get_Count(&count);
    EXPECT_EQ(count, 0);
    // A second Delete finds nothing to delete.
    EXPECT_EQ(item->Delete(), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
    // SetProps still works on the deleted item's own values, but Save refuses to bring the contact
    // back.
    EXPECT_EQ(WriteText(item, PIMPR_RINGTONE, u"x"), S_OK);
    EXPECT_EQ(item->Save(), HRESULT_FROM_WIN32(ERROR_NOT_FOUND)) << "a deleted contact does not come back";
    item->Release();
    IItem* missing = reinterpret_cast<IItem*>(0x1);
    EXPECT_EQ(app->GetItemFromOidEx(ULONG(oid), 0, &missing), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
    EXPECT_EQ(missing, nullptr);
    // Any flags value other than 0 is rejected.
    EXPECT_EQ(app->GetItemFromOidEx(ULONG(oid), 1, &missing), E_INVALIDARG);
    LONG later = Add({{&IContact::put_FirstName, u"Later"}});
    EXPECT_GT(later, oid) << "OIDs are never reused";
}

TEST_F(Poom, ContactScreensLogTheRequestAndLetThePersonChangeTheContact) {
    LONG oid = Add({{&IContact::put_FirstName, u"Before"}});
    std::vector<hostce::ContactScreenRequest> seen;
    // The hook stands in for the contact screen and, while it runs, changes the contact through
    // another object, as a person editing it would.
    hostce::SetContactScreenHook([&](const hostce::ContactScreenRequest& request) {
        seen.push_back(request);
        // The person edits the contact while the editor is up.
        IContact* contact = Contact(LONG(request.oid));
        BSTR name = SysAllocString(u"After");
        contact->put_FirstName(name);
        SysFreeString(name);
        contact->Save();
        contact->Release();
    });
    IItem* item = Item(oid);
    // The owner handle is never used as a window: the test only checks that the request carries
    // it.
    HWND owner = reinterpret_cast<HWND>(uintptr_t(0x1234));
    EXPECT_EQ(item->Edit(owner), S_OK);
    IContact* contact = Contact(oid);
    EXPECT_EQ(contact->Display(), S_OK);
    // Clears the hook, so later screens do not call into this test's captured state.
    hostce::SetContactScreenHook(nullptr);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].screen, "edit");
    EXPECT_EQ(seen[0].owner, owner);
    EXPECT_EQ(seen[1].screen, "display");
    EXPECT_EQ(LONG(seen[1].oid), oid);
    // The already-open contact reads the hook's save, not the name it had before.
    EXPECT_EQ(Text(contact, &IContact::get_FirstName), u"After");
    contact->Release();
    item->Release();

    std::ifstream log(device.Root() + "/log/contacts.log");
    std::stringstream text;
    text << log.rdbuf();
    // Each screen request is logged as a line containing its screen name and the OID.
    EXPECT_NE(text.str().find(" edit " + std::to_string(oid)), std::string::npos) << text.str();
    EXPECT_NE(text.str().find(" display " + std::to_string(oid)), std::string::npos) << text.str();
}

TEST_F(Poom, TwoThreadsUseTheStoreAtOnce) {
    LONG shared = Add({{&IContact::put_FirstName, u"Shared"}});
    constexpr int kRounds = 40;
    // The picture worker: its own application object, on a thread that never initialised COM.
    std::thread worker([&] {
        // The worker makes its own application object and session on a thread that never
        // initialised COM.
        IPOutlookApp2* own = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp2,
                                   reinterpret_cast<void**>(&own)),
                  S_OK);
        ASSERT_EQ(own->Logon(0), S_OK);
        for (int i = 0; i < kRounds; ++i) {
            IItem* item = nullptr;
            // Each round fetches the item again and saves a new picture.
            ASSERT_EQ(own->GetItemFromOidEx(ULONG(shared), 0, &item), S_OK);
            IStream* stream = nullptr;
            ASSERT_EQ(item->OpenProperty(PIMPR_PICTURE, GENERIC_READ | GENERIC_WRITE, &stream), S_OK);
            std::string bytes = "picture " + std::to_string(i);
            ULONG written = 0;
            EXPECT_EQ(stream->Write(bytes.data(), ULONG(bytes.size()), &written), S_OK);
            EXPECT_EQ(stream->Commit(STGC_DEFAULT), S_OK);
            stream->Release();
            EXPECT_EQ(item->Save(), S_OK);
            item->Release();
        }
        own->Release();
    });
    // The user-interface thread meanwhile adds contacts and walks the list.
    for (int i = 0; i < kRounds; ++i) {
        EXPECT_GT(Add({{&IContact::put_FirstName, u"Ui"}}), 1);
        // The main thread's count is one shared contact plus i + 1 "Ui" contacts, whatever the
        // worker is doing at the time.
        EXPECT_EQ(int(Order().size()), i + 2);
    }
    worker.join();
    // Once the worker has finished, the store holds its last picture, "picture 39".
    EXPECT_EQ(PictureOf(shared), "picture " + std::to_string(kRounds - 1));
}
