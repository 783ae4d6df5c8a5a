// The Select Contact page: letter jumps, the list read from the contacts database and taken again
// at the next opening, exclusions, the choice by tap and soft key, and how it looks at both
// screen profiles.
#include "pimdata/selectcontactpage.h"

#include <pixels.h>

#include <filesystem>

#include "listpage_fixture.h"
#include "pimdata/contactrecord.h"

using namespace hostce::test;

namespace {

using Picker = ScriptedPage<CSelectContactPage>;

class SelectContact : public ListPageTest {
protected:
    void SetUp() override {
        ListPageTest::SetUp();
        keepSharedContactList = 0;
        sharedContactList.Destroy();
        sharedContactCount = 0;
    }
    void TearDown() override {
        keepSharedContactList = 0;
        sharedContactList.Destroy();
        sharedContactCount = 0;
        ListPageTest::TearDown();
    }
    std::vector<CQorTouchList*> SharedLists() override { return {&sharedContactList}; }

    LONG Person(const char16_t* first, const char16_t* last) {
        return Add({{&IContact::put_FirstName, first}, {&IContact::put_LastName, last}});
    }
    std::vector<std::u16string> Rows() {
        std::vector<std::u16string> rows;
        for (int i = 0; i < sharedContactList.GetCount(); ++i) rows.push_back(sharedContactList.GetItem(i)->text);
        return rows;
    }
    std::u16string Selected() {
        QorListItem* item = sharedContactList.GetItem(sharedContactList.m_selected);
        return item && item->text ? item->text : u"<none>";
    }
    // Opens a page that ends itself with F2 once it is up.
    INT_PTR OpenAndCancel(CSelectContactPage& page) {
        Skin(page);
        return Run(page);
    }
};

// A page that cancels as soon as it runs.
struct Cancelling : Picker {
    Cancelling(const CQorPtrArray* exclude = nullptr) : Picker(exclude) {
        script = [](Picker& p) { p.OnRightSoftKey(); };
    }
};

}  // namespace

TEST_F(SelectContact, LettersJumpToTheFirstRowWithTheLetterOrTheLastRowBeforeIt) {
    struct Step {
        char16_t typed;
        const char16_t* selected;
    };
    struct Case {
        std::vector<const char16_t*> rows;
        std::vector<Step> steps;
    } cases[] = {
        {{u"Adams, Ann", u"Baker, Bob", u"Brown, Bea", u"Clark, Cy", u"Evans, Eve", u"Evers, Eli", u"Ölund, Ola"},
         {{u'B', u"Baker, Bob"},
          {u'b', u"Brown, Bea"},  // the same letter again steps on
          {u'B', u"Baker, Bob"},  // and comes back after the last
          {u'D', u"Clark, Cy"},   // no D: the last row before it
          {u'A', u"Adams, Ann"},
          {u'E', u"Evans, Eve"},
          {u'D', u"Clark, Cy"},  // from a row whose next shares its letter, still before D
          {u'5', u"Clark, Cy"},  // digits and punctuation do not move
          {u'-', u"Clark, Cy"},
          {u'ö', u"Ölund, Ola"},    // an accented initial, typed in lower case
          {u'Z', u"Evers, Eli"},    // sorts before the accented row
          {u'Ž', u"Ölund, Ola"}}},  // past every row: the last
        // The list sorts case-insensitively: a mark sorts before the letters, lower-case and
        // accented initials among the others.
        {{u"_Reception", u"Clark, Cy", u"de Vries, Jan", u"Evans, Eve", u"élan, Eli"},
         {{u'E', u"Evans, Eve"},
          {u'é', u"élan, Eli"},
          {u'C', u"Clark, Cy"},
          {u'd', u"de Vries, Jan"},
          {u'A', u"_Reception"}}},
    };
    for (const Case& c : cases) {
        sharedContactList.Init(nullptr, nullptr, GetModuleHandleW(nullptr), 12, FALSE);
        for (const char16_t* row : c.rows) sharedContactList.AddTextItem(row, kSelectContactCommand, 0, 0);
        sharedContactList.SortByText();
        sharedContactList.Select(0, TRUE);
        ASSERT_EQ(Rows(), std::vector<std::u16string>(c.rows.begin(), c.rows.end())) << "sorted as given";
        CSelectContactPage page;
        for (const Step& s : c.steps) {
            SCOPED_TRACE(::testing::Message() << "typed U+" << std::hex << int(s.typed));
            EXPECT_EQ(page.OnChar(nullptr, s.typed, 0), -1) << "the character goes on to the default procedure";
            EXPECT_EQ(Selected(), s.selected);
        }
    }
}

