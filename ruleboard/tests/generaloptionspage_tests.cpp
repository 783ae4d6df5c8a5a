// The General Options page on a temporary phone: the four features' rows against "GeneralOptions"
// and the ring category, the profile chooser with the radio and a timed silence's end, the phone's
// ring left alone once handling is off, and the page as a person sees it.
#include <pixels.h>

#include <filesystem>
#include <string>
#include <vector>

#include "callrules/ringcategory.h"
#include "callrules/tests/phonesettings.h"
#include "framework/qorregistry.h"
#include "ruleboard/generaloptionspage.h"
#include "ruleboard/tests/ruleboardfixture.h"

using namespace hostce::test;
using namespace ruleboardtest;
using namespace phonetest;

namespace {

// A value the loop below never writes: a case starting from it deletes "GeneralOptions" instead,
// so the page is opened with nothing stored.
constexpr DWORD kAbsent = 0xDEADBEEF;

// Copies a wide string to ASCII so expectations compare and print plainly: each code point of 128
// or more becomes '?', and a null pointer gives "(null)" so a missing label fails an expectation
// instead of crashing. Example: u"Yes" gives "Yes".
std::string Narrow(const WCHAR* text) {
    if (!text) return "(null)";
    std::string out;
    for (; *text; ++text) out += char(*text < 128 ? *text : '?');
    return out;
}

// Each test calls Open for a screen size and then OpenPage; TearDown closes any chooser and page
// before the base fixture's own teardown, so no page outlives the shared Ruleboard state.
class GeneralOptions : public RuleboardTest {
protected:
    void SetUp() override {
        RuleboardTest::SetUp();
        FreshSounds();
    }
    void TearDown() override {
        Close();
        RuleboardTest::TearDown();
    }
    // The page over the main page, made as the program makes its pages, without its loop.
    CGeneralOptionsPage& OpenPage() {
        // Closing first makes a second OpenPage replace the earlier page and chooser rather than
        // stack another page on them.
        Close();
        general = std::make_unique<CGeneralOptionsPage>();
        RuleboardShared& shared = Ruleboard();
        // The shared back buffer and painter are attached before Create, the same order the main
        // page's setup uses.
        general->SetSkin(&shared.pageBackBuffer, &shared.skinPainter, TRUE, TRUE);
        // The page spans the whole screen that Open set up, 240x320 in most tests here.
        int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
        EXPECT_EQ(general->Create(u"General Options", nullptr, Instance(), u"GeneralClass", 0, 0, w, h, 0, WS_VISIBLE),
                  1);
        ShowWindow(general->window, SW_SHOW);
        // Pumping lets the messages from creating and showing the page run before the test reads
        // its values.
        PumpMessages();
        return *general;
    }
    void Close() {
        CQorPopupMenu& menu = Ruleboard().popupMenu;
        // The chooser is closed only when it has a window; the pump then handles what the teardown
        // queued.
        if (menu.window) menu.Close();
        if (general) general->CQorWnd::Destroy();
        general.reset();
        PumpMessages();
    }
    // The chooser of a row as the row's tap opens it: its texts, "*" in front of the marked one.
    std::vector<std::string> OpenChooser(int row) {
        // Selecting the row and then sending the row command is how the page sees a tap on that
        // row.
        Ruleboard().pageList.Select(row, TRUE);
        SendMessageW(general->window, WM_COMMAND, kGeneralRowCommand, 0);
        PumpMessages();
        std::vector<std::string> rows;
        CQorPopupMenu& menu = Ruleboard().popupMenu;
        for (int n = 0; n < menu.GetCount(); ++n) {
            const QorListItem* item = menu.GetItem(n);
            // Flag bit 2 marks the current choice. With options 15, a feature row gives its label,
            // then "*Yes", then "No"; entry 0 is always the title.
            rows.push_back((item->flags & 2 ? "*" : "") + Narrow(item->text));
        }
        return rows;
    }
    // Opens the row's chooser and taps the choice with that text.
    void Choose(int row, const std::string& choice) {
        std::vector<std::string> rows = OpenChooser(row);
        CQorPopupMenu& menu = Ruleboard().popupMenu;
        ASSERT_NE(menu.window, nullptr) << "the chooser is open";
        int at = -1;
        for (int n = 0; n < int(rows.size()); ++n)
            if (rows[n] == choice || rows[n] == "*" + choice) at = n;
        // Entry 0 is the chooser's title, so a choice found only there, or not at all, fails here.
        ASSERT_GE(at, 1) << choice;
        menu.Select(at, TRUE);
        menu.ActivateItem(at);
        PumpMessages();
        clock.Advance(CQorPopupMenu::kBusyAfterClose + 100);  // the next chooser may open
    }
    // One text per row, kGeneralRowCount of them, read through ValueText as the next paint would
    // show them.
    std::vector<std::string> Values() {
        std::vector<std::string> values;
        for (int n = 0; n < kGeneralRowCount; ++n) values.push_back(Narrow(general->ValueText(n)));
        return values;
    }
    static DWORD Stored() { return Number(kSuite, u"GeneralOptions"); }
    // The tests expect this to follow bit 8 of the stored features.
    static bool CategoryInstalled() { return KeyExists(kCategory); }

