// The calling-rules page: the row texts of each rule, and the page run from the main page with its
// chooser, against the rule file and its counter.
#include <messageboxscript.h>
#include <phonefiles.h>
#include <pixels.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/qorregistry.h"
#include "framework/qorstringhelper.h"
#include "pimdata/poomsession.h"
#include "ruleboard/callingrulespage.h"
#include "ruleboard/tests/ruleboardfixture.h"

using namespace hostce::test;
using namespace ruleboardtest;

namespace {

constexpr char16_t kFile[] = u"\\windows\\vesk_calloptionlist.dat";
const std::string kShots = VESK_SCREENSHOT_DIR;

std::string Narrow(const WCHAR* text) {
    std::string out;
    for (; text && *text; ++text) out += char(*text < 128 ? *text : '?');
    return out;
}

CallOption Rule(DWORD type, const std::u16string& name = u"", LONG oid = 0, DWORD start = 0, DWORD end = 0) {
    CallOption rule;
    rule.type = type;
    name.copy(rule.name, 255);
    rule.contactOid = oid;
    rule.startHour = start;
    rule.endHour = end;
    return rule;
}

std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    const CQorTouchList& list = Ruleboard().pageList;
    for (int n = 0; n < list.GetCount(); ++n) rows.push_back(Narrow(list.GetItem(n)->text));
    return rows;
}

std::vector<DWORD> FileTypes() {
    CCallOptionList list;
    list.Load();
    std::vector<DWORD> types;
    for (int n = 0; n < list.GetCount(); ++n) types.push_back(list.GetAt(n)->type);
    return types;
}

class CallingRulesPage : public RuleboardTest {
protected:
    void TearDown() override {
        RuleboardTest::TearDown();
        CPoomSession::Shutdown();
    }
    void RunPage(std::vector<std::function<void()>> steps) {
        steps.push_back([] {
            CCallingRulesPage* p = FrontPage<CCallingRulesPage>();
            ASSERT_NE(p, nullptr);
            p->OnLeftSoftKey();
        });
        for (auto& s : steps) Script::Run({s});
        clock.SetReadStep(5);  // the page slides in
        Ruleboard().pageList.Select(2, TRUE);
        SendMessageW(page->window, WM_COMMAND, kMainRowCommand, 0);
        EXPECT_TRUE(Script::Done()) << "every step ran";
        Script::Stop();
    }
    static std::function<void()> Do(std::function<void()> f) { return f; }
    static CCallingRulesPage* Page() { return FrontPage<CCallingRulesPage>(); }
    static CSelectRuleDlg* Chooser() { return FrontPage<CSelectRuleDlg>(); }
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
        return {Do([] { PostMessageW(Page()->window, kAddRuleMessage, 0, 0); }), Do([this, text, chooserRows] {
                    CSelectRuleDlg* d = Chooser();
                    ASSERT_NE(d, nullptr);
                    CQorTouchList& list = Ruleboard().pageList;
                    std::vector<std::string> rows;
                    int at = -1;
                    for (int n = 0; n < list.GetCount(); ++n) {
                        rows.push_back(Narrow(CSelectRuleDlg::KindText(*static_cast<int32_t*>(list.GetItem(n)->data))));
                        if (rows.back() == text) at = n;
                    }
                    if (chooserRows) *chooserRows = rows;
                    ASSERT_GE(at, 0);
                    list.Select(at, TRUE);
                    d->OnLeftSoftKey();
                })};
    }
};

}  // namespace

TEST(CallingRuleRows, HoursAndRowTextsByType) {
    struct HourCase {
        int hour;
        const char* text;
    } const hours[] = {{0, "12 am"}, {11, "11 am"}, {12, "12 pm"}, {23, "11 pm"}};
    for (const HourCase& c : hours) {
        WCHAR text[8];
        FormatHour(text, c.hour);
        EXPECT_EQ(Narrow(text), c.text);
    }
    const std::u16string longName(255, u'n');
    struct RowCase {
        CallOption rule;
        bool shown;
        std::string text;
    } const rows[] = {
        {Rule(CO_RingerOffTime, u"", 0, 22, 7), true, "Ringer off: 10 pm - 7 am"},
        {Rule(CO_RingerOffTime, u"", 0, 0, 12), true, "Ringer off: 12 am - 12 pm"},
        {Rule(CO_VeduvOffBusy), true, "Ignore during busy appointments"},
        {Rule(CO_AllowContactNever, u"Adams, Ann", 5), true, "Never: Adams, Ann"},
        {Rule(CO_AllowCategoryNever, u"Golf"), true, "Never: Golf"},
        {Rule(CO_AllowContactAlways, longName, 5), true, "Always: " + std::string(255, 'n')},
        {Rule(CO_AllowCategoryAlways, longName), true, "Always: " + std::string(255, 'n')},
        {Rule(CO_AllowCategoryNever, longName), true, "Never: " + std::string(255, 'n')},
        {Rule(9, u"Golf"), false, ""},
    };
    for (const RowCase& c : rows) {
        WCHAR text[kRuleRowChars] = {};
        EXPECT_EQ(RuleRowText(&c.rule, text), c.shown) << c.text;
        if (c.shown) {
            EXPECT_EQ(Narrow(text), c.text);
        }
    }
}

