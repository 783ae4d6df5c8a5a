// The Ringtones page against the rule file and the contacts store: the rows' order, the contact
// rules brought in line with the contacts' own ring tones, the question that switches ring-tone
// handling on, and removal.
#include <messageboxscript.h>
#include <phoneline.h>
#include <phonefiles.h>
#include <pixels.h>
#include <testcontacts.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "callrules/tests/phonesettings.h"
#include "framework/qorrecordfile.h"
#include "framework/qorregistry.h"
#include "framework/qorstringhelper.h"
#include "framework/questionbox.h"
#include "pimdata/poomsession.h"
#include "pimdata/selectcontactpage.h"
#include "ruleboard/categorypicker.h"
#include "ruleboard/ringtoneruledlg.h"
#include "ruleboard/ringtonespage.h"
#include "ruleboard/ringtypetext.h"
#include "ruleboard/tests/ruleboardfixture.h"

using namespace hostce::test;
using namespace ruleboardtest;
using namespace phonetest;

namespace {

constexpr char16_t kFile[] = u"\\windows\\vesk_ringtonerulelist.dat";
constexpr char16_t kRing2[] = u"\\windows\\rings\\Ring 2.wav";
// Marks a case in which GeneralOptions is deleted instead of set; the same value is what that case
// expects to read back afterwards.
constexpr DWORD kAbsent = 0xDEADBEEF;

// Turns wide text into a std::string for gtest comparisons and messages. Null gives "(null)" and
// any code unit of 128 or more becomes '?', so u"Ann" gives "Ann" and non-ASCII text can never
// match a plain literal by accident.
std::string Narrow(const WCHAR* text) {
    if (!text) return "(null)";
    std::string out;
    for (; *text; ++text) out += char(*text < 128 ? *text : '?');
    return out;
}

// Builds a rule whose sound is a file. By default the file is kRing1, shown as "Ring 1", and oid
// stays 0 for rules that are not tied to a contact.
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

// Reads the change counter that the page bumps when it saves. Because value starts at 99, a read
// that leaves it untouched still yields a fixed number.
DWORD Counter() {
    DWORD value = 99;
    QorRegReadDword(kQorSuiteKey, u"Ringtonerulechanged", &value);
    return value;
}

class RingtonesPage : public RuleboardTest {
protected:
    // Each test starts with fresh sounds, GeneralOptions at 15 and the change counter at 5. The
    // removal cases below show that 15 is never asked about, so no question box appears unless a
    // test asks for one.
    void SetUp() override {
        RuleboardTest::SetUp();
        FreshSounds();
        SetNumber(kSuite, u"GeneralOptions", 15);
        SetNumber(kSuite, u"Ringtonerulechanged", 5);
        Open(240, 320);
    }
    // The page is destroyed before the fixture's shared state goes, and the contacts session is
    // shut down last, after every window that might use it.
    void TearDown() override {
        Close();
        RuleboardTest::TearDown();
        CPoomSession::Shutdown();
    }
    // Any earlier page is closed first, so only one page at a time uses the shared list. The pump
    // lets the new page finish its start-up messages before the test reads its rows.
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
    // Destroy goes through CQorWnd explicitly; the pump then drains whatever messages the teardown
    // left behind.
    void Close() {
        if (rules) rules->CQorWnd::Destroy();
        rules.reset();
        PumpMessages();
    }
    // The rows come from the shared page list. Each item's userValue is the RingtoneRule that the
    // row shows, so this reads the names in display order.
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        const CQorTouchList& list = Ruleboard().pageList;
        for (int n = 0; n < list.GetCount(); ++n)
            rows.push_back(Narrow(reinterpret_cast<RingtoneRule*>(list.GetItem(n)->userValue)->name));
        return rows;
    }
    void SelectRow(const std::string& name) {
        std::vector<std::string> rows = Rows();
        // Every row with that name is selected in turn, so with duplicates the last one stays
        // selected. The assert then checks the page's own idea of the selection.
        for (int n = 0; n < int(rows.size()); ++n)
            if (rows[n] == name) Ruleboard().pageList.Select(n, TRUE);
        ASSERT_EQ(Narrow(rules->SelectedRule()->name), name);
    }
    // Saves a contact with only a first name and, when ring is given, sets that contact's own ring
    // tone as a file sound. Without a session it returns 0, which the tests check before relying
    // on the oid.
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
    // Ann, Cat and Dan carry Ring 2 as their own tone while their rules below say Ring 1; Eve has
    // no tone of her own.
    LONG ann = Contact(u"Ann", kRing2), cat = Contact(u"Cat", kRing2), dan = Contact(u"Dan", kRing2);
    LONG eve = Contact(u"Eve", nullptr);
    ASSERT_TRUE(ann && cat && dan && eve);
    // Kind 9 with ring type 12 lies outside the known kinds and types. Its name sorts first
    // alphabetically, yet its row must come last.
    RingtoneRule odd = Rule(9, u"Aaa odd kind");
    odd.ringType = 12;
    // The records are written out of order, and one contact oid, 424242, matches no contact.
    ASSERT_TRUE(
        WriteRecords(kFile, std::vector<RingtoneRule>{
                                Rule(RingtoneRuleDefault, u"Default ringtone"), Rule(RingtoneRuleContact, u"Dan", dan),
                                odd, Rule(RingtoneRuleCategory, u"Work"), Rule(RingtoneRuleContact, u"Ann", ann),
                                Rule(RingtoneRuleCategory, u"Family"), Rule(RingtoneRuleContact, u"Cat", cat),
                                Rule(RingtoneRuleContact, u"Eve", eve), Rule(RingtoneRuleContact, u"Gone", 424242)}));
    DWORD counter = Counter();
    OpenPage();
    // The expected order is the default rule, then categories by name, then contacts by name
    // (including the one with no contact behind it), then unknown kinds.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Default ringtone", "Family", "Work", "Ann", "Cat", "Dan", "Eve",
                                                "Gone", "Aaa odd kind"}));
    // Opening brings the rules for Ann, Cat and Dan in line with their contacts' tones and saves
    // once. The counter therefore rises by one, not three.
    EXPECT_EQ(Counter(), counter + 1) << "three rules changed, one notification";
    // Only the three contacts with their own tone change. Eve (no own tone), Gone (no contact) and
    // the non-contact rules keep Ring 1.
    for (const RingtoneRule& rule : FileRules()) {
        bool follows = rule.contactOid == ann || rule.contactOid == cat || rule.contactOid == dan;
        EXPECT_EQ(Narrow(rule.sound.path), Narrow(follows ? kRing2 : kRing1)) << Narrow(rule.name);
    }
    // Ring types outside the table, above it or below it, have no text.
    EXPECT_EQ(RingTypeText(12), nullptr);
    EXPECT_EQ(RingTypeText(-1), nullptr);
    EXPECT_EQ(Narrow(RingTypeText(5)), "Vibrate then ring");
    // Forcing a synchronous repaint makes the page draw the row of unknown kind and type.
    InvalidateRect(rules->window, nullptr, FALSE);
    UpdateWindow(rules->window);  // the unknown kind and type draw without text for them
    // The file now agrees with the contacts, so reopening the page saves nothing.
    OpenPage();
    EXPECT_EQ(Counter(), counter + 1) << "nothing changes at a second opening";
}