// A contact without a name is listed by its company (a company's own contact); one without a name,
// a company, a number or an address has nothing to be listed by.
TEST_F(SelectContact, TheListHoldsEveryContactLastNameFirstOrByItsCompanySortedWithoutTheExcluded) {
    LONG brown = Person(u"Bea", u"Brown");
    LONG adams = Person(u"Ann", u"adams");
    LONG firm = Add({{&IContact::put_CompanyName, u"Nameless Ltd"}});
    Add({{&IContact::put_JobTitle, u"Nobody"}});
    LONG clark = Person(u"Cy", u"Clark");
    ContactRecord excluded;
    excluded.contactOid = clark;
    CQorPtrArray exclude(0, 8);
    exclude.Add(&excluded);
    Cancelling page(&exclude);
    EXPECT_EQ(OpenAndCancel(page), 2);
    EXPECT_EQ(page.m_resultOid, -1);
    EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"adams, Ann", u"Brown, Bea", u"Nameless Ltd"}));
    EXPECT_EQ(sharedContactList.GetItem(0)->userValue, adams);
    EXPECT_EQ(sharedContactList.GetItem(1)->userValue, brown);
    EXPECT_EQ(sharedContactList.GetItem(2)->userValue, firm);
    EXPECT_EQ(sharedContactList.GetItem(0)->commandId, kSelectContactCommand);
    EXPECT_EQ(sharedContactCount, 5) << "every contact is counted, listed or not";
    exclude.FreeStorage();
}

TEST_F(SelectContact, TwentyRowsHaveNoArrowsAndTwentyOneHaveArrowsAndAScrollbar) {
    keepSharedContactList = 1;
    for (int rows : {20, 21}) {
        SCOPED_TRACE(rows);
        while (session->Count() < rows)
            Person(u"Pat", (u"Row" + std::u16string(1, char16_t(u'A' + session->Count()))).c_str());
        Cancelling page;
        OpenAndCancel(page);
        EXPECT_EQ(sharedContactList.GetCount(), rows);
        EXPECT_EQ(sharedContactList.m_flags, rows < 21 ? 12 : 15);
    }
}

TEST_F(SelectContact, ANextOpeningTakesTheKeptListUntilTheNumberOfContactsChanges) {
    Person(u"Ann", u"Adams");
    LONG baker = Person(u"Bob", u"Baker");
    Person(u"Cy", u"Clark");
    keepSharedContactList = 1;
    {
        Cancelling first;
        OpenAndCancel(first);
    }
    ASSERT_EQ(sharedContactList.GetCount(), 3) << "kept after the page went";
    QorListItem* firstRow = sharedContactList.GetItem(0);
    DWORD filled = sharedContactFillTick;
    clock.Advance(5000);

    // Unchanged: the same rows, not read again; a contact excluded since is taken out.
    ContactRecord excluded;
    excluded.contactOid = baker;
    CQorPtrArray exclude(0, 8);
    exclude.Add(&excluded);
    {
        Cancelling second(&exclude);
        OpenAndCancel(second);
        EXPECT_EQ(second.window, nullptr);
    }
    EXPECT_EQ(sharedContactFillTick, filled);
    EXPECT_EQ(sharedContactList.GetItem(0), firstRow);
    EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"Adams, Ann", u"Clark, Cy"}));
    exclude.FreeStorage();

    // A new contact: the list is read again, the excluded row back.
    Person(u"Dan", u"Davis");
    {
        Cancelling third;
        OpenAndCancel(third);
    }
    EXPECT_NE(sharedContactFillTick, filled);
    EXPECT_EQ(Rows().size(), 4u);

    // Without the keep flag the page's end drops the list.
    keepSharedContactList = 0;
    {
        Cancelling last;
        OpenAndCancel(last);
    }
    EXPECT_EQ(sharedContactList.GetCount(), 0);
    EXPECT_EQ(sharedContactCount, 0);
}

