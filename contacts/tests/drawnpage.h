// What the screenshot tests check in the pictures they write, so that a picture lacking one of
// them fails as well as being kept: a page's title text in its title band, set where the page
// starts its title and as wide as that text in the page's title font; the labels of its soft keys
// in their halves of the bar (and none where the page has none); the bar that marks a list's
// selected row; white text where the pages write it. Regions come from the page's and the list's own layout.
#pragma once

#include <gtest/gtest.h>
#include <screenink.h>

#include <algorithm>
#include <memory>
#include <string>

#include "framework/qornineslice.h"
#include "framework/qorpage.h"
#include "framework/qortouchlist.h"
#include "gdi/surface.h"

namespace contactstest {

// The composed screen as it stands now (read it before anything draws again).
inline std::shared_ptr<hostce::Surface> ScreenNow() {
    HDC dc = GetDC(nullptr);
    auto picture = hostce::test::PictureOf(dc);
    ReleaseDC(nullptr, dc);
    return picture;
}

// The ink of the region, each row measured against that row's own background (bands shade from
// row to row), rows whose ink spans nearly the whole width left out; empty when there is none.
inline RECT InkByRows(const hostce::Surface& screen, const RECT& region) {
    RECT ink{};
    bool any = false;
    for (int y = region.top; y < region.bottom; ++y) {
        RECT row{region.left, y, region.right, y + 1};
        RECT r = hostce::test::InkBounds(screen, row);
        // A row that shades across (a band's lower edge) holds no text.
        if (r.right <= r.left || (r.right - r.left) * 10 > (region.right - region.left) * 9) continue;
        if (!any) ink = r;
        ink = RECT{std::min(ink.left, r.left), std::min(ink.top, r.top), std::max(ink.right, r.right), y + 1};
        any = true;
    }
    return ink;
}

// The region holds white text, as the labels and values of the pages are drawn over their dark
// backgrounds (which shade in bands, so plain ink would count the bands too): a few pixels of it
// at least.
inline int PixelsNear(const hostce::Surface& screen, const RECT& region, COLORREF colour, int tolerance) {
    int area = std::max(LONG(0), region.right - region.left) * std::max(LONG(0), region.bottom - region.top);
    return area - hostce::test::InkPixels(screen, region, colour, tolerance);
}
inline bool HoldsWhiteText(const hostce::Surface& screen, const RECT& region, int minPixels = 8) {
    return PixelsNear(screen, region, 0xFFFFFF, 24) >= minPixels;
}

// The page's title reads the text: text in the title band, starting near where the page sets its
// titles (a quarter of a small icon in) and as wide as the text is in the page's title font.
inline ::testing::AssertionResult TitleShows(const hostce::Surface& screen, const CQorPage& page,
                                             const std::u16string& text) {
    const RECT& band = page.m_titleRect;
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, page.m_titleFont);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    RECT ink = InkByRows(screen, band);
    if (ink.right <= ink.left) return ::testing::AssertionFailure() << "no text in the title band";
    int start = band.left + GetSystemMetrics(SM_CXSMICON) / 4;
    // The glyphs' own edges make the ink a few pixels narrower than the advance of the text.
    int narrower = std::max(3, int(size.cy) / 6);
    int width = ink.right - ink.left;
    if (std::abs(ink.left - start) > 2 || width > size.cx + 2 || width < size.cx - narrower)
        return ::testing::AssertionFailure() << "the title's ink spans x " << ink.left << " to " << ink.right
                                             << ", the title starts at " << start << " and is " << size.cx
                                             << " wide";
    return ::testing::AssertionSuccess();
}

// The soft-key bar has a label in each half the page labels, and nothing in a half it does not.
inline ::testing::AssertionResult SoftKeysShow(const hostce::Surface& screen, const CQorPage& page, bool left,
                                               bool right) {
    const RECT& bar = page.m_softKeyRect;
    int half = (bar.left + bar.right) / 2;
    const RECT halves[2] = {{bar.left, bar.top, half, bar.bottom}, {half, bar.top, bar.right, bar.bottom}};
    const bool wanted[2] = {left, right};
    for (int i = 0; i < 2; ++i)
        if (hostce::test::HoldsText(screen, halves[i]) != wanted[i])
            return ::testing::AssertionFailure() << (i ? "the right" : "the left") << " soft key "
                                                 << (wanted[i] ? "has no label" : "has a label it should not");
    return ::testing::AssertionSuccess();
}

// Where the list shows its row on the screen, for a list in a window whose client area starts at
// the origin.
inline RECT RowOnScreen(CQorTouchList& list, int index, POINT origin = {}) {
    const RECT& items = list.m_itemRect;
    int top = origin.y + items.top + list.ItemTop(index) - list.m_offset;
    return RECT{origin.x + items.left, top, origin.x + items.right, top + list.ItemHeight(index)};
}

// The selected row shows the bar that marks it: the row's main colour is the main colour of the
// skin the row's bar is drawn from (as the list last composed it), and another row's is not.
inline ::testing::AssertionResult SelectionShown(const hostce::Surface& screen, CQorTouchList& list, int selected,
                                                 const CQorNineSlice& bar, int other, POINT origin = {}) {
    if (!bar.m_composed.dc) return ::testing::AssertionFailure() << "the bar's skin was never composed";
    auto skin = hostce::test::PictureOf(bar.m_composed.dc);
    COLORREF marked = hostce::test::BackgroundOf(*skin, RECT{0, 0, skin->width, skin->height});
    COLORREF shown = hostce::test::BackgroundOf(screen, RowOnScreen(list, selected, origin));
    COLORREF plain = hostce::test::BackgroundOf(screen, RowOnScreen(list, other, origin));
    if (shown != marked)
        return ::testing::AssertionFailure() << "row " << selected << " is mostly " << hostce::test::DescribeColour(shown)
                                             << ", the bar " << hostce::test::DescribeColour(marked);
    if (plain == marked)
        return ::testing::AssertionFailure() << "row " << other << " has the bar's colour too";
    return ::testing::AssertionSuccess();
}
inline ::testing::AssertionResult SelectionShown(const hostce::Surface& screen, CQorTouchList& list, int selected,
                                                 int other, POINT origin = {}) {
    return SelectionShown(screen, list, selected, list.m_selectionSkin, other, origin);
}

}  // namespace contactstest