TEST_F(RingtonesPage, RingHandlingOffAsksAndYesSwitchesItOnWhateverTheAnswerRemovalGoesOn) {
    // stored is GeneralOptions before opening, yes is the answer given, asked is whether the
    // question must appear, and written is the value expected afterwards. The table shows that Yes
    // adds the 8 bit (7 becomes 15, 0 becomes 8). A value with that bit set, or no value at all,
    // is never asked about, and No leaves the value alone.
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
        // Each case starts from a fresh file holding the default rule and Work, so Work is always
        // there to remove.
        ASSERT_TRUE(WriteRecords(kFile, std::vector<RingtoneRule>{Rule(RingtoneRuleDefault, u"Default ringtone"),
                                                                  Rule(RingtoneRuleCategory, u"Work")}));
        OpenPage();
        SelectRow("Work");
        bool asked = false;
        // The step checks the question box in front and answers it. asked only turns true inside
        // the step, so a case with no box leaves it false.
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
        // Removal is driven through the page's own message, so any question comes from the page's
        // handling of that message, inside the pump below.
        PostMessageW(rules->window, kRemoveRingtoneRuleMessage, 0, 0);
        PumpMessages();
        // Stops any step still queued, so it cannot answer a box in the next case.
        Script::Stop();
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(Number(kSuite, u"GeneralOptions"), c.written);
        // Whatever the answer, Work is gone from both the rows and the file.
        EXPECT_EQ(Rows(), (std::vector<std::string>{"Default ringtone"})) << "the removal went on";
        EXPECT_EQ(FileRules().size(), 1u);
    }
}

