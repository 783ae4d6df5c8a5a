// Contact fields by code, names, the ring-tone property, the phone's contact screens and the
// lookup of a caller's number.
#include <hostce/crt.h>
#include <virtualclock.h>

#include <contactscript.h>
#include "session_fixture.h"

namespace {

using Fields = SessionTest;

// Codes 0 to 26 each read one property, with 7 giving the mobile number a second time; codes 18,
// 19 and 27, as well as -1, give nothing.
TEST_F(Fields, EveryCodeReadsItsOwnPropertyTrimmedAndCodesBeyondTheLastGiveNothing) {
    LONG oid = Add({
        {&IContact::put_FirstName, u"  First "},
        {&IContact::put_MiddleName, u"Middle"},
        {&IContact::put_LastName, u"Last"},
        {&IContact::put_MobileTelephoneNumber, u"mobile"},
        {&IContact::put_HomeTelephoneNumber, u"home"},
        {&IContact::put_Home2TelephoneNumber, u"home2"},
        {&IContact::put_HomeFaxNumber, u"homefax"},
        {&IContact::put_BusinessTelephoneNumber, u"work"},
        {&IContact::put_Business2TelephoneNumber, u"work2"},
        {&IContact::put_BusinessFaxNumber, u"workfax"},
        {&IContact::put_PagerNumber, u"pager"},
        {&IContact::put_CarTelephoneNumber, u"car"},
        {&IContact::put_Email1Address, u" one@x "},
        {&IContact::put_Email2Address, u"two@x"},
        {&IContact::put_Email3Address, u" three@x "},
        {&IContact::put_CompanyName, u"Company"},
        {&IContact::put_FileAs, u"Last, First"},
        {&IContact::put_Department, u"Dept"},
        {&IContact::put_JobTitle, u"Title"},
        {&IContact::put_Categories, u"Friends"},
        {&IContact::put_WebPage, u"http://w"},
        {&IContact::put_HomeAddressStreet, u"1 Home St"},
        {&IContact::put_BusinessAddressCity, u"Worktown"},
        {&IContact::put_Body, u"some notes\r\n"},
    });
    ASSERT_NE(oid, 0);
    // Code 13 trims the spaces of the first address, while code 15 keeps those of the third; code
    // 26 drops the trailing CR LF of the notes.
    const std::pair<int, const char16_t*> cases[] = {
        {0, u"First"},      {1, u"Middle"},      {2, u"Last"},         {3, u"mobile"},    {4, u"home"},
        {5, u"home2"},      {6, u"homefax"},     {7, u"mobile"},       {8, u"work"},      {9, u"work2"},
        {10, u"workfax"},   {11, u"pager"},      {12, u"car"},         {13, u"one@x"},    {14, u"two@x"},
        {15, u" three@x "}, {16, u"Company"},    {17, u"Last, First"}, {18, u"<null>"},   {19, u"<null>"},
        {20, u"Dept"},      {21, u"Title"},      {22, u"Friends"},     {23, u"http://w"}, {24, u"1 Home St"},
        {25, u"Worktown"},  {26, u"some notes"}, {27, u"<null>"},      {-1, u"<null>"},
    };
    for (auto [code, expected] : cases) {
        SCOPED_TRACE(code);
        EXPECT_EQ(Field(code, oid), expected);
    }
    // An oid that names no contact gives nothing, and so does a null item.
    EXPECT_EQ(Field(0, oid + 1000), u"<null>");
    EXPECT_EQ(session->FieldText(0, nullptr), nullptr);
}

// Street comes first, then "city, state", then country, then postal code, with CR LF between
// lines; empty parts drop out together with their separator, and all empty gives nothing.
TEST_F(Fields, AddressesJoinTheirPartsLineByLineAndDropWhatIsEmpty) {
    struct Case {
        const char16_t *street, *city, *state, *postal, *country, *expected;
    } cases[] = {
        {u"", u"Springfield", u"", u"", u"", u"Springfield"},
        {u"", u"Springfield", u"IL", u"", u"", u"Springfield, IL"},
        {u"", u"", u"IL", u"", u"", u"IL"},
        {u"1 Main St", u"Springfield", u"IL", u"62701", u"USA", u"1 Main St\r\nSpringfield, IL\r\nUSA\r\n62701"},
        {u"", u"", u"", u"", u"", u"<null>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.expected, c.expected + wcslen(c.expected)));
        LONG oid = Add({{&IContact::put_FirstName, u"A"},
                        {&IContact::put_HomeAddressStreet, c.street},
                        {&IContact::put_HomeAddressCity, c.city},
                        {&IContact::put_HomeAddressState, c.state},
                        {&IContact::put_HomeAddressPostalCode, c.postal},
                        {&IContact::put_HomeAddressCountry, c.country}});
        EXPECT_EQ(Field(kFieldHomeAddress, oid), c.expected);
    }
}

TEST_F(Fields, DatesInThePastGiveTheLongDateAndUnsetOrFutureDatesGiveNothing) {
    // The virtual clock fixes "now", so whether a date is past does not depend on the day the test
    // runs.
    hostce::test::VirtualClock clock;  // 2026-01-05
    struct Case {
        WORD year, month, day;
        bool anniversary;
        const char16_t* expected;
    } cases[] = {
        {1980, 5, 17, false, u"Saturday, May 17, 1980"},
        {2001, 9, 3, true, u"Monday, September 03, 2001"},
        {2026, 12, 31, false, u"Thursday, December 31, 2026"},  // later this year still shows
        {2027, 1, 1, false, u"<null>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.year);
        LONG oid = Add({{&IContact::put_FirstName, u"D"}});
        SYSTEMTIME when{};
        when.wYear = c.year;
        when.wMonth = c.month;
        when.wDay = c.day;
        DATE date = 0;
        // The date is set through IContact and saved before Field reads it back by oid.
        ASSERT_TRUE(SystemTimeToVariantTime(&when, &date));
        IItem* item = session->ItemFromOid(oid);
        IContact* contact = nullptr;
        ASSERT_EQ(item->QueryInterface(IID_IContact, reinterpret_cast<void**>(&contact)), S_OK);
        ASSERT_EQ(c.anniversary ? contact->put_Anniversary(date) : contact->put_Birthday(date), S_OK);
        ASSERT_EQ(contact->Save(), S_OK);
        contact->Release();
        item->Release();
        EXPECT_EQ(Field(c.anniversary ? kFieldAnniversary : kFieldBirthday, oid), c.expected);
    }
    LONG unset = Add({{&IContact::put_FirstName, u"U"}});
    EXPECT_EQ(Field(kFieldBirthday, unset), u"<null>");
    EXPECT_EQ(Field(kFieldAnniversary, unset), u"<null>");
}

// Order 0 composes "first middle last" and order 1 "last, first middle". When the last name is
// empty, the middle name takes its place ({John, Q, ""} gives "Q, John"), and a lone part has no
// comma.
TEST(FormatName, ComposesThePartsInEitherOrder) {
    struct Case {
        const char16_t *first, *middle, *last;
        const char16_t *firstFirst, *lastFirst;
    } cases[] = {
        {u"John", u"Q", u"Public", u"John Q Public", u"Public, John Q"},
        {u"John", u"", u"", u"John", u"John"},
        {u"", u"Q", u"Public", u"Q Public", u"Public, Q"},
        {u"John", u"", u"Public", u"John Public", u"Public, John"},
        {u"John", u"Q", u"", u"John Q", u"Q, John"},
        {u" John ", u"  ", u" Public", u"John Public", u"Public, John"},
        {u"", u"", u"Public", u"Public", u"Public"},
    };
    // Each part is copied into a writable buffer before the call.
    for (const auto& c : cases) {
        for (int order : {0, 1}) {
            WCHAR first[32], middle[32], last[32], out[kContactNameChars];
            wcscpy(first, c.first);
            wcscpy(middle, c.middle);
            wcscpy(last, c.last);
            ASSERT_EQ(CPoomSession::FormatName(out, first, middle, last, order), 1);
            EXPECT_EQ(std::u16string(out), order ? c.lastFirst : c.firstFirst);
        }
    }
    // When every part is blank, FormatName returns 0 and empties `out`, which held "old" before.
    WCHAR blank[4] = u"  ", out[kContactNameChars] = u"old";
    EXPECT_EQ(CPoomSession::FormatName(out, blank, nullptr, nullptr, 0), 0);
    EXPECT_EQ(out[0], 0);
}

// Two 200-character parts overflow the name buffer.
TEST(FormatName, LongPartsAreCutToTheBuffer) {
    std::u16string part(200, u'a');
    std::u16string firstText = part, lastText = part;
    WCHAR out[kContactNameChars + 4];
    // The '#' fill shows where writing stopped: the text is kContactNameChars - 1 long, and the
    // element just past the buffer is untouched.
    std::fill(std::begin(out), std::end(out), u'#');
    ASSERT_EQ(CPoomSession::FormatName(out, firstText.data(), nullptr, lastText.data(), 1), 1);
    EXPECT_EQ(wcslen(out), size_t(kContactNameChars - 1));
    EXPECT_EQ(out[kContactNameChars], u'#');
}

TEST_F(Fields, DisplayNameByOidUsesTheContactsNameParts) {
    LONG oid = Add({{&IContact::put_FirstName, u"John"}, {&IContact::put_LastName, u"Public"}});
    WCHAR out[kContactNameChars];
    ASSERT_EQ(session->DisplayNameByOid(out, oid, 1), 1);
    EXPECT_EQ(std::u16string(out), u"Public, John");
    // An unknown oid returns 0 and leaves `out` empty.
    EXPECT_EQ(session->DisplayNameByOid(out, oid + 1000, 0), 0);
    EXPECT_EQ(out[0], 0);
}

// A contact without a name is shown by its company, else by its first number (in field-code order)
// or e-mail address, by item and by record alike; one with none of them has nothing to be shown by.
// Its display name stays empty.
TEST_F(Fields, AContactWithoutANameIsShownByItsCompanyElseItsFirstNumberOrAddress) {
    // The mobile number wins over the business one because its field code is lower (3 against 8),
    // and the pager (11) wins over the second address (14); a first name wins over a company.
    struct Case {
        std::vector<ContactField> fields;
        const char16_t* name;
    } cases[] = {
        {{{&IContact::put_CompanyName, u" Taxi Central "}, {&IContact::put_MobileTelephoneNumber, u"+1555"}},
         u"Taxi Central"},
        {{{&IContact::put_BusinessTelephoneNumber, u"+1425"}, {&IContact::put_MobileTelephoneNumber, u"+1555"}},
         u"+1555"},
        {{{&IContact::put_Email2Address, u"b@x.org"}, {&IContact::put_PagerNumber, u"0800"}}, u"0800"},
        {{{&IContact::put_Email3Address, u"c@x.org"}}, u"c@x.org"},
        {{{&IContact::put_FirstName, u"Ann"}, {&IContact::put_CompanyName, u"Acme"}}, u"Ann"},
        {{{&IContact::put_JobTitle, u"Driver"}}, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        // The contact is saved through the application directly, so fields the Add helper would
        // set are absent.
        LONG oid = SaveContact(session->Application(), c.fields);
        // Both buffers start as "old", so the case with nothing to show also proves that they are
        // emptied.
        WCHAR byItem[kContactNameChars] = u"old", byRecord[kContactNameChars] = u"old";
        IItem* item = session->ItemFromOid(oid);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(session->ShownName(byItem, item, 1), c.name[0] ? 1 : 0);
        EXPECT_EQ(std::u16string(byItem), c.name);
        bool named = std::u16string_view(c.name) == u"Ann";
        // DisplayName succeeds only for the contact that has a name; a company, number or address
        // is not a display name.
        EXPECT_EQ(session->DisplayName(byItem, item, 1), named ? 1 : 0);
        ContactRecord record;
        // The record is filled from the item, and then ShownName reads only the record, after the
        // item is released.
        ASSERT_EQ(session->FillRecord(item, &record, FALSE, 0, 0, 0), 1);
        item->Release();
        EXPECT_EQ(CPoomSession::ShownName(byRecord, &record, 1), c.name[0] ? 1 : 0);
        EXPECT_EQ(std::u16string(byRecord), c.name);
    }
}

TEST_F(Fields, RingToneIsWrittenReadWithItsNameAndCleared) {
    LONG oid = Add({{&IContact::put_FirstName, u"R"}});
    IItem* item = session->ItemFromOid(oid);
    ASSERT_NE(item, nullptr);
    SoundFileInfo info{};
    // Without a ring tone the result is 0, with type none, the name "None" and an empty path.
    ASSERT_EQ(session->GetRingtone(item, &info), 0);
    EXPECT_EQ(info.soundType, kSoundTypeNone);
    EXPECT_EQ(std::u16string(info.displayName), u"None");
    EXPECT_EQ(info.path[0], 0);

    struct Case {
        const char16_t *path, *name;
    } cases[] = {
        {u"\\Windows\\Rings\\Old Phone.wav", u"Old Phone"},
        {u"\\My Documents\\tone.x.mp3", u"tone.x"},
        {u"\\My Documents\\noextension", u""},
        {u"\\My Documents\\dotlast.", u""},
        {u"nofolder.wav", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path, c.path + wcslen(c.path)));
        SoundFileInfo set{};
        wcscpy(set.path, c.path);
        set.soundType = kSoundTypeFile;
        ASSERT_EQ(session->SetRingtone(item, &set), 1);
        SoundFileInfo got{};
        // The stale name shows that GetRingtone overwrites the name even when the new one is
        // empty.
        wcscpy(got.displayName, u"left over from before");
        ASSERT_EQ(session->GetRingtone(item, &got), 1);
        EXPECT_EQ(std::u16string(got.path), c.path);
        EXPECT_EQ(std::u16string(got.displayName), c.name);
        EXPECT_EQ(got.soundType, kSoundTypeFile);
    }

    // The sound type "none" clears the property, as ClearRingtone does.
    SoundFileInfo none{};
    // With type none the path is ignored.
    wcscpy(none.path, u"\\ignored.wav");
    none.soundType = kSoundTypeNone;
    ASSERT_EQ(session->SetRingtone(item, &none), 1);
    EXPECT_EQ(session->GetRingtone(item, &info), 0);
    SoundFileInfo again{};
    wcscpy(again.path, u"\\a\\b.wav");
    again.soundType = kSoundTypeFile;
    ASSERT_EQ(session->SetRingtone(item, &again), 1);
    ASSERT_EQ(session->ClearRingtone(item), 1);
    EXPECT_EQ(session->GetRingtone(item, &info), 0);
    item->Release();
}

TEST_F(Fields, RingTonePathWithoutTerminatorIsCutToTheField) {
    LONG oid = Add({{&IContact::put_FirstName, u"R"}});
    IItem* item = session->ItemFromOid(oid);
    SoundFileInfo set{};
    // Both fields are filled to the end with no terminator.
    std::fill(std::begin(set.path), std::end(set.path), u'a');  // no terminator, as from a bad file
    std::fill(std::begin(set.displayName), std::end(set.displayName), u'b');
    set.soundType = kSoundTypeFile;
    ASSERT_EQ(session->SetRingtone(item, &set), 1);
    SoundFileInfo got{};
    ASSERT_EQ(session->GetRingtone(item, &got), 1);
    // The path read back is cut to MAX_PATH - 1 characters.
    EXPECT_EQ(std::u16string(got.path), std::u16string(MAX_PATH - 1, u'a'));
    item->Release();
}

// The script records each contact-screen call in place of showing a screen; `seen` is a shorter
// name for its list.
class Screens : public SessionTest {
protected:
    hostce::test::ContactScreenScript screens;
    std::vector<hostce::test::ContactScreenCall>& seen = screens.calls;
};

TEST_F(Screens, NewContactIsSavedWithItsNumberAsMobileThenOpenedInTheEditor) {
    // The handle is never shown as a window here; it is only checked against the owner in the
    // recorded call.
    HWND owner = reinterpret_cast<HWND>(0x1234);
    ASSERT_EQ(session->NewContact(owner, u"+1 425 555 0123"), S_OK);
    ASSERT_EQ(session->Count(), 1);
    // ItemAt counts from 1, so the only contact is item 1.
    IItem* item = session->ItemAt(1);
    LONG oid = 0;
    item->get_Oid(&oid);
    item->Release();
    EXPECT_EQ(Field(kFieldMobile, oid), u"+1 425 555 0123");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].screen, "edit");
    EXPECT_EQ(LONG(seen[0].oid), oid);
    EXPECT_EQ(seen[0].owner, owner);
    // A null number still creates and saves a contact.
    ASSERT_EQ(session->NewContact(owner, nullptr), S_OK);
    EXPECT_EQ(session->Count(), 2);
}

TEST_F(Screens, ContactStaysSavedWhateverThePersonDoesInTheEditor) {
    // The person fills in a name in the editor, then the session sees it.
    screens.meanwhile = [this](const hostce::test::ContactScreenCall& call) {
        IItem* item = session->ItemFromOid(LONG(call.oid));
        ASSERT_NE(item, nullptr);
        IContact* contact = nullptr;
        item->QueryInterface(IID_IContact, reinterpret_cast<void**>(&contact));
        BSTR name = SysAllocString(u"Edited");
        contact->put_FirstName(name);
        contact->Save();
        SysFreeString(name);
        contact->Release();
        item->Release();
    };
    ASSERT_EQ(session->NewContact(nullptr, u"555"), S_OK);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(Field(kFieldFirstName, LONG(seen[0].oid)), u"Edited");
    EXPECT_EQ(Field(kFieldMobile, LONG(seen[0].oid)), u"555");
}

// ShowContact returns 1 when the oid is found and 0 when not; DeleteContact returns 0 for an
// unknown oid and S_OK on success.
TEST_F(Screens, ShowingAndDeletingFindTheContactByOid) {
    LONG a = Add({{&IContact::put_FileAs, u"a"}});
    LONG b = Add({{&IContact::put_FileAs, u"b"}});
    EXPECT_EQ(session->ShowContact(b), 1);
    EXPECT_EQ(session->ShowContact(b + 1000), 0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].screen, "display");
    EXPECT_EQ(LONG(seen[0].oid), b);
    EXPECT_EQ(session->DeleteContact(b + 1000), 0);
    EXPECT_EQ(session->DeleteContact(a), S_OK);
    EXPECT_EQ(session->Count(), 1);
    EXPECT_EQ(session->IndexOfOid(a), -1);
    // Deleting the first contact moves the second to position 1.
    EXPECT_EQ(session->IndexOfOid(b), 1);
}

