// The Contacts pane: the bounds record, the order and groups of every sort order, the store's
// notifications, letter jumps and the A to Z bar, the commands, and pictures of the pane.
#include <contactscript.h>
#include <pixels.h>
#include <testcontacts.h>

#include <filesystem>
#include <string>
#include <vector>

#include "contacts/boundsrect.h"
#include "contacts/tests/contactsfixture.h"
#include "contacts/tests/drawnpage.h"
#include "framework/questionbox.h"

using namespace hostce::test;

namespace contactstest {
namespace {

std::string Narrow(const WCHAR* s) {
    std::string out;
    for (; s && *s; ++s) out += *s < 128 ? char(*s) : '?';
    return out;
}

// Each case builds a record in a lambda and is checked field by field against a brace list that
// reads as minX, maxX, minY, maxY. In the last case, FromRect gives x 5..7 and y 6..8, and
// Extend(1, 7, 9, 20) widens that to x 1..9 and y 6..20, so {1, 9, 6, 20}.
TEST(BoundsRecord, SetToRectExtendAndMoveToOrigin) {
    struct Case {
        const char* what;
        BoundsRect (*make)();
        BoundsRect expected;
    };
    const Case cases[] = {
        {"Set then ToRect keeps the corners",
         [] {
             BoundsRect b;
             b.Set(10, 20, 30, 40);
             RECT r = b.ToRect(nullptr);
             return BoundsRect{r.left, r.top, r.right, r.bottom};  // read back as left, top, right, bottom
         },
         {10, 20, 30, 40}},
        {"Extend on a cleared record keeps (0, 0)",
         [] {
             BoundsRect b;
             b.Clear();
             b.Extend(10, 20, 30, 40);
             return b;
         },
         {0, 30, 0, 40}},
        {"MoveToOrigin leaves width and height",
         [] {
             BoundsRect b{10, 30, 20, 60};
             b.MoveToOrigin();
             return b;
         },
         {0, 20, 0, 40}},
        {"FromRect then Extend covers both",
         [] {
             BoundsRect b;
             b.FromRect(RECT{5, 6, 7, 8}).Extend(1, 7, 9, 20);
             return b;
         },
         {1, 9, 6, 20}},
    };
    // The trace names the failing case, and comparing the four edges separately shows which one is
    // off.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoundsRect b = c.make();
        EXPECT_EQ(b.minX, c.expected.minX);
        EXPECT_EQ(b.maxX, c.expected.maxX);
        EXPECT_EQ(b.minY, c.expected.minY);
        EXPECT_EQ(b.maxY, c.expected.maxY);
    }
}

class ContactsPaneTest : public ContactsFixture {
protected:
    // The gate is dropped before the base fixture destroys the main window and shuts the contacts
    // session.
    void TearDown() override {
        gate.reset();
        ContactsFixture::TearDown();
    }
    CContactsPane& Pane() { return main->ContactsPane(); }
    CPoomSession* Session() { return CPoomSession::Instance(); }
    LONG Add(std::initializer_list<ContactField> fields) { return SaveContact(Session()->Application(), fields); }
    // The program on the Contacts pane with the contacts, in the order.
    void Open(int order, const std::vector<std::vector<ContactField>>& contacts) {
        // The order is set before the store is filled; the Reload at the end is what builds the
        // list in that order.
        Start(kPaneContacts);
        main->Options().sortBy = order;
        // Each case starts from an empty store.
        while (Session()->Count() > 0) {
            IItem* item = Session()->ItemAt(1);
            LONG oid = 0;
            if (item) item->get_Oid(&oid), item->Release();
            ASSERT_EQ(Session()->DeleteContact(oid), S_OK);
        }
        for (const auto& fields : contacts) {
            LONG oid = 0;
            // Add takes an initializer_list, which cannot be built from a vector of runtime
            // length, so each size gets its own call; with more than three fields only the first
            // three are saved.
            switch (fields.size()) {
                case 1:
                    oid = Add({fields[0]});
                    break;
                case 2:
                    oid = Add({fields[0], fields[1]});
                    break;
                default:
                    oid = Add({fields[0], fields[1], fields[2]});
                    break;
            }
            ASSERT_NE(oid, 0);
        }
        // Pumping first lets the window handle the store's notifications for the deletes and adds
        // before Reload rebuilds the list from the store.
        Run();
        Pane().Reload();
    }
    // Headers as "[X]", contacts as the row's name.
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (int i = 0; i < Pane().GetCount(); ++i) {
            QorListItem* item = Pane().GetItem(i);
            if (item->kind == QorListItem::Header) {
                rows.push_back("[" + Narrow(item->text) + "]");
                continue;
            }
            // A contact row's data points at its ContactRecord; only header rows carry text of
            // their own.
            auto* r = static_cast<ContactRecord*>(item->data);
            WCHAR name[kContactNameChars];
            CPoomSession::FormatName(name, r->firstName, r->middleName, r->lastName, 1);
            std::string text = Narrow(name);
            // Without a name: the company, else the first number or the e-mail address.
            for (const WCHAR* other : {r->company, r->mobilePhone, r->homePhone, r->email1})
                if (text.empty() && other) text = Narrow(other);
            rows.push_back(text);
        }
        return rows;
    }
    // The index counts header rows too, because Rows() lists headers. With nothing selected, or an
    // index past the end, the result is "".
    std::string Selected() {
        auto rows = Rows();
        int s = Pane().m_selected;
        return s >= 0 && s < int(rows.size()) ? rows[s] : "";
    }
    std::unique_ptr<PictureReadGate> gate;
    // What the pane's picture shows: the bar and the white name on the selected row, the slider's
    // letters, the tab bar's four captions with the Contacts tab raised, or "no entries".
    void CheckPicture(const hostce::Surface& shown) {
        CContactsPane& p = Pane();
        CTabBar& bar = main->TabBar();
        // Only the lower half of each tab is searched for white text.
        for (int tab = 0; tab < 4; ++tab) {
            const RECT& t = bar.m_tabs[tab];
            EXPECT_TRUE(HoldsWhiteText(shown, RECT{t.left, (t.top + t.bottom) / 2, t.right, t.bottom}))
                << "tab " << tab;
        }
        // The Contacts tab must differ in background from the Favorites tab, which is not the one
        // shown here.
        EXPECT_NE(hostce::test::BackgroundOf(shown, bar.m_tabs[kPaneContacts]),
                  hostce::test::BackgroundOf(shown, bar.m_tabs[kPaneFavorites]))
            << "the shown pane's tab stands out";
        // The slider's letters, black on its grey strip (right of the background band at its left).
        RECT strip = p.m_letterRect;
        strip.left += CQorSkinPainter::BandHeight();
        // At least 52 pixels within 96 of black, that is two per letter for 26 letters.
        EXPECT_GE(PixelsNear(shown, strip, 0x000000, 96), 26 * 2) << "the slider's letters";
        // An empty list has no selection, so only the white "no entries" text is checked and the
        // selection checks are skipped.
        if (p.GetCount() == 0) {
            EXPECT_TRUE(HoldsWhiteText(shown, p.m_listRect)) << "no entries";
            return;
        }
        int selected = p.m_selected;
        ASSERT_GE(selected, 0);
        // The neighbour row used for comparison is the next one, or the previous one when the
        // selected row is last; with 5 rows and row 4 selected, it is row 3.
        int other = selected + 1 < p.GetCount() ? selected + 1 : selected - 1;
        EXPECT_TRUE(SelectionShown(shown, p, selected, other));
        EXPECT_TRUE(HoldsWhiteText(shown, RowOnScreen(p, selected))) << "the selected row's name";
    }
};