TEST_F(CallingRulesPage, RowsFollowTheFileAndTheChooserAddsRemovesAndKeepsTheListPlaced) {
    ASSERT_TRUE(WriteRecords(kFile, std::vector<CallOption>{Rule(CO_AllowCategoryAlways, u"Golf"), Rule(9, u"odd"),
                                                            Rule(CO_RingerOffTime, u"", 0, 22, 7)}));
    Open(240, 320);
    std::vector<std::string> first, chooser, afterBusy, afterDuplicate, afterRemove;
    std::vector<std::function<void()>> steps = {Do([&] { first = Rows(); })};
    for (auto& s : ChooseKind("Ignore calls during appointments with busy status", &chooser)) steps.push_back(s);
    steps.push_back(Do([&] {
        afterBusy = Rows();
        EXPECT_EQ(Ruleboard().pageList.m_selected, 2) << "the last row";
    }));
    steps.push_back(CheckPlaced("after a rule was added"));
    for (auto& s : ChooseKind("Ignore calls during appointments with busy status")) steps.push_back(s);
    steps.push_back(Do([&] { afterDuplicate = Rows(); }));
    // Cancel on the chooser adds nothing.
    steps.push_back(Do([] { PostMessageW(Page()->window, kAddRuleMessage, 0, 0); }));
    steps.push_back(Do([] { Chooser()->OnRightSoftKey(); }));
    steps.push_back(CheckPlaced("after the chooser was cancelled"));
    steps.push_back(Do([&] {
        Ruleboard().pageList.Select(0, TRUE);
        PostMessageW(Page()->window, kRemoveRuleMessage, 0, 0);
    }));
    steps.push_back(Do([&] { afterRemove = Rows(); }));
    RunPage(steps);
    EXPECT_EQ(first, (std::vector<std::string>{"Always: Golf", "Ringer off: 10 pm - 7 am"})) << "no row for type 9";
    EXPECT_EQ(chooser, (std::vector<std::string>{
                           "Always allow calls from category...", "Always allow calls from contact...",
                           "Ignore calls during appointments with busy status", "Never allow calls from category...",
                           "Never allow calls from contact...", "Turn ringer off during time..."}));
    // The busy rule goes before the higher types, the rule of unknown type stays.
    EXPECT_EQ(afterBusy, (std::vector<std::string>{"Ignore during busy appointments", "Always: Golf",
                                                   "Ringer off: 10 pm - 7 am"}));
    EXPECT_EQ(afterDuplicate, afterBusy);
    EXPECT_EQ(afterRemove, (std::vector<std::string>{"Always: Golf", "Ringer off: 10 pm - 7 am"}));
    EXPECT_EQ(FileTypes(), (std::vector<DWORD>{5, 9, 0}));
}

TEST_F(CallingRulesPage, AFailedRemovalKeepsItsRowAndBeeps) {
    ASSERT_TRUE(WriteRecords(kFile, std::vector<CallOption>{Rule(CO_VeduvOffBusy)}));
    Open(240, 320);
    size_t beeps = MessageBoxScript().Beeps().size();
    std::vector<std::string> rows;
    RunPage({Do([&] {
        device.FailWrites(kFile, -1);
        Page()->RemoveRule();
        device.ClearFileFaults();
        rows = Rows();
    })});
    EXPECT_EQ(rows, (std::vector<std::string>{"Ignore during busy appointments"}));
    EXPECT_EQ(MessageBoxScript().Beeps().size(), beeps + 1);
    EXPECT_EQ(FileTypes(), (std::vector<DWORD>{1}));
}

TEST_F(CallingRulesPage, TheScreenAsAPersonSeesIt) {
    std::filesystem::create_directories(kShots);
    ASSERT_TRUE(WriteRecords(
        kFile, std::vector<CallOption>{
                   Rule(CO_RingerOffTime, u"", 0, 22, 7), Rule(CO_VeduvOffBusy),
                   Rule(CO_AllowContactNever, u"Adams, Ann", 5), Rule(CO_AllowCategoryNever, u"Work"),
                   Rule(CO_AllowContactAlways, u"Jones, Bert", 6), Rule(CO_AllowCategoryAlways, u"Family")}));
    Open(240, 320);
    RunPage({Do([] {
        HWND front = GetForegroundWindow();
        InvalidateRect(front, nullptr, FALSE);
        UpdateWindow(front);
        HDC screen = GetDC(nullptr);
        EXPECT_TRUE(SavePng(screen, kShots + "/ruleboard_callingrules_240x320.png"));
        ReleaseDC(nullptr, screen);
    })});
}