TEST_F(Fields, NumberFindsItsContactWrittenWithOrWithoutPunctuationAndCountryCode) {
    Add({{&IContact::put_FileAs, u"a"}, {&IContact::put_MobileTelephoneNumber, u"206 555 0100"}});
    LONG work = Add({{&IContact::put_FileAs, u"b"}, {&IContact::put_BusinessTelephoneNumber, u"(425) 555-0123"}});
    // Positions count from 1. Spaces, parentheses, dots, dashes, a leading '+' and the country
    // code 1 are all ignored, so each of these forms finds the work number; an unknown or empty
    // number gives -1.
    const std::pair<const char16_t*, int> cases[] = {
        {u"4255550123", 2},   {u"+1 (425) 555-0123", 2}, {u"14255550123", 2}, {u"425.555.0123", 2},
        {u"+14255550123", 2}, {u"2065550100", 1},        {u"4255550199", -1}, {u"", -1},
    };
    for (auto [text, position] : cases) {
        SCOPED_TRACE(std::string(text, text + wcslen(text)));
        EXPECT_EQ(session->FindByNumber(text), position);
    }
    // A null number gives -1 as well.
    EXPECT_EQ(session->FindByNumber(nullptr), -1);
    EXPECT_EQ(session->IndexOfOid(work), 2);
}

}  // namespace
