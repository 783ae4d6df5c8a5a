// The favourites store: the tabs' tiles and grids, the registry values they are read from and
// written to, and the moves of tiles between cells.
#include "contacts/favoritesstore.h"

#include <hostce/crt.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "framework/qorregistry.h"
#include "pimdata/poomsession.h"

namespace {

// Yields the contacts session only once it is initialised, so Save treats a missing session and
// one not yet set up alike and writes nothing.
CPoomSession* Session() {
    CPoomSession* session = CPoomSession::Instance();
    return session && session->IsInitialised() ? session : nullptr;
}

// Tab 0 reads the Personal key; any non-zero tab reads the Business key.
const WCHAR* KeyOf(int tab) { return tab ? kFavoritesBusinessKey : kFavoritesPersonalKey; }

}  // namespace

// Only a reference to the layout is kept, so the layout must outlive the store; CFavoritesPane
// declares m_layout before m_store for that reason.
CFavoritesStore::CFavoritesStore(const CFavoritesLayout& layout) : m_layout(layout) {}

CFavoritesStore::~CFavoritesStore() {
    // Deletes every tile of both tabs and frees the lists' storage; each grid came from new
    // Grid[1], hence delete[].
    for (int tab : {0, 1}) Tiles(tab).DeleteAllAndFree<CContactTile>();
    delete[] m_personalGrid;
    delete[] m_businessGrid;
}

// Digits are gathered least significant first, then written in reverse. For example, OID 0x1A3
// gathers "3","A","1" and yields "c1A3". OID -1 becomes 0xFFFFFFFF, giving "cFFFFFFFF", which is
// nine characters and the terminator. OID 0 still writes "c0", because the do-while loop runs
// once.
void CFavoritesStore::ValueName(WCHAR* name, LONG oid) {
    char digits[16];
    int n = 0;
    DWORD v = DWORD(oid);
    do {
        digits[n++] = "0123456789ABCDEF"[v & 0xF];
        v >>= 4;
    } while (v);
    int at = 0;
    name[at++] = u'c';
    while (n) name[at++] = WCHAR(digits[--n]);
    name[at] = 0;
}

void CFavoritesStore::MakeGrids() {
    // Each grid is one whole 2-D array. A second call keeps any existing grid and its cells.
    if (!m_personalGrid) m_personalGrid = new Grid[1];
    if (!m_businessGrid) m_businessGrid = new Grid[1];
}

// ---- Reading and writing -------------------------------------------------------------------------

void CFavoritesStore::Load() {
    for (int tab : {0, 1}) {
        // Clears the tab's placement records and tiles, but keeps the list's storage. Every cell
        // is reset to -1 before the key is read again.
        m_placed[tab].clear();
        Tiles(tab).DeleteAll<CContactTile>();
        Grid* g = GridPointer(tab);
        if (g)
            for (auto& row : *g) std::fill(std::begin(row), std::end(row), -1);
        // A value whose name or data is too long is passed over; the others still load.
        QorRegEnumValues(KeyOf(tab), sizeof(FavoriteEntry), [&](const QorRegValue& value) {
            FavoriteEntry entry{};
            // The entry is zeroed and then gets at most 12 bytes, so a shorter value leaves its
            // trailing fields at 0.
            std::memcpy(&entry, value.data, std::min<size_t>(value.size, sizeof(entry)));
            auto* tile = new CContactTile;
            // A tile whose contact cannot be loaded is deleted, and the enumeration goes on.
            if (!tile->Load(entry.oid, entry.column, entry.row, m_layout.m_cellSize)) {
                delete tile;
                return true;
            }
            Tiles(tab).Add(tile);
            int at = Tiles(tab).GetCount() - 1;
            // With no grids, or a stored cell outside the layout, the tile keeps its stored cell
            // but no grid cell names it. PlaceOffGrid can show it later.
            if (g && m_layout.Holds(entry.column, entry.row)) {
                // A second entry on a cell already taken has no cell: it is placed at the next paint.
                if ((*g)[entry.row][entry.column] < 0) {
                    (*g)[entry.row][entry.column] = at;
                } else {
                    // The record has shown cell (-1,-1) and the stored cell. While the tile stays
                    // without a cell, Save matches the record and writes the stored cell back
                    // unchanged.
                    tile->SetPosition(-1, -1);
                    m_placed[tab].push_back(PlacedTile{tile, -1, -1, entry.column, entry.row});
                }
            }
            return true;
        });
    }
}

