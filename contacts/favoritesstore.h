// CFavoritesStore: the favourites of the two tabs, Personal (0) and Business (1): each tab's
// tiles in the order its registry key lists them, the grid of which tile stands on which cell,
// and the key itself, one value per tile.
#pragma once

#include <cstdint>
#include <vector>

#include "contacts/contacttile.h"
#include "contacts/favoriteslayout.h"
#include "framework/qorptrarray.h"

// One stored favourite: the value "c%X" of the tab's key holds these 12 bytes.
struct FavoriteEntry {
    int32_t oid;
    int32_t column;  // -1 when the tile has no cell
    int32_t row;
};
static_assert(sizeof(FavoriteEntry) == 12);

inline constexpr WCHAR kFavoritesPersonalKey[] = u"SOFTWARE\\Tovrani\\VeduvZelkin\\Favs\\Personal";
inline constexpr WCHAR kFavoritesBusinessKey[] = u"SOFTWARE\\Tovrani\\VeduvZelkin\\Favs\\Business";

class CFavoritesStore {
public:
    // A tab's grid: the index of the tile on each cell in the tab's list, or -1.
    using Grid = int32_t[kFavoritesGridSide][kFavoritesGridSide];

    // The grid's counts and the cell size are the layout's; the tiles keep a pointer to its size.
    explicit CFavoritesStore(const CFavoritesLayout& layout);
    ~CFavoritesStore();
    CFavoritesStore(const CFavoritesStore&) = delete;
    CFavoritesStore& operator=(const CFavoritesStore&) = delete;

    // A tile's value name: "c" and the OID in upper-case hexadecimal without leading zeros (a
    // negative OID as its eight digits); the buffer holds 10 characters.
    static void ValueName(WCHAR* name, LONG oid);

    // The grids are made at the first layout and live until the store goes; until then nothing
    // is read or written.
    void MakeGrids();
    bool HasGrids() const { return m_personalGrid && m_businessGrid; }
    // Reads both tabs: a tile for each value whose contact is there, on its cell when that is
    // free on the grid. A load never writes the store.
    void Load();
    // Writes the tab's tiles as its values, then drops the values of tiles no longer listed that
    // a load could read, and any key below. Nothing is written before a load could read the
    // tiles (no grids, or no contacts session), nor to a key that cannot be written to.
    void Save(int tab);

    CQorPtrArray& Tiles(int tab) { return tab ? m_businessTiles : m_personalTiles; }
    Grid& GridOf(int tab) { return *GridPointer(tab); }
    CContactTile* TileAt(int tab, int index);
    // The index of the contact's tile on the tab, or -1.
    int IndexOf(int tab, LONG oid);
    // The index of the tile on the cell of the tab, or -1; the tile, or null.
    int IndexOn(int tab, int column, int row) const;
    CContactTile* TileOn(int tab, int column, int row);
    // Puts a tile without a cell on the first free cell: 1, or 0 when the grid is full.
    int Place(int tab, int index);
    // Shows a tile whose stored cell is not a free one of this grid on the first free cell. Its
    // save keeps the stored cell (another screen's grid may have it) for as long as the tile
    // stands there. Whether the tile was placed.
    bool PlaceOffGrid(int tab, int index);
    // Adds the tile to the tab on the cell, or on the first free one when the cell is taken or off
    // the grid; false when the list cannot take it, and the tile stays the caller's.
    bool Add(int tab, CContactTile* tile, int column, int row);
    // Moves the tab's tile to the cell; the tile there takes its old cell, or none.
    void Move(int tab, int index, int column, int row);
    // Takes the tile off the tab's list and grid, deleting it.
    void Remove(int tab, int index);
    // Turns both grids over their diagonals, and their tiles' cells with them.
    void Transpose();

private:
    // A tile placed on a free cell away from the cell it is stored with.
    struct PlacedTile {
        const CContactTile* tile;
        int32_t column, row, storedColumn, storedRow;
    };

    Grid* GridPointer(int tab) const { return tab ? m_businessGrid : m_personalGrid; }

    const CFavoritesLayout& m_layout;
    Grid* m_personalGrid = nullptr;
    Grid* m_businessGrid = nullptr;
    CQorPtrArray m_personalTiles{0, 8};
    CQorPtrArray m_businessTiles{0, 8};
    std::vector<PlacedTile> m_placed[2];
};
