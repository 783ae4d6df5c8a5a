// The calling-rules page: the row texts of each rule, and the page run from the main page with its
// chooser, against the rule file and its counter.
#include <messageboxscript.h>
#include <phonefiles.h>
#include <pixels.h>
#include <testcontacts.h>
#include <testfont.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/qorregistry.h"
#include "framework/qorstringhelper.h"
#include "framework/questionbox.h"
#include "pimdata/poomsession.h"
#include "pimdata/selectcontactpage.h"
#include "ruleboard/callingrulespage.h"
#include "ruleboard/categorypicker.h"
#include "ruleboard/selectruledlg.h"
#include "ruleboard/tests/ruleboardfixture.h"
#include "ruleboard/timeslotdlg.h"

using namespace hostce::test;
using namespace ruleboardtest;

namespace {

// Path of the rule file on the test device. Tests write it with WriteRecords, read it back through
// CCallOptionList::Load, and delete it through device.HostPath so each case starts with no file.
constexpr char16_t kFile[] = u"\\windows\\vesk_calloptionlist.dat";
const std::string kShots = VESK_SCREENSHOT_DIR;

// Builds one rule record. name.copy copies at most 255 characters and adds no terminator itself.
// The default empty name copies nothing, and the long-name cases use exactly 255. The hours matter
// only to ringer-off rules; the contact oid matters only to contact rules.
CallOption Rule(DWORD type, const std::u16string& name = u"", LONG oid = 0, DWORD start = 0, DWORD end = 0) {
    CallOption rule;
    rule.type = type;
    name.copy(rule.name, 255);
    rule.contactOid = oid;
    rule.startHour = start;
    rule.endHour = end;
    return rule;
}

// Loads a fresh list from the file rather than asking the page, so the result is what was stored,
// in stored order. This includes types the page shows no row for.
std::vector<DWORD> FileTypes() {
    CCallOptionList list;
    list.Load();
    std::vector<DWORD> types;
    for (int n = 0; n < list.GetCount(); ++n) types.push_back(list.GetAt(n)->type);
    return types;
}

// Shuts the contacts session down after the base teardown, because Contact() may have started it
// through CPoomSession::Instance().
class CallingRulesPage : public RuleboardTest {
protected:
    void TearDown() override {
        RuleboardTest::TearDown();
        CPoomSession::Shutdown();
    }
    // Hands the steps to Script one at a time, then opens the page from the main page. The steps
    // must all have run by the time SendMessageW returns, which Script::Done checks. The appended
    // last step presses the page's left soft key so the page closes and the run can end.
    // Script::Stop then drops anything left over from a failed step.
    void RunPage(std::vector<std::function<void()>> steps) {
        steps.push_back([] {
            CCallingRulesPage* p = FrontPage<CCallingRulesPage>();
            ASSERT_NE(p, nullptr);
            p->OnLeftSoftKey();
        });
        for (auto& s : steps) Script::Run({s});
        clock.SetReadStep(5);  // the page slides in
        // Row 2 of the main page's list together with kMainRowCommand is what opens the
        // calling-rules page.
        Ruleboard().pageList.Select(2, TRUE);
        SendMessageW(page->window, WM_COMMAND, kMainRowCommand, 0);
        EXPECT_TRUE(Script::Done()) << "every step ran";
        Script::Stop();
    }
    // Wraps a lambda as a std::function, so lambdas of different types can sit together in one
    // brace list of steps.
    static std::function<void()> Do(std::function<void()> f) { return f; }
    static CCallingRulesPage* Page() { return FrontPage<CCallingRulesPage>(); }
    static CSelectRuleDlg* Chooser() { return FrontPage<CSelectRuleDlg>(); }
    // Checks two things. First, the shared list sits in the page's content rect less one icon
    // height at the bottom, which is the strip for the Add and Remove buttons. Second, each button
    // still answers a pen-down at its centre by taking the press. The pen is then moved and lifted
    // at (-1,-1), away from the button, so the press ends off it before the next button is tried.
    std::function<void()> CheckPlaced(const char* when) {
        return [when] {
            SCOPED_TRACE(when);
            CCallingRulesPage* p = Page();
            ASSERT_NE(p, nullptr);
            RECT c = p->m_contentRect;
            c.bottom -= GetSystemMetrics(SM_CYICON);
            EXPECT_TRUE(Same(Ruleboard().pageList.m_listRect, c)) << "the list is back above the buttons";
            for (CQorButton* b : {&p->addButton, &p->removeButton}) {
                EXPECT_EQ(p->OnLButtonDown(p->window, Centre(b->m_rect)), 1);
                EXPECT_EQ(b->m_pressed, 1) << "the button takes the pen";
                b->OnPenMove(POINT{-1, -1});
                p->OnLButtonUp(p->window, POINT{-1, -1});
            }
        };
    }
    // Steps: Add on the page, then the chooser's row with this text chosen with Ok.
    std::vector<std::function<void()>> ChooseKind(const char* text, std::vector<std::string>* chooserRows = nullptr) {
        // The Add request is posted, not sent, so the page handles it after this step returns; the
        // next step then finds the chooser in front.
        return {Do([] { PostMessageW(Page()->window, kAddRuleMessage, 0, 0); }), PickKind(text, chooserRows)};
    }
    // A step on the open chooser: the row with this text chosen with Ok.
    static std::function<void()> PickKind(const char* text, std::vector<std::string>* chooserRows = nullptr) {
        // Finds the row by exact text; if two rows had the same text, the later one would win. The
        // rows are copied out before choosing, so the caller can check the chooser's order. The
        // choice is made on the shared page list, which the chooser fills.
        return [text, chooserRows] {
            CSelectRuleDlg* d = Chooser();
            ASSERT_NE(d, nullptr) << "the chooser is in front";
            std::vector<std::string> rows = ChooserRows();
            if (chooserRows) *chooserRows = rows;
            int at = -1;
            for (int n = 0; n < int(rows.size()); ++n)
                if (rows[n] == text) at = n;
            ASSERT_GE(at, 0) << text;
            Ruleboard().pageList.Select(at, TRUE);
            d->OnLeftSoftKey();
        };
    }
    // Each item's data points at an int32 kind, which is turned into its chooser text. This reads
    // Ruleboard().pageList, so it gives chooser rows only while the chooser owns that list.
    static std::vector<std::string> ChooserRows() {
        CQorTouchList& list = Ruleboard().pageList;
        std::vector<std::string> rows;
        for (int n = 0; n < list.GetCount(); ++n)
            rows.push_back(AsciiText(CSelectRuleDlg::KindText(*static_cast<int32_t*>(list.GetItem(n)->data))));
        return rows;
    }
    // A step: the chooser is in front again after its follow-up screen, refilled and laid out.
    static std::function<void()> CheckChooserOpen(const char* when) {
        // After a follow-up screen closes, the chooser must show all six kinds again in sorted
        // order, with the first row selected and the list filling the chooser's content rect.
        return [when] {
            SCOPED_TRACE(when);
            CSelectRuleDlg* d = Chooser();
            ASSERT_NE(d, nullptr) << "the chooser stays open";
            EXPECT_EQ(ChooserRows(), kSortedKinds);
            EXPECT_EQ(Ruleboard().pageList.m_selected, 0);
            EXPECT_TRUE(Same(Ruleboard().pageList.m_listRect, d->m_contentRect));
        };
    }
    // The hour menu's rows, "*" before the marked one, and its selected row.
    static std::vector<std::string> MenuRows(int* selected = nullptr) {
        // Rows whose flags include QorListItem::Unchecked get a leading "*". The hour-menu test
        // expects that mark on the row's current hour.
        CQorPopupMenu& menu = Ruleboard().popupMenu;
        std::vector<std::string> rows;
        for (int n = 0; n < menu.GetCount(); ++n) {
            const QorListItem* item = menu.GetItem(n);
            rows.push_back((item->flags & QorListItem::Unchecked ? "*" : "") + AsciiText(item->text));
        }
        if (selected) *selected = menu.m_selected;
        return rows;
    }
    // Opens the hour menu of the time-slot dialog's row (0 start, 1 end) and notes it.
    std::function<void()> OpenHours(CTimeSlotDlg** slot, int row, std::vector<std::string>* rows, int* selected) {
        // The slot pointer is looked up on the first call and reused after that. With the start or
        // end row selected, command 5000 to the dialog must leave the hour menu open, and the
        // assert checks this before the rows are read.
        return [this, slot, row, rows, selected] {
            // The menu refuses to open again just after it closed.
            clock.Advance(CQorPopupMenu::kBusyAfterClose + 100);
            if (!*slot) *slot = FrontPage<CTimeSlotDlg>();
            ASSERT_NE(*slot, nullptr) << "the time-slot dialog is in front";
            Ruleboard().pageList.Select(row, TRUE);
            SendMessageW((*slot)->window, WM_COMMAND, 5000, 0);
            ASSERT_NE(Ruleboard().popupMenu.window, nullptr) << "the hour menu is open";
            *rows = MenuRows(selected);
        };
    }
    // The hour with this text chosen in the open menu.
    static std::function<void()> ChooseHour(const char* text) {
        // The search starts at row 1 because row 0 is the menu's header ("Start Time:" or "End
        // Time:"). A row matches with or without the "*" mark, so the current hour can be chosen
        // again.
        return [text] {
            CQorPopupMenu& menu = Ruleboard().popupMenu;
            std::vector<std::string> rows = MenuRows();
            int at = -1;
            for (int n = 1; n < int(rows.size()); ++n)
                if (rows[n] == text || rows[n] == std::string("*") + text) at = n;
            ASSERT_GE(at, 1) << text;
            menu.Select(at, TRUE);
            menu.ActivateItem(at);
        };
    }
    // Returns 0 when there is no session or application; callers treat 0 as "no contact" and
    // assert against it. The saved contact carries a mobile number as well as names and
    // categories.
    LONG Contact(const char16_t* first, const char16_t* last, const char16_t* categories = u"") {
        CPoomSession* session = CPoomSession::Instance();
        if (!session || !session->Application()) return 0;
        return SaveContact(session->Application(), {{&IContact::put_FirstName, first},
                                                    {&IContact::put_LastName, last},
                                                    {&IContact::put_Categories, categories},
                                                    {&IContact::put_MobileTelephoneNumber, u"+14255550111"}});
    }