    std::unique_ptr<CGeneralOptionsPage> general;
};

}  // namespace

TEST_F(GeneralOptions, EachFeatureRowWritesItsBitAndAppliesRingHandlingAgain) {
    Open(240, 320);
    // Row n sets bit bits[n]; rows 1 and 2 hold 4 and 2, not the bits in row order.
    const int bits[4] = {1, 4, 2, 8};
    // Three starting states, four rows, Yes and No: 24 cases, each on a freshly opened page.
    for (DWORD stored : {kAbsent, DWORD(7), DWORD(15)})
        for (int row = 0; row < 4; ++row)
            for (bool yes : {true, false}) {
                SCOPED_TRACE(::testing::Message() << "stored " << stored << " row " << row << " yes " << yes);
                if (stored == kAbsent)
                    Delete(kSuite, u"GeneralOptions");
                else
                    SetNumber(kSuite, u"GeneralOptions", stored);
                OpenPage();
                DWORD shown = stored == kAbsent ? 15 : stored;  // absent: every feature on
                ASSERT_EQ(general->options, shown);
                for (int n = 0; n < 4; ++n) EXPECT_EQ(Values()[n], (shown & bits[n]) ? "Yes" : "No") << "row " << n;
                bool on = (shown & bits[row]) != 0;
                EXPECT_EQ(OpenChooser(row), (std::vector<std::string>{Narrow(CGeneralOptionsPage::RowLabel(row)),
                                                                      on ? "*Yes" : "Yes", on ? "No" : "*No"}));
                Ruleboard().popupMenu.Close();
                clock.Advance(CQorPopupMenu::kBusyAfterClose + 100);
                Choose(row, yes ? "Yes" : "No");
                // Examples: stored 7, row 3, Yes gives 7 | 8 = 15 and installs the category;
                // stored 15, row 1, No gives 15 & ~4 = 11.
                DWORD expected = yes ? (shown | bits[row]) : (shown & ~DWORD(bits[row]));
                EXPECT_EQ(Stored(), expected) << "written also when unchanged";
                EXPECT_EQ(CategoryInstalled(), (expected & 8) != 0);
                EXPECT_EQ(Values()[row], yes ? "Yes" : "No") << "the row at the next paint";
                // Handling off gives the phone its ring script back; on keeps it at "a".
                EXPECT_EQ(Text(kRingTone, u"Script") == u"a", (expected & 8) != 0);
                // Back to the starting point for the next case.
                CRingCategory category;
                // The phone's own ring comes back and the category goes, so the next case starts
                // clean.
                category.RestoreSystemRing();
                category.Remove();
            }
}

TEST_F(GeneralOptions, ARowWithoutItsDataOpensNoChooserAndAChoiceWithoutASelectionChangesNothing) {
    Open(240, 320);
    SetNumber(kSuite, u"GeneralOptions", 7);
    OpenPage();
    // With the popup cleared, Apply has no chosen entry; the stored 7 must survive it.
    Ruleboard().popupMenu.Clear();
    general->Apply();  // no choice in the popup
    EXPECT_EQ(Stored(), 7u);
    // Labels exist only for the page's rows; 5 and -1 both give null.
    EXPECT_EQ(CGeneralOptionsPage::RowLabel(5), nullptr);
    EXPECT_EQ(CGeneralOptionsPage::RowLabel(-1), nullptr);
    for (int bad : {-1, 8, 100}) EXPECT_EQ(ProfileText(bad), nullptr) << bad;
}

