// The touch list's items, layout and drawing: item kinds and their sizes, what adding refuses,
// sorting, and pixel probes of a drawn list with a synthetic glyph strip whose eight cells are
// each one colour.
#include <gtest/gtest.h>
#include <hostce/resource.h>
#include <pixels.h>
#include <testfont.h>
#include <testpictures.h>

#include <filesystem>

#include <string>
#include <vector>

#include "framework/qordraw.h"
#include "framework/tests/listhost.h"
#include "framework/tests/picturetext.h"

using namespace hostce::test;

namespace {

// These ids name the two images that RegisterSkins builds and that Skinned hands to the list.
constexpr UINT kStripId = 3901, kSelectionId = 3902;
// Cell n of the strip is ink 'a' + n; the selection skin is ink 'S'; the host's background 'z'.
char CellInk(int cell) { return char('a' + cell); }

uint32_t Argb(char ink) {
    COLORREF c = InkColour(ink);
    // COLORREF keeps red in its low byte. This repacks it with red high and full alpha, the order
    // PngBytes is given here.
    return 0xFF000000u | GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c);
}

void RegisterSkins() {
    // The strip is 64 x 8: eight 8 x 8 cells, each filled with one ink, so any pixel names the
    // cell it came from.
    static const std::string strip = PngBytes(
        64, 8, [](int x, int) { return Argb(CellInk(x / 8)); }, true);
    static const std::string selection = PngBytes(
        9, 9, [](int, int) { return Argb('S'); }, true);
    static const HostceEmbeddedResource table[] = {
        {u"GIF", 0, nullptr, kStripId, reinterpret_cast<const unsigned char*>(strip.data()), DWORD(strip.size())},
        {u"GIF", 0, nullptr, kSelectionId, reinterpret_cast<const unsigned char*>(selection.data()),
         DWORD(selection.size())},
    };
    // SetUp runs for each test but the table is registered once. The static strings keep the bytes
    // the table points into alive for the rest of the process.
    static bool registered = false;
    if (!registered) HostceRegisterResources(table, 2);
    registered = true;
}

COLORREF AtDisplay(COLORREF c) {
    CQorSurface s;
    // Depth -1 is the same depth the drawn page uses. The colour read back is what that page
    // stores, so it can be compared with the page's pixels.
    s.CreateSize(nullptr, 1, 1, FALSE, TRUE, FALSE, -1);
    s.SetPixel(0, 0, c);
    return s.GetPixel(0, 0);
}

// How many pixels of the rectangle have the colour.
int Count(const CQorSurface& s, const RECT& r, COLORREF colour) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += s.GetPixel(x, y) == colour;
    return n;
}

class TouchListItems : public TouchListTest {
protected:
    void SetUp() override {
        TouchListTest::SetUp();
        QorForgetDisplayBpp();
        RegisterSkins();
        InstallTestFont();
    }
    void TearDown() override {
        TouchListTest::TearDown();
        QorForgetDisplayBpp();
    }
    // The list with both skins and the fixed-metrics font, in (0, 0, 200, 200) with the flags.
    void Skinned(int flags) {
        list().SetGlyphStrip(kStripId);
        list().SetSelectionSkin(kSelectionId);
        ASSERT_EQ(list().LoadSkins(host().window, GetModuleHandleW(nullptr)), S_OK);
        // The list's current font is deleted through its handle's address before the fixed-metrics
        // test font replaces it.
        QorDeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&list().m_font));
        list().m_font = QorCreateFont(kTestFontHeight, 700, TRUE, kTestFontFace, 0, 0, FALSE);
        list().SetTextColors(InkColour('N'), InkColour('T'), InkColour('H'));
        // Init is given FALSE for keeping, which empties the list, and SetRect comes after it.
        list().Init(host().window, host().window, GetModuleHandleW(nullptr), flags, FALSE);
        list().SetRect(0, 0, 200, 200);
    }
    void Draw() {
        m_page.CreateSize(nullptr, 240, 320, FALSE, TRUE, FALSE, -1);
        // Every pixel the list does not paint reads as the host's background ink 'z'.
        m_page.FillRect(RECT{0, 0, 240, 320}, InkColour('z'));
        RECT whole{0, 0, 240, 320};
        EXPECT_EQ(list().Draw(m_page, whole, whole), 1);
    }
    char At(int x, int y) { return InkOf(m_page.GetPixel(x, y)); }
    // The row's pixels (in list coordinates at offset 0) of a colour.
    int InRow(int row, COLORREF colour, int right = 192) {
        // Rows are 24 high at the 240-wide profile. The default right edge of 192 leaves out the
        // 8-pixel column beside the rows.
        return Count(m_page, RECT{0, row * 24, right, row * 24 + 24}, colour);
    }

    CQorSurface m_page;
};

}  // namespace