    // The six kinds in alphabetical order. The chooser is expected to list them in exactly this
    // order.
    static inline const std::vector<std::string> kSortedKinds = {"Always allow calls from category...",
                                                                 "Always allow calls from contact...",
                                                                 "Ignore calls during appointments with busy status",
                                                                 "Never allow calls from category...",
                                                                 "Never allow calls from contact...",
                                                                 "Turn ringer off during time..."};
};

// Like FileTypes, but copies whole records, so hours and contact oids can be checked too.
std::vector<CallOption> FileRules() {
    CCallOptionList list;
    list.Load();
    std::vector<CallOption> rules;
    for (int n = 0; n < list.GetCount(); ++n) rules.push_back(*list.GetAt(n));
    return rules;
}

}  // namespace

// FormatHour uses a 12-hour clock: hour 0 is "12 am", 12 is "12 pm" and 23 is "11 pm".
TEST(CallingRuleRows, HoursAndRowTextsByType) {
    struct HourCase {
        int hour;
        const char* text;
    } const hours[] = {{0, "12 am"}, {11, "11 am"}, {12, "12 pm"}, {23, "11 pm"}};
    for (const HourCase& c : hours) {
        WCHAR text[8];
        FormatHour(text, c.hour);
        EXPECT_EQ(AsciiText(text), c.text);
    }
    // 255 characters is the most Rule copies. The cases below show such a name in full after its
    // prefix, so kRuleRowChars holds "Always: " plus 255 characters.
    const std::u16string longName(255, u'n');
    struct RowCase {
        CallOption rule;
        bool shown;
        std::string text;
    } const rows[] = {
        {Rule(CO_RingerOffTime, u"", 0, 22, 7), true, "Ringer off: 10 pm - 7 am"},
        {Rule(CO_RingerOffTime, u"", 0, 0, 12), true, "Ringer off: 12 am - 12 pm"},
        {Rule(CO_RingerOffTime, u"", 0, 23, 0), true, "Ringer off: 11 pm - 12 am"},
        // Hours that are no hours of the day: the phone server skips the rule, and the row says so.
        {Rule(CO_RingerOffTime, u"", 0, 30, 40), true, "Ringer off: not in force"},
        {Rule(CO_RingerOffTime, u"", 0, 22, 24), true, "Ringer off: not in force"},
        {Rule(CO_RingerOffTime, u"", 0, 0xFFFFFFFF, 7), true, "Ringer off: not in force"},
        {Rule(CO_VeduvOffBusy), true, "Ignore during busy appointments"},
        {Rule(CO_AllowContactNever, u"Adams, Ann", 5), true, "Never: Adams, Ann"},
        {Rule(CO_AllowCategoryNever, u"Golf"), true, "Never: Golf"},
        {Rule(CO_AllowContactAlways, longName, 5), true, "Always: " + std::string(255, 'n')},
        {Rule(CO_AllowCategoryAlways, longName), true, "Always: " + std::string(255, 'n')},
        {Rule(CO_AllowCategoryNever, longName), true, "Never: " + std::string(255, 'n')},
        {Rule(9, u"Golf"), false, ""},
    };
    // Type 9 has no row text: RuleRowText returns false and the buffer is not compared. Any start
    // or end hour outside 0..23, including 24 and 0xFFFFFFFF, gives the "not in force" text.
    for (const RowCase& c : rows) {
        // Zero-filled, so a case that returns false still leaves a defined buffer.
        WCHAR text[kRuleRowChars] = {};
        EXPECT_EQ(RuleRowText(&c.rule, text), c.shown) << c.text;
        if (c.shown) {
            EXPECT_EQ(AsciiText(text), c.text);
        }
    }
}

