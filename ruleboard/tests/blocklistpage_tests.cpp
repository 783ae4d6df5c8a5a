// The block list's screens: the number texts of each mode, the Add Number dialog driven by keys and
// by its drawn keypad, the block-list page against the file and its counter, the category picker's
// rows from the contacts folder, and the Select Contact page as this program runs it.
#include <messageboxscript.h>
#include <phonefiles.h>
#include <pixels.h>
#include <testcontacts.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/qordraw.h"
#include "framework/qorrecordfile.h"
#include "framework/qorregistry.h"
#include "framework/qorstringhelper.h"
#include "framework/questionbox.h"
#include "pimdata/poomsession.h"
#include "pimdata/selectcontactpage.h"
#include "ruleboard/addnumberdlg.h"
#include "ruleboard/blocklistpage.h"
#include "ruleboard/categorypicker.h"
#include "ruleboard/tests/ruleboardfixture.h"

using namespace hostce::test;
using namespace ruleboardtest;

namespace {

// The block list's file on the test device; the tests write it before a page opens and read it
// back afterwards.
constexpr char16_t kFile[] = u"\\windows\\vesk_blocklist.dat";
const std::string kShots = VESK_SCREENSHOT_DIR;

// Builds one record: the kind, the text copied within 256 characters, and a contact oid that
// defaults to 0.
BlockEntry Entry(DWORD kind, const char16_t* text, LONG oid = 0) {
    BlockEntry e;
    e.kind = kind;
    CQorStringHelper::Copy(e.text, 256, text);
    e.contactOid = oid;
    return e;
}

std::vector<std::string> FileTexts() {
    std::string bytes = PhoneFileBytes(kFile);
    std::vector<std::string> texts;
    if (bytes == "<none>") return texts;
    for (size_t at = 0; at + sizeof(BlockEntry) <= bytes.size(); at += sizeof(BlockEntry)) {
        BlockEntry e;
        std::memcpy(&e, bytes.data() + at, sizeof e);
        // Terminated so AsciiText stops inside the record even when the stored text fills it.
        e.text[255] = 0;
        texts.push_back(AsciiText(e.text));
    }
    return texts;
}

// The save counter, or 0 when it cannot be read; each save adds one, and the tests compare it
// modulo 16, so 15 + 1 gives 0.
DWORD Counter() {
    DWORD value = 0;
    QorRegReadDword(kQorSuiteKey, u"Blocklistchanged", &value);
    return value;
}

// The beeps the message-box script has heard so far; tests compare the count before and after.
size_t BeepCount() { return MessageBoxScript().Beeps().size(); }

class BlockListScreens : public RuleboardTest {
protected:
    // The contacts session goes with the test's device.
    void TearDown() override {
        // The fixture is torn down first; shutting the session afterwards means the next test's
        // session opens on its own device.
        RuleboardTest::TearDown();
        CPoomSession::Shutdown();
    }
    // The block-list page run from the main page's row, the steps driving it and what it opens.
    void RunPage(std::initializer_list<std::function<void()>> steps) {
        // The steps are queued before the main page's row command is sent, since the block-list
        // page runs inside that SendMessageW call.
        Script::Run(steps);
        Ruleboard().pageList.Select(1, TRUE);
        SendMessageW(page->window, WM_COMMAND, kMainRowCommand, 0);
        EXPECT_TRUE(Script::Done()) << "every step ran";
        Script::Stop();
    }
    // Steps: a tap at the middle of a rectangle, handled before the next step.
    std::function<void()> TapAt(std::function<RECT()> where) {
        // The rectangle is asked for when the step runs, not when it is built, so it comes from
        // whichever screen is in front at that moment.
        return [this, where] {
            POINT p = Centre(where());
            input.Tap(p.x, p.y);
        };
    }
    // Steps: a tap on row n of the shared list.
    std::function<void()> TapRow(int n) {
        return TapAt([n] {
            const CQorTouchList& list = Ruleboard().pageList;
            // ItemHeight is reached through const_cast because it is not a const member.
            int h = const_cast<CQorTouchList&>(list).ItemHeight(0);
            // Row n's band assumes rows of equal height and an unscrolled list: with rows 40 high,
            // row 2 spans top + 80 to top + 120.
            return RECT{list.m_listRect.left, list.m_listRect.top + n * h, list.m_listRect.right,
                        list.m_listRect.top + (n + 1) * h};
        });
    }
    // Turns a lambda into a step, for step lists that mix lambdas with steps built by the helpers.
    static std::function<void()> Do(std::function<void()> f) { return f; }
    // The block-list page or the Add Number dialog in front, found by type.
    static CBlockListPage* BlockPage() { return FrontPage<CBlockListPage>(); }
    static CAddNumberDlg* Dialog() { return FrontPage<CAddNumberDlg>(); }
    // Types the digits on the dialog's drawn keys.
    std::vector<std::function<void()>> TypeOnKeys(const std::string& digits) {
        std::vector<std::function<void()>> steps;
        // c - '0' picks the key of that digit, so the digits must be 0 to 9.
        for (char c : digits) steps.push_back(TapAt([c] { return Dialog()->digitButtons[c - '0'].m_rect; }));
        return steps;
    }
    void Write(const std::vector<BlockEntry>& entries) { ASSERT_TRUE(WriteRecords(kFile, entries)); }
    LONG Contact(const char16_t* first, const char16_t* last, const char16_t* mobile) {
        CPoomSession* session = CPoomSession::Instance();
        // Returns 0, meaning no contact, when the session or its application is missing; callers
        // assert on it.
        if (!session || !session->Application()) return 0;
        if (first && last)
            return SaveContact(session->Application(), {{&IContact::put_FirstName, first},
                                                        {&IContact::put_LastName, last},
                                                        {&IContact::put_MobileTelephoneNumber, mobile}});
        // A contact with only a mobile number, for the nameless cases.
        return SaveContact(session->Application(), {{&IContact::put_MobileTelephoneNumber, mobile}});
    }
};

}  // namespace