TEST_F(GeneralOptions, EachOfferedProfileIsSwitchedToAndSaved) {
    Open(240, 320);
    // text is the chooser entry; type the expected "VeduvProfile"; radioOff the radio state
    // afterwards; endSilent whether "EndSilent" exists.
    struct Case {
        const char* text;
        int type;
        bool radioOff, endSilent;
    } const cases[] = {{"Loud", 1, false, false},   {"Airplane", 2, true, false},       {"Vibrate", 3, false, false},
                       {"Silent", 4, false, false}, {"Silent 3 hours", 7, false, true}, {"Normal", 0, false, false}};
    const std::vector<std::string> offered = {"Loud", "Normal", "Airplane", "Vibrate", "Silent", "Silent 3 hours"};
    // Tracks which offered entry should carry "*": Normal at first, then each case's choice, so
    // Normal comes last and leaves the phone as it began.
    std::string previous = "Normal";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Deleting the features first shows the profile's save writing them: absent reads as 15.
        Delete(kSuite, u"GeneralOptions");
        OpenPage();
        std::vector<std::string> expected = {"Veduv profile:"};
        for (const std::string& o : offered) expected.push_back(o == previous ? "*" + o : o);
        EXPECT_EQ(OpenChooser(kGeneralProfileRow), expected);
        Ruleboard().popupMenu.Close();
        clock.Advance(CQorPopupMenu::kBusyAfterClose + 100);
        Choose(kGeneralProfileRow, c.text);
        EXPECT_EQ(Number(kSuite, u"VeduvProfile"), DWORD(c.type));
        EXPECT_EQ(Exists(kSuite, u"EndSilent"), c.endSilent);
        EXPECT_EQ(RadioOffInState(), c.radioOff);
        EXPECT_EQ(Stored(), 15u) << "the profile's save writes the features too";
        EXPECT_EQ(Values()[kGeneralProfileRow], c.text);
        previous = c.text;
    }
}

TEST_F(GeneralOptions, ATimedSilenceShowsItsEndAndThePageAfterItShowsNormal) {
    Open(240, 320);
    OpenPage();
    Choose(kGeneralProfileRow, "Silent 3 hours");
    WCHAR line[96];
    // The end line is filled only while a timed silence runs.
    ASSERT_TRUE(general->EndTimeLine(line, 96));
    EXPECT_EQ(Narrow(line), "End time: 12:00 PM") << "09:00 on the virtual clock, three hours on, no seconds";
    EXPECT_EQ(Values()[kGeneralProfileRow], "Silent 3 hours");
    // Three hours and one minute on, the silence is over; reopening the page reads the profile
    // again.
    clock.Advance(3 * 3600 * 1000 + 60 * 1000);
    OpenPage();
    EXPECT_EQ(Values()[kGeneralProfileRow], "Normal");
    EXPECT_FALSE(general->EndTimeLine(line, 96));
    EXPECT_EQ(Narrow(line), "");
    EXPECT_EQ(Number(kSuite, u"VeduvProfile"), 0u);
    EXPECT_FALSE(Exists(kSuite, u"EndSilent"));

    // The one- and two-hour silences are shown but not offered: nothing in the chooser is marked.
    general->profile.SetProfile(VeduvProfileSilent1Hour);
    EXPECT_EQ(Values()[kGeneralProfileRow], "Silent 1 hour");
    ASSERT_TRUE(general->EndTimeLine(line, 96));
    EXPECT_EQ(Narrow(line), "End time: 1:01 PM");
    for (const std::string& row : OpenChooser(kGeneralProfileRow)) EXPECT_NE(row[0], '*') << row;
}

TEST_F(GeneralOptions, ARingToneChosenInThePhonesSettingsAfterHandlingWentOffStays) {
    Open(240, 320);
    // 7 leaves bit 8 clear: handling starts off.
    SetNumber(kSuite, u"GeneralOptions", 7);
    SetText(kRingTone, u"Sound", kRing1);
    OpenPage();
    // Row 3 holds bit 8: Yes installs the category, No removes it and restores kRing1.
    Choose(3, "Yes");
    ASSERT_TRUE(CategoryInstalled());
    Choose(3, "No");
    EXPECT_EQ(Text(kRingTone, u"Sound"), kRing1);
    ASSERT_FALSE(CategoryInstalled());
    // The user picks another ring in the phone's own settings; every later save leaves it alone.
    const std::u16string other = u"\\windows\\rings\\Ring 2.wav";
    SetText(kRingTone, u"Sound", other);
    SetText(kRingTone, u"Script", u"crgm");
    // Row 3 stays No so handling stays off while every feature row saves.
    for (int row : {0, 1, 2, 3}) {
        Choose(row, row == 3 ? "No" : "Yes");
        EXPECT_EQ(Text(kRingTone, u"Sound"), other) << "row " << row;
        EXPECT_EQ(Text(kRingTone, u"Script"), u"crgm") << "row " << row;
    }
    Choose(kGeneralProfileRow, "Loud");
    EXPECT_EQ(Text(kRingTone, u"Sound"), other);
}