TEST_F(CallingRulesPage, RowsFollowTheFileAndTheChooserAddsRemovesAndKeepsTheListPlaced) {
    // The stored types are 5, 9 and 0 in that order. The page shows rows only for 5 and 0, so row
    // positions and record positions differ.
    ASSERT_TRUE(WriteRecords(kFile, std::vector<CallOption>{Rule(CO_AllowCategoryAlways, u"Golf"), Rule(9, u"odd"),
                                                            Rule(CO_RingerOffTime, u"", 0, 22, 7)}));
    Open(240, 320);
    std::vector<std::string> first, chooser, afterBusy, afterDuplicate, afterRemove;
    std::vector<std::function<void()>> steps = {Do([&] { first = ListRowTexts(); })};
    // chooser receives the chooser's rows as they were when the busy kind was picked.
    for (auto& s : ChooseKind("Ignore calls during appointments with busy status", &chooser)) steps.push_back(s);
    steps.push_back(Do([&] {
        afterBusy = ListRowTexts();
        EXPECT_EQ(Ruleboard().pageList.m_selected, 2) << "the last row";
    }));
    steps.push_back(CheckPlaced("after a rule was added"));
    // Adding the same busy rule a second time must change neither the rows nor the file, which the
    // later comparisons check.
    for (auto& s : ChooseKind("Ignore calls during appointments with busy status")) steps.push_back(s);
    steps.push_back(Do([&] { afterDuplicate = ListRowTexts(); }));
    // Cancel on the chooser adds nothing.
    steps.push_back(Do([] { PostMessageW(Page()->window, kAddRuleMessage, 0, 0); }));
    steps.push_back(Do([] { Chooser()->OnRightSoftKey(); }));
    steps.push_back(CheckPlaced("after the chooser was cancelled"));
    // Row 0 is the busy rule at this point, so this removes the rule that was just added.
    steps.push_back(Do([&] {
        Ruleboard().pageList.Select(0, TRUE);
        PostMessageW(Page()->window, kRemoveRuleMessage, 0, 0);
    }));
    steps.push_back(Do([&] { afterRemove = ListRowTexts(); }));
    RunPage(steps);
    EXPECT_EQ(first, (std::vector<std::string>{"Always: Golf", "Ringer off: 10 pm - 7 am"})) << "no row for type 9";
    EXPECT_EQ(chooser, kSortedKinds);
    // The busy rule goes before the higher types, the rule of unknown type stays.
    EXPECT_EQ(afterBusy, (std::vector<std::string>{"Ignore during busy appointments", "Always: Golf",
                                                   "Ringer off: 10 pm - 7 am"}));
    EXPECT_EQ(afterDuplicate, afterBusy);
    EXPECT_EQ(afterRemove, (std::vector<std::string>{"Always: Golf", "Ringer off: 10 pm - 7 am"}));
    // Traced: the file starts as 5,9,0. The busy rule (type 1) goes in ahead of 5, giving 1,5,9,0.
    // The duplicate adds nothing. Removing row 0 takes out the busy rule, which leaves 5,9,0.
    EXPECT_EQ(FileTypes(), (std::vector<DWORD>{5, 9, 0}));
}