using F = ContactField;
// Pasting u"" before a narrow literal turns it into a UTF-16 literal, so FIRST("Ann") becomes
// F{&IContact::put_FirstName, u"Ann"}.
#define FIRST(x) \
    F { &IContact::put_FirstName, u"" x }
#define LAST(x) \
    F { &IContact::put_LastName, u"" x }
#define MAIL(x) \
    F { &IContact::put_Email1Address, u"" x }
#define FIRM(x) \
    F { &IContact::put_CompanyName, u"" x }

TEST_F(ContactsPaneTest, EachSortOrderGivesItsHeadersAndRows) {
    // This is "z", 299 "y"s and "@x.org", so its key starts with z. It is static so that the
    // pointer taken by c_str() in the case table stays valid.
    static const std::u16string longMail = u"z" + std::u16string(299, u'y') + u"@x.org";
    struct Case {
        const char* what;
        int order;
        std::vector<std::vector<ContactField>> contacts;
        std::vector<std::string> rows;
    };
    // The expected rows show order 0 grouping by first name, 1 by last name, 2 by e-mail and 3 by
    // company. "[...]" is the group for contacts without that key, and "[?]" is Narrow's output
    // for a non-ASCII initial.
    const Case cases[] = {
        {"by last name, keys without case",
         1,
         {{FIRST("Ann"), LAST("Lee")}, {FIRST("bob")}, {FIRST("Cy"), LAST("Ames")}},
         {"[A]", "Ames, Cy", "bob", "[L]", "Lee, Ann"}},
        {"by company: the company's two, then the one without",
         3,
         {{FIRST("Ann"), LAST("Zed"), FIRM("Acme")},
          {FIRST("Bo"), LAST("Ames"), FIRM("Acme")},
          {FIRST("Cy"), LAST("Lee")}},
         {"[Acme]", "Ames, Bo", "Zed, Ann", "[...]", "Lee, Cy"}},
        {"by company: Acme and Acme 2000 keep their groups",
         3,
         {{LAST("Bee"), FIRM("Acme 2000")}, {LAST("Ace"), FIRM("Acme")}, {LAST("Cod"), FIRM("Acme")}},
         {"[Acme]", "Ace", "Cod", "[Acme 2000]", "Bee"}},
        {"by e-mail: a contact without one falls into the last group",
         2,
         {{FIRST("Ann"), MAIL("ann@x.org")}, {FIRST("Bob")}},
         {"[A]", "Ann", "[...]", "Bob"}},
        {"every contact keyed: no last group", 0, {{FIRST("Ann")}, {FIRST("Bob")}}, {"[A]", "Ann", "[B]", "Bob"}},
        {"an accented initial sorts after the letters",
         1,
         {{LAST("\u00C9mile")}, {LAST("Zola")}, {FIRST("Nobody")}},
         {"Nobody", "[Z]", "Zola", "[?]", "?mile"}},
        {"the last group follows the letters of every script",
         2,
         {{FIRST("Bob")}, {FIRST("Ann"), MAIL("ann@x.org")}, {FIRST("Eve"), MAIL("\u03B5ve@x.gr")}},
         {"[A]", "Ann", "[?]", "Eve", "[...]", "Bob"}},
        {"no empty last group above other scripts' groups",
         1,
         {{LAST("Lee")}, {LAST("\u039D\u03AF\u03BA\u03B7")}, {LAST("\u05DB\u05D4\u05DF")}},
         {"[L]", "Lee", "[?]", "????", "[?]", "???"}},
        {"a 300-character e-mail is keyed by its first 255",
         2,
         {{FIRST("Al"), F{&IContact::put_Email1Address, longMail.c_str()}}, {FIRST("Bo"), MAIL("a@b.c")}},
         {"[A]", "Bo", "[Z]", "Al"}},
        {"an unknown order: no groups, one last group", 7, {{FIRST("Ann")}}, {"[...]", "Ann"}},
        {"by last name, a company's own contact by its company under its letter",
         1,
         {{FIRST("Ann"), LAST("Lee")}, {FIRM("Taxi Central")}, {LAST("Zola")}},
         {"[L]", "Lee, Ann", "[T]", "Taxi Central", "[Z]", "Zola"}},
        {"by first name, and without a company by its first number",
         0,
         {{FIRST("Ann")}, {FIRM("taxi Central")}, {F{&IContact::put_MobileTelephoneNumber, u"+14255550100"}}},
         {"+14255550100", "[A]", "Ann", "[T]", "taxi Central"}},
        {"by company, its row named by the company",
         3,
         {{FIRM("Taxi Central")}, {FIRST("Ann"), LAST("Lee")}},
         {"[Taxi Central]", "Taxi Central", "[...]", "Lee, Ann"}},
    };
    // Each case starts its own window, and Stop removes it and the session so the next case's Open
    // begins again from nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(c.order, c.contacts);
        auto rows = Rows();
        // Rows with the same key keep no fixed order among themselves; the cases avoid them.
        EXPECT_EQ(rows, c.rows);
        Stop();
    }
}

