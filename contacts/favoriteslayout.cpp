// The Favourites pane's layout: the header and the grid in the pane, the grid's counts and pitch,
// the tiles' rectangles and the indicator's track.
#include "contacts/favoriteslayout.h"

#include <algorithm>

#include "framework/qorhelpers.h"

void CFavoritesLayout::Fit(const RECT& pane, bool landscape) {
    const int left = pane.left, top = pane.top, right = pane.right, bottom = pane.bottom;
    // The header strip is 38 pixels thick, 76 on a high-resolution screen.
    int thickness = QorIsHiRes() ? 76 : 38;
    m_landscape = landscape ? 1 : 0;
    if (m_landscape) {
        // In landscape the header runs down the right edge, from y 0 for the pane's height; in
        // portrait it lies across the top.
        m_headerRect = RECT{right - thickness, 0, right, bottom - top};
        m_gridRect = RECT{left, top, m_headerRect.left, bottom};
    } else {
        m_headerRect = RECT{0, 0, right - left, thickness};
        m_gridRect = RECT{left, m_headerRect.bottom, right, bottom};
    }
    int gridW = m_gridRect.right - m_gridRect.left, gridH = m_gridRect.bottom - m_gridRect.top;
    // m is a quarter of the shorter side less 4: a 240 x 282 grid gives (240 - 4) / 4 = 59.
    int m = (std::min(gridW, gridH) - 4) / 4;
    // Four cells across the short side, and as many along the long side as keep them near square.
    auto longSide = [](int wide, int narrow) {
        // A 320 x 240 grid gives 4 * 320 / 240 + 0.5 = 5.83, so 5; the count is then held between
        // 1 and kFavoritesGridSide.
        int count = narrow > 0 ? int(4.0f * float(wide) / float(narrow) + 0.5f) : 1;
        return std::clamp(count, 1, kFavoritesGridSide);
    };
    if (m_landscape) {
        m_rows = 4;
        m_columns = longSide(gridW, gridH);
        m_cellSize[0] = (gridW - 4) / m_columns;
        m_cellSize[1] = gridW < gridH ? (gridH - 4) / 4 : m;
    } else {
        m_columns = 4;
        m_rows = longSide(gridH, gridW);
        m_cellSize[0] = gridW < gridH ? m : (gridW - 4) / 4;
        // A 240 x 282 portrait grid: cell width m = 59, rows int(4 * 282 / 240 + 0.5) = 5, cell
        // height (282 - 4) / 5 = 55.
        m_cellSize[1] = gridW < gridH ? (gridH - 4) / m_rows : 4 * m / m_rows;
    }
}

RECT CFavoritesLayout::TileRect(int column, int row) const {
    if (!Holds(column, row)) return RECT{};
    int gridW = m_gridRect.right - m_gridRect.left, gridH = m_gridRect.bottom - m_gridRect.top;
    // Never wider or taller than the pitch leaves room for, so no two tiles overlap.
    int tw = std::min((gridW - 4) / m_columns, m_cellSize[0]) - 4;
    int th = std::min((gridH - 4) / m_rows, m_cellSize[1]) - 4;
    if (tw <= 0 || th <= 0) return RECT{};
    int x = m_gridRect.left + column * m_cellSize[0] + 4, y = m_gridRect.top + row * m_cellSize[1] + 4;
    return RECT{x, y, x + tw, y + th};
}

void CFavoritesLayout::CellAt(int x, int y, int* column, int* row) const {
    // With a zero pitch every point maps to cell 0; points left of or above the grid also map to
    // 0, and the clamp keeps the result within the counts.
    int c = m_cellSize[0] > 0 ? (x - m_gridRect.left) / m_cellSize[0] : 0;
    int r = m_cellSize[1] > 0 ? (y - m_gridRect.top) / m_cellSize[1] : 0;
    if (x < m_gridRect.left) c = 0;
    if (y < m_gridRect.top) r = 0;
    *column = std::clamp(c, 0, m_columns - 1);
    *row = std::clamp(r, 0, m_rows - 1);
}

bool CFavoritesLayout::Crosswise() const {
    bool wide = m_gridRect.right - m_gridRect.left > m_gridRect.bottom - m_gridRect.top;
    // Four columns and five rows on a wider-than-tall grid are crosswise; five columns and four
    // rows on it are not; equal counts never are.
    return !(m_columns == m_rows || (m_columns > m_rows && wide) || (m_columns < m_rows && !wide));
}

int CFavoritesLayout::IndicatorInset() const {
    bool hi = QorIsHiRes();
    int header = hi ? 76 : 38, indicator = hi ? 56 : 28;
    // (38 - 28) / 2 = 5, or (76 - 56) / 2 = 10 on a high-resolution screen.
    return (header - indicator) / 2;
}

int CFavoritesLayout::TrackLength() const {
    bool hi = QorIsHiRes();
    int length = m_landscape ? m_headerRect.bottom - m_headerRect.top : m_headerRect.right - m_headerRect.left;
    // The header's length along its axis, less the inset at both ends, with a small adjustment
    // that differs by orientation and resolution.
    return length - 2 * IndicatorInset() + (m_landscape ? (hi ? -5 : -1) : (hi ? -4 : 1));
}

int CFavoritesLayout::IndicatorTravel() const {
    int L = TrackLength();
    // The track less the indicator's own length, two fifths of it: a 230 track gives 230 - 92 =
    // 138, plus 1 in landscape.
    return L - 2 * L / 5 + (m_landscape ? 1 : 0);
}

RECT CFavoritesLayout::IndicatorRect(int position) const {
    bool hi = QorIsHiRes();
    int e = IndicatorInset();
    RECT r{m_headerRect.left + e, m_headerRect.top + e, m_headerRect.right - e, m_headerRect.bottom - e};
    // The indicator is two fifths of the track long, placed from the inset start plus the
    // position.
    int button = 2 * TrackLength() / 5;
    if (m_landscape) {
        r.top += position;
        r.bottom = r.top + button;
        r.top += 1;
        if (hi) r.bottom -= 4;
    } else {
        r.left += position;
        r.right = r.left + button;
        r.left += hi ? 3 : 1;
        r.right += 2;
    }
    return r;
}