TEST(NumberText, EachModeFormatsOrRefusesTheDigits) {
    // Mode 1 takes 11 digits led by 1, or 10 or 7 digits, or text whose digits make one of these.
    // Mode 2 takes any prefix of up to 11 digits. Mode 3 needs three digits after one leading 1 is
    // dropped, so "11425" gives (142).
    struct Case {
        int mode;
        const char16_t* digits;
        const char* text;  // null: refused
    } const cases[] = {
        {1, u"14255550123", "+1 (425) 555-0123"},
        {1, u"4255550123", "(425) 555-0123"},
        {1, u"5550123", "555-0123"},
        {1, u"", nullptr},
        {1, u"1", nullptr},
        {1, u"142", nullptr},
        {1, u"14255550", nullptr},
        {1, u"24255550123", nullptr},
        {1, u"142555501234", nullptr},
        {1, u"(425) 555-0123", "(425) 555-0123"},
        {2, u"", "#'s beginning with: "},
        {2, u"1", "#'s beginning with: +1"},
        {2, u"14", "#'s beginning with: +14"},
        {2, u"142", "#'s beginning with: +142"},
        {2, u"1425", "#'s beginning with: +1 (425"},
        {2, u"14255", "#'s beginning with: +1 (425) 5"},
        {2, u"14255550", "#'s beginning with: +1 (425) 555-0"},
        {2, u"14255550123", "#'s beginning with: +1 (425) 555-0123"},
        {2, u"4", "#'s beginning with: 4"},
        {2, u"425", "#'s beginning with: 425"},
        {2, u"4255", "#'s beginning with: (425) 5"},
        {2, u"4255550", "#'s beginning with: (425) 5550"},
        {2, u"425555012", "#'s beginning with: (425) 555012"},
        {2, u"4255550123", "#'s beginning with: (425) 555-0123"},
        {2, u"42555501234", "#'s beginning with: (425) 555-01234"},
        {2, u"142555501234", nullptr},
        {3, u"", nullptr},
        {3, u"1", nullptr},
        {3, u"142", nullptr},
        {3, u"42", nullptr},
        {3, u"425", "#'s with area code: (425)"},
        {3, u"1425", "#'s with area code: (425)"},
        {3, u"4255550", "#'s with area code: (425)"},
        {3, u"11425", "#'s with area code: (142)"},
    };
    // Each case calls the formatter of its mode on a fresh buffer.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " digits " << AsciiText(c.digits));
        // Prefilled, so a refusal is seen to empty the text rather than merely leave it untouched.
        WCHAR out[kNumberTextChars] = u"x";
        int built = c.mode == 1   ? FormatFullNumber(c.digits, out)
                    : c.mode == 2 ? FormatNumberPrefix(c.digits, out)
                                  : FormatRegionCode(c.digits, out);
        EXPECT_EQ(built, c.text ? 1 : 0);
        EXPECT_EQ(AsciiText(out), c.text ? c.text : "") << "a refusal leaves the text empty";
    }
    // Only the first 64 characters are scanned for digits.
    std::u16string longText(64, u'-');
    longText += u"4255550123";
    WCHAR text[256];
    CQorStringHelper::Copy(text, 256, longText.c_str());
    // The 64 dashes fill the scanned span, so the digits behind them are never seen and nothing is
    // kept.
    KeepDigits(text);
    EXPECT_EQ(AsciiText(text), "");
}

namespace {

class AddNumber : public BlockListScreens {
protected:
    struct Outcome {
        INT_PTR result = 0;
        std::string digits, text;
        DWORD kind = 0;
        std::vector<int> flags;
    };
    // The dialog run over the main page with the steps; what it showed at the end and ended with.
    Outcome RunDialog(std::vector<std::function<void()>> steps, std::function<void()> last) {
        Outcome out;
        steps.push_back([&out] {
            CAddNumberDlg* d = Dialog();
            ASSERT_NE(d, nullptr);
            out.digits = AsciiText(d->digits);
            // In the expected values, 2 marks the row of the current mode and 0 marks the others.
            for (int n = 0; n < Ruleboard().pageList.GetCount(); ++n)
                out.flags.push_back(Ruleboard().pageList.GetItem(n)->flags);
        });
        steps.push_back(last);
        // Each step is handed to the script on its own, in order, before the dialog starts.
        for (auto& s : steps) Script::Run({s});
        CAddNumberDlg dialog;
        // Runs until the last step taps a soft key; the result, text and kind are read after it
        // returns.
        out.result = dialog.RunModal(page->window, Instance(), FALSE);
        out.text = AsciiText(dialog.result.text);
        out.kind = dialog.result.kind;
        EXPECT_TRUE(Script::Done());
        Script::Stop();
        return out;
    }
    static std::function<void()> Char(WCHAR c) {
        // Posted, so the character reaches the dialog through its message queue as a keypress
        // would.
        return [c] { PostMessageW(Dialog()->window, WM_CHAR, c, 0); };
    }
    std::function<void()> SoftKey(bool right) {
        return [this, right] {
            // Taps 10 pixels in from the soft-key bar's left end for Ok, or from its right end for
            // Cancel.
            RECT bar = Dialog()->m_softKeyRect;
            input.Tap(right ? bar.right - 10 : bar.left + 10, (bar.top + bar.bottom) / 2);
        };
    }
};

}  // namespace