void CFavoritesStore::Save(int tab) {
    // Nothing was read (no layout yet, or no contacts session to read the tiles with): writing
    // now would drop every stored favourite.
    if (!HasGrids() || !Session()) return;
    const WCHAR* path = KeyOf(tab);
    // If the key can be neither opened nor created, nothing is written or deleted.
    if (FAILED(QorRegCreateKey(path))) return;
    // Every current value first, then whatever is no longer listed: a failure on the way leaves
    // the tab's favourites in the store.
    std::vector<std::u16string> written;
    CQorPtrArray& tiles = Tiles(tab);
    for (int i = 0; i < tiles.GetCount(); ++i) {
        CContactTile* tile = TileAt(tab, i);
        WCHAR name[16];
        ValueName(name, tile->Oid());
        FavoriteEntry entry{tile->Oid(), tile->m_column, tile->m_row};
        // A tile still standing where PlaceOffGrid or Load put it is saved with its stored cell.
        // For example, stored at (5,0) and shown on (2,1), it saves (5,0). Once the tile moves,
        // its real cell is saved.
        for (const PlacedTile& placed : m_placed[tab])
            if (placed.tile == tile && placed.column == tile->m_column && placed.row == tile->m_row)
                entry.column = placed.storedColumn, entry.row = placed.storedRow;
        if (SUCCEEDED(QorRegWriteBinary(path, name, &entry, sizeof(entry)))) written.push_back(name);
    }
    // Only values the load could read are stale: one with a longer name or longer data than a
    // tile's was never understood here, and another program's may still be a valid favourite.
    std::vector<std::u16string> stale;
    QorRegEnumValues(path, sizeof(FavoriteEntry), [&](const QorRegValue& value) {
        bool listed = false;
        // Value names are compared without regard to case.
        for (const auto& w : written) listed |= _wcsicmp(w.c_str(), value.name) == 0;
        if (!listed) stale.emplace_back(value.name);
        return true;
    });
    // Deletion waits until the enumeration has finished, so the key is not changed while it is
    // being walked.
    for (const auto& name : stale) QorRegDeleteValue(path, name.c_str());
    // The key holds values only.
    QorRegDeleteSubKeys(HKEY_CURRENT_USER, path);
}

// ---- Tiles on the grid -------------------------------------------------------------------------

CContactTile* CFavoritesStore::TileAt(int tab, int index) {
    return static_cast<CContactTile*>(Tiles(tab).GetAt(index));
}

// Linear search that returns the first tile with the OID.
int CFavoritesStore::IndexOf(int tab, LONG oid) {
    for (int i = 0; i < Tiles(tab).GetCount(); ++i)
        if (TileAt(tab, i)->Oid() == oid) return i;
    return -1;
}

int CFavoritesStore::IndexOn(int tab, int column, int row) const {
    Grid* g = GridPointer(tab);
    // Gives -1 when there are no grids or the cell lies outside the layout's columns and rows.
    return g && m_layout.Holds(column, row) ? (*g)[row][column] : -1;
}

CContactTile* CFavoritesStore::TileOn(int tab, int column, int row) {
    int index = IndexOn(tab, column, row);
    return index >= 0 ? TileAt(tab, index) : nullptr;
}

int CFavoritesStore::Place(int tab, int index) {
    CContactTile* tile = TileAt(tab, index);
    Grid* g = GridPointer(tab);
    if (!tile || !g) return 0;
    int oldC = tile->m_column, oldR = tile->m_row;
    // Scans row by row, and only within the layout's counts. On a 3-column layout with (0,0) and
    // (1,0) taken, the tile goes to column 2, row 0. When no cell holds -1, the tile's position is
    // left as it was.
    for (int r = 0; r < m_layout.m_rows; ++r)
        for (int c = 0; c < m_layout.m_columns; ++c) {
            if ((*g)[r][c] != -1) continue;
            // The old cell is freed only if it still names this tile, so a cell that another tile
            // took meanwhile is left alone.
            if (oldC >= 0 && oldR >= 0 && oldC < kFavoritesGridSide && oldR < kFavoritesGridSide &&
                (*g)[oldR][oldC] == index)
                (*g)[oldR][oldC] = -1;
            (*g)[r][c] = index;
            tile->SetPosition(c, r);
            return 1;
        }
    return 0;
}