// A file of 10,001 rules: the page shows the first 10,000, and Add says the list is full in a box
// of its own, before any rule is chosen, and writes nothing; a removal makes room again.
TEST_F(CallingRulesPage, AFileOfTooManyRulesShowsItsFirstAndAFullListSaysSoAtAdd) {
    // The 10,001st record is the busy rule, so a page that shows only the first 10,000 ends on a
    // Golf row.
    std::vector<CallOption> many(10001, Rule(CO_AllowCategoryAlways, u"Golf"));
    many.back() = Rule(CO_VeduvOffBusy);
    ASSERT_TRUE(WriteRecords(kFile, many));
    // Raw bytes before any change, compared after the full-list notice to show that the notice
    // wrote nothing.
    const std::string before = PhoneFileBytes(kFile);
    Open(240, 320);
    // Baseline beep count: the full list is reported in a question box, with no beep added.
    size_t beeps = MessageBoxScript().Beeps().size();
    size_t rows = 0;
    std::string notice, bytesAfterNotice, last;
    std::vector<std::function<void()>> steps = {Do([&] {
                                                    rows = ListRowTexts().size();
                                                    last = ListRowTexts().back();
                                                    PostMessageW(Page()->window, kAddRuleMessage, 0, 0);
                                                }),
                                                Do([&] {
                                                    CQuestionBox* box = FrontPage<CQuestionBox>();
                                                    ASSERT_NE(box, nullptr) << "the box, not the chooser, is in front";
                                                    notice = AsciiText(box->m_text);
                                                    box->OnLeftSoftKey();
                                                }),
                                                Do([&] {
                                                    bytesAfterNotice = PhoneFileBytes(kFile);
                                                    Ruleboard().pageList.Select(0, TRUE);
                                                    Page()->RemoveRule();
                                                })};
    for (auto& s : ChooseKind("Ignore calls during appointments with busy status")) steps.push_back(s);
    RunPage(steps);
    EXPECT_EQ(rows, 10000u);
    EXPECT_EQ(last, "Always: Golf") << "the rule past the most is not shown";
    EXPECT_EQ(notice, "The list of calling rules is full. Remove a rule to add a new one.");
    EXPECT_TRUE(bytesAfterNotice == before) << "nothing already stored is lost or rewritten";
    EXPECT_EQ(MessageBoxScript().Beeps().size(), beeps);
    // After the removal and the new busy rule, the file holds 10,000 records: the 9,999 Golf rules
    // still on the page plus the busy rule. The 10,001st record, never shown, is not among them.
    std::vector<DWORD> types = FileTypes();
    ASSERT_EQ(types.size(), 10000u);
    EXPECT_EQ(types.front(), DWORD(CO_VeduvOffBusy)) << "the new rule, in its place by type";
}