// Order 1 with no contacts gives a list with no rows at all, headers included.
TEST_F(ContactsPaneTest, AnEmptyStoreShowsNoEntriesAndSelectsNothing) {
    Open(1, {});
    EXPECT_EQ(Pane().GetCount(), 0);
    InvalidateRect(main->window, nullptr, FALSE);
    UpdateWindow(main->window);
    Run();
    RECT r = Pane().m_listRect;
    HDC screen = GetDC(nullptr);
    bool text = false;
    // Only the middle pixel row of the list area is scanned. The first pixel with all three
    // channels above 200 counts as the white text and ends the scan.
    for (int x = r.left; x < r.right && !text; ++x) {
        COLORREF c = GetPixel(screen, x, (r.top + r.bottom) / 2);
        text = GetRValue(c) > 200 && GetGValue(c) > 200 && GetBValue(c) > 200;
    }
    ReleaseDC(nullptr, screen);
    EXPECT_TRUE(text) << "no entries is drawn";
}

TEST_F(ContactsPaneTest, TheStoresChangesReachTheList) {
    Open(1, {{FIRST("Ann"), LAST("Lee")}, {FIRST("Cy"), LAST("Ames")}});
    ASSERT_EQ(Rows(), (std::vector<std::string>{"[A]", "Ames, Cy", "[L]", "Lee, Ann"}));
    // Created here: the new contact is listed and selected.
    LONG bo = Add({FIRST("Bo"), LAST("Bell")});
    // The Add goes straight to the store, and the list only learns of it through the notification
    // that Run lets the window handle.
    Run();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"[A]", "Ames, Cy", "[B]", "Bell, Bo", "[L]", "Lee, Ann"}));
    EXPECT_EQ(Selected(), "Bell, Bo");
    // A middle name alone keeps the old row text.
    IDispatch* item = nullptr;
    ASSERT_EQ(Session()->Application()->GetItemFromOid(bo, &item), S_OK);
    IContact* contact = nullptr;
    item->QueryInterface(IID_IContact, reinterpret_cast<void**>(&contact));
    ASSERT_NE(contact, nullptr);
    contact->put_MiddleName(const_cast<BSTR>(u"Q"));
    contact->Save();
    Run();
    // Index 3 is the contact's row, after "[A]", "Ames, Cy" and "[B]".
    EXPECT_EQ(Rows()[3], "Bell, Bo");
    // The heading field: sorted again into its new group (the old header stays).
    contact->put_LastName(const_cast<BSTR>(u"Zinn"));
    contact->Save();
    contact->Release();
    item->Release();
    Run();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"[A]", "Ames, Cy", "[B]", "[L]", "Lee, Ann", "[Z]", "Zinn, Bo"}));
    // Deleted: the row goes, the header stays.
    EXPECT_EQ(Session()->DeleteContact(bo), S_OK);
    Run();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"[A]", "Ames, Cy", "[B]", "[L]", "Lee, Ann", "[Z]"}));
    // Made while another pane shows: listed all the same.
    PostMessageW(main->window, kPaneSwitchMessage, kPaneHistory, 0);
    Run();
    Add({FIRST("Di"), LAST("Dunn")});
    Run();
    // "[D]" is inserted after the empty "[B]", so the new header and row sit at indexes 3 and 4.
    EXPECT_EQ(Rows()[3], "[D]");
    EXPECT_EQ(Rows()[4], "Dunn, Di");
}

