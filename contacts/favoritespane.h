// CFavoritesPane: the first pane of the main window: the favourite contacts as tiles on a grid
// fitted to the screen, in two tabs, Personal and Business, under a header strip with the two
// captions and a sliding indicator. Tiles come from the contact picker, move by drag and drop, open
// the contact card and follow the contacts database's changes; the store keeps them and the layout
// places them.
#pragma once

#include <cstdint>

#include "contacts/contacttile.h"
#include "contacts/favoriteslayout.h"
#include "contacts/favoritesstore.h"
#include "contacts/panebase.h"
#include "framework/qornineslice.h"
#include "framework/qorpopupmenu.h"

class CContactCard;

// The pane's commands on the selected tile.
inline constexpr UINT kLockItemsCommand = 32764;
inline constexpr UINT kRemoveFavoriteCommand = 32766;
inline constexpr UINT kSetPictureCommand = 32771;
inline constexpr UINT kTakePictureCommand = 32773;
inline constexpr UINT kSetRingtoneCommand = 32775;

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

    CFavoritesPane();
    ~CFavoritesPane() override;

    int Attach(HWND owner, HINSTANCE instance, CQorSurface* backBuffer, CQorSurface* secondSurface,
               CQorSkinPainter* skinPainter, ContactOptions* options, CPaneHost* host) override;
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

    // Writes the shown tab to the store.
    void SaveFavorites();
    void ReloadThemeImage();
    // The indicator where it stands now, dragged or not.
    RECT IndicatorRect() const;
    // Takes the tile off the tab's list and grid, deleting it, and off the screen.
    void RemoveTile(int tab, int index);
    // Shows the other tab: the indicator slides, then the grid pans.
    void SwitchTab(int target);

    const CFavoritesLayout& Layout() const { return m_layout; }
    CFavoritesStore& Store() { return m_store; }

    // The pane's pictures and the tile font, as they are drawn with.
    CQorSurface m_placeholder;
    CQorNineSlice m_skins[kSkinCount];
    HFONT m_tileFont = nullptr;
    // The selected cell, the press and the tab shown.
    int32_t m_selectedColumn = -1, m_selectedRow = -1;
    // 0 none, 1 down, 2 held or moved, 3 dragging a tile.
    int32_t m_pressState = 0;
    int32_t m_pressedTile = -1;
    int32_t m_grabX = 0, m_grabY = 0;
    int32_t m_dragX = 0, m_dragY = 0;
    int32_t m_indicatorDragged = 0;
    int32_t m_locked = 0;
    int32_t m_shownTab = 0;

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
    void RunPicker();
    void OpenCard(CContactTile& tile);
    void DropSharedContactList();
    int IndicatorPosition() const;
    CContactTile* SelectedTile();
    // The tile the menu's commands act on: the selected cell's, else the one the focus left.
    CContactTile* MenuTile(int* column, int* row);

    CFavoritesLayout m_layout;
    // The tiles keep a pointer to the layout's cell size.
    CFavoritesStore m_store{m_layout};
    CQorPopupMenu* m_menu = nullptr;
    CContactCard* m_card = nullptr;
    HFONT m_captionFont = nullptr;
    HFONT m_rotatedFont = nullptr;
    CQorSurface m_dragPicture;
    CQorSurface m_tileMask;
    CQorSurface m_emptyCell;
    CQorSurface m_dragLabel;
    CQorSurface m_labelMask;
    CQorSurface m_header;
    CQorSurface m_arrows;
    int32_t m_penX = 0, m_penY = 0;
    int32_t m_downX = 0, m_downY = 0;
    // The cell that was selected when the tab bar took the focus: the soft keys give the bar the
    // focus before the menu opens, and the menu's commands act on this cell's tile.
    int32_t m_menuColumn = -1, m_menuRow = -1;
    int32_t m_pressedInside = 0;
    int32_t m_sameCellAgain = 0;
    int32_t m_indicatorOffset = 0;
    DWORD m_downTick = 0;
    RECT m_dropRect{};
    RECT m_labelRect{};
    WCHAR m_personalCaption[32] = {};
    WCHAR m_businessCaption[32] = {};
    // The tile-sized surface each tile is painted into before it is blended onto the grid.
    CQorSurface m_tileSurface;
};