TEST_F(CallingRulesPage, AFailedRemovalKeepsItsRowAndBeeps) {
    ASSERT_TRUE(WriteRecords(kFile, std::vector<CallOption>{Rule(CO_VeduvOffBusy)}));
    Open(240, 320);
    size_t beeps = MessageBoxScript().Beeps().size();
    std::vector<std::string> rows;
    RunPage({Do([&] {
        // Writes to the rule file fail only inside this step. Faults are cleared before the rows
        // are read, so the reads and the final FileTypes see the file as it is.
        device.FailWrites(kFile, -1);
        Page()->RemoveRule();
        device.ClearFileFaults();
        rows = ListRowTexts();
    })});
    EXPECT_EQ(rows, (std::vector<std::string>{"Ignore during busy appointments"}));
    EXPECT_EQ(MessageBoxScript().Beeps().size(), beeps + 1);
    // Type 1 is CO_VeduvOffBusy, the one stored rule, still there after the failed removal.
    EXPECT_EQ(FileTypes(), (std::vector<DWORD>{1}));
}

TEST_F(CallingRulesPage, RemovingTheLastRowSelectsTheRowAboveUntilNoneIsLeft) {
    ASSERT_TRUE(
        WriteRecords(kFile, std::vector<CallOption>{Rule(CO_VeduvOffBusy), Rule(CO_AllowCategoryAlways, u"Golf")}));
    Open(240, 320);
    std::vector<std::string> afterFirst, afterSecond;
    int selected = -1;
    RunPage({Do([&] {
        // Row 1 is the last row. After it is removed, the selection moves to row 0, the row above,
        // which is what selected records.
        Ruleboard().pageList.Select(1, TRUE);
        Page()->RemoveRule();
        afterFirst = ListRowTexts();
        selected = Ruleboard().pageList.m_selected;
        Page()->RemoveRule();
        afterSecond = ListRowTexts();
        // A removal on an empty list must leave the list and the file empty, with nothing else
        // happening.
        Page()->RemoveRule();  // nothing left to remove
    })});
    EXPECT_EQ(afterFirst, (std::vector<std::string>{"Ignore during busy appointments"}));
    EXPECT_EQ(selected, 0);
    EXPECT_TRUE(afterSecond.empty());
    EXPECT_TRUE(FileTypes().empty());
}