// Each group has one header whatever the case of its initials, through new contacts and through a
// reload in another order.
TEST_F(ContactsPaneTest, EachGroupKeepsOneHeaderThroughChangesAndReloads) {
    Open(1, {{FIRST("Ann"), LAST("Lee")}, {FIRST("Cy"), LAST("Ames")}});
    // Lowercase "ames" joins the existing "[A]" group instead of opening a second one, and sorts
    // before "Ames, Cy" because first names break the tie: al comes before Cy.
    Add({FIRST("al"), LAST("ames")});
    Run();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"[A]", "ames, al", "Ames, Cy", "[L]", "Lee, Ann"}));
    main->Options().sortBy = 0;
    Pane().Reload();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"[a]", "ames, al", "Lee, Ann", "[C]", "Ames, Cy"}))
        << "the first contact in the store's order gives its group's header";
    // "Lu" opens a new "[L]" header by first name. "cole" joins "[C]" ahead of "Ames, Cy" because,
    // ignoring case, "co" sorts before "cy".
    Add({FIRST("Lu"), LAST("Ames")});
    Add({FIRST("cole")});
    Run();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"[a]", "ames, al", "Lee, Ann", "[C]", "cole", "Ames, Cy", "[L]",
                                                "Ames, Lu"}));
}

TEST_F(ContactsPaneTest, TypedLettersJumpAndRepeatWithinTheirRows) {
    Open(1, {{LAST("Mack")},
             {LAST("Mayer")},
             {LAST("Moss")},
             {LAST("Oakes")},
             {LAST("Olds")},
             {LAST("Berg")},
             {MAIL("x@y.z")}});
    // The contact with only an address is listed by it, under its letter.
    ASSERT_EQ(Rows(), (std::vector<std::string>{"[B]", "Berg", "[M]", "Mack", "Mayer", "Moss", "[O]", "Oakes", "Olds",
                                                "[X]", "x@y.z"}));
    struct Step {
        WCHAR key;
        const char* selected;
    };
    const Step steps[] = {
        {u'm', "Mack"},  {u'M', "Mayer"}, {u'm', "Moss"}, {u'm', "Mack"},  // the third M goes back to the first
        {u'o', "Oakes"}, {u'n', "Moss"},                                   // N: the last row before O
        {u'o', "Oakes"}, {u'o', "Olds"},  {u'z', "x@y.z"}, {u'a', "Berg"}, {u'1', "Berg"},
    };
    for (const Step& s : steps) {
        SendMessageW(main->window, WM_CHAR, s.key, 0);
        EXPECT_EQ(Selected(), s.selected) << "after " << char(s.key);
    }
    // N while on an O row does not step to the next O row.
    SendMessageW(main->window, WM_CHAR, u'o', 0);
    SendMessageW(main->window, WM_CHAR, u'n', 0);
    EXPECT_EQ(Selected(), "Moss");
}