TEST_F(TouchListItems, EachKindHasItsHeightsAtBothProfiles) {
    for (int width : {240, 480}) {
        SCOPED_TRACE(width);
        UseScreen(width, width * 4 / 3);
        CQorTouchList list;
        list.SetDeleteCallback(&DeleteItemData);
        // The delete callback is set first, because a custom item is refused without one.
        ASSERT_EQ(list.AddCustomItem(new int(1), 1, 0, 0), S_OK);
        ASSERT_EQ(list.AddTextItem(u"text", 2, 0, 0), S_OK);
        ASSERT_EQ(list.AddSeparator(), S_OK);
        ASSERT_EQ(list.AddHeader(u"head"), S_OK);
        // The 480-wide profile doubles both the row of 24 and the separator line of 1.
        int row = width == 240 ? 24 : 48, line = width == 240 ? 1 : 2;
        std::vector<int> heights, selected;
        for (int i = 0; i < 4; ++i) {
            heights.push_back(list.GetItem(i)->height);
            selected.push_back(list.GetItem(i)->selectedHeight);
        }
        EXPECT_EQ(heights, (std::vector<int>{row, row, line, row}));
        // Only the two items that can be selected have a selected height. The separator and header
        // have 0.
        EXPECT_EQ(selected, (std::vector<int>{row, row, 0, 0}));
        EXPECT_EQ(list.TotalHeight(), 3 * row + line);
        list.SetItemHeights(30, 50);
        EXPECT_EQ(list.GetItem(2)->height, line) << "separators and headers keep theirs";
        // Row 0 is the shown selection and takes its selected height.
        EXPECT_EQ(list.TotalHeight(), 50 + 30 + line + row);
        EXPECT_EQ(list.ItemTop(3), 50 + 30 + line);
        // Index 4 is past the last item and gives -1.
        EXPECT_EQ(list.ItemTop(4), -1);
    }
}

TEST_F(TouchListItems, AddingRefusesWhatItCannotShowAndLeavesTheListUnchanged) {
    CQorTouchList& l = list();
    EXPECT_EQ(l.AddTextItem(u"", 1, 0, 0), E_INVALIDARG);
    EXPECT_EQ(l.AddTextItem(nullptr, 1, 0, 0), E_INVALIDARG);
    EXPECT_EQ(l.AddHeader(u""), E_INVALIDARG);
    EXPECT_EQ(l.AddResourceTextItem(0, GetModuleHandleW(nullptr), 1, 0, 0), E_INVALIDARG);
    EXPECT_EQ(l.AddResourceTextItem(4711, nullptr, 1, 0, 0), E_INVALIDARG);
    // Each refusal leaves the list with no items and no height.
    EXPECT_EQ(l.AddResourceTextItem(59999, GetModuleHandleW(nullptr), 1, 0, 0), E_INVALIDARG) << "no such text";
    int data = 0;
    EXPECT_EQ(l.AddCustomItem(&data, 1, 0, 0), E_INVALIDARG) << "without a delete callback";
    l.SetDeleteCallback(&DeleteItemData);
    EXPECT_EQ(l.AddCustomItem(nullptr, 1, 0, 0), E_INVALIDARG);
    EXPECT_EQ(l.GetCount(), 0);
    EXPECT_EQ(l.TotalHeight(), 0);
}