TEST_F(CallingRulesPage, TheHourMenuMarksTheRowsHourAndEachChoiceSetsIt) {
    Open(240, 320);
    CTimeSlotDlg* slot = nullptr;
    std::vector<std::string> endMenu, startMenu, againMenu;
    int endSelected = -1, startSelected = -1, againSelected = -1;
    std::vector<std::pair<int, int>> hours;
    // Records the dialog's start and end hours after each choice, for the trace checked at the
    // end.
    auto note = [&] { hours.push_back({slot->startHour, slot->endHour}); };
    // A new time slot starts with both hours at 0, which is why "12 am" carries the mark in the
    // first menu opened.
    std::vector<std::function<void()>> steps = ChooseKind("Turn ringer off during time...");
    for (auto& s : std::vector<std::function<void()>>{
             Do([&] {
                 slot = FrontPage<CTimeSlotDlg>();
                 ASSERT_NE(slot, nullptr);
                 EXPECT_TRUE(Same(Ruleboard().pageList.m_listRect, slot->m_contentRect));
                 EXPECT_EQ(Ruleboard().pageList.GetCount(), 2) << "the start and end rows";
             }),
             OpenHours(&slot, 1, &endMenu, &endSelected), ChooseHour("7 am"), Do(note),
             OpenHours(&slot, 0, &startMenu, &startSelected), ChooseHour("10 pm"), Do(note),
             OpenHours(&slot, 0, &againMenu, &againSelected), ChooseHour("12 am"), Do(note),
             OpenHours(&slot, 0, &startMenu, &startSelected), ChooseHour("10 pm"), Do(note),
             Do([&] { slot->OnLeftSoftKey(); })})
        steps.push_back(s);
    RunPage(steps);
    // Menu rows are the header followed by hours 0..23, so hour h sits at row h+1. For example,
    // hour 0 is selected as row 1, and hour 22 ("10 pm") is row 23.
    std::vector<std::string> expected = {"End Time:"};
    for (int hour = 0; hour < 24; ++hour) {
        WCHAR text[8];
        FormatHour(text, hour);
        expected.push_back((hour == 0 ? "*" : "") + AsciiText(text));
    }
    EXPECT_EQ(endMenu, expected);
    EXPECT_EQ(endSelected, 1) << "the row's hour, below the header";
    // againMenu was opened while the start hour was 22, so the mark has moved from "12 am" to "10
    // pm".
    expected[0] = "Start Time:";
    expected[1] = "12 am";
    expected[23] = "*10 pm";
    EXPECT_EQ(againMenu, expected);
    EXPECT_EQ(againSelected, 23);
    // Traced: end 7 gives (0,7); start 10 pm gives (22,7); start 12 am gives (0,7); start 10 pm
    // again gives (22,7). The last pair is what Ok stores.
    EXPECT_EQ(hours, (std::vector<std::pair<int, int>>{{0, 7}, {22, 7}, {0, 7}, {22, 7}}))
        << "12 am chosen after another hour is hour 0 again";
    std::vector<CallOption> rules = FileRules();
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].type, DWORD(CO_RingerOffTime));
    EXPECT_EQ(rules[0].startHour, 22u);
    EXPECT_EQ(rules[0].endHour, 7u);
}

