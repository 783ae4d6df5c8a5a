// The More Info page: its rows for the contact's fields, sized so every wrapped line shows (under
// the test kit's font of fixed metrics), the header, a tap copying a field to the clipboard with
// its message, a clipboard that cannot be opened, and pictures of the page.
#include "contacts/moreinfopage.h"

#include <hostce/kernel.h>
#include <pixels.h>
#include <testfont.h>

#include <filesystem>

#include "contacts/tests/cardfixture.h"
#include "contacts/tests/drawnpage.h"
#include "framework/qortheme.h"
#include "framework/questionbox.h"

namespace contactstest {
namespace {

using hostce::test::kTestFontAdvance;
using hostce::test::kTestFontHeight;

// Returns "<closed>" when the clipboard cannot be opened (another window holds it) and an empty
// string when it has no Unicode text. Otherwise the handle is read directly as the characters, and
// the clipboard is closed before returning so the page under test can open it again.
std::u16string ClipboardText() {
    if (!OpenClipboard(nullptr)) return u"<closed>";
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    std::u16string text = data ? static_cast<const WCHAR*>(data) : u"";
    CloseClipboard();
    return text;
}

// SetUp starts the program at the default screen, so a test that needs another size must call Stop
// before Screen, as Screenshots does.
class MoreInfoTest : public CardFixture {
protected:
    void SetUp() override {
        CardFixture::SetUp();
        Start();
    }
    // One list row reduced to the kind its item's data points to and its pixel height. A separator
    // becomes {-1, 0}, so an expected page can be written as a literal vector and compared with
    // the defaulted ==.
    struct Row {
        int kind;  // -1 for a separator
        int height;
        bool operator==(const Row&) const = default;
    };
    // Reads listWindowList in display order. It is the list the running page fills, so this is
    // only meaningful from a step run while the page is up.
    std::vector<Row> Rows() {
        std::vector<Row> rows;
        for (int i = 0; i < listWindowList.GetCount(); ++i) {
            QorListItem* item = listWindowList.GetItem(i);
            if (item->kind == QorListItem::Separator)
                rows.push_back({-1, 0});
            else
                rows.push_back({*static_cast<int32_t*>(item->data), item->height});
        }
        return rows;
    }
};

// The page's font swapped for the test kit's, so lines are counted and drawn in known metrics.
class BoxFontPage : public CMoreInfoPage {
public:
    BoxFontPage() {
        // The test font is installed before the title font is recreated, so that QorCreateFont
        // finds the face. TextWidth and every wrapped-line count then use kTestFontAdvance and
        // kTestFontHeight.
        hostce::test::InstallTestFont();
        QorDeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&m_titleFont));
        m_titleFont = QorCreateFont(kTestFontHeight, 400, FALSE, hostce::test::kTestFontFace, 0, 0, FALSE);
    }
};

