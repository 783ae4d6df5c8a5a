// Matching a text to a contact: the phone's digit rule, and the store's lookup by number, file-as
// name and e-mail address.
#include "core/utf.h"
#include "pim/contactprops.h"
#include "pim/phonematch.h"
#include "pim_fixture.h"

TEST(PhoneMatch, NationalAndInternationalFormsOfOneLineMatchFromTheRight) {
    struct Case {
        const char16_t* a;
        const char16_t* b;
        bool match;
    } cases[] = {
        // North-American numbers: the digits count and one leading 1 goes.
        {u"+1 (425) 555-0123", u"4255550123", true},
        {u"1-425-555-0123", u"425.555.0123", true},
        {u"14255550123", u"+1 425 555 0123", true},
        {u"11 425 555 0123", u"1 425 555 0123", false},  // only one leading 1 goes
        {u"555-0123", u"4255550123", false},             // no match on the local number alone
        {u"+1 425 555 0123", u"0 425 555 0123", false},
        {u"2079460000", u"020 7946 0000", false},  // a North-American shape keeps to its key
        // Trunk prefix, exit code and country code are what a dialled form adds.
        {u"07911 123456", u"+44 7911 123456", true},
        {u"07911 123456", u"00447911123456", true},
        {u"+44 7911 123456", u"00447911123456", true},
        {u"011 44 7911 123456", u"+44 7911 123456", true},
        {u"015123456789", u"+49 151 23456789", true},
        {u"+44 (0) 7911 123456", u"+44 7911 123456", true},
        {u"+44 (0) 7911 123456", u"07911 123456", true},
        {u"+44 20 7946 0000", u"020 7946 0000", true},
        {u"+44 20 7946 0000", u"4420 7946 0000", true},
        {u"+39 06 1234 5678", u"06 1234 5678", true},   // a national number without a trunk prefix
        {u"+20 10 1234 5678", u"010 1234 5678", true},  // the country code ends in the trunk digit
        // Different country codes, or more than a dialled form left over, are different lines.
        {u"+44 7911 123456", u"+49 7911 123456", false},
        {u"+44 7911 123456", u"+34 7911 123456", false},  // the codes agree in their last digit
        {u"+44 7911 123456", u"+7911 123456", false},
        {u"+44 7911 123456", u"0044 0 7911 123456", true},
        {u"07911 123456", u"27911 123456", false},
        {u"07911 123456", u"987911 123456", false},
        {u"+44 7911 123456", u"+4444 7911 123456", false},
        // Under 7 digits only the same digits match.
        {u"0123456", u"+44 123456", false},
        {u"123456", u"0123456", false},
        {u"123456", u"123456", true},
        {u"Unknown", u"Unknown", false},  // no digits, no number
        {u"1", u"+1", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hostce::PhoneNumbersMatch(c.a, c.b), c.match) << hostce::ToUtf8(c.a) << " / " << hostce::ToUtf8(c.b);
        EXPECT_EQ(hostce::PhoneNumbersMatch(c.b, c.a), c.match) << "the rule is symmetric";
    }
    EXPECT_EQ(hostce::PhoneMatchKey(u"+1 (425) 555-0123"), u"4255550123");
    EXPECT_TRUE(hostce::LooksLikePhoneNumber(u"+1 (425) 555-0123"));
    EXPECT_TRUE(hostce::LooksLikePhoneNumber(u"425/555.0123"));
    EXPECT_FALSE(hostce::LooksLikePhoneNumber(u"Bob 2"));
    EXPECT_FALSE(hostce::LooksLikePhoneNumber(u"()-"));
}

class Matching : public PoomTest {
public:
    LONG anna = 0, bob = 0, carl = 0;

protected:
    void SetUp() override {
        PoomTest::SetUp();
        anna = Add({{&IContact::put_FirstName, u"Anna"},
                    {&IContact::put_LastName, u"Smith"},
                    {&IContact::put_BusinessTelephoneNumber, u"020 7946 0000"},
                    {&IContact::put_Email2Address, u"Anna@Example.com"}});
        bob = Add({{&IContact::put_FirstName, u"Bob"}, {&IContact::put_MobileTelephoneNumber, u"+1 (425) 555-0123"}});
        // Carl shares Bob's number as his home number but files after him.
        carl = Add({{&IContact::put_FirstName, u"Carl"},
                    {&IContact::put_HomeTelephoneNumber, u"425.555.0123"},
                    {&IContact::put_CarTelephoneNumber, u"425 555 0199"}});
    }