TEST_F(RingtonesPage, RemovalTakesTheSelectedRuleAndTheDefaultComesBack) {
    // Kind 7 is not a known kind, but its row can be selected and removed like any other.
    RingtoneRule odd = Rule(7, u"Odd");
    ASSERT_TRUE(WriteRecords(kFile, std::vector<RingtoneRule>{Rule(RingtoneRuleDefault, u"Default ringtone"),
                                                              Rule(RingtoneRuleCategory, u"Work"), odd}));
    DWORD counter = Counter();
    OpenPage();
    SelectRow("Odd");
    // Removing it saves the file, so the counter rises once.
    rules->RemoveRule();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Default ringtone", "Work"}));
    EXPECT_EQ(Counter(), counter + 1);
    SelectRow("Default ringtone");
    // The default rule is removed as well, yet the refill puts a default row back, so the rows
    // look the same.
    rules->RemoveRule();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Default ringtone", "Work"})) << "the next fill puts it back";
    // The list ends one icon height above the content bottom, leaving a strip for the Add, Edit
    // and Remove buttons.
    const RECT& c = rules->m_contentRect;
    RECT above{c.left, c.top, c.right, c.bottom - GetSystemMetrics(SM_CYICON)};
    EXPECT_TRUE(Same(Ruleboard().pageList.m_listRect, above)) << "the list stays above the buttons";
    EXPECT_EQ(Narrow(rules->addButton.m_caption), "Add");
    EXPECT_EQ(Narrow(rules->editButton.m_caption), "Edit");
    EXPECT_EQ(Narrow(rules->removeButton.m_caption), "Remove");
}

namespace {

// Adds a rule dialog on top of the page fixture. Its TearDown destroys the dialog before the page
// fixture's own teardown runs.
class RuleDialog : public RingtonesPage {
protected:
    void TearDown() override {
        if (dialog) dialog->CQorWnd::Destroy();
        dialog.reset();
        RingtonesPage::TearDown();
    }
    // SetRule before Create opens the dialog on an existing rule, which is how the tests reach an
    // edit. Without it the dialog starts with nothing chosen.
    CRingtoneRuleDlg& OpenDialog(const RingtoneRule* existing = nullptr) {
        dialog = std::make_unique<CRingtoneRuleDlg>();
        if (existing) dialog->SetRule(*existing);
        RuleboardShared& shared = Ruleboard();
        dialog->SetSkin(&shared.pageBackBuffer, &shared.skinPainter, TRUE, TRUE);
        int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
        EXPECT_EQ(dialog->Create(u"Add Ringtone", nullptr, Instance(), u"RuleClass", 0, 0, w, h, 0, WS_VISIBLE), 1);
        ShowWindow(dialog->window, SW_SHOW);
        PumpMessages();
        return *dialog;
    }
    // The chooser's rows for a dialog row, "*" before the marked one; empty when none opened.
    std::vector<std::string> Chooser(int row) {
        // The chooser is the shared popup menu. Selecting the row first tells OpenChooser which
        // value to offer.
        CQorPopupMenu& menu = Ruleboard().popupMenu;
        Ruleboard().pageList.Select(row, TRUE);
        dialog->OpenChooser();
        PumpMessages();
        std::vector<std::string> rows;
        // A null menu window is how a chooser that did not open shows up; its items are then left
        // unread.
        if (menu.window)
            for (int n = 0; n < menu.GetCount(); ++n)
                rows.push_back((menu.GetItem(n)->flags & 2 ? "*" : "") + Narrow(menu.GetItem(n)->text));
        if (menu.window) menu.Close();
        // After closing, the menu stays busy for kBusyAfterClose. Moving the test clock past that
        // keeps the next chooser from falling inside that time.
        clock.Advance(CQorPopupMenu::kBusyAfterClose + 100);
        return rows;
    }
    // A step for the dialog in front: the rule's whom and ring type, then Ok.
    static std::function<void()> OkWith(DWORD kind, const char16_t* name, DWORD ringType, LONG oid = 0) {
        // Contact rules go through ApplyContact, so the name comes from the contacts store. Other
        // kinds get their kind and name set directly before Accept.
        return [=] {
            CRingtoneRuleDlg* d = FrontPage<CRingtoneRuleDlg>();
            ASSERT_NE(d, nullptr);
            if (kind == RingtoneRuleContact) {
                d->ApplyContact(oid);
            } else {
                d->rule.kind = kind;
                CQorStringHelper::Copy(d->rule.name, 256, name);
            }
            d->rule.ringType = ringType;
            d->Accept();
        };
    }
    std::unique_ptr<CRingtoneRuleDlg> dialog;
};

// Counts the beeps the message-box script has recorded; tests compare the count before and after a
// step to see a refusal.
size_t Beeps() { return MessageBoxScript().Beeps().size(); }

}  // namespace