TEST_F(MoreInfoTest, EveryFieldGetsARowTallEnoughForAllItsLines) {
    // The vertical padding above and below a row's text; with a 32-pixel icon pad is 3, so
    // height(2) is 6 plus two font heights.
    const int pad = GetSystemMetrics(SM_CXICON) * 3 / 32;
    auto height = [&](int lines) { return 2 * pad + lines * kTestFontHeight; };
    int width = BoxFontPage().TextWidth();
    // Words of five characters: this many fit one line of the rows' width.
    const int perLine = (width + kTestFontAdvance) / (6 * kTestFontAdvance);
    auto words = [](int count) {
        std::u16string text;
        for (int i = 0; i < count; ++i) text += i ? u" AAAAA" : u"AAAAA";
        return text;
    };
    // Forty short lines joined by newlines, so the note's row must hold the label's line plus
    // forty value lines, that is height(41).
    std::u16string fortyLines;
    for (int i = 0; i < 40; ++i) fortyLines += i ? u"\nline" : u"line";
    struct Case {
        const char* what;
        std::vector<ContactField> fields;
        std::vector<Row> rows;
    };
    const std::u16string twoLines = words(2 * perLine), oneLine = words(perLine);
    // A job title alone yields no rows at all. Each field that does show is followed by a
    // separator. The "all in order" case shows the page orders rows by kind (22, 24, 20, 25, 23,
    // 26), not by the order the fields were set. Short category and department values stay on the
    // label's line (height(1)), while the others add lines below it.
    const Case cases[] = {
        {"job title alone", {{&IContact::put_JobTitle, u"Chief"}}, {}},
        {"one-line note", {{&IContact::put_Body, u"Call after six"}}, {{26, height(2)}, {-1, 0}}},
        {"note of 40 lines", {{&IContact::put_Body, fortyLines.c_str()}}, {{26, height(41)}, {-1, 0}}},
        {"two-line address",
         {{&IContact::put_HomeAddressStreet, u"1 Main St"}, {&IContact::put_HomeAddressCity, u"Springfield"}},
         {{24, height(3)}, {-1, 0}}},
        {"wrapped department and web page",
         {{&IContact::put_Department, twoLines.c_str()}, {&IContact::put_WebPage, oneLine.c_str()}},
         {{20, height(2)}, {-1, 0}, {23, height(2)}, {-1, 0}}},
        {"all in order",
         {{&IContact::put_Body, u"n"},
          {&IContact::put_WebPage, u"w"},
          {&IContact::put_BusinessAddressStreet, u"b"},
          {&IContact::put_Department, u"d"},
          {&IContact::put_HomeAddressStreet, u"h"},
          {&IContact::put_Categories, u"c"}},
         {{22, height(1)}, {-1, 0}, {24, height(2)}, {-1, 0}, {20, height(1)}, {-1, 0}, {25, height(2)}, {-1, 0},
          {23, height(2)}, {-1, 0}, {26, height(2)}, {-1, 0}}},
    };
    for (const Case& c : cases) {
        // A fresh contact per case, so fields from earlier cases never leak into the next one's
        // rows.
        LONG oid = Add({{&IContact::put_LastName, u"Info"}});
        for (const ContactField& f : c.fields) Change(oid, f.put, f.value);
        BoxFontPage page;
        std::vector<Row> rows;
        // The rows are captured from inside the page's run; after RunListPage returns the page has
        // ended and the list no longer describes it.
        RunListPage(page, oid, {PageUp(page), [&] {
                                    rows = Rows();
                                    return true;
                                }});
        EXPECT_EQ(rows, c.rows) << c.what;
    }
    // A birthday alone: one row on one line.
    LONG born = Add({{&IContact::put_LastName, u"Born"}});
    // The birthday is set through the contact object itself, then saved. Both interfaces are
    // released so the session holds no extra references.
    IDispatch* item = nullptr;
    ASSERT_EQ(Session()->Application()->GetItemFromOid(born, &item), S_OK);
    IContact* contact = nullptr;
    item->QueryInterface(IID_IContact, reinterpret_cast<void**>(&contact));
    contact->put_Birthday(30000.0);
    contact->Save();
    contact->Release();
    item->Release();
    BoxFontPage page;
    std::vector<Row> rows;
    RunListPage(page, born, {PageUp(page), [&] {
                                 rows = Rows();
                                 return true;
                             }});
    // Kind 18 is the birthday: one line, with its separator, and the page keeps a non-null
    // m_birthday for it.
    EXPECT_EQ(rows, (std::vector<Row>{{18, height(1)}, {-1, 0}}));
    EXPECT_NE(page.m_birthday, nullptr);
}

TEST_F(MoreInfoTest, ATapCopiesTheFieldAndSaysSoOnlyWhenTheCopyTookPlace) {
    LONG oid = Add({{&IContact::put_LastName, u"Copy"},
                    {&IContact::put_Categories, u"Family"},
                    {&IContact::put_Department, u"Sales"},
                    {&IContact::put_WebPage, u"http://example.org/ann"},
                    {&IContact::put_HomeAddressStreet, u"1 Main St"},
                    {&IContact::put_BusinessAddressCity, u"Redmond"},
                    {&IContact::put_Body, u"Likes tea"}});
    // The kind of the row tapped, the text the clipboard must then hold, and the notice the page
    // must show. Cases follow the page's row order.
    struct Case {
        int kind;
        std::u16string text, message;
    };
    const Case cases[] = {
        {22, u"Family", u"Category text copied to the clipboard"},
        {24, u"1 Main St", u"Home address text copied to the clipboard"},
        {20, u"Sales", u"Department text copied to the clipboard"},
        {25, u"Redmond", u"Business address text copied to the clipboard"},
        {23, u"http://example.org/ann", u"Webpage text copied to the clipboard"},
        {26, u"Likes tea", u"Notes text copied to the clipboard"},
    };
    CMoreInfoPage page;
    std::vector<Step> script{PageUp(page)};
    std::vector<std::u16string> messages, copied;
    // The step selects every owner-drawn row of the kind and posts the row command rather than
    // sending it. The copy and its question box therefore run in the page's loop after the step
    // has returned, and the next step can wait for the box.
    auto tapRowOf = [&page](int kind) {
        return [&page, kind] {
            for (int i = 0; i < listWindowList.GetCount(); ++i) {
                QorListItem* item = listWindowList.GetItem(i);
                if (item->kind == QorListItem::OwnerDrawn && *static_cast<int32_t*>(item->data) == kind) {
                    listWindowList.Select(i, TRUE);
                    PostMessageW(page.window, WM_COMMAND, kListWindowRowCommand, 0);
                }
            }
            return true;
        };
    };
    for (const Case& c : cases) {
        script.push_back(tapRowOf(c.kind));
        // Retried each tick until a question box is in front. It then records the notice and the
        // clipboard at that moment, and dismisses the box with F1 so the page returns.
        script.push_back([&] {
            CQuestionBox* box = Front<CQuestionBox>();
            if (!box) return false;
            messages.push_back(box->m_text);
            copied.push_back(ClipboardText());
            SendMessageW(box->window, WM_KEYUP, VK_F1, 0);
            return true;
        });
        // Waits for the page to be in front again, so the next tap reaches the page and not the
        // closing box.
        script.push_back(WaitFor<CMoreInfoPage>());
    }
    // Another window holds the clipboard: no copy, no message, the beep.
    size_t beeps = boxes.Beeps().size();
    bool boxShown = true;
    // Opening the clipboard for the main window makes the page's own OpenClipboard fail during the
    // next tap.
    script.push_back([&] { return OpenClipboard(main->window) != FALSE; });
    script.push_back(tapRowOf(22));
    // The box is checked before the clipboard is released, and the release lets ClipboardText read
    // it afterwards.
    script.push_back([&] {
        boxShown = Front<CQuestionBox>() != nullptr;
        CloseClipboard();
        return true;
    });
    EXPECT_EQ(RunListPage(page, oid, script), 0);
    ASSERT_EQ(messages.size(), std::size(cases));
    for (size_t i = 0; i < messages.size(); ++i) {
        EXPECT_EQ(messages[i], cases[i].message);
        EXPECT_EQ(copied[i], cases[i].text);
    }
    EXPECT_FALSE(boxShown);
    EXPECT_EQ(boxes.Beeps().size(), beeps + 1);
    // The failed copy left the notes text of the last successful case in place.
    EXPECT_EQ(ClipboardText(), u"Likes tea") << "the last copy stays";
}