bool CFavoritesStore::PlaceOffGrid(int tab, int index) {
    Grid* g = GridPointer(tab);
    CContactTile* t = TileAt(tab, index);
    if (!g || !t) return false;
    // A tile already standing on its own stored cell needs no placing.
    if (m_layout.Holds(t->m_column, t->m_row) && (*g)[t->m_row][t->m_column] == index) return false;
    PlacedTile placed{t, 0, 0, t->m_column, t->m_row};
    for (const PlacedTile& before : m_placed[tab])
        if (before.tile == t) placed.storedColumn = before.storedColumn, placed.storedRow = before.storedRow;
    if (!Place(tab, index)) return false;
    placed.column = t->m_column, placed.row = t->m_row;
    std::erase_if(m_placed[tab], [t](const PlacedTile& before) { return before.tile == t; });
    m_placed[tab].push_back(placed);
    return true;
}

bool CFavoritesStore::Add(int tab, CContactTile* tile, int column, int row) {
    CQorPtrArray& tiles = Tiles(tab);
    if (FAILED(tiles.Add(tile))) return false;
    int index = tiles.GetCount() - 1;
    Grid* g = GridPointer(tab);
    if (g && m_layout.Holds(column, row) && (*g)[row][column] == -1) {
        (*g)[row][column] = index;
    } else {
        // No cell was chosen, or the chosen one was taken meanwhile.
        tile->SetPosition(-1, -1);
        // The result of Place is not checked: on a full grid the tile stays in the list at
        // (-1,-1), and Add still returns true.
        Place(tab, index);
    }
    return true;
}

void CFavoritesStore::Move(int tab, int index, int column, int row) {
    Grid* g = GridPointer(tab);
    CContactTile* dragged = TileAt(tab, index);
    if (!g || !dragged) return;
    int fromC = dragged->m_column, fromR = dragged->m_row;
    if (fromC == column && fromR == row) return;
    // The target cell is read without a bounds check, so callers pass a cell on the grid.
    int other = (*g)[row][column];
    bool fromInGrid = m_layout.Holds(fromC, fromR);
    // Swaps the two tiles. For example, tile 2 on (0,0) dropped on (1,0), where tile 5 stands,
    // leaves tile 5 on (0,0) and tile 2 on (1,0). If the dragged tile had no cell, the displaced
    // tile is left with none.
    if (fromInGrid) (*g)[fromR][fromC] = other;
    if (other >= 0) {
        CContactTile* moved = TileAt(tab, other);
        if (fromInGrid)
            moved->SetPosition(fromC, fromR);
        else
            moved->SetPosition(-1, -1);
    }
    (*g)[row][column] = index;
    dragged->SetPosition(column, row);
}

void CFavoritesStore::Remove(int tab, int index) {
    CContactTile* tile = TileAt(tab, index);
    if (!tile) return;
    // The placement record goes before the tile is deleted, so no record keeps the freed pointer.
    std::erase_if(m_placed[tab], [tile](const PlacedTile& placed) { return placed.tile == tile; });
    tile->Reset();
    delete tile;
    // Removing from the list shifts later tiles down one index, so the grid follows. With [A,B,C]
    // and index 1 removed, a cell that held 2 (C) now holds 1.
    Tiles(tab).RemoveAt(index);
    if (Grid* g = GridPointer(tab))
        for (auto& row : *g)
            for (int32_t& cell : row) {
                if (cell == index)
                    cell = -1;
                else if (cell > index)
                    --cell;
            }
}

void CFavoritesStore::Transpose() {
    for (int tab : {0, 1}) {
        Grid* g = GridPointer(tab);
        if (!g) continue;
        for (int r = 0; r < kFavoritesGridSide; ++r)
            for (int c = r + 1; c < kFavoritesGridSide; ++c) std::swap((*g)[r][c], (*g)[c][r]);
        CQorPtrArray& tiles = Tiles(tab);
        for (int i = 0; i < tiles.GetCount(); ++i) {
            CContactTile* t = TileAt(tab, i);
            // After the swap, a tile that stood on (c,r) is named at [c][r]. Only such tiles get
            // their column and row exchanged; tiles without a cell keep theirs.
            if (t->m_column >= 0 && t->m_row >= 0 && t->m_column < kFavoritesGridSide &&
                t->m_row < kFavoritesGridSide && (*g)[t->m_column][t->m_row] == i)
                t->SetPosition(t->m_row, t->m_column);
        }
    }
}
