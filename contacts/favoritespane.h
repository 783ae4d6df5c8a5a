// CFavoritesPane: the first pane of the main window: the favourite contacts as tiles on a grid
// fitted to the screen, in two tabs, Personal and Business, under a header strip with the two
// captions and a sliding indicator. Tiles come from the contact picker, move by drag and drop, open
// the contact card, follow the contacts database's changes and are kept in the registry, one value
// per tile.
#pragma once

#include <cstdint>
#include <vector>

#include "contacts/contacttile.h"
#include "contacts/panebase.h"
#include "framework/qornineslice.h"
#include "framework/qorpopupmenu.h"
#include "framework/qorptrarray.h"

class CContactCard;

// One stored favourite: the value "c%X" of the tab's key holds these 12 bytes.
struct FavoriteEntry {
    int32_t oid;
    int32_t column;  // -1 when the tile has no cell
    int32_t row;
};
static_assert(sizeof(FavoriteEntry) == 12);

inline constexpr WCHAR kFavoritesPersonalKey[] = u"SOFTWARE\\Tovrani\\VeduvZelkin\\Favs\\Personal";
inline constexpr WCHAR kFavoritesBusinessKey[] = u"SOFTWARE\\Tovrani\\VeduvZelkin\\Favs\\Business";

// The pane's commands on the selected tile.
inline constexpr UINT kLockItemsCommand = 32764;
inline constexpr UINT kRemoveFavoriteCommand = 32766;
inline constexpr UINT kSetPictureCommand = 32771;
inline constexpr UINT kTakePictureCommand = 32773;
inline constexpr UINT kSetRingtoneCommand = 32775;

// The largest grid, and the counts of a tab's grid.
inline constexpr int kFavoritesGridSide = 6;

class CFavoritesPane : public CPaneBase {
public:
    // The ten skins, by role.
    enum Skin {
        kCellSkin,
        kSelectionSkin,
        kMaskSkin,
        kOverlaySkin,
        kShadowSkin,
        kLabelSkin,
        kIndicatorSkin,
        kIndicatorLandscapeSkin,
        kTrackSkin,
        kTrackLandscapeSkin,
        kSkinCount
    };
    // A tab's grid: the index of the tile on each cell in the tab's list, or -1.
    using Grid = int32_t[kFavoritesGridSide][kFavoritesGridSide];

    CFavoritesPane();
    ~CFavoritesPane() override;