    // The OID FindMatchingContact answers (0 for none) and the property that matched.
    LONG Find(const char16_t* text, DWORD flags, CEPROPID* matched = nullptr) {
        IItem* item = reinterpret_cast<IItem*>(0x1);
        CEPROPID propid = 0;
        HRESULT hr = FindMatchingContact(app, text, flags, &item, &propid);
        if (FAILED(hr)) {
            EXPECT_EQ(hr, HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
            EXPECT_EQ(item, nullptr);
            return 0;
        }
        LONG oid = 0;
        item->get_Oid(&oid);
        item->Release();
        if (matched) *matched = propid;
        return oid;
    }
};

TEST_F(Matching, FileAsFlagFindsNamesAndTelephoneNumbers) {
    struct Case {
        const char16_t* text;
        LONG Matching::*who;  // null: no contact
        CEPROPID propid;
    } cases[] = {
        {u"4255550123", &Matching::bob, hostce::kMobilePhone},
        {u"1-425-555-0123", &Matching::bob, hostce::kMobilePhone},
        {u"+14255550199", &Matching::carl, hostce::kCarPhone},
        {u"(425) 555 0199", &Matching::carl, hostce::kCarPhone},
        {u"02079460000", &Matching::anna, hostce::kBusinessPhone},
        {u"+44 20 7946 0000", &Matching::anna, hostce::kBusinessPhone},
        {u"0044 20 7946 0000", &Matching::anna, hostce::kBusinessPhone},
        {u"2079460000", nullptr, 0},
        {u"555-0123", nullptr, 0},
        {u"Smith, Anna", &Matching::anna, hostce::kFileAs},
        {u"  smith, anna ", &Matching::anna, hostce::kFileAs},
        {u"Anna", nullptr, 0},
        {u"Bob", &Matching::bob, hostce::kFileAs},
        {u"", nullptr, 0},
        {u"Unknown", nullptr, 0},
    };
    for (const auto& c : cases) {
        CEPROPID propid = 0;
        LONG found = Find(c.text, FMCF_FINDFILEAS, &propid);
        EXPECT_EQ(found, c.who ? this->*c.who : 0) << hostce::ToUtf8(c.text);
        if (c.who) {
            EXPECT_EQ(propid, c.propid) << hostce::ToUtf8(c.text);
        }
    }
}

TEST_F(Matching, EachFlagSearchesItsOwnFields) {
    EXPECT_EQ(Find(u"Smith, Anna", FMCF_FINDPHONE), 0);
    EXPECT_EQ(Find(u"tel 020-7946-0000", FMCF_FINDPHONE), anna) << "the phone flag takes the digits of any text";
    EXPECT_EQ(Find(u"tel 020-7946-0000", FMCF_FINDFILEAS), 0) << "a text with words is a name";
    EXPECT_EQ(Find(u"anna@example.com", FMCF_FINDEMAIL), anna);
    EXPECT_EQ(Find(u"anna@example.com", FMCF_FINDFILEAS), 0);
    EXPECT_EQ(Find(u"4255550123", 0), 0);

    // Bob leaves: the number now belongs to Carl alone.
    IItem* item = Item(bob);
    ASSERT_EQ(item->Delete(), S_OK);
    item->Release();
    EXPECT_EQ(Find(u"4255550123", FMCF_FINDFILEAS), carl);
    IItem* none = nullptr;
    EXPECT_EQ(FindMatchingContact(nullptr, u"4255550123", FMCF_FINDFILEAS, &none, nullptr), E_INVALIDARG);
}

TEST_F(Matching, ANumberWithTheSameDigitsWinsOverALooseMatchEarlierInTheOrder) {
    LONG aaron = Add({{&IContact::put_FirstName, u"Aaron"}, {&IContact::put_MobileTelephoneNumber, u"07911 123456"}});
    LONG zed = Add({{&IContact::put_FirstName, u"Zed"}, {&IContact::put_HomeTelephoneNumber, u"+44 7911 123456"}});
    CEPROPID propid = 0;
    EXPECT_EQ(Find(u"+44 7911 123456", FMCF_FINDPHONE, &propid), zed);
    EXPECT_EQ(propid, hostce::kHomePhone);
    EXPECT_EQ(Find(u"07911123456", FMCF_FINDPHONE), aaron);
    EXPECT_EQ(Find(u"0044 7911 123456", FMCF_FINDPHONE), aaron) << "both match loosely: the store's order decides";
    EXPECT_EQ(Find(u"+49 7911 123456", FMCF_FINDPHONE), aaron) << "a national form belongs to any country";
    IItem* item = Item(aaron);
    ASSERT_EQ(item->Delete(), S_OK);
    item->Release();
    EXPECT_EQ(Find(u"+49 7911 123456", FMCF_FINDPHONE), 0);
}