TEST_F(RuleDialog, ThreeRowsTheirChoosersAndNoneWhereThereIsNothingToChoose) {
    OpenDialog();
    CQorTouchList& list = Ruleboard().pageList;
    ASSERT_EQ(list.GetCount(), 3) << "every row is laid out";
    const RECT& c = dialog->m_contentRect;
    // The list is exactly three rows high, leaving the room below for Play and Stop.
    EXPECT_TRUE(Same(list.m_listRect, RECT{c.left, c.top, c.right, c.top + 3 * list.ItemHeight(0)}));
    WCHAR text[256];
    dialog->ValueText(0, text);
    EXPECT_EQ(Narrow(text), "Select rule...");
    dialog->ValueText(1, text);
    EXPECT_EQ(Narrow(text), "Select ring type...");
    dialog->ValueText(2, text);
    EXPECT_EQ(Narrow(text), "Select ringtone...");
    // The first entry of each chooser is its heading, so the rule chooser offers two real choices.
    EXPECT_EQ(Chooser(0), (std::vector<std::string>{"Rule:", "Categories...", "Contacts..."}));
    std::vector<std::string> types = Chooser(1);
    ASSERT_EQ(types.size(), 8u);
    EXPECT_EQ(types[7], "None");
    std::vector<std::string> sounds = Chooser(2);
    ASSERT_GE(sounds.size(), 2u) << "the phone's ring tones are offered";
    EXPECT_EQ(sounds[0], "Ringtone:");

    // A chosen index outside the list changes nothing.
    Ruleboard().pageList.Select(2, TRUE);
    CQorPopupMenu& menu = Ruleboard().popupMenu;
    menu.Clear();
    // The index soundFileCount + 5 is past every sound, so ApplyChoice ignores it and the ringtone
    // row keeps its placeholder.
    menu.AddTextItem(u"Bad", kRuleChoiceCommand, 0, dialog->soundFileCount + 5);
    menu.Select(0, TRUE);
    dialog->ApplyChoice();
    dialog->ValueText(2, text);
    EXPECT_EQ(Narrow(text), "Select ringtone...");

    RingtoneRule byDefault = Rule(RingtoneRuleDefault, u"Default ringtone");
    dialog->CQorWnd::Destroy();
    OpenDialog(&byDefault);
    // A default rule's target cannot change, so no chooser opens for row 0. The next check shows
    // the same for a category rule given to the dialog through SetRule.
    EXPECT_TRUE(Chooser(0).empty()) << "the default rule's whom is fixed";
    RingtoneRule work = Rule(RingtoneRuleCategory, u"Work");
    dialog->CQorWnd::Destroy();
    OpenDialog(&work);
    EXPECT_TRUE(Chooser(0).empty()) << "an edited rule's whom is fixed";
    // With the count forced to 0, the ringtone row has nothing to offer and OpenChooser opens
    // nothing.
    dialog->soundFileCount = 0;
    EXPECT_TRUE(Chooser(2).empty()) << "no sound files, no chooser";
}

TEST_F(RuleDialog, OkRefusesAnIncompleteRuleAndFallsBackToTheNoneSound) {
    LONG ann = Contact(u"Ann", nullptr);
    // Refused rules are an unset kind, an unset ring type, a contact rule with oid 0 and an empty
    // name. Ring type 0 is a real type and is accepted.
    struct Case {
        DWORD kind, ringType;
        LONG oid;
        const char16_t* name;
        bool accepted;
    } const cases[] = {
        {kRuleKindUnset, 0, 0, u"x", false},         {RingtoneRuleCategory, kRingTypeUnset, 0, u"Work", false},
        {RingtoneRuleContact, 0, 0, u"Ann", false},  {RingtoneRuleCategory, 0, 0, u"", false},
        {RingtoneRuleCategory, 0, 0, u"Work", true}, {RingtoneRuleContact, 3, ann, u"Ann", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " type " << c.ringType);
        OpenDialog();
        // The rule goes straight into the dialog with an empty sound path and display name. A
        // refusal beeps once; an acceptance does not beep.
        dialog->rule = Rule(c.kind, c.name, c.oid, u"", u"");
        dialog->rule.ringType = c.ringType;
        size_t beeps = Beeps();
        dialog->Accept();
        EXPECT_EQ(Beeps(), beeps + (c.accepted ? 0 : 1));
        // An accepted rule with no sound falls back to the none sound, with path "*none*" and type
        // kSoundTypeNone.
        if (c.accepted) {
            EXPECT_EQ(Narrow(dialog->rule.sound.displayName), "None");
            EXPECT_EQ(Narrow(dialog->rule.sound.path), "*none*");
            EXPECT_EQ(dialog->rule.sound.soundType, kSoundTypeNone);
        }
        dialog->CQorWnd::Destroy();
        dialog.reset();
    }
}