TEST_F(AddNumber, KeysButtonsClearAndModeRowsMakeTheDigitsAndTheEntry) {
    Open(240, 320);
    auto keys = [](const char* digits) {
        std::vector<std::function<void()>> s;
        for (const char* c = digits; *c; ++c) s.push_back(Char(WCHAR(*c)));
        return s;
    };
    auto join = [](std::vector<std::function<void()>> a, std::vector<std::function<void()>> b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // A twelfth digit and any non-digits are dropped. Clear, or choosing another mode, empties the
    // digits, and Ok then ends with 2; choosing the same mode keeps them. Eight digits cannot make
    // a full number, so Ok gives 2 with the digits kept.
    struct Case {
        const char* name;
        std::vector<std::function<void()>> steps;
        bool cancel;
        INT_PTR result;
        const char* digits;
        const char* text;
        DWORD kind;
        std::vector<int> flags;
    } const cases[] = {
        {"a twelfth digit by key, and letters",
         keys("14255550123"
              "4a*#"),
         false,
         1,
         "14255550123",
         "+1 (425) 555-0123",
         1,
         {2, 0, 0}},
        {"a twelfth digit by button",
         TypeOnKeys("142555501234"),
         false,
         1,
         "14255550123",
         "+1 (425) 555-0123",
         1,
         {2, 0, 0}},
        {"Clear",
         join(keys("425"), {TapAt([] { return Dialog()->clearButton.m_rect; })}),
         false,
         2,
         "",
         "",
         1,
         {2, 0, 0}},
        {"another mode empties the digits", join(keys("425"), {TapRow(2)}), false, 2, "", "", 3, {0, 0, 2}},
        {"the same mode keeps them", join(keys("4255550"), {TapRow(0)}), false, 1, "4255550", "425-5550", 1, {2, 0, 0}},
        {"area code",
         join({TapRow(2)}, TypeOnKeys("4255550")),
         false,
         1,
         "4255550",
         "#'s with area code: (425)",
         3,
         {0, 0, 2}},
        {"starting with",
         join({TapRow(1)}, keys("1425")),
         false,
         1,
         "1425",
         "#'s beginning with: +1 (425",
         2,
         {0, 2, 0}},
        {"8 digits cannot be a full number", keys("14255550"), false, 2, "14255550", "", 1, {2, 0, 0}},
        {"Cancel", keys("5550123"), true, 2, "5550123", "", 1, {2, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted per case, so each run must add no beep of its own.
        size_t beeps = BeepCount();
        Outcome out = RunDialog(c.steps, SoftKey(c.cancel));
        EXPECT_EQ(out.result, c.result);
        EXPECT_EQ(out.digits, c.digits);
        EXPECT_EQ(out.text, c.text);
        EXPECT_EQ(out.kind, c.kind);
        EXPECT_EQ(out.flags, c.flags);
        EXPECT_EQ(BeepCount(), beeps) << "the dialog never beeps";
    }
}

TEST_F(AddNumber, TheFrameClearAndTheTenDigitsLieWhereTheLayoutPutsThem) {
    // Both sizes in turn, each with a page of its own.
    for (auto [width, height] : {std::pair{240, 320}, {480, 640}}) {
        SCOPED_TRACE(width);
        Open(width, height);
        std::vector<RECT> seen;
        RECT content{}, list{};
        int rowHeight = 0;
        // The first step captures the rectangles while the dialog is open; Cancel then closes it.
        Outcome out = RunDialog({[&] {
                                    CAddNumberDlg* d = Dialog();
                                    content = d->m_contentRect;
                                    list = Ruleboard().pageList.m_listRect;
                                    rowHeight = Ruleboard().pageList.ItemHeight(0);
                                    seen.push_back(d->numberFrame.Rect());
                                    seen.push_back(d->clearButton.m_rect);
                                    for (CQorButton& b : d->digitButtons) seen.push_back(b.m_rect);
                                }},
                                SoftKey(true));
        // Cancel ends the dialog with 2.
        EXPECT_EQ(out.result, 2);
        // At 240 wide, s = 16, i = 32 and g = 16 / 4 / 2 = 2; at 480 wide, all three double.
        int s = width == 240 ? 16 : 32, i = width == 240 ? 32 : 64, g = s / 4 / 2;
        ASSERT_EQ(GetSystemMetrics(SM_CXSMICON), s);
        // The mode list is three rows tall at the top of the content.
        EXPECT_TRUE(Same(list, RECT{content.left, content.top, content.right, content.top + 3 * rowHeight}));
        // The frame and Clear sit one pixel below the list. The frame ends 5i/2 + g short of the
        // right edge, and Clear starts s/8 after it and runs to the edge.
        int l = content.left, r = content.right, y0 = content.top + 3 * rowHeight + 1;
        std::vector<RECT> expected = {RECT{l + g, y0 + g, r - 5 * i / 2 - g, y0 + i - g},
                                      RECT{r - 5 * i / 2 - g + s / 8, y0 + g, r, y0 + i - g}};
        // Five keys per row share the width less s/2: for content 240 wide, h = (240 - 8) / 5 =
        // 46, and the remainder is left unused.
        int h = (r - s / 2 - l) / 5;
        for (int d = 0; d < 10; ++d) {
            int x = l + s / 8 + (d % 5) * (h + s / 8);
            // The first row of keys begins s/8 below the frame's band, and the second starts s/8
            // below the first.
            int top = d < 5 ? y0 + i + s / 8 : y0 + 2 * i + s / 4;
            expected.push_back(RECT{x, top, x + h, top + i});
        }
        ASSERT_EQ(seen.size(), expected.size());
        for (size_t n = 0; n < seen.size(); ++n) {
            SCOPED_TRACE(n);
            EXPECT_TRUE(Same(seen[n], expected[n]))
                << seen[n].left << "," << seen[n].top << "," << seen[n].right << "," << seen[n].bottom;
            EXPECT_LE(seen[n].right, content.right);
            EXPECT_LE(seen[n].bottom, content.bottom) << "inside the content area";
        }
        // The page goes before the next size opens one of its own.
        page->CQorWnd::Destroy();
        page.reset();
    }
}

namespace {

class BlockListPage : public BlockListScreens {
protected:
    // Steps on the page: "+ New", the digits typed on the drawn keys, then Ok (or Cancel).
    std::vector<std::function<void()>> AddNumberSteps(int modeRow, const std::string& digits, bool ok = true) {
        // Row 0, the full-number mode, needs no tap, because the dialog opens in it.
        std::vector<std::function<void()>> steps{TapAt([] { return BlockPage()->newButton.m_rect; })};
        if (modeRow)
            steps.push_back(TapAt([modeRow] {
                const CQorTouchList& list = Ruleboard().pageList;
                int h = const_cast<CQorTouchList&>(list).ItemHeight(0);
                return RECT{list.m_listRect.left, list.m_listRect.top + modeRow * h, list.m_listRect.right,
                            list.m_listRect.top + (modeRow + 1) * h};
            }));
        for (auto& s : TypeOnKeys(digits)) steps.push_back(s);
        steps.push_back([this, ok] {
            RECT bar = Dialog()->m_softKeyRect;
            input.Tap(ok ? bar.left + 10 : bar.right - 10, (bar.top + bar.bottom) / 2);
        });
        return steps;
    }
    void RunSteps(std::vector<std::function<void()>> steps) {
        // Back is appended so the page closes and the row command returns.
        steps.push_back(Back());
        for (auto& s : steps) Script::Run({s});
        clock.SetReadStep(5);  // the page slides in
        Ruleboard().pageList.Select(1, TRUE);
        SendMessageW(page->window, WM_COMMAND, kMainRowCommand, 0);
        EXPECT_TRUE(Script::Done()) << "every step ran";
        Script::Stop();
    }
    std::function<void()> Back() {
        return [this] {
            CBlockListPage* p = BlockPage();
            ASSERT_NE(p, nullptr);
            RECT bar = p->m_softKeyRect;
            input.Tap(bar.left + 10, (bar.top + bar.bottom) / 2);
        };
    }
    // A step noting the rows, the list's rectangle and whether it is the page's own.
    std::function<void()> Note(std::vector<std::string>& rows) {
        // Only the row texts are noted, and the vector must outlive the run.
        return [&rows] { rows = ListRowTexts(); };
    }
    std::function<void()> CheckPlaced(const char* when) {
        return [when] {
            SCOPED_TRACE(when);
            CBlockListPage* p = BlockPage();
            ASSERT_NE(p, nullptr);
            RECT c = p->m_contentRect;
            // The list fills the content less one icon height, which the three buttons take.
            c.bottom -= GetSystemMetrics(SM_CYICON);
            EXPECT_TRUE(Same(Ruleboard().pageList.m_listRect, c)) << "the list is back above the buttons";
            for (CQorButton* b : {&p->newButton, &p->contactButton, &p->removeButton}) {
                POINT at = Centre(b->m_rect);
                // Each button is pressed at its centre, then slid off and released at (-1, -1), so
                // none of them posts its command.
                EXPECT_EQ(p->OnLButtonDown(p->window, at), 1);
                EXPECT_EQ(b->m_pressed, 1) << AsciiText(b->m_caption) << " takes the pen";
                b->OnPenMove(POINT{-1, -1});  // slid off: nothing posted
                p->OnLButtonUp(p->window, POINT{-1, -1});
            }
        };
    }
};

}  // namespace

TEST_F(BlockListPage, RowsAreTheFilesEntriesSortedWithEmptyTextsFirst) {
    // Empty texts come out as " " rows and sort first; "A" precedes "a", and the kinds play no
    // part in the order.
    Write({Entry(1, u"b"), Entry(1, u""), Entry(3, u"A"), Entry(0, u"a", 77), Entry(2, u"")});
    Open(240, 320);
    std::vector<std::string> rows;
    RunSteps({Note(rows)});
    EXPECT_EQ(rows, (std::vector<std::string>{" ", " ", "A", "a", "b"}));
    // The order is one the sort can trust: equal for two empties and two absent entries.
    BlockEntry empty = Entry(1, u""), a = Entry(1, u"a"), b = Entry(1, u"b");
    // Items built by hand, each pointing at an entry through userValue, so the comparer can be
    // called outside the list.
    QorListItem items[4] = {};
    items[0].userValue = reinterpret_cast<LONG_PTR>(&empty);
    items[1].userValue = reinterpret_cast<LONG_PTR>(&a);
    items[2].userValue = reinterpret_cast<LONG_PTR>(&b);
    // Slot 3 holds an item with no entry and slot 4 a null item; both sort first and are equal to
    // each other and to an empty text.
    QorListItem* slots[5] = {&items[0], &items[1], &items[2], &items[3], nullptr};  // 3: no entry; 4: no item
    struct Case {
        int x, y, sign;
    } const cases[] = {{0, 0, 0}, {0, 1, -1}, {1, 0, 1}, {1, 2, -1}, {2, 1, 1}, {1, 1, 0},
                       {3, 0, 0}, {3, 1, -1}, {1, 3, 1}, {4, 3, 0},  {4, 0, 0}, {2, 4, 1}};
    for (const Case& c : cases) {
        int r = CBlockListPage::CompareItems(&slots[c.x], &slots[c.y]);
        // Only the sign of the result is compared.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.x << " vs " << c.y;
    }
}

TEST_F(BlockListPage, ANumberAddedIsInTheFileOnceAndRefusalsBeep) {
    Open(240, 320);
    // Counter and beeps are taken after the page opens, as the base.
    DWORD counter = Counter();
    size_t beeps = BeepCount();
    std::vector<std::string> afterAdd, afterDuplicate, afterPrefixes;
    // In turn: a full number, the same number again, two starts-with entries without enough
    // digits, and a full-number entry that is cancelled.
    auto steps = AddNumberSteps(0, "14255550123");
    steps.push_back(Note(afterAdd));
    steps.push_back(CheckPlaced("after Ok"));
    for (auto& s : AddNumberSteps(0, "14255550123")) steps.push_back(s);
    steps.push_back(Note(afterDuplicate));
    for (auto& s : AddNumberSteps(1, "")) steps.push_back(s);
    for (auto& s : AddNumberSteps(1, "1")) steps.push_back(s);
    for (auto& s : AddNumberSteps(0, "425", false)) steps.push_back(s);
    steps.push_back(Note(afterPrefixes));
    steps.push_back(CheckPlaced("after Cancel"));
    RunSteps(steps);
    EXPECT_EQ(afterAdd, (std::vector<std::string>{"+1 (425) 555-0123"}));
    EXPECT_EQ(afterDuplicate, afterAdd) << "a duplicate adds no row";
    EXPECT_EQ(afterPrefixes, afterAdd) << "a prefix without digits blocks nobody and is not added";
    EXPECT_EQ(FileTexts(), (std::vector<std::string>{"+1 (425) 555-0123"}));
    // One save, as the counter shows: the refusals and the Cancel wrote nothing.
    EXPECT_EQ(Counter(), (counter + 1) & 15) << "one save";
    EXPECT_EQ(BeepCount(), beeps + 3) << "the duplicate, \"\" and \"1\"";
}

TEST_F(BlockListPage, ContactsAreAddedByNameLastNameFirstOnce) {
    Open(240, 320);
    // A named contact and one with only a number.
    LONG ann = Contact(u"Ann", u"Smith", u"+14255550111");
    LONG nameless = Contact(nullptr, nullptr, u"+14255550112");
    ASSERT_NE(ann, 0);
    ASSERT_NE(nameless, 0);
    Write({Entry(1, u"555-0123")});
    size_t beeps = BeepCount();
    std::vector<std::string> rows;
    int selected = -1;
    RunSteps({Do([&] {
        CBlockListPage* p = BlockPage();
        p->AddContactByOid(nameless);
        EXPECT_EQ(BeepCount(), beeps) << "a contact without a name adds nothing, silently";
        p->AddContactByOid(ann);
        p->AddContactByOid(ann);
        // An oid with no contact behind it: it adds no row and, as the beep count shows, no beep.
        p->AddContactByOid(ann + 1000);
        rows = ListRowTexts();
        // The added contact's row is selected.
        selected = Ruleboard().pageList.m_selected;
    })});
    EXPECT_EQ(rows, (std::vector<std::string>{"555-0123", "Smith, Ann"})) << "the contact at the end";
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(BeepCount(), beeps + 1) << "the same contact twice";
    EXPECT_EQ(FileTexts(), (std::vector<std::string>{"555-0123", "Smith, Ann"}));
    std::string bytes = PhoneFileBytes(kFile);
    BlockEntry saved;
    // The second record is the contact's: it keeps the contact kind and the oid, not only the
    // name.
    std::memcpy(&saved, bytes.data() + sizeof(BlockEntry), sizeof saved);
    EXPECT_EQ(saved.kind, DWORD(BlockEntryContact));
    EXPECT_EQ(saved.contactOid, ann);
}

TEST_F(BlockListPage, RemovingTakesTheSelectedRowAndSelectsTheNearest) {
    Write({Entry(1, u"a"), Entry(1, u"b"), Entry(1, u"c")});
    Open(240, 320);
    DWORD counter = Counter();
    std::vector<std::string> rows;
    int selected = -1;
    RunSteps({Do([&] {
                  CBlockListPage* p = BlockPage();
                  // Row 2, "c", is removed through the page's message; the next step sees the rows
                  // that are left.
                  Ruleboard().pageList.Select(2, TRUE);
                  PostMessageW(p->window, kRemoveEntryMessage, 0, 0);
              }),
              Do([&] {
                  rows = ListRowTexts();
                  selected = Ruleboard().pageList.m_selected;
                  // Two more removals empty the list; the third finds no row, so the counter grows
                  // by the three saves only.
                  BlockPage()->RemoveSelected();
                  BlockPage()->RemoveSelected();
                  BlockPage()->RemoveSelected();  // from the empty list: nothing
              })});
    EXPECT_EQ(rows, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(selected, 1) << "the new last row";
    EXPECT_EQ(FileTexts(), std::vector<std::string>{});
    EXPECT_EQ(Counter(), (counter + 3) & 15);
}

TEST_F(BlockListPage, AFailedSaveKeepsFileCounterAndRows) {
    Write({Entry(1, u"a"), Entry(1, u"b")});
    Open(240, 320);
    DWORD counter = Counter();
    // The bytes before any step, to show the file is left untouched.
    std::string before = PhoneFileBytes(kFile);
    size_t beeps = BeepCount();
    std::vector<std::string> afterAdd, afterRemove;
    // Writes to the block list fail while the steps run, and are allowed again after the removal.
    auto steps = std::vector<std::function<void()>>{Do([&] { device.FailWrites(u"\\windows\\vesk_blocklist", 100); })};
    for (auto& s : AddNumberSteps(0, "5550123")) steps.push_back(s);
    steps.push_back(Note(afterAdd));
    steps.push_back(Do([&] {
        BlockPage()->RemoveSelected();
        afterRemove = ListRowTexts();
        device.ClearFileFaults();
    }));
    RunSteps(steps);
    // The add whose save failed shows no new row.
    EXPECT_EQ(afterAdd, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(afterRemove, afterAdd) << "the row of an entry still in the file stays";
    EXPECT_EQ(PhoneFileBytes(kFile), before);
    EXPECT_EQ(Counter(), counter);
    // One beep for the failed add and one for the failed removal.
    EXPECT_EQ(BeepCount(), beeps + 2);
}

// A file of 10,001 entries: the page shows the first 10,000; "+ New" and "+ Contact" say the list
// is full, in a box of its own, before anything is typed or picked, and change nothing; a removal
// makes room for the next number.
TEST_F(BlockListPage, AFileOfTooManyEntriesShowsItsFirstAndAFullListSaysSoAtEveryAdd) {
    std::vector<BlockEntry> entries;
    // kQorMaxRecordFileRecords + 1 entries, numbered from 0000000, so the last is the one past the
    // most.
    for (int n = 0; n <= kQorMaxRecordFileRecords; ++n) {
        WCHAR text[32];
        CQorStringHelper::Format(text, 32, u"%07d", n);
        entries.push_back(Entry(1, text));
    }
    Write(entries);
    // Taken before the page opens, so later bytes show whether the page rewrote anything.
    const std::string before = PhoneFileBytes(kFile);
    Open(240, 320);
    DWORD counter = Counter();
    size_t beeps = BeepCount();
    std::vector<std::string> rows, notices, afterRefusals;
    std::string bytesAfterRefusals;
    DWORD counterAfterRefusals = 0;
    // A contact for the add that goes straight to AddContactByOid rather than through the picker.
    LONG ann = Contact(u"Ann", u"Lee", u"5550199");
    // Records the text of the box in front, keeps a picture of the first box, and closes each box
    // with its left key.
    auto noteNotice = [&] {
        CQuestionBox* box = FrontPage<CQuestionBox>();
        notices.push_back(box ? AsciiText(box->m_text) : "(no box)");
        if (box && notices.size() == 1) SaveScreen(kShots + "/ruleboard_blocklist_full.png");
        if (box) box->OnLeftSoftKey();
    };
    auto steps = std::vector<std::function<void()>>{
        Note(rows), TapAt([] { return BlockPage()->newButton.m_rect; }), noteNotice,
        TapAt([] { return BlockPage()->contactButton.m_rect; }), noteNotice,
        // A contact picked all the same (the list filled up meanwhile) meets the same box.
        Do([&] { BlockPage()->AddContactByOid(ann); }), noteNotice, Do([&] {
            afterRefusals = ListRowTexts();
            bytesAfterRefusals = PhoneFileBytes(kFile);
            counterAfterRefusals = Counter();
            // Frees a row: row 0, "0000000", is removed, and a number is then added through the
            // dialog.
            Ruleboard().pageList.Select(0, TRUE);
            BlockPage()->RemoveSelected();
        })};
    for (auto& s : AddNumberSteps(0, "5550123")) steps.push_back(s);
    RunSteps(steps);
    // The page loads exactly the most records.
    ASSERT_EQ(rows.size(), size_t(kQorMaxRecordFileRecords));
    EXPECT_EQ(rows.front(), "0000000");
    EXPECT_EQ(rows.back(), "0009999") << "the entry past the most is not shown";
    // Each add met the box in front of the page (the keypad or the contacts never opened).
    const std::string full = "The block list is full. Remove an entry to add a new one.";
    EXPECT_EQ(notices, (std::vector<std::string>{full, full, full}));
    EXPECT_EQ(afterRefusals, rows);
    EXPECT_TRUE(bytesAfterRefusals == before) << "nothing already stored is lost or rewritten";
    EXPECT_EQ(counterAfterRefusals, counter);
    EXPECT_EQ(BeepCount(), beeps) << "the box says it, no beep";
    // The removal and the add each saved; the file holds what the page showed, less one, plus one,
    // and behind it the entry the page never loaded, kept as it was.
    std::vector<std::string> texts = FileTexts();
    ASSERT_EQ(texts.size(), size_t(kQorMaxRecordFileRecords) + 1);
    // After the removal and the add, the first shown entry is gone, the new number follows the
    // 9,999 kept, and the unloaded entry stays last.
    EXPECT_EQ(texts.front(), "0000001");
    EXPECT_EQ(texts[kQorMaxRecordFileRecords - 1], "555-0123");
    EXPECT_EQ(texts.back(), "0010000");
    // Two saves: the removal and the add.
    EXPECT_EQ(Counter(), (counter + 2) & 15);
}

namespace {

class Pickers : public BlockListPage {
protected:
    // A contact named "Cat" carrying the given categories, or 0 when there is no session.
    LONG WithCategories(const char16_t* categories) {
        CPoomSession* session = CPoomSession::Instance();
        if (!session || !session->Application()) return 0;
        return SaveContact(session->Application(),
                           {{&IContact::put_FirstName, u"Cat"}, {&IContact::put_Categories, categories}});
    }
    struct Picked {
        INT_PTR result = 0;
        std::vector<std::string> rows;
        std::u16string name;
    };
    Picked RunPicker(std::function<void()> choose) {
        Picked out;
        // The first step notes the picker's rows; the second makes the choice that ends it.
        Script::Run({[&out] { out.rows = ListRowTexts(); }, choose});
        CCategoryPicker picker;
        // The picker runs over the main page, not from the block-list page.
        out.result = picker.RunModal(page->window, Instance(), FALSE);
        out.name = picker.result;
        EXPECT_TRUE(Script::Done());
        Script::Stop();
        return out;
    }
    std::function<void()> Ok() {
        return [this] {
            RECT bar = FrontPage<CCategoryPicker>()->m_softKeyRect;
            input.Tap(bar.left + 10, (bar.top + bar.bottom) / 2);
        };
    }
};

}  // namespace

TEST_F(Pickers, CategoriesAreTheFoldersNamesTrimmedSortedAndHandedOverWhole) {
    // 200 x characters, to show that a long name is neither cut nor lost.
    std::u16string longName(200, u'x');
    // Names are trimmed and sorted, with empty pieces skipped; a list of only blanks and commas,
    // or no contacts at all, gives no rows.
    struct Case {
        const char* name;
        std::vector<std::u16string> contacts;
        std::vector<std::string> rows;
    } const cases[] = {
        {"trimmed, sorted, the empty piece skipped", {u"Work, Family,,Golf "}, {"Family", "Golf", "Work"}},
        {"only blanks and commas", {u" , ,,  ,"}, {}},
        {"no categories", {}, {}},
        {"a 200-character name", {longName + u", Golf"}, {"Golf", std::string(200, 'x')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // TempDevice gives each case fresh contacts, and the shutdown makes the session reopen on
        // that device.
        TempDevice fresh;  // each case its own contacts
        CPoomSession::Shutdown();
        Open(240, 320);
        for (const auto& categories : c.contacts) ASSERT_NE(WithCategories(categories.c_str()), 0);
        Picked ok = RunPicker(Ok());
        EXPECT_EQ(ok.rows, c.rows);
        // Ok with rows ends with 1; with no rows it ends with 2.
        EXPECT_EQ(ok.result, c.rows.empty() ? 2 : 1);
        if (c.rows.empty()) {
            EXPECT_TRUE(ok.name.empty()) << "Ok without rows leaves the result empty";
        }
        if (!c.rows.empty()) {
            // The last row, tapped: the picker ends at once with its whole name.
            Picked tapped = RunPicker(TapRow(int(c.rows.size()) - 1));
            EXPECT_EQ(tapped.result, 1);
            EXPECT_EQ(AsciiText(tapped.name.c_str()), c.rows.back());
        }
        page->CQorWnd::Destroy();
        page.reset();
        // Shut again so the next case's session opens on its own device.
        CPoomSession::Shutdown();
    }
}

TEST_F(Pickers, AFolderListLongerThan255CharactersIsCutThere) {
    Open(240, 320);
    // Twenty-six names of nine letters: "Aaaaaaaaa" to "Zzzzzzzzz", 284 characters with their commas.
    std::u16string all;
    for (char16_t c = u'A'; c <= u'Z'; ++c) {
        if (!all.empty()) all += u",";
        all += c;
        // c + 32 is the lower-case letter in this range, for example 'A' + 32 = 'a'.
        all += std::u16string(8, char16_t(c + 32));
    }
    ASSERT_NE(WithCategories(all.c_str()), 0);
    Picked picked = RunPicker(Ok());
    // The folder joins the names with ", ": 255 characters hold 23 names and two letters of the
    // twenty-fourth.
    ASSERT_EQ(picked.rows.size(), 24u);
    // Each name with its ", " takes 11 characters: 23 of them take 253, which leaves two letters
    // of "Xxxxxxxxx".
    EXPECT_EQ(picked.rows[0], "Aaaaaaaaa");
    EXPECT_EQ(picked.rows[22], "Wwwwwwwww");
    EXPECT_EQ(picked.rows[23], "Xx");
}

TEST_F(Pickers, CategoryNamesSortByCodeUnitsWithEmptyTextsFirst) {
    // By code units, "" < "A" < "B" < "a" < "b", and a null text equals an empty one.
    const WCHAR* texts[] = {u"b", u"B", u"a", u"A", u"", nullptr};
    QorListItem items[6] = {};
    for (int n = 0; n < 6; ++n) items[n].text = const_cast<WCHAR*>(texts[n]);
    QorListItem* slots[6] = {&items[0], &items[1], &items[2], &items[3], &items[4], &items[5]};
    // Indices into texts: 3 is "A", 1 is "B", 2 is "a", 0 is "b", 4 is "" and 5 is null.
    struct Case {
        int x, y, sign;
    } const cases[] = {{3, 1, -1}, {1, 2, -1}, {2, 0, -1}, {0, 0, 0}, {4, 3, -1}, {3, 4, 1}, {4, 5, 0}, {5, 4, 0}};
    for (const Case& c : cases) {
        int r = CCategoryPicker::CompareItems(&slots[c.x], &slots[c.y]);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.x << " vs " << c.y;
    }
}

TEST_F(Pickers, AFailingReadShowsNoCategories) {
    CPoomSession::Shutdown();
    // With a broken contacts store, the picker shows no rows, and Ok ends it with 2 and no name.
    BreakContactsStore();
    Open(240, 320);
    Picked picked = RunPicker(Ok());
    EXPECT_TRUE(picked.rows.empty());
    EXPECT_EQ(picked.result, 2);
    EXPECT_TRUE(picked.name.empty());
}

TEST_F(Pickers, SelectContactRunsInTheSchemesPicturesAndOkOnNoContactAddsNothing) {
    // Colour scheme 2 is set in the contacts key before the page opens, so the picker's remapped
    // picture ids differ from the plain ones.
    ASSERT_EQ(QorRegWriteDword(kQorContactsKey, u"ColorScheme", 2), S_OK);
    Open(240, 320);
    UINT glyphs = 0, skin = 0;
    // While the picker is in front, this step notes the list's picture ids and then taps Ok.
    auto okOnSelect = [this, &glyphs, &skin] {
        CSelectContactPage* picker = FrontPage<CSelectContactPage>();
        ASSERT_NE(picker, nullptr);
        // The Select Contact page draws in the shared contact list, not in the program's page
        // list.
        glyphs = sharedContactList.m_glyphStripId;
        skin = sharedContactList.m_selectionSkinId;
        RECT bar = picker->m_softKeyRect;
        input.Tap(bar.left + 10, (bar.top + bar.bottom) / 2);
    };
    // First with no contacts at all, so Ok has no row to add.
    RunSteps(
        {TapAt([] { return BlockPage()->contactButton.m_rect; }), okOnSelect, CheckPlaced("after Select Contact")});
    EXPECT_EQ(glyphs, RemapThemeResource(144));
    EXPECT_EQ(skin, RemapThemeResource(146));
    EXPECT_EQ(glyphs, 144u + 14u) << "the Orange scheme's strip";
    EXPECT_FALSE(PhoneFileExists(kFile)) << "nothing added";
    // With a contact, the row tapped on the page is added under the name the page showed.
    LONG oid = Contact(u"Ann", u"Smith", u"+14255550111");
    ASSERT_NE(oid, 0);
    RunSteps({TapAt([] { return BlockPage()->contactButton.m_rect; }), okOnSelect, CheckPlaced("after a contact")});
    EXPECT_EQ(FileTexts(), (std::vector<std::string>{"Smith, Ann"}));
}

TEST_F(Pickers, TheScreensAsAPersonSeesThem) {
    std::filesystem::create_directories(kShots);
    // Contacts are made only in the first round: the loop keeps one device, so later rounds would
    // add them again.
    bool contactsMade = false;
    for (auto [width, height] : {std::pair{240, 320}, {480, 640}})
        for (int scheme : {0, 3}) {
            SCOPED_TRACE(::testing::Message() << width << " scheme " << scheme);
            // The file is removed on the host side, so each round starts with an empty page.
            std::filesystem::remove(device.HostPath(kFile));
            ASSERT_EQ(QorRegWriteDword(kQorContactsKey, u"ColorScheme", DWORD(scheme)), S_OK);
            Open(width, height);
            RemakeListFonts({&Ruleboard().pageList, &sharedContactList});
            if (!contactsMade) {
                ASSERT_NE(Contact(u"Ann", u"Smith", u"+14255550111"), 0);
                ASSERT_NE(Contact(u"Bert", u"Jones", u"+14255550112"), 0);
                ASSERT_NE(WithCategories(u"Work, Family, Golf"), 0);
                contactsMade = true;
            }
            std::string size = "_scheme" + std::to_string(scheme) + "_" + std::to_string(width) + "x" +
                               std::to_string(height) + ".png";
            // Back alone on the page; Ok and Cancel on the dialog and the pickers.
            const PageInk back{true, true, false}, okCancel{};
            // Each shot is a step that saves the front page under a name made of what it shows,
            // the scheme and the size.
            auto shot = [size](const char* what, PageInk ink, bool rows = false) {
                return [size, what, ink, rows] { ShotOfFrontPage(kShots + "/ruleboard_" + what + size, ink, rows); };
            };
            auto type = [](const char* digits) {
                return [digits] {
                    // AppendDigit is called directly, one digit at a time, without taps.
                    for (const char* c = digits; *c; ++c) Dialog()->AppendDigit(*c - '0');
                };
            };
            std::vector<std::function<void()>> steps = {
                shot("blocklist_empty", back),
                Do([] {
                    WriteRecords(kFile, std::vector<BlockEntry>{
                                            Entry(1, u"+1 (425) 555-0123"), Entry(3, u"#'s with area code: (206)"),
                                            Entry(2, u"#'s beginning with: +1 (800"), Entry(0, u"Smith, Ann", 1234)});
                    // The page is filled again so the entries just written show.
                    BlockPage()->Fill();
                }),
                shot("blocklist_entries", back, true),
                Do([] {
                    // The page's three buttons, each with its caption.
                    auto screen = ScreenPicture();
                    ASSERT_TRUE(screen);
                    for (const CQorButton* b : {&BlockPage()->newButton, &BlockPage()->contactButton,
                                                &BlockPage()->removeButton})
                        EXPECT_TRUE(HoldsText(*screen, b->m_rect)) << AsciiText(b->m_caption);
                }),
                TapAt([] { return BlockPage()->newButton.m_rect; }),
                type("14255550123"),
                shot("addnumber_full", okCancel, true),
                Do([] {
                    Ruleboard().pageList.Select(1, TRUE);
                    // SelectMode switches to the row selected just before, as a tap on that row
                    // would.
                    Dialog()->SelectMode();
                }),
                type("1425555"),
                shot("addnumber_startswith", okCancel, true),
                Do([] {
                    Ruleboard().pageList.Select(2, TRUE);
                    Dialog()->SelectMode();
                }),
                type("425"),
                shot("addnumber_areacode", okCancel, true),
                Do([] { Dialog()->OnRightSoftKey(); }),
                TapAt([] { return BlockPage()->contactButton.m_rect; }),
                shot("selectcontact", okCancel),
                Do([] { FrontPage<CSelectContactPage>()->OnRightSoftKey(); }),
            };
            // Each screen is closed with its right soft key, Cancel, so nothing is added.
            RunSteps(steps);
            // The category picker runs on its own over the main page, once the block-list page has
            // closed.
            auto pickerShot = shot("categorypicker", okCancel);
            Picked picked = RunPicker([pickerShot] {
                pickerShot();
                FrontPage<CCategoryPicker>()->OnRightSoftKey();
            });
            // The rows come from the one contact with categories, sorted.
            EXPECT_EQ(picked.rows, (std::vector<std::string>{"Family", "Golf", "Work"}));
            page->CQorWnd::Destroy();
            page.reset();
        }
}