TEST_F(ContactsPaneTest, TheSliderShowsTheBubbleAndJumpsOnlyOnARelease) {
    Open(1, {{LAST("Able")}, {LAST("Mack")}, {LAST("Zorn")}, {MAIL("x@y.z")}});
    CContactsPane& p = Pane();
    ASSERT_GT(p.m_letterStep, 0);
    int x = (p.m_sliderRect.left + p.m_sliderRect.right) / 2;
    // This is the middle of the letter's band. With a step of 10, M (index 12) sits at top + 125.
    auto yOf = [&](char letter) { return p.m_letterRect.top + (letter - 'A') * p.m_letterStep + p.m_letterStep / 2; };
    auto down = [&](int px, int py) { SendMessageW(main->window, WM_LBUTTONDOWN, 0, MAKELPARAM(px, py)); };
    auto move = [&](int px, int py) { SendMessageW(main->window, WM_MOUSEMOVE, 0, MAKELPARAM(px, py)); };
    auto up = [&](int px, int py) { SendMessageW(main->window, WM_LBUTTONUP, 0, MAKELPARAM(px, py)); };
    // The bubble's letter stays within A to Z, at the bar's last pixel row too.
    EXPECT_EQ(p.LetterAt(p.m_letterRect.bottom - 1), u'Z');
    EXPECT_EQ(p.LetterAt(p.m_letterRect.top - 40), u'A');
    struct Script {
        const char* what;
        int releaseX, releaseY;
        const char* selected;
    };
    // This point is 5 pixels into the tab bar, below the pane.
    const int bar = main->TabBar().m_rect.top + 5;
    const Script scripts[] = {
        {"released on M", x, yOf('M'), "Mack"},
        {"released below Z: the last keyed row", x, p.m_letterRect.bottom + 1, "Zorn"},
        {"released over the tab bar: no jump", x, bar, "Zorn"},
        {"released outside the window", x, 2000, "Zorn"},
    };
    for (const Script& s : scripts) {
        SCOPED_TRACE(s.what);
        down(x, yOf('A'));
        EXPECT_EQ(p.m_tracking, 1);
        EXPECT_GT(p.m_lastBubble.right, p.m_lastBubble.left) << "the bubble shows";
        // A paint of what the press changed comes before the move; the move still takes the
        // first bubble away.
        const RECT first = p.m_lastBubble;
        Run();
        move(x, yOf('M'));
        HDC screen = GetDC(main->window);
        POINT mid{(first.left + first.right) / 2, (first.top + first.bottom) / 2};
        // After the move, the screen at the old bubble's centre must match the pane's second
        // surface there, which shows the first bubble was painted over.
        EXPECT_EQ(GetPixel(screen, mid.x, mid.y), GetPixel(p.m_secondSurface->dc, mid.x, mid.y));
        ReleaseDC(main->window, screen);
        up(s.releaseX, s.releaseY);
        EXPECT_EQ(p.m_tracking, 0);
        Run();
        EXPECT_EQ(p.m_lastBubble.right, p.m_lastBubble.left) << "the bubble is gone";
        EXPECT_EQ(Selected(), s.selected);
        // A later move draws no bubble.
        move(x, yOf('C'));
        EXPECT_EQ(p.m_lastBubble.right, p.m_lastBubble.left);
    }
}