TEST_F(TouchListItems, SortByTextIgnoresCaseAndInitWithoutKeepingEmptiesTheList) {
    // Sorting ignores case, so "A" comes before "b" and "c".
    for (const char16_t* t : {u"b", u"A", u"c"}) list().AddTextItem(t, 1, 0, 0);
    list().SortByText();
    std::u16string order;
    for (int i = 0; i < 3; ++i) order += list().GetItem(i)->text;
    EXPECT_EQ(order, u"Abc");
    list().Init(host().window, host().window, GetModuleHandleW(nullptr), 0, TRUE);
    EXPECT_EQ(list().GetCount(), 3);
    list().Init(host().window, host().window, GetModuleHandleW(nullptr), 0, FALSE);
    EXPECT_EQ(list().GetCount(), 0);
}

TEST_F(TouchListItems, TheLayoutLeavesARightColumnOfOneCellForArrowsOrScrollbar) {
    struct Case {
        bool strip;
        int flags, cell;
    } cases[] = {{false, 0, 0}, {false, CQorTouchList::Arrows, 8}, {true, CQorTouchList::Scrollbar, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        if (c.strip) Skinned(c.flags);
        list().Init(host().window, host().window, GetModuleHandleW(nullptr), c.flags, FALSE);
        // The rectangle is 200 wide and 100 high at (10, 20), so it ends at x 210 and y 120.
        list().SetRect(10, 20, 200, 100);
        const CQorTouchList& l = list();
        EXPECT_EQ(l.m_itemRect.right, 210 - c.cell);
        EXPECT_EQ(l.m_itemRect.bottom, 120);
        EXPECT_EQ(l.m_upArrowRect.bottom - l.m_upArrowRect.top, c.cell);
        EXPECT_EQ(l.m_downArrowRect.top, c.cell ? 120 - c.cell : 0);
        EXPECT_EQ(l.m_trackRect.top, c.cell ? 20 + c.cell : 0);
    }
}

TEST_F(TouchListItems, ArrowsShowWhetherTheListCanMoveAndTheThumbItsOffset) {
    Skinned(CQorTouchList::Arrows | CQorTouchList::Scrollbar);
    // The thumb's travel is the track from 8 to 192 less the 8-pixel thumb, 176 pixels. At offset
    // 140 the top is 8 + 176 x 140 / 280 = 96.
    for (int i = 0; i < 20; ++i) list().AddTextItem(u"row", 1, 0, 0);  // T = 480, v = 200, M = 280
    struct Case {
        int offset;
        int upCell, downCell, thumbTop;
    } cases[] = {
        {0, 5, 2, 8},
        {140, 4, 2, 8 + ((192 - 8 - 8) * 140) / 280},
        {280, 4, 3, 192 - 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        list().ScrollTo(c.offset, TRUE);
        Draw();
        EXPECT_EQ(At(195, 3), CellInk(c.upCell));
        EXPECT_EQ(At(195, 196), CellInk(c.downCell));
        EXPECT_EQ(At(195, c.thumbTop), CellInk(7));
        EXPECT_EQ(At(195, c.thumbTop + 7), CellInk(7));
        // The pixel above the thumb is the track, except at offset 0, where the thumb touches the
        // up arrow.
        EXPECT_EQ(At(195, c.thumbTop - 1), c.thumbTop == 8 ? CellInk(c.upCell) : CellInk(6));
        EXPECT_EQ(At(195, c.thumbTop + 8), c.thumbTop == 184 ? CellInk(c.downCell) : CellInk(6));
        EXPECT_EQ(At(199, 210), 'z') << "nothing below the list";
    }
}

TEST_F(TouchListItems, AListShorterThanItsViewHasNoScrollbarAndBothArrowsDisabled) {
    Skinned(CQorTouchList::Arrows | CQorTouchList::Scrollbar);
    for (int i = 0; i < 3; ++i) list().AddTextItem(u"row", 1, 0, 0);
    Draw();
    EXPECT_EQ(At(195, 3), CellInk(5));
    EXPECT_EQ(At(195, 196), CellInk(3));
    // The column from y 8 to 192 is all background, 8 x 184 pixels, so neither track nor thumb is
    // drawn.
    EXPECT_EQ(Count(m_page, RECT{192, 8, 200, 192}, InkColour('z')), 8 * 184);
    EXPECT_EQ(At(100, 150), 'z') << "the host's background shows below the rows";
}

TEST_F(TouchListItems, TheShownSelectionHeaderSeparatorGlyphsAndTextColoursArePainted) {
    Skinned(CQorTouchList::Scrollbar | CQorTouchList::ShowSelection);
    list().AddTextItem(u"normal", 1, 0, 0);                         // row 0
    list().AddTextItem(u"chosen", 2, 0, 0);                         // row 1, selected
    list().AddTextItem(u"grey", 3, QorListItem::Disabled, 0);       // row 2
    list().AddTextItem(u"unticked", 4, QorListItem::Unchecked, 0);  // row 3
    list().AddTextItem(u"ticked", 5, QorListItem::Checked, 0);      // row 4
    list().AddHeader(u"Group");                                     // row 5
    list().AddSeparator();                                          // row 6: y 144
    list().Select(1, TRUE);
    Draw();
    std::filesystem::create_directories(VESK_SCREENSHOT_DIR);
    EXPECT_TRUE(SavePng(m_page.dc, std::string(VESK_SCREENSHOT_DIR) + "/touchlist_probe.png"));

    // The selection: behind row 1 only, narrowed by an eighth of the icon beside the scrollbar.
    EXPECT_EQ(At(0, 24), 'S');
    // The selection's last column is 187 and its bottom row 47, the last row of row 1.
    EXPECT_EQ(At(192 - 4 - 1, 47), 'S');
    EXPECT_EQ(At(192 - 4, 30), 'z');
    EXPECT_EQ(At(100, 23), 'z');
    // Text colours: normal, selected, disabled grey, the third colour for an unchecked row.
    EXPECT_GT(InRow(0, InkColour('N')), 0);
    EXPECT_GT(InRow(1, InkColour('T')), 0);
    EXPECT_EQ(InRow(1, InkColour('N')), 0);
    // The disabled grey is compared as the page stores it, since AtDisplay puts it through the
    // display depth.
    EXPECT_GT(InRow(2, AtDisplay(0x7D7D7D)), 0);
    EXPECT_GT(InRow(3, InkColour('H')), 0);
    // Selected, the unchecked row takes the selected colour: the third one would vanish on the selection.
    list().Select(3, TRUE);
    Draw();
    EXPECT_GT(InRow(3, InkColour('T')), 0);
    EXPECT_EQ(InRow(3, InkColour('H')), 0);
    list().Select(1, TRUE);
    Draw();
    // Glyphs at the left edge, centred; every text starts behind the glyph column.
    EXPECT_EQ(At(0, 3 * 24 + 8), CellInk(0));
    EXPECT_EQ(At(0, 4 * 24 + 8), CellInk(1));
    EXPECT_EQ(At(0, 4 * 24 + 7), 'z');
    // Row 0 has no glyph, yet its text does not enter the 8-pixel glyph column.
    EXPECT_EQ(Count(m_page, RECT{0, 0, 8, 24}, InkColour('N')), 0);
    // The header: the thumb cell stretched over the row, its text in black.
    EXPECT_EQ(At(1, 5 * 24 + 1), CellInk(7));
    EXPECT_EQ(At(191, 5 * 24 + 22), CellInk(7));
    EXPECT_GT(InRow(5, 0), 0);
    // The separator: grey in the middle half, fading to the background at both ends.
    int y = 6 * 24;
    COLORREF grey = AtDisplay(0x808080);
    // The grey line fills x 48 to 96 of the 192-pixel row, and x 0 is background. At x 24 the
    // colour lies between the two.
    EXPECT_EQ(m_page.GetPixel(96, y), grey);
    EXPECT_EQ(m_page.GetPixel(48, y), grey);
    EXPECT_EQ(m_page.GetPixel(0, y), InkColour('z'));
    COLORREF fading = m_page.GetPixel(24, y);
    EXPECT_NE(fading, grey);
    EXPECT_NE(fading, InkColour('z'));
    // The separator is one pixel high, so the row below it is background.
    EXPECT_EQ(At(96, y + 1), 'z');
}

TEST_F(TouchListItems, WithoutAGlyphStripAHeaderIsNotDrawnAtAll) {
    list().Init(host().window, host().window, GetModuleHandleW(nullptr), 0, FALSE);
    list().SetRect(0, 0, 200, 200);
    list().AddHeader(u"Group");
    Draw();
    // With no strip the header row's 200 x 24 pixels all stay background.
    EXPECT_EQ(Count(m_page, RECT{0, 0, 200, 24}, InkColour('z')), 200 * 24);
}

namespace {
// One entry per callback call, in the order the rows were drawn.
struct Drawn {
    std::vector<RECT> rects;
    std::vector<BOOL> selected;
};
// userData is the Drawn passed to SetDrawCallback alongside this function.
void NoteDraw(CQorSurface*, const RECT* rect, QorListItem*, BOOL selected, void* userData) {
    auto* d = static_cast<Drawn*>(userData);
    d->rects.push_back(*rect);
    d->selected.push_back(selected);
}
}  // namespace

TEST_F(TouchListItems, OwnerDrawnRowsGoToTheCallbackOnlyWhileTheyTouchTheView) {
    Skinned(CQorTouchList::ShowSelection);
    Drawn drawn;
    list().SetDeleteCallback(&DeleteItemData);
    list().SetDrawCallback(&NoteDraw, &drawn);
    for (int i = 0; i < 30; ++i) list().AddCustomItem(new int(i), 1, 0, 0);
    list().Select(5, TRUE);
    // No arrows or scrollbar are asked for, so the rects span the full 200. The selected row 5
    // keeps 24 pixels because no other selected height is set.
    list().ScrollTo(100, TRUE);  // rows 4 (96..120) to 12 (288..312) touch the view 100..300
    Draw();
    ASSERT_EQ(drawn.rects.size(), 9u);
    // Row 4 starts 4 pixels above the view, so its rect begins at -4 in view coordinates.
    EXPECT_EQ(drawn.rects[0].top, 96 - 100);
    EXPECT_EQ(drawn.rects[0].left, 0);
    EXPECT_EQ(drawn.rects[0].right, 200);
    EXPECT_EQ(drawn.selected, (std::vector<BOOL>{0, 1, 0, 0, 0, 0, 0, 0, 0}));
}

// A frame starts its rows at the first one in view: at every offset it shows exactly the pixels of
// the whole list drawn at once, rows of every height, the selected row at its own height and an
// emptied slot (which ends the rows) included.
TEST_F(TouchListItems, AFrameAtAnyOffsetShowsThePixelsOfTheWholeListAtThatPlace) {
    Skinned(CQorTouchList::ShowSelection);
    for (int i = 0; i < 60; ++i) {
        // Every ninth item from 4 is a header, and every seventh from 3 is a separator unless it
        // is a header. The rest are text, checked when i is a multiple of 5.
        if (i % 9 == 4) {
            list().AddHeader(u"Group");
        } else if (i % 7 == 3) {
            list().AddSeparator();
        } else {
            list().AddTextItem(i % 2 ? u"odd row" : u"even", i, i % 5 == 0 ? QorListItem::Checked : 0, i);
        }
    }
    // The selected item 8 is a text row and takes 40 pixels, so rows after it no longer fall on
    // multiples of 24.
    list().SetItemHeights(24, 40);
    list().Select(8, TRUE);
    list().DeleteItem(52);
    int total = list().TotalHeight();
    ASSERT_GT(total, 1000);

    CQorSurface whole;
    // The reference surface is as tall as the whole list and drawn in one pass. Each view is
    // compared with its pixels.
    ASSERT_EQ(whole.CreateSize(nullptr, 240, total, FALSE, TRUE, FALSE, -1), S_OK);
    whole.FillRect(RECT{0, 0, 240, total}, InkColour('z'));
    // With a view as tall as the list, nothing is cut and the offset stays 0.
    list().SetRect(0, 0, 200, total);
    RECT all{0, 0, 240, total};
    list().Draw(whole, all, all);

    list().SetRect(0, 0, 200, 200);
    // The offsets sit on, and one either side of, row boundaries. They end with the largest
    // offset, total - 200, and one below it.
    for (int offset : {0, 1, 23, 24, 25, 199, 200, 215, 216, 217, 613, total - 201, total - 200}) {
        list().ScrollTo(offset, TRUE);
        // Each of these offsets is expected to be kept exactly as asked.
        ASSERT_EQ(list().m_offset, offset);
        Draw();
        int differing = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) differing += m_page.GetPixel(x, y) != whole.GetPixel(x, offset + y);
        EXPECT_EQ(differing, 0) << "offset " << offset;
    }
}