TEST_F(GeneralOptions, TheMainPagesFirstRowOpensItOverTheWholeContentArea) {
    Open(240, 320);
    // A non-null run means the main page's first row has a page to open.
    EXPECT_NE(CMainMenuPage::PageRun(kGeneralOptionsPage), nullptr);
    bool seen = false;
    RECT listRect{}, content{};
    int rows = 0;
    // The step runs from inside the page's own loop once it is in front, reads the shared list and
    // the page's rects, then taps Back to end the page.
    Script::Run({[&] {
        CGeneralOptionsPage* p = FrontPage<CGeneralOptionsPage>();
        ASSERT_NE(p, nullptr);
        seen = true;
        listRect = Ruleboard().pageList.m_listRect;
        content = p->m_contentRect;
        rows = Ruleboard().pageList.GetCount();
        RECT bar = p->m_softKeyRect;
        input.Tap(bar.left + 10, (bar.top + bar.bottom) / 2);  // Back
    }});
    clock.SetReadStep(5);  // the page slides in
    Ruleboard().pageList.Select(0, TRUE);
    // The page runs inside this send; since the step taps Back, the script should be done when it
    // returns.
    SendMessageW(page->window, WM_COMMAND, kMainRowCommand, 0);
    EXPECT_TRUE(Script::Done());
    Script::Stop();
    EXPECT_TRUE(seen);
    EXPECT_EQ(rows, kGeneralRowCount);
    EXPECT_TRUE(Same(listRect, content)) << "the list takes the whole content area";
    const CQorTouchList& list = Ruleboard().pageList;
    // Back on the main page, the shared list holds its five rows again.
    EXPECT_EQ(list.GetCount(), 5) << "the main page's rows are back";
}

TEST_F(GeneralOptions, TheScreensAsAPersonSeesThem) {
    std::filesystem::create_directories(VESK_SCREENSHOT_DIR);
    // Two sizes by two schemes: four passes, two shots each.
    for (auto [width, height] : {std::pair{240, 320}, {480, 640}})
        for (int scheme : {0, 3}) {
            SCOPED_TRACE(::testing::Message() << width << " scheme " << scheme);
            // The scheme is written before Open so the page opened next reads it.
            ASSERT_EQ(QorRegWriteDword(kQorContactsKey, u"ColorScheme", DWORD(scheme)), S_OK);
            Open(width, height);
            RemakeListFonts({&Ruleboard().pageList, &Ruleboard().popupMenu});
            SetNumber(kSuite, u"GeneralOptions", 7);
            // A timed silence makes the profile row show its end time in the shots.
            CVeduvProfile().SetProfile(VeduvProfileSilent3Hours);
            OpenPage();
            std::string size = "_scheme" + std::to_string(scheme) + "_" + std::to_string(width) + "x" +
                               std::to_string(height) + ".png";
            const PageInk back{true, true, false};
            auto shot = [&](const char* what, bool rows) {
                ShotOfFrontPage(std::string(VESK_SCREENSHOT_DIR) + "/ruleboard_" + what + size, back, rows);
            };
            Ruleboard().pageList.Select(kGeneralProfileRow, TRUE);
            shot("general", true);
            OpenChooser(kGeneralProfileRow);
            // The chooser shot leaves the rows out.
            shot("general_profile_chooser", false);
            Close();
            clock.Advance(CQorPopupMenu::kBusyAfterClose + 100);
            // The profile goes back to Normal and the main page is destroyed, so the next pass
            // opens everything anew.
            CVeduvProfile().SetProfile(VeduvProfileNormal);
            page->CQorWnd::Destroy();
            page.reset();
        }
}