TEST_F(ContactsPaneTest, ASliderShorterThan26PixelsHasNoLettersAndNoJumps) {
    Open(1, {{LAST("Able")}, {LAST("Mack")}});
    CContactsPane& p = Pane();
    // A 20-pixel pane is too short for 26 letters, so the step is 0.
    p.SetRect(0, 0, 240, 20);
    EXPECT_EQ(p.m_letterStep, 0);
    // A press on the strip then changes nothing: two presses give the same result and no tracking
    // starts.
    EXPECT_EQ(p.PenDown(235, 10), p.PenDown(235, 10));
    EXPECT_EQ(p.m_tracking, 0);
    p.PenUp(235, 10);
    // An odd height: 26 letters of g pixels, the last pixel row still Z.
    p.SetRect(0, 0, 240, 263);
    // With whole-pixel steps, 26 letters of 10 cover 260 rows, and any rows left below them must
    // still read as Z.
    EXPECT_EQ(p.m_letterStep, 10);
    EXPECT_EQ(p.LetterAt(p.m_letterRect.bottom - 1), u'Z');
}

TEST_F(ContactsPaneTest, DeleteAsksWithTheWholeNameAndYesDeletes) {
    std::u16string longName(300, u'n');
    Open(1, {{FIRST("Al"), F{&IContact::put_LastName, longName.c_str()}}});
    ASSERT_EQ(Pane().GetCount(), 2);
    // The row keeps a row's worth of the name; the question asks with all of it.
    ContactRecord* row = Pane().RecordAt(1);
    ASSERT_NE(row, nullptr);
    // One char is kept back from kContactNameChars, as the row's copy is shown ending there.
    EXPECT_EQ(std::u16string(row->lastName), longName.substr(0, kContactNameChars - 1));
    // The page is answered as the person would: No first, then Yes.
    for (INT_PTR answer : {CQuestionBox::kNo, CQuestionBox::kYes}) {
        std::u16string asked;
        // The script's destructor puts the usual activation hook back at the end of each pass. The
        // answer is given as a soft-key press, F1 for Yes and F2 otherwise.
        ScriptedQuestion script(answer, &asked);
        SendMessageW(main->window, WM_COMMAND, kDeleteContactCommand, 0);
        Run();
        EXPECT_EQ(asked, u"Are you sure you want to permanently delete contact: Al " + longName);
        EXPECT_EQ(Session()->Count(), answer == CQuestionBox::kYes ? 0 : 1);
    }
    // Only the "[N]" header of the 300-n last name is left.
    EXPECT_EQ(Pane().GetCount(), 1) << "the header stays";
}

TEST_F(ContactsPaneTest, NewAndEditOpenThePhonesScreensWithTheTaskBarShown) {
    Open(1, {{FIRST("Al"), LAST("Bo")}});
    ContactScreenScript script;
    SendMessageW(main->window, WM_COMMAND, kNewContactCommand, 0);
    SendMessageW(main->window, WM_COMMAND, kEditContactCommand, 0);
    // The phone's contact screens are recorded by the script instead of being opened. New asks for
    // the edit screen; Edit asks for the display screen.
    ASSERT_EQ(script.calls.size(), 2u);
    EXPECT_EQ(script.calls[0].screen, "edit");
    EXPECT_EQ(script.calls[1].screen, "display");
    // Row 1 is the contact under its header, and the display screen must get that contact's oid.
    EXPECT_EQ(LONG(script.calls[1].oid), static_cast<ContactRecord*>(Pane().GetItem(1)->data)->contactOid);
    // The menu lists the three commands first.
    main->ShowMainMenu();
    ASSERT_GE(main->Menu().GetCount(), 3);
    EXPECT_EQ(main->Menu().GetItem(0)->commandId, int(kNewContactCommand));
    EXPECT_EQ(main->Menu().GetItem(1)->commandId, int(kEditContactCommand));
    EXPECT_EQ(main->Menu().GetItem(2)->commandId, int(kDeleteContactCommand));
    // The menu is cleared so its items do not stay in the window's menu after the test.
    main->Menu().Clear();
}