    int Attach(HWND owner, HINSTANCE instance, CQorSurface* backBuffer, CQorSurface* secondSurface,
               CQorSkinPainter* skinPainter, ContactOptions* options) override;
    int SetRect(int left, int top, int right, int bottom) override;
    int Paint(HDC dc, RECT paneRect, RECT clipBox) override;
    int PenDown(int x, int y) override;
    int PenUp(int x, int y) override;
    int PenMove(int x, int y) override;
    int KeyDown(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT Activate(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT UserMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT Command(WPARAM wParam, LPARAM lParam) override;
    void AddMenuItems() override;
    LRESULT PimNotify(UINT message, WPARAM oid, LPARAM lParam) override;
    int HasFocus() override;
    void DropFocus() override;

    // The store: both tabs read, the shown tab written.
    void LoadFavorites();
    void SaveFavorites();
    void ReloadThemeImage();
    // A tile's value name: "c" and the OID in upper-case hexadecimal without leading zeros (a
    // negative OID as its eight digits); the buffer holds 10 characters.
    static void ValueName(WCHAR* name, LONG oid);

    // Geometry.
    RECT TileRect(int column, int row) const;
    // The cell under the point, limited to the grid's counts.
    void CellAt(int x, int y, int* column, int* row) const;
    RECT IndicatorRect() const;
    int IsLandscapeLayout() const { return m_landscape; }

    CQorPtrArray& Tiles(int tab) { return tab ? m_businessTiles : m_personalTiles; }
    Grid& GridOf(int tab) { return tab ? *m_businessGrid : *m_personalGrid; }
    // The tile on the cell of the tab, or null.
    CContactTile* TileOn(int tab, int column, int row);
    // Puts a tile without a cell on the first free cell: 1, or 0 when the grid is full.
    int Place(int tab, int index);
    // Takes the tile off the tab's list and grid, deleting it.
    void RemoveTile(int tab, int index);
    // Shows the other tab: the indicator slides, then the grid pans.
    void SwitchTab(int target);

    CQorPopupMenu* m_menu = nullptr;
    CContactCard* m_card = nullptr;
    HFONT m_tileFont = nullptr;
    HFONT m_captionFont = nullptr;
    HFONT m_rotatedFont = nullptr;
    CQorSurface m_dragPicture;
    CQorSurface m_tileMask;
    CQorSurface m_placeholder;
    CQorSurface m_emptyCell;
    CQorSurface m_dragLabel;
    CQorSurface m_labelMask;
    CQorSurface m_header;
    CQorSurface m_arrows;
    CQorNineSlice m_skins[kSkinCount];
    Grid* m_personalGrid = nullptr;
    Grid* m_businessGrid = nullptr;
    CQorPtrArray m_personalTiles{0, 8};
    CQorPtrArray m_businessTiles{0, 8};
    int32_t m_columns = 4, m_rows = 4;
    int32_t m_cellSize[2] = {0, 0};  // width, height: the tiles keep a pointer to this pair
    int32_t m_grabX = 0, m_grabY = 0;
    int32_t m_dragX = 0, m_dragY = 0;
    int32_t m_penX = 0, m_penY = 0;
    int32_t m_downX = 0, m_downY = 0;
    int32_t m_selectedColumn = -1, m_selectedRow = -1;
    // The cell that was selected when the tab bar took the focus: the soft keys give the bar the
    // focus before the menu opens, and the menu's commands act on this cell's tile.
    int32_t m_menuColumn = -1, m_menuRow = -1;
    int32_t m_pressState = 0;
    int32_t m_locked = 0;
    int32_t m_pressedInside = 0;
    int32_t m_sameCellAgain = 0;
    int32_t m_indicatorDragged = 0;
    int32_t m_shownTab = 0;
    int32_t m_pressedTile = -1;
    int32_t m_indicatorOffset = 0;
    DWORD m_downTick = 0;
    RECT m_headerRect{};
    RECT m_gridRect{};
    RECT m_dropRect{};
    RECT m_labelRect{};
    WCHAR m_personalCaption[32] = {};
    WCHAR m_businessCaption[32] = {};
    // The tile-sized surface each tile is painted into before it is blended onto the grid.
    CQorSurface m_tileSurface;
    int32_t m_landscape = 0;
    // Tiles the paint put on a free cell because their stored cell is not on this grid (or is
    // another's): a load never rewrites the store, so a save writes their stored cell for as long
    // as they stand where the paint put them.
    struct PlacedTile {
        const CContactTile* tile;
        int32_t column, row, storedColumn, storedRow;
    };
    std::vector<PlacedTile> m_placed[2];

private:
    void LoadAttachPictures();
    void LoadPlaceholder();
    void PrepareSkins();
    void BuildHeader();
    void DrawIndicator(CQorSurface& surface, int dx, int dy);
    void PaintHeaderNow();
    void ComposeGrid(CQorSurface& surface, int tab, int dx, int dy, const RECT& clip, bool withSelection);
    void PaintTile(CQorSurface& surface, CContactTile& tile, int x, int y);
    void DrawDragOverlay();
    void MakeDragPicture(CContactTile& tile);
    void MakeDragLabel(CContactTile& tile);
    RECT DragTileRect() const;
    RECT LabelRectAt(const RECT& tile) const;
    void LimitDragPoint(int* x, int* y) const;
    void InvalidateCell(int column, int row);
    void CancelPress();
    void EndPress();
    void HeaderRelease(int x, int y);
    void Drop(int column, int row);
    void RunPicker();
    void OpenCard(CContactTile& tile);
    void DropSharedContactList();
    int IndicatorTravel() const;
    int IndicatorPosition() const;
    CContactTile* SelectedTile();
    // The tile the menu's commands act on: the selected cell's, else the one the focus left.
    CContactTile* MenuTile(int* column, int* row);
};