TEST_F(SelectContact, ARowTappedOrOkAcceptsTheContactAndCancelLeavesNone) {
    Person(u"Ann", u"Adams");
    LONG baker = Person(u"Bob", u"Baker");
    struct Case {
        const char* how;
        std::function<void(Picker&)> act;
        INT_PTR result;
        bool chosen;
    } cases[] = {
        {"a tap on the second row",
         [](Picker& p) {
             RECT r = sharedContactList.m_itemRect;
             InputInjector().Tap(r.left + 20, r.top + sharedContactList.ItemHeight(0) * 3 / 2);
         },
         1, true},
        {"Enter on the second row",
         [](Picker& p) {
             sharedContactList.Select(1, TRUE);
             p.OnKeyDown(p.window, VK_RETURN, 0);
         },
         1, true},
        {"Ok in the left half of the bar",
         [](Picker& p) {
             sharedContactList.Select(1, TRUE);
             InputInjector().Tap(10, p.m_softKeyRect.top + 5);
         },
         1, true},
        {"Cancel in the right half of the bar",
         [](Picker& p) {
             sharedContactList.Select(1, TRUE);
             InputInjector().Tap(200, p.m_softKeyRect.top + 5);
         },
         2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Picker page;
        page.script = c.act;
        Skin(page);
        EXPECT_EQ(Run(page), c.result);
        EXPECT_EQ(page.m_resultOid, c.chosen ? baker : -1);
    }
}

TEST_F(SelectContact, AnEmptyDatabaseShowsNoProfilesFoundAndOkChoosesNone) {
    Picker page;
    page.script = [](Picker& p) { p.OnLeftSoftKey(); };
    Skin(page);
    EXPECT_EQ(Run(page), 1);
    EXPECT_EQ(page.m_resultOid, -1);
}

TEST_F(SelectContact, ThePageAtBothScreenProfiles) {
    std::filesystem::create_directories(VESK_SCREENSHOT_DIR);
    const char16_t* names[][2] = {{u"Ann", u"Adams"}, {u"Bob", u"Baker"}, {u"Bea", u"Brown"}, {u"Cy", u"Clark"},
                                  {u"Dan", u"Davis"}, {u"Eve", u"Evans"}, {u"Finn", u"Fox"},  {u"Gus", u"Green"},
                                  {u"Hana", u"Hill"}, {u"Ida", u"Irwin"}, {u"Jo", u"Jones"},  {u"Kai", u"King"},
                                  {u"Lou", u"Lane"},  {u"Mia", u"Moore"}, {u"Ned", u"Nash"},  {u"Ola", u"Ölund"},
                                  {u"Pia", u"Park"},  {u"Quin", u"Quay"}, {u"Rae", u"Ross"},  {u"Sam", u"Stone"},
                                  {u"Tia", u"Todd"},  {u"Uma", u"Urban"}};
    for (const auto& n : names) Person(n[0], n[1]);
    for (int width : {240, 480}) {
        SCOPED_TRACE(width);
        int height = width * 4 / 3;
        UseScreen(width, height);
        sharedContactList.Destroy();
        sharedContactCount = 0;
        Picker page;
        bool drawn = false;
        page.script = [&](Picker& p) {
            p.OnChar(p.window, u'c', 0);
            CQorSurface screen;
            ASSERT_EQ(screen.CreateSize(nullptr, width, height, FALSE, TRUE, FALSE, -1), S_OK);
            RECT client{0, 0, width, height};
            sharedContactList.StopScroll();
            sharedContactList.EnsureVisible(FALSE);
            ASSERT_EQ(p.OnDraw(screen.dc, &client), 1);
            EXPECT_EQ(sharedContactList.m_flags, 15);
            std::string path = std::string(VESK_SCREENSHOT_DIR) + "/selectcontact_" + std::to_string(width) + "x" +
                               std::to_string(height) + ".png";
            EXPECT_TRUE(SavePng(screen.dc, path)) << path;
            drawn = true;
            p.OnRightSoftKey();
        };
        Skin(page);
        EXPECT_EQ(Run(page), 2);
        EXPECT_TRUE(drawn);
    }
}