TEST_F(ContactsPaneTest, PicturesOfThePane) {
    const std::string shots = VESK_SCREENSHOT_DIR;
    std::filesystem::create_directories(shots);
    // The whole window is repainted and pumped before the screen is saved. The trace covers only
    // CheckPicture, because it is set after the PNG is written.
    auto save = [&](const std::string& what) {
        InvalidateRect(main->window, nullptr, FALSE);
        UpdateWindow(main->window);
        Run();
        HDC screen = GetDC(nullptr);
        EXPECT_TRUE(SavePng(screen, shots + "/contacts_pane_" + what + "_" + std::to_string(width) + "x" +
                                        std::to_string(height) + ".png"));
        ReleaseDC(nullptr, screen);
        SCOPED_TRACE(what + " " + std::to_string(width) + "x" + std::to_string(height));
        CheckPicture(*ScreenNow());
    };
    const std::vector<std::vector<ContactField>> people = {
        {FIRST("Ann"), LAST("Lee"), MAIL("ann@lee.org")},
        {FIRST("Bob"), LAST("Ames"), FIRM("Acme")},
        {FIRST("Cy"), LAST("Cole"), F{&IContact::put_MobileTelephoneNumber, u"+1 425 555 0100"}},
        {FIRST("Dee"), LAST("Dunn"), FIRM("Zeta")},
        {FIRST("Eve"), LAST("Moss"), MAIL("eve@moss.net")},
        {FIRST("Flo"), LAST("Ng")},
        {FIRST("Gus"), LAST("Ortiz")},
        {FIRST("Hal"), LAST("Park")}};
    // Besides the portrait sizes, a landscape size is also pictured.
    for (auto [w, h] : {std::pair{240, 320}, std::pair{480, 640}, std::pair{320, 240}}) {
        Screen(w, h);
        for (int order = 0; order < 4; ++order) {
            Open(order, people);
            main->Options().sortBy = order;
            Pane().Reload();
            save("order" + std::to_string(order));
            // Only the last-name order gets a picture of the bubble. The press lands at the top
            // edge of M's band, index 12.
            if (order == 1) {
                CContactsPane& p = Pane();
                int x = (p.m_sliderRect.left + p.m_sliderRect.right) / 2;
                SendMessageW(main->window, WM_LBUTTONDOWN, 0, MAKELPARAM(x, p.m_letterRect.top + 12 * p.m_letterStep));
                HDC screen = GetDC(nullptr);
                EXPECT_TRUE(SavePng(
                    screen, shots + "/contacts_pane_bubble_" + std::to_string(w) + "x" + std::to_string(h) + ".png"));
                ReleaseDC(nullptr, screen);
                // The bubble: a light box with the letter dark on it, beside the slider.
                const RECT& bubble = p.m_lastBubble;
                ASSERT_GT(bubble.right, bubble.left);
                COLORREF fill = hostce::test::BackgroundOf(*ScreenNow(), bubble);
                // The bubble's background must be light, with all channels above 0xC0.
                EXPECT_TRUE(GetRValue(fill) > 0xC0 && GetGValue(fill) > 0xC0 && GetBValue(fill) > 0xC0)
                    << hostce::test::DescribeColour(fill);
                // There must be ink at least twice the bubble's width in pixels, which is taken as
                // the letter.
                EXPECT_TRUE(hostce::test::HoldsInk(*ScreenNow(), bubble, (bubble.right - bubble.left) * 2));
                // The bubble sits to the left of the slider, at most one pixel into it.
                EXPECT_LE(bubble.right, p.m_sliderRect.left + 1);
                // The release ends tracking, and Run clears the bubble before Stop tears the
                // window down.
                SendMessageW(main->window, WM_LBUTTONUP, 0, MAKELPARAM(x, p.m_letterRect.top + 12 * p.m_letterStep));
                Run();
            }
            Stop();
        }
        // For each size, the empty store is pictured after the four orders.
        Open(1, {});
        save("empty");
        Stop();
    }
}

}  // namespace
}  // namespace contactstest