TEST_F(RuleDialog, PlayAndStopSitUnderTheRowsAndAPreviewEndsWithEveryWayOutOfIt) {
    // The phone is put in the silent profile, so the test can see the profile switch to Normal
    // during a preview and come back afterwards.
    CVeduvProfile silent;
    silent.SetProfile(VeduvProfileSilent);
    struct Way {
        const char* name;
        std::function<void()> out;
    } const ways[] = {
        {"Stop", [this] { Tap(Centre(dialog->stopButton.m_rect)); }},
        {"a chooser opened", [this] { Chooser(1); }},
        {"a choice applied",
         [this] {
             Ruleboard().pageList.Select(1, TRUE);
             CQorPopupMenu& menu = Ruleboard().popupMenu;
             menu.Clear();
             menu.AddTextItem(u"Ring once", kRuleChoiceCommand, 0, 2);
             menu.Select(0, TRUE);
             dialog->ApplyChoice();
             EXPECT_EQ(dialog->rule.ringType, 2u);
         }},
        {"Ok", [this] { dialog->OnLeftSoftKey(); }},
        {"Cancel", [this] { dialog->OnRightSoftKey(); }},
        {"the dialog ended without Stop", [this] {
             dialog->CQorWnd::Destroy();
             dialog.reset();
         }}};
    // Each way out of a preview must stop the sound and restore the profile, the ring volume and
    // the ring tone.
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        OpenDialog();
        const RECT& c = dialog->m_contentRect;
        // The buttons sit one pixel below the three rows. With a 32-pixel icon and a 16-pixel
        // small icon, g is 2: Stop spans right-64 to right and Play spans right-130 to right-66,
        // leaving a gap of g between them.
        int i = GetSystemMetrics(SM_CXICON), g = GetSystemMetrics(SM_CXSMICON) / 4 / 2;
        int y0 = c.top + 3 * Ruleboard().pageList.ItemHeight(0) + 1;
        EXPECT_TRUE(Same(dialog->playButton.m_rect, RECT{c.right - 4 * i - g, y0, c.right - 2 * i - g, y0 + i}));
        EXPECT_TRUE(Same(dialog->stopButton.m_rect, RECT{c.right - 2 * i, y0, c.right, y0 + i}));
        EXPECT_EQ(std::u16string(dialog->playButton.m_caption), u"> Play");
        EXPECT_EQ(std::u16string(dialog->stopButton.m_caption), u"\x1F Stop");

        // With no sound chosen, Play refuses with a beep and nothing plays.
        size_t beeps = Beeps();
        Tap(Centre(dialog->playButton.m_rect));
        EXPECT_EQ(Beeps(), beeps + 1) << "nothing to play";
        EXPECT_FALSE(SoundPlaying());

        // A Work rule with Ring 2 and vibrate-and-ring gives Play something to play.
        dialog->rule = Rule(RingtoneRuleCategory, u"Work", 0, kRing2, u"Ring 2");
        dialog->rule.ringType = RingTypeVibrateAndRing;
        Tap(Centre(dialog->playButton.m_rect));
        auto playing = SoundPlaying();
        ASSERT_TRUE(playing);
        EXPECT_EQ(playing->sound, kRing2);
        EXPECT_EQ(playing->script, u"f15av0pw3r");
        // During the preview the profile reads 0 and the ring's InitVol reads 3.
        EXPECT_EQ(Number(kSuite, u"VeduvProfile"), 0u) << "the phone rings at Normal while it plays";
        EXPECT_EQ(Number(kRing, u"InitVol"), 3u);

        // After each way out, nothing is playing, the silent profile is back, InitVol is 0 and the
        // ring tone's Sound is "*none*".
        way.out();
        EXPECT_FALSE(SoundPlaying());
        EXPECT_EQ(Number(kSuite, u"VeduvProfile"), DWORD(VeduvProfileSilent));
        EXPECT_EQ(Number(kRing, u"InitVol"), 0u);
        EXPECT_EQ(Text(kRingTone, u"Sound"), u"*none*");
        // Some ways destroy the dialog themselves; this check avoids destroying it twice.
        if (dialog) dialog->CQorWnd::Destroy();
        dialog.reset();
    }
}

TEST_F(RuleDialog, AfterEitherPickerTheRowsAndButtonsAreBackInPlace) {
    LONG ann = Contact(u"Ann", nullptr);
    ASSERT_NE(ann, 0);
    // choice is the rule chooser's index (0 opens the category picker, 1 the contact picker), and
    // step is what the person does in that picker.
    struct Pick {
        LONG_PTR choice;
        std::function<void()> step;
        DWORD kind;
        const char* name;
    } const picks[] = {{0,
                        [] {
                            CCategoryPicker* picker = FrontPage<CCategoryPicker>();
                            ASSERT_NE(picker, nullptr);
                            CQorStringHelper::Copy(picker->result, kCategoryTextChars, u"Golf");
                            picker->EndModal(1);
                        },
                        RingtoneRuleCategory, "Golf"},
                       {1,
                        [] {
                            CSelectContactPage* picker = FrontPage<CSelectContactPage>();
                            ASSERT_NE(picker, nullptr);
                            // The contact picker's Ok takes its current contact; Ann is the only
                            // contact this test made.
                            picker->OnLeftSoftKey();
                        },
                        RingtoneRuleContact, "Ann"}};
    for (const Pick& pick : picks) {
        SCOPED_TRACE(pick.name);
        OpenDialog();
        // A sound is set first, so Play has something to play once the picker is gone.
        dialog->rule.sound = Rule(RingtoneRuleDefault, u"", 0, kRing2, u"Ring 2").sound;
        Ruleboard().pageList.Select(0, TRUE);
        CQorPopupMenu& menu = Ruleboard().popupMenu;
        menu.Clear();
        menu.AddTextItem(u"Pick", kRuleChoiceCommand, 0, pick.choice);
        menu.Select(0, TRUE);
        // The picker runs inside ApplyChoice, so its step has to be queued before the call.
        Script::Run({pick.step});
        dialog->ApplyChoice();
        EXPECT_TRUE(Script::Done());
        Script::Stop();
        EXPECT_EQ(dialog->rule.kind, pick.kind);
        EXPECT_EQ(Narrow(dialog->rule.name), pick.name);
        CQorTouchList& list = Ruleboard().pageList;
        ASSERT_EQ(list.GetCount(), 3);
        const RECT& c = dialog->m_contentRect;
        // After the picker closes, the list is back to three rows and Play and Stop answer taps
        // again.
        EXPECT_TRUE(Same(list.m_listRect, RECT{c.left, c.top, c.right, c.top + 3 * list.ItemHeight(0)}));
        Tap(Centre(dialog->playButton.m_rect));
        EXPECT_TRUE(SoundPlaying()) << "> Play answers";
        Tap(Centre(dialog->stopButton.m_rect));
        EXPECT_FALSE(SoundPlaying()) << "Stop answers";
        dialog->CQorWnd::Destroy();
        dialog.reset();
    }
}

