// The Ringtones page against the rule file and the contacts store: the rows' order, the contact
// rules brought in line with the contacts' own ring tones, the question that switches ring-tone
// handling on, and removal.
#include <phonefiles.h>
#include <testcontacts.h>

#include <cstring>
#include <string>
#include <vector>

#include "callrules/tests/phonesettings.h"
#include "framework/qorregistry.h"
#include "framework/qorstringhelper.h"
#include "framework/questionbox.h"
#include "pimdata/poomsession.h"
#include "ruleboard/ringtonespage.h"
#include "ruleboard/tests/ruleboardfixture.h"

using namespace hostce::test;
using namespace ruleboardtest;
using namespace phonetest;

namespace {

constexpr char16_t kFile[] = u"\\windows\\vesk_ringtonerulelist.dat";
constexpr char16_t kRing2[] = u"\\windows\\rings\\Ring 2.wav";
constexpr DWORD kAbsent = 0xDEADBEEF;

std::string Narrow(const WCHAR* text) {
    if (!text) return "(null)";
    std::string out;
    for (; *text; ++text) out += char(*text < 128 ? *text : '?');
    return out;
}

RingtoneRule Rule(DWORD kind, const char16_t* name, LONG oid = 0, const char16_t* path = kRing1,
                  const char16_t* shown = u"Ring 1") {
    RingtoneRule rule;
    rule.kind = kind;
    rule.contactOid = oid;
    CQorStringHelper::Copy(rule.name, 256, name);
    CQorStringHelper::Copy(rule.sound.path, MAX_PATH, path);
    CQorStringHelper::Copy(rule.sound.displayName, MAX_PATH, shown);
    rule.sound.soundType = kSoundTypeFile;
    return rule;
}

std::vector<RingtoneRule> FileRules() {
    std::string bytes = PhoneFileBytes(kFile);
    std::vector<RingtoneRule> rules;
    if (bytes == "<none>") return rules;
    for (size_t at = 0; at + sizeof(RingtoneRule) <= bytes.size(); at += sizeof(RingtoneRule)) {
        RingtoneRule rule;
        std::memcpy(&rule, bytes.data() + at, sizeof rule);
        rules.push_back(rule);
    }
    return rules;
}

DWORD Counter() {
    DWORD value = 99;
    QorRegReadDword(kQorSuiteKey, u"Ringtonerulechanged", &value);
    return value;
}

class RingtonesPage : public RuleboardTest {
protected:
    void SetUp() override {
        RuleboardTest::SetUp();
        FreshSounds();
        SetNumber(kSuite, u"GeneralOptions", 15);
        SetNumber(kSuite, u"Ringtonerulechanged", 5);
        Open(240, 320);
    }
    void TearDown() override {
        Close();
        RuleboardTest::TearDown();
        CPoomSession::Shutdown();
    }
    CRingtonesPage& OpenPage() {
        Close();
        rules = std::make_unique<CRingtonesPage>();
        RuleboardShared& shared = Ruleboard();
        rules->SetSkin(&shared.pageBackBuffer, &shared.skinPainter, TRUE, TRUE);
        int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
        EXPECT_EQ(rules->Create(u"Ringtones", nullptr, Instance(), u"RingtonesClass", 0, 0, w, h, 0, WS_VISIBLE), 1);
        ShowWindow(rules->window, SW_SHOW);
        PumpMessages();
        return *rules;
    }
    void Close() {
        if (rules) rules->CQorWnd::Destroy();
        rules.reset();
        PumpMessages();
    }
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        const CQorTouchList& list = Ruleboard().pageList;
        for (int n = 0; n < list.GetCount(); ++n)
            rows.push_back(Narrow(reinterpret_cast<RingtoneRule*>(list.GetItem(n)->userValue)->name));
        return rows;
    }
    void SelectRow(const std::string& name) {
        std::vector<std::string> rows = Rows();
        for (int n = 0; n < int(rows.size()); ++n)
            if (rows[n] == name) Ruleboard().pageList.Select(n, TRUE);
        ASSERT_EQ(Narrow(rules->SelectedRule()->name), name);
    }
    LONG Contact(const char16_t* first, const char16_t* ring) {
        CPoomSession* session = CPoomSession::Instance();
        if (!session || !session->Application()) return 0;
        LONG oid = SaveContact(session->Application(), {{&IContact::put_FirstName, first}});
        if (ring) {
            IItem* item = session->ItemFromOid(oid);
            SoundFileInfo info{};
            CQorStringHelper::Copy(info.path, MAX_PATH, ring);
            info.soundType = kSoundTypeFile;
            EXPECT_EQ(session->SetRingtone(item, &info), 1);
            item->Release();
        }
        return oid;
    }
    std::unique_ptr<CRingtonesPage> rules;
};

}  // namespace