// What the page's picture shows: its title, Back alone, the header's three lines beside the
// picture (name, company, job title), and each row's label at the left with its value at the
// right, on the label's line or below it.
void CheckPicture(CMoreInfoPage& page) {
    auto shown = ScreenNow();
    EXPECT_TRUE(TitleShows(*shown, page, u"More Info"));
    EXPECT_TRUE(SoftKeysShow(*shown, page, true, false));
    const RECT& header = page.m_headerRect;
    // The header right of the picture is split into three equal bands, one per text line (name,
    // company, job title).
    int left = page.m_pictureRect.right, third = (header.bottom - header.top) / 3;
    for (int line = 0; line < 3; ++line)
        EXPECT_TRUE(HoldsWhiteText(
            *shown, RECT{left, header.top + line * third, header.right, header.top + (line + 1) * third}))
            << "header line " << line;
    struct Row {
        int index;
        bool below;
    } const rows[] = {{0, false}, {2, true}, {4, false}, {6, true}, {8, true}};
    for (const Row& row : rows) {
        RECT r = RowOnScreen(listWindowList, row.index);
        // The label is looked for in the left half of the row's first line, and the value in the
        // right half of its last line. For a one-line row both areas span the full height.
        int middle = (r.left + r.right) / 2, line = (r.bottom - r.top) / (row.below ? 2 : 1);
        EXPECT_TRUE(HoldsWhiteText(*shown, RECT{r.left, r.top, middle, r.top + line})) << "label " << row.index;
        EXPECT_TRUE(HoldsWhiteText(*shown, RECT{middle, r.bottom - line, r.right, r.bottom})) << "value " << row.index;
    }
}

TEST_F(MoreInfoTest, Screenshots) {
    const std::string shots = VESK_SCREENSHOT_DIR;
    std::filesystem::create_directories(shots);
    for (auto [w, h] : {std::pair{240, 320}, std::pair{480, 640}}) {
        // SetUp already started the program, so it is stopped before the screen size changes.
        Stop();
        Screen(w, h);
        QorForgetDisplayBpp();
        // Scheme 1 files get "blue_" in their names. The scheme is set before Start so the program
        // and page draw in it from the first paint.
        for (int scheme : {0, 1}) {
            QorSetThemeIndex(scheme);
            Start();
            LONG oid = Add({{&IContact::put_FirstName, u"Ann"},
                            {&IContact::put_LastName, u"Lee"},
                            {&IContact::put_CompanyName, u"Example Corp"},
                            {&IContact::put_JobTitle, u"Engineer"},
                            {&IContact::put_Categories, u"Business"},
                            {&IContact::put_HomeAddressStreet, u"1 Main Street"},
                            {&IContact::put_HomeAddressCity, u"Springfield"},
                            {&IContact::put_HomeAddressState, u"WA"},
                            {&IContact::put_Department, u"Research"},
                            {&IContact::put_WebPage, u"http://example.org/ann"},
                            {&IContact::put_Body, u"Prefers calls after six. Likes tea, long walks and chess."}});
            CMoreInfoPage page;
            RunListPage(page, oid, {PageUp(page), [&] {
                                        // A full repaint is forced before the screen is saved, so
                                        // the picture and CheckPicture see a complete paint.
                                        InvalidateRect(page.window, nullptr, FALSE);
                                        UpdateWindow(page.window);
                                        HDC screen = GetDC(nullptr);
                                        EXPECT_TRUE(hostce::test::SavePng(
                                            screen, shots + "/contacts_moreinfo_" + (scheme ? "blue_" : "") +
                                                        std::to_string(w) + "x" + std::to_string(h) + ".png"));
                                        ReleaseDC(nullptr, screen);
                                        CheckPicture(page);
                                        return true;
                                    }});
            Stop();
        }
    }
    // Later tests expect the default scheme.
    QorSetThemeIndex(0);
}

}  // namespace
}  // namespace contactstest