TEST_F(RuleDialog, AContactWithoutAnItemOrANameLeavesTheRuleAsItWas) {
    LONG ann = Contact(u"Ann", nullptr);
    // Without a session the nameless contact's oid is 0, which is why the call below is guarded.
    LONG nameless = Contact(u"", nullptr);
    OpenDialog();
    // Golf is set first. The unknown oid 424242, the oid -1 and the nameless contact must all
    // leave kind and name as Golf.
    dialog->ApplyCategory(u"Golf");
    dialog->ApplyContact(424242);
    dialog->ApplyContact(-1);
    if (nameless) dialog->ApplyContact(nameless);
    EXPECT_EQ(dialog->rule.kind, DWORD(RingtoneRuleCategory));
    EXPECT_EQ(Narrow(dialog->rule.name), "Golf");
    dialog->ApplyContact(ann);
    EXPECT_EQ(dialog->rule.kind, DWORD(RingtoneRuleContact));
    EXPECT_EQ(dialog->rule.contactOid, ann);
    EXPECT_EQ(Narrow(dialog->rule.name), "Ann");
    // Switching the rule to a category also sets contactOid back to 0.
    dialog->ApplyCategory(u"Work");
    EXPECT_EQ(dialog->rule.contactOid, 0) << "a category rule has no contact";
}

TEST_F(RuleDialog, AddAndEditGoThroughTheDialogAndADuplicateIsRefused) {
    ASSERT_TRUE(WriteRecords(kFile, std::vector<RingtoneRule>{Rule(RingtoneRuleDefault, u"Default ringtone"),
                                                              Rule(RingtoneRuleCategory, u"Work")}));
    OpenPage();
    size_t beeps = Beeps();
    // Each AddRule opens the dialog; the queued step fills it in and presses Ok.
    Script::Run({OkWith(RingtoneRuleCategory, u"Family", 2)});
    rules->AddRule();
    // Work already exists, so this Ok is refused with one beep and the list keeps a single Work.
    Script::Run({OkWith(RingtoneRuleCategory, u"Work", 2)});
    rules->AddRule();
    EXPECT_TRUE(Script::Done());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Default ringtone", "Family", "Work"}));
    EXPECT_EQ(Beeps(), beeps + 1) << "the duplicate";
    SelectRow("Family");
    Script::Run({[] {
        CRingtoneRuleDlg* d = FrontPage<CRingtoneRuleDlg>();
        ASSERT_NE(d, nullptr);
        // editing reads 1 because EditRule opened the dialog on the selected rule.
        EXPECT_EQ(d->editing, 1);
        d->rule.ringType = RingTypeVibrate;
        d->Accept();
    }});
    rules->EditRule();
    EXPECT_TRUE(Script::Done());
    bool found = false;
    // Only the file shows whether the edited ring type was saved.
    for (const RingtoneRule& rule : FileRules())
        if (Narrow(rule.name) == "Family") found = rule.ringType == RingTypeVibrate;
    EXPECT_TRUE(found);
    const RECT& c = rules->m_contentRect;
    EXPECT_TRUE(
        Same(Ruleboard().pageList.m_listRect, RECT{c.left, c.top, c.right, c.bottom - GetSystemMetrics(SM_CYICON)}))
        << "the list is back above the buttons after the dialog";
}