TEST_F(CallingRulesPage, AFollowUpCancelledKeepsTheChooserOpenAndEndedWithOkMakesTheRule) {
    Open(240, 320);
    // Ann Adams is the only saved contact, and her category is Golf. These are the values the
    // contact and category cases expect to be made.
    LONG ann = Contact(u"Ann", u"Adams", u"Golf");
    ASSERT_NE(ann, 0);
    struct Case {
        const char* kind;
        std::function<void()> cancel, ok;
        std::string row;
        DWORD type;
        LONG oid;
    };
    const Case cases[] = {
        {"Turn ringer off during time...", [] { FrontPage<CTimeSlotDlg>()->OnRightSoftKey(); },
         [] {
             CTimeSlotDlg* slot = FrontPage<CTimeSlotDlg>();
             slot->startHour = 9;
             slot->endHour = 17;
             slot->OnLeftSoftKey();
         },
         "Ringer off: 9 am - 5 pm", CO_RingerOffTime, 0},
        {"Never allow calls from contact...", [] { FrontPage<CSelectContactPage>()->OnRightSoftKey(); },
         [] { FrontPage<CSelectContactPage>()->OnLeftSoftKey(); }, "Never: Adams, Ann", CO_AllowContactNever, ann},
        {"Always allow calls from contact...", [] { FrontPage<CSelectContactPage>()->OnRightSoftKey(); },
         [] { FrontPage<CSelectContactPage>()->OnLeftSoftKey(); }, "Always: Adams, Ann", CO_AllowContactAlways, ann},
        {"Never allow calls from category...", [] { FrontPage<CCategoryPicker>()->OnRightSoftKey(); },
         [] { FrontPage<CCategoryPicker>()->OnLeftSoftKey(); }, "Never: Golf", CO_AllowCategoryNever, 0},
        {"Always allow calls from category...", [] { FrontPage<CCategoryPicker>()->OnRightSoftKey(); },
         [] { FrontPage<CCategoryPicker>()->OnLeftSoftKey(); }, "Always: Golf", CO_AllowCategoryAlways, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Each case starts with no file, so exactly one record must exist after its Ok.
        std::filesystem::remove(device.HostPath(kFile));
        std::vector<std::string> rows;
        // Steps: choose the kind, cancel its follow-up, check the chooser is back, choose the kind
        // again, finish the follow-up with Ok, then read the rows and check the layout.
        std::vector<std::function<void()>> steps = ChooseKind(c.kind);
        steps.push_back(c.cancel);
        steps.push_back(CheckChooserOpen("after the follow-up was cancelled"));
        steps.push_back(PickKind(c.kind));
        steps.push_back(c.ok);
        steps.push_back(Do([&] { rows = ListRowTexts(); }));
        steps.push_back(CheckPlaced("after the rule was made"));
        RunPage(steps);
        EXPECT_EQ(rows, std::vector<std::string>{c.row});
        std::vector<CallOption> rules = FileRules();
        ASSERT_EQ(rules.size(), 1u);
        EXPECT_EQ(rules[0].type, c.type);
        // Contact rules store Ann's oid; the time-slot and category rules store 0.
        EXPECT_EQ(rules[0].contactOid, c.oid);
    }
}

TEST_F(CallingRulesPage, EqualHoursOrNoContactChosenMakeNoRule) {
    Open(240, 320);
    // Ok with equal start and end hours, and Ok on a contact list with nothing to pick, must each
    // return to the chooser without making a rule. Cancelling the chooser then leaves the page
    // with no file written at all.
    RunPage({Do([] { PostMessageW(Page()->window, kAddRuleMessage, 0, 0); }),
             PickKind("Turn ringer off during time..."),
             Do([] { FrontPage<CTimeSlotDlg>()->OnLeftSoftKey(); }),  // both hours still 12 am
             CheckChooserOpen("after Ok on equal hours"), PickKind("Never allow calls from contact..."), Do([] {
                 CSelectContactPage* picker = FrontPage<CSelectContactPage>();
                 ASSERT_NE(picker, nullptr);
                 picker->OnLeftSoftKey();  // Ok on an empty contact list
             }),
             CheckChooserOpen("after Ok on no contact"), Do([] { Chooser()->OnRightSoftKey(); }),
             CheckPlaced("after the chooser was cancelled")});
    EXPECT_FALSE(PhoneFileExists(kFile)) << "nothing written";
}

// A chooser text that fits its row is centred on it; one that does not starts at the top and
// wraps, down to a text exactly as wide as its room.
TEST_F(CallingRulesPage, AChooserRowCentresItsTextOnlyWhenItFits) {
    // The test font has a known height, and the dialog's title font is replaced with it. This
    // makes text widths and the expected top line independent of the system fonts.
    Open(240, 320);
    InstallTestFont();
    CSelectRuleDlg dialog;
    QorDeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&dialog.m_titleFont));
    dialog.m_titleFont = QorCreateFont(kTestFontHeight, 700, FALSE, kTestFontFace, 0, 0, FALSE);
    // s is the small-icon width, and height is the row height the test draws at: five quarters of
    // an icon.
    const int s = GetSystemMetrics(SM_CXSMICON), height = GetSystemMetrics(SM_CXICON) * 5 / 4;
    HDC screen = GetDC(nullptr);
    auto width = [&](const WCHAR* text) {
        HGDIOBJ old = SelectObject(screen, dialog.m_titleFont);
        SIZE size{};
        GetTextExtentPoint32W(screen, text, int(CQorStringHelper::Length(text)), &size);
        SelectObject(screen, old);
        return int(size.cx);
    };
    struct Case {
        int type;
        int rowWidth;  // 0: the screen's width
        bool centred;
    };
    // The threshold cases place the row width around this kind's text width plus four s/4 insets.
    // At exactly that width the text wraps; one pixel wider it is centred. For example, with s=16
    // and a 150-pixel text, width 167 centres and width 166 does not.
    const WCHAR* contact = CSelectRuleDlg::KindText(CO_AllowContactAlways);
    const Case cases[] = {
        {CO_RingerOffTime, 0, true},
        {CO_VeduvOffBusy, 0, false},
        {CO_AllowContactAlways, width(contact) + 4 * (s / 4) + 1, true},
        {CO_AllowContactAlways, width(contact) + 4 * (s / 4), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.type << " in " << c.rowWidth);
        int w = c.rowWidth ? c.rowWidth : GetSystemMetrics(SM_CXSCREEN);
        CQorSurface bare, drawn;
        ASSERT_TRUE(SUCCEEDED(bare.CreateSize(screen, w, height, FALSE, TRUE, FALSE, -1)));
        ASSERT_TRUE(SUCCEEDED(drawn.CreateSize(screen, w, height, FALSE, TRUE, FALSE, -1)));
        // Kind 99 has no text, so drawing it gives the row background alone. Comparing the two
        // surfaces pixel by pixel finds the first line the text touches.
        int32_t type = c.type, none = 99;
        QorListItem item{}, background{};
        item.data = &type;
        background.data = &none;  // a type without a text: the row background alone
        RECT row{0, 0, w, height};
        CSelectRuleDlg::DrawItem(&bare, &row, &background, FALSE, &dialog);
        CSelectRuleDlg::DrawItem(&drawn, &row, &item, FALSE, &dialog);
        int top = -1;
        // Stops at the first y where any pixel differs. The inner break and the top<0 test
        // together end both loops.
        for (int y = 0; y < height && top < 0; ++y)
            for (int x = 0; x < w; ++x)
                if (drawn.GetPixel(x, y) != bare.GetPixel(x, y)) {
                    top = y;
                    break;
                }
        // The text box is inset by s/4 at top and bottom. A centred text starts half of the spare
        // box height below the box top; a text that does not fit starts at the box top.
        int boxTop = s / 4, boxHeight = height - 2 * (s / 4);
        EXPECT_EQ(top, c.centred ? boxTop + (boxHeight - kTestFontHeight) / 2 : boxTop);
    }
    ReleaseDC(nullptr, screen);
}