TEST_F(RingtonesPage, RowsAreDefaultCategoriesContactsThenUnknownKindsAndContactRulesFollowTheContacts) {
    LONG ann = Contact(u"Ann", kRing2), cat = Contact(u"Cat", kRing2), dan = Contact(u"Dan", kRing2);
    LONG eve = Contact(u"Eve", nullptr);
    ASSERT_TRUE(ann && cat && dan && eve);
    RingtoneRule odd = Rule(9, u"Aaa odd kind");
    odd.ringType = 12;
    ASSERT_TRUE(
        WriteRecords(kFile, std::vector<RingtoneRule>{
                                Rule(RingtoneRuleDefault, u"Default ringtone"), Rule(RingtoneRuleContact, u"Dan", dan),
                                odd, Rule(RingtoneRuleCategory, u"Work"), Rule(RingtoneRuleContact, u"Ann", ann),
                                Rule(RingtoneRuleCategory, u"Family"), Rule(RingtoneRuleContact, u"Cat", cat),
                                Rule(RingtoneRuleContact, u"Eve", eve), Rule(RingtoneRuleContact, u"Gone", 424242)}));
    DWORD counter = Counter();
    OpenPage();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Default ringtone", "Family", "Work", "Ann", "Cat", "Dan", "Eve",
                                                "Gone", "Aaa odd kind"}));
    EXPECT_EQ(Counter(), counter + 1) << "three rules changed, one notification";
    for (const RingtoneRule& rule : FileRules()) {
        bool follows = rule.contactOid == ann || rule.contactOid == cat || rule.contactOid == dan;
        EXPECT_EQ(Narrow(rule.sound.path), Narrow(follows ? kRing2 : kRing1)) << Narrow(rule.name);
    }
    EXPECT_EQ(RingTypeText(12), nullptr);
    EXPECT_EQ(RingTypeText(-1), nullptr);
    EXPECT_EQ(Narrow(RingTypeText(5)), "Vibrate then ring");
    InvalidateRect(rules->window, nullptr, FALSE);
    UpdateWindow(rules->window);  // the unknown kind and type draw without text for them
    OpenPage();
    EXPECT_EQ(Counter(), counter + 1) << "nothing changes at a second opening";
}

TEST_F(RingtonesPage, RingHandlingOffAsksAndYesSwitchesItOnWhateverTheAnswerRemovalGoesOn) {
    struct Case {
        DWORD stored;
        bool yes;
        bool asked;
        DWORD written;
    } const cases[] = {{kAbsent, true, false, kAbsent},
                       {7, true, true, 15},
                       {7, false, true, 7},
                       {8, true, false, 8},
                       {0, true, true, 8},
                       {15, false, false, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "stored " << c.stored << " yes " << c.yes);
        if (c.stored == kAbsent)
            Delete(kSuite, u"GeneralOptions");
        else
            SetNumber(kSuite, u"GeneralOptions", c.stored);
        ASSERT_TRUE(WriteRecords(kFile, std::vector<RingtoneRule>{Rule(RingtoneRuleDefault, u"Default ringtone"),
                                                                  Rule(RingtoneRuleCategory, u"Work")}));
        OpenPage();
        SelectRow("Work");
        bool asked = false;
        Script::Run({[&] {
            CQuestionBox* box = FrontPage<CQuestionBox>();
            ASSERT_NE(box, nullptr);
            asked = true;
            EXPECT_EQ(Narrow(box->m_text),
                      "Veduv Zelkin is not currently set to handle ringtone playback.  Would you like to set Veduv "
                      "Zelkin to handle ringtones right now?");
            if (c.yes)
                box->OnLeftSoftKey();
            else
                box->OnRightSoftKey();
        }});
        PostMessageW(rules->window, kRemoveRuleMessage, 0, 0);
        PumpMessages();
        Script::Stop();
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(Number(kSuite, u"GeneralOptions"), c.written);
        EXPECT_EQ(Rows(), (std::vector<std::string>{"Default ringtone"})) << "the removal went on";
        EXPECT_EQ(FileRules().size(), 1u);
    }
}

TEST_F(RingtonesPage, RemovalTakesTheSelectedRuleAndTheDefaultComesBack) {
    RingtoneRule odd = Rule(7, u"Odd");
    ASSERT_TRUE(WriteRecords(kFile, std::vector<RingtoneRule>{Rule(RingtoneRuleDefault, u"Default ringtone"),
                                                              Rule(RingtoneRuleCategory, u"Work"), odd}));
    DWORD counter = Counter();
    OpenPage();
    SelectRow("Odd");
    rules->RemoveRule();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Default ringtone", "Work"}));
    EXPECT_EQ(Counter(), counter + 1);
    SelectRow("Default ringtone");
    rules->RemoveRule();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Default ringtone", "Work"})) << "the next fill puts it back";
    const RECT& c = rules->m_contentRect;
    RECT above{c.left, c.top, c.right, c.bottom - GetSystemMetrics(SM_CYICON)};
    EXPECT_TRUE(Same(Ruleboard().pageList.m_listRect, above)) << "the list stays above the buttons";
    EXPECT_EQ(Narrow(rules->addButton.m_caption), "Add");
    EXPECT_EQ(Narrow(rules->editButton.m_caption), "Edit");
    EXPECT_EQ(Narrow(rules->removeButton.m_caption), "Remove");
}

TEST_F(RingtonesPage, ARuleFileTooLongToLoadIsNeverSavedOver) {
    std::vector<RingtoneRule> many(10001, Rule(RingtoneRuleCategory, u"Work"));
    ASSERT_TRUE(WriteRecords(kFile, many));
    std::string before = PhoneFileBytes(kFile);
    OpenPage();
    EXPECT_TRUE(Rows().empty());
    rules->RemoveRule();
    OpenPage();
    EXPECT_EQ(PhoneFileBytes(kFile), before);
}