TEST_F(RuleDialog, AContactRuleWithoutASoundClearsTheContactsToneAndASecondOpeningChangesNothing) {
    LONG ann = Contact(u"Ann", kRing2);
    ASSERT_NE(ann, 0);
    ASSERT_TRUE(WriteRecords(kFile, std::vector<RingtoneRule>{Rule(RingtoneRuleDefault, u"Default ringtone")}));
    // Reads Ann's own ring tone from the contacts store, giving "(none)" when she has no item or
    // no tone.
    auto tone = [ann] {
        CPoomSession* session = CPoomSession::Instance();
        IItem* item = session->ItemFromOid(ann);
        SoundFileInfo info{};
        int own = item ? session->GetRingtone(item, &info) : 0;
        if (item) item->Release();
        return own ? Narrow(info.path) : std::string("(none)");
    };
    // Returns the first contact rule in the file, or an empty rule when there is none.
    auto annRule = [] {
        for (const RingtoneRule& rule : FileRules())
            if (rule.kind == RingtoneRuleContact) return rule;
        return RingtoneRule{};
    };
    OpenPage();
    DWORD counter = Counter();
    // A null name is fine here, because contact rules take their name through ApplyContact.
    Script::Run({OkWith(RingtoneRuleContact, nullptr, RingTypeRing, ann)});
    rules->AddRule();
    EXPECT_TRUE(Script::Done());
    // With no sound chosen, the rule gets the none sound and Ann's own Ring 2 is cleared. That is
    // one save and one counter step.
    EXPECT_EQ(Narrow(annRule().sound.path), "*none*");
    EXPECT_EQ(annRule().sound.soundType, kSoundTypeNone);
    EXPECT_EQ(tone(), "(none)") << "the none sound clears the contact's own ring tone";
    EXPECT_EQ(Counter(), counter + 1);
    // The rule and the contact now agree, so reopening changes neither.
    OpenPage();
    EXPECT_EQ(Counter(), counter + 1) << "nothing to bring in line at a second opening";
    EXPECT_EQ(Narrow(annRule().sound.path), "*none*");

    // Edited with a sound, the contact gets it as its own ring tone, and the page then agrees.
    SelectRow("Ann");
    Script::Run({[] {
        CRingtoneRuleDlg* d = FrontPage<CRingtoneRuleDlg>();
        ASSERT_NE(d, nullptr);
        // Takes only the default kRing1 sound from a throwaway rule.
        d->rule.sound = Rule(RingtoneRuleDefault, u"").sound;
        d->Accept();
    }});
    rules->EditRule();
    EXPECT_TRUE(Script::Done());
    // The edit gives Ann Ring 1 as her own tone and saves once more; a later reopening finds
    // nothing to bring in line.
    EXPECT_EQ(tone(), Narrow(kRing1));
    EXPECT_EQ(Counter(), counter + 2);
    OpenPage();
    EXPECT_EQ(Counter(), counter + 2);
}

// A file of 10,001 rules: the page shows the first 10,000, and Add says the list is full in a box
// of its own, before the rule dialog opens, and writes nothing; no save drops the rule it never
// showed, and a removal makes room again once the list holds fewer than the most.
TEST_F(RuleDialog, AFileOfTooManyRulesShowsItsFirstAndAFullListSaysSoAtAdd) {
    // The file holds 10,001 records: the default rule first, Last at the end past the 10,000 the
    // page holds, and Work everywhere in between.
    std::vector<RingtoneRule> many(10001, Rule(RingtoneRuleCategory, u"Work"));
    many.front() = Rule(RingtoneRuleDefault, u"Default ringtone");
    many.back() = Rule(RingtoneRuleCategory, u"Last");
    ASSERT_TRUE(WriteRecords(kFile, many));
    // A byte copy of the file, kept to prove that the refused Add writes nothing.
    const std::string before = PhoneFileBytes(kFile);
    OpenPage();
    std::vector<std::string> rows = Rows();
    EXPECT_EQ(rows.size(), 10000u);
    EXPECT_EQ(rows.front(), "Default ringtone");
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "Last"), 0) << "the rule past the most is not shown";
    DWORD counter = Counter();
    size_t beeps = Beeps();
    std::string notice = "(no box)";
    // The full notice is a question box answered with Ok. It comes with no beep and no counter
    // step.
    Script::Run({[&] {
        CQuestionBox* box = FrontPage<CQuestionBox>();
        ASSERT_NE(box, nullptr) << "the box, not the rule dialog, is in front";
        notice = Narrow(box->m_text);
        box->OnLeftSoftKey();
    }});
    rules->AddRule();
    EXPECT_TRUE(Script::Done());
    Script::Stop();
    EXPECT_EQ(notice, "The list of ringtone rules is full. Remove a rule to add a new one.");
    EXPECT_TRUE(PhoneFileBytes(kFile) == before) << "nothing already stored is lost or rewritten";
    EXPECT_EQ(Counter(), counter);
    EXPECT_EQ(Beeps(), beeps);

    // A removal keeps the rule the page never loaded: it comes into the list in the place that
    // came free, so the list is full still; the next removal makes room.
    SelectRow("Work");
    rules->RemoveRule();
    rows = Rows();
    EXPECT_EQ(rows.size(), 10000u);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "Last"), 1) << "the rule past the most is kept";
    EXPECT_EQ(FileRules().size(), 10000u);
    Script::Run({[&] {
        CQuestionBox* box = FrontPage<CQuestionBox>();
        ASSERT_NE(box, nullptr);
        box->OnLeftSoftKey();
    }});
    rules->AddRule();
    EXPECT_TRUE(Script::Done());
    Script::Stop();
    // A second removal leaves 9,999, so Family can be added. rows[1] is Family because categories
    // sort by name ahead of Last and Work.
    SelectRow("Work");
    rules->RemoveRule();
    Script::Run({OkWith(RingtoneRuleCategory, u"Family", RingTypeRing)});
    rules->AddRule();
    EXPECT_TRUE(Script::Done());
    Script::Stop();
    rows = Rows();
    EXPECT_EQ(rows.size(), 10000u);
    EXPECT_EQ(rows[1], "Family");
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "Last"), 1);
    EXPECT_EQ(FileRules().size(), 10000u);
    // The counter rose three times, for two removals and one add; the refused Adds counted for
    // nothing.
    EXPECT_EQ(Counter(), counter + 3);
}

