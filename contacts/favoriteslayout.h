// CFavoritesLayout: where the parts of the Favourites pane lie: the header strip (on top in
// portrait, at the right in landscape) with the indicator's travel along it, and the grid of cells
// fitted to the rest: its counts, the pitch of its cells, each tile's rectangle and the cell under a
// point.
#pragma once

#include <hostce/win.h>

#include <cstdint>

// The largest count of a grid's side.
inline constexpr int kFavoritesGridSide = 6;

class CFavoritesLayout {
public:
    // Lays the header and the grid out in the pane's rectangle.
    void Fit(const RECT& pane, bool landscape);

    // Whether the cell is one of the grid's.
    bool Holds(int column, int row) const { return column >= 0 && row >= 0 && column < m_columns && row < m_rows; }
    // The tile's rectangle on the cell; empty for a cell off the grid or one too small for a tile.
    RECT TileRect(int column, int row) const;
    // The cell under the point, limited to the grid's counts.
    void CellAt(int x, int y, int* column, int* row) const;
    // Whether the longer count runs across the grid's shorter side: a grid laid out the other way
    // round, whose cells turn over to fit.
    bool Crosswise() const;

    // How far the indicator moves along the header from the Personal end to the Business end, and
    // its rectangle at a position on the way.
    int IndicatorTravel() const;
    RECT IndicatorRect(int position) const;

    RECT m_headerRect{};
    RECT m_gridRect{};
    int32_t m_columns = 4, m_rows = 4;
    int32_t m_cellSize[2] = {0, 0};  // width, height: the tiles keep a pointer to this pair
    int32_t m_landscape = 0;

private:
    // The indicator's inset from the header's edges, and the length of the track it runs in.
    int IndicatorInset() const;
    int TrackLength() const;
};