TEST_F(CallingRulesPage, TheScreensAsAPersonSeesThem) {
    std::filesystem::create_directories(kShots);
    const std::vector<CallOption> everyType = {
        Rule(CO_RingerOffTime, u"", 0, 22, 7),          Rule(CO_VeduvOffBusy),
        Rule(CO_AllowContactNever, u"Adams, Ann", 5),   Rule(CO_AllowCategoryNever, u"Work"),
        Rule(CO_AllowContactAlways, u"Jones, Bert", 6), Rule(CO_AllowCategoryAlways, u"Family")};
    // Two screen sizes, each with colour schemes 0 and 3. The scheme is written to the registry
    // before Open, so the page is built in that scheme.
    for (auto [width, height] : {std::pair{240, 320}, {480, 640}})
        for (int scheme : {0, 3}) {
            SCOPED_TRACE(::testing::Message() << width << " scheme " << scheme);
            std::filesystem::remove(device.HostPath(kFile));
            ASSERT_EQ(QorRegWriteDword(kQorContactsKey, u"ColorScheme", DWORD(scheme)), S_OK);
            Open(width, height);
            // Rebuilds the list and menu fonts after Open, so the shots use the fonts this size
            // and scheme produce.
            RemakeListFonts({&Ruleboard().pageList, &Ruleboard().popupMenu});
            std::string size = "_scheme" + std::to_string(scheme) + "_" + std::to_string(width) + "x" +
                               std::to_string(height) + ".png";
            // Back alone on the page; Ok and Cancel on the chooser; Cancel alone while the hours are
            // open over the time slot's Ok and Cancel.
            const PageInk back{true, true, false}, okCancel{}, hoursOpen{true, false, true};
            auto shot = [size](const char* what, PageInk ink, bool rows = false) {
                return [size, what, ink, rows] { ShotOfFrontPage(kShots + "/ruleboard_" + what + size, ink, rows); };
            };
            CTimeSlotDlg* slot = nullptr;
            std::vector<std::string> hours;
            int selected = -1;
            // The first shot is of the empty page. The rules are then written to the file and the
            // page refilled from it with Fill(0), so the second shot shows one row of each type.
            RunPage({shot("callingrules_empty", back), Do([&] {
                         ASSERT_TRUE(WriteRecords(kFile, everyType));
                         Page()->Fill(0);
                     }),
                     shot("callingrules_rules", back, true),
                     Do([] { PostMessageW(Page()->window, kAddRuleMessage, 0, 0); }),
                     shot("callingrules_chooser", okCancel, true), PickKind("Turn ringer off during time..."), Do([] {
                         CTimeSlotDlg* dialog = FrontPage<CTimeSlotDlg>();
                         dialog->startHour = 22;
                         dialog->endHour = 7;
                         // The hours were set directly on the dialog's fields, so it is repainted
                         // at once and the shot shows 10 pm to 7 am.
                         InvalidateRect(dialog->window, nullptr, FALSE);
                         UpdateWindow(dialog->window);
                     }),
                     OpenHours(&slot, 1, &hours, &selected), shot("callingrules_timeslot", hoursOpen),
                     Do([] { Ruleboard().popupMenu.Close(); }), Do([&] { slot->OnRightSoftKey(); }),
                     Do([] { Chooser()->OnRightSoftKey(); })});
            // Destroys the page window and drops the page, so the next size and scheme open a
            // fresh one.
            page->CQorWnd::Destroy();
            page.reset();
        }
}