TEST_F(RuleDialog, TheScreensAsAPersonSeesThem) {
    // Shots are taken at two screen sizes in colour schemes 0 and 3, four sets in all.
    std::filesystem::create_directories(VESK_SCREENSHOT_DIR);
    for (auto [width, height] : {std::pair{240, 320}, {480, 640}})
        for (int scheme : {0, 3}) {
            SCOPED_TRACE(::testing::Message() << width << " scheme " << scheme);
            // The scheme is written before Open reopens the screen at the new size.
            ASSERT_EQ(QorRegWriteDword(kQorContactsKey, u"ColorScheme", DWORD(scheme)), S_OK);
            Open(width, height);
            // The fonts of the list and of the popup menu are remade for the new size.
            RemakeListFonts({&Ruleboard().pageList, &Ruleboard().popupMenu});
            RingtoneRule ann = Rule(RingtoneRuleContact, u"Smith, Ann", 0, kRing2, u"Ring 2");
            ann.ringType = RingTypeVibrateThenRing;
            ASSERT_TRUE(WriteRecords(kFile, std::vector<RingtoneRule>{Rule(RingtoneRuleDefault, u"Default ringtone"),
                                                                      Rule(RingtoneRuleCategory, u"Work"), ann}));
            std::string size = "_scheme" + std::to_string(scheme) + "_" + std::to_string(width) + "x" +
                               std::to_string(height) + ".png";
            // Each file name carries the screen, the scheme and the size, for example
            // ruleboard_ringtones_scheme3_480x640.png.
            auto shot = [&](const char* what, PageInk ink, bool rows = false) {
                ShotOfFrontPage(std::string(VESK_SCREENSHOT_DIR) + "/ruleboard_" + what + size, ink, rows);
            };
            // Back alone; Yes and No under a question without a title; Cancel alone while a
            // chooser is open over Ok and Cancel.
            const PageInk back{true, true, false}, question{false, true, true}, chooser{true, false, true};
            auto openChooser = [&](int row) {
                Ruleboard().pageList.Select(row, TRUE);
                dialog->OpenChooser();
                PumpMessages();
                ASSERT_NE(Ruleboard().popupMenu.window, nullptr);
            };
            auto closeChooser = [&] {
                Ruleboard().popupMenu.Close();
                clock.Advance(CQorPopupMenu::kBusyAfterClose + 100);
            };
            OpenPage();
            shot("ringtones", back, true);
            // GeneralOptions at 7 lacks the 8 bit, so EnsureRingHandling asks. The step shoots the
            // question and then answers No.
            SetNumber(kSuite, u"GeneralOptions", 7);
            Script::Run({[&] {
                CQuestionBox* box = FrontPage<CQuestionBox>();
                ASSERT_NE(box, nullptr);
                shot("ringtones_question", question);
                box->OnRightSoftKey();
            }});
            rules->EnsureRingHandling();
            EXPECT_TRUE(Script::Done());
            Script::Stop();
            Close();

            OpenDialog();
            // A category is chosen so the sounds chooser is shot under a real rule. The edit shot
            // that follows opens the ring-type chooser on Ann's rule.
            dialog->ApplyCategory(u"Family");
            openChooser(2);
            shot("ringtone_add_sounds", chooser);
            closeChooser();
            dialog->CQorWnd::Destroy();
            OpenDialog(&ann);
            openChooser(1);
            shot("ringtone_edit_types", chooser);
            closeChooser();
            dialog->CQorWnd::Destroy();
            dialog.reset();
            page->CQorWnd::Destroy();
            page.reset();
        }
}
