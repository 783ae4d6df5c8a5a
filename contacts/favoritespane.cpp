// The Favourites pane: its pictures, the tiles it shows from the store where the layout puts them,
// drawing, the tab switch, and touch, keys, commands and the contacts database's notifications.
#include "contacts/favoritespane.h"

#include <hostce/file.h>
#include <hostce/resource.h>
#include <hostce/shell.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "contacts/contactcard.h"
#include "contacts/panehost.h"
#include "contacts/ringtonepage.h"
#include "framework/qordraw.h"
#include "framework/qorhelpers.h"
#include "framework/qorpicture.h"
#include "framework/qorscale.h"
#include "framework/qorstringhelper.h"
#include "framework/qortheme.h"
#include "framework/qortransition.h"
#include "pimdata/poomsession.h"
#include "pimdata/selectcontactpage.h"

namespace {

// Pictures: low resolution, high resolution.
struct PictureIds {
    UINT low, high;
    // The resolution is read at each call, so the choice follows QorIsHiRes at the time a picture
    // is loaded.
    UINT Pick() const { return QorIsHiRes() ? high : low; }
};
constexpr PictureIds kCellPicture{149, 300}, kMaskPicture{142, 308}, kOverlayPicture{143, 144},
    kShadowPicture{147, 310}, kLabelPicture{148, 305}, kIndicatorPicture{150, 301},
    kIndicatorLandscapePicture{151, 302}, kTrackPicture{153, 303}, kTrackLandscapePicture{154, 304},
    kEmptyCellPicture{141, 307}, kArrowPicture{138, 139}, kPlaceholderPicture{145, 309};
// A single resource, always sent through RemapThemeResource so it follows the theme.
constexpr UINT kSelectionPicture = 146;

constexpr UINT kPersonalText = 119, kBusinessText = 120;
constexpr UINT kRemoveText = 109, kSetPictureText = 3, kSetRingtoneText = 5, kTakePictureText = 4, kLockText = 114;
constexpr int kMenuDisabled = 4, kMenuChecked = 1;

constexpr COLORREF kGridFill = 0x343434;
constexpr COLORREF kCaptionBlack = 0x000000, kCaptionGrey = 0x9FA3A4, kIndicatorText = 0x5A5A5A;
// A press held longer than this, in milliseconds, becomes a move even without travel; a release
// sooner counts as a tap.
constexpr DWORD kHoldTime = 700;
// The pan's duration, passed to QorAnimationProgress when the grid slides between tabs.
constexpr double kPanTime = 400.0;

CPoomSession* Session() {
    CPoomSession* session = CPoomSession::Instance();
    return session && session->IsInitialised() ? session : nullptr;
}

RECT Moved(const RECT& r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// Lets the contact picker read each tile's OID from the store's untyped elements; every element
// must be a CContactTile.
LONG TileOid(const void* element) { return static_cast<const CContactTile*>(element)->Oid(); }

// A surface of the given size at the display's depth, made from the reference DC.
bool MakeSurface(CQorSurface& surface, HDC reference, int width, int height) {
    // A zero or negative size fails.
    if (width <= 0 || height <= 0) return false;
    // A surface of the same size is kept as it is, so repeated calls do not recreate it; a new
    // size recreates it.
    if (surface.dc && surface.Width() == width && surface.Height() == height) return true;
    return SUCCEEDED(surface.CreateSize(reference, width, height, FALSE, TRUE, FALSE, -1));
}

// The composed picture of a skin copied out, so the skin can be composed at another size.
bool CopyComposed(CQorNineSlice& skin, CQorSurface& copy, HDC reference, int width, int height) {
    // Fails when the skin cannot be composed at this size or the copy cannot be made.
    if (FAILED(skin.EnsureSize(width, height)) || !skin.m_composed.dc) return false;
    if (!MakeSurface(copy, reference, width, height)) return false;
    copy.Blit(0, 0, width, height, skin.m_composed, 0, 0, 0, 255);
    return true;
}

// Text drawn by the top-left corner of its run, in the DC's current font.
void TextAt(HDC dc, int x, int y, const WCHAR* text, HFONT font, COLORREF colour) {
    if (!text || !text[0]) return;
    // The font, colour and background mode are restored afterwards, so the DC leaves as it came.
    HGDIOBJ old = SelectObject(dc, font);
    COLORREF oldColour = SetTextColor(dc, colour);
    int oldMode = SetBkMode(dc, TRANSPARENT);
    ExtTextOutW(dc, x, y, 0, nullptr, text, UINT(std::char_traits<char16_t>::length(text)), nullptr);
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldColour);
    if (old) SelectObject(dc, old);
}

SIZE TextSize(HDC dc, const WCHAR* text, HFONT font) {
    SIZE size{0, 0};
    if (!text || !text[0]) return size;
    HGDIOBJ old = SelectObject(dc, font);
    // A failed measure reports 0 x 0, as does an empty text.
    if (!GetTextExtentPoint32W(dc, text, int(std::char_traits<char16_t>::length(text)), &size)) size = SIZE{0, 0};
    if (old) SelectObject(dc, old);
    return size;
}

}  // namespace

// ---- Construction, pictures and the layout ------------------------------------------------------

CFavoritesPane::CFavoritesPane() {
    // Font height is three sevenths of the icon width: 32 gives 13. The third font is turned, for
    // the landscape header's captions.
    int height = GetSystemMetrics(SM_CXICON) * 3 / 7;
    m_tileFont = QorCreateFont(height, 700, TRUE, u"Tahoma", 0, 0, FALSE);
    m_captionFont = QorCreateFont(height, 700, TRUE, u"Tahoma", 0, 0, FALSE);
    m_rotatedFont = QorCreateFont(height, 700, TRUE, u"Tahoma", 270, 0, FALSE);
}

CFavoritesPane::~CFavoritesPane() {
    // Favourites are saved before the fonts and the shared list go.
    SaveFavorites();
    for (HFONT* font : {&m_tileFont, &m_captionFont, &m_rotatedFont})
        QorDeleteGdiObject(reinterpret_cast<HGDIOBJ*>(font));
    // The flag is cleared before the shared list is dropped; the list stays while contact pages
    // are still open.
    keepSharedContactList = 0;
    DropSharedContactList();
}

int CFavoritesPane::Attach(HWND owner, HINSTANCE instance, CQorSurface* backBuffer, CQorSurface* secondSurface,
                           CQorSkinPainter* skinPainter, ContactOptions* options, CPaneHost* host) {
    CPaneBase::Attach(owner, instance, backBuffer, secondSurface, skinPainter, options, host);
    if (host) {
        // Without a host, menu and card stay null, and AddMenuItems and OpenCard then return at
        // once.
        m_menu = &host->Menu();
        m_card = &host->Card();
    }
    LoadAttachPictures();
    // Each caption holds at most 32 characters.
    LoadStringW(instance, kPersonalText, m_personalCaption, 32);
    LoadStringW(instance, kBusinessText, m_businessCaption, 32);
    return 1;
}

void CFavoritesPane::LoadAttachPictures() {
    // Loading stops at the first failure of the cell, mask, label or empty-cell picture; the
    // selection, overlay and arrow pictures are loaded without a check.
    if (FAILED(m_skins[kCellSkin].Load(m_window, m_instance, kCellPicture.Pick(), FALSE))) return;
    if (FAILED(m_skins[kMaskSkin].Load(m_window, m_instance, kMaskPicture.Pick(), FALSE))) return;
    m_skins[kSelectionSkin].Load(m_window, m_instance, RemapThemeResource(kSelectionPicture), FALSE);
    m_skins[kOverlaySkin].Load(m_window, m_instance, kOverlayPicture.Pick(), FALSE);
    if (FAILED(m_skins[kLabelSkin].Load(m_window, m_instance, kLabelPicture.Pick(), FALSE))) return;
    if (FAILED(QorLoadGif(&m_emptyCell, kEmptyCellPicture.Pick(), m_window, m_instance, TRUE))) return;
    QorLoadGif(&m_arrows, kArrowPicture.Pick(), m_window, m_instance, TRUE);
}

void CFavoritesPane::ReloadThemeImage() {
    m_skins[kSelectionSkin].Free();
    m_skins[kSelectionSkin].Load(m_window, m_instance, RemapThemeResource(kSelectionPicture), FALSE);
    // The new selection skin is sized to a tile at once, and the whole pane is marked for the next
    // Paint.
    RECT tile = m_layout.TileRect(0, 0);
    if (!IsRectEmpty(&tile)) m_skins[kSelectionSkin].EnsureSize(tile.right - tile.left, tile.bottom - tile.top);
    m_clip = m_rect;
}

int CFavoritesPane::SetRect(int left, int top, int right, int bottom) {
    // An unchanged rectangle does nothing, so a repeated size keeps the press, the tiles and the
    // surfaces.
    if (left == m_rect.left && top == m_rect.top && right == m_rect.right && bottom == m_rect.bottom) return 1;
    // A press under a layout ends here; its release finds nothing to act on.
    CancelPress();
    CPaneBase::SetRect(left, top, right, bottom);
    // Surfaces sized for the old tiles are destroyed; PrepareSkins rebuilds the masks and the
    // header, and a drag picture is made at the next press.
    for (CQorSurface* s : {&m_dragPicture, &m_tileMask, &m_labelMask, &m_header}) s->Destroy();
    m_layout.Fit(m_rect, IsLandscape() != 0);
    // The grids live until the pane goes; loading sets every cell.
    m_store.MakeGrids();
    m_store.Load();
    // When the counts run across the grid, the store is transposed so the tiles turn with the
    // cells.
    if (m_layout.Crosswise()) m_store.Transpose();
    // Each tile's picture is read when the tile is first drawn: a tile without a cell, or on the
    // tab not shown, costs no decoding at a start.
    PrepareSkins();
    m_clip = m_rect;
    return 1;
}

void CFavoritesPane::PrepareSkins() {
    // Every tile has the size of cell (0, 0)'s, so one set of skins, one mask and one tile surface
    // serve all cells.
    RECT tile = m_layout.TileRect(0, 0);
    int tw = tile.right - tile.left, th = tile.bottom - tile.top;
    HDC reference = m_backBuffer ? m_backBuffer->dc : nullptr;
    // A grid too small for a tile leaves the skins unsized and the surfaces unmade.
    if (tw <= 0 || th <= 0) return;
    for (Skin s : {kCellSkin, kOverlaySkin, kSelectionSkin}) m_skins[s].EnsureSize(tw, th);
    if (!m_skins[kShadowSkin].m_centre.dc)
        m_skins[kShadowSkin].Load(m_window, m_instance, kShadowPicture.Pick(), FALSE);
    m_skins[kShadowSkin].EnsureSize(tw, th);
    CopyComposed(m_skins[kMaskSkin], m_tileMask, reference, tw, th);
    // The tile surface takes its alpha from the mask's grey, so every tile painted into it gets
    // the mask's shape.
    if (MakeSurface(m_tileSurface, reference, tw, th) && m_tileMask.dc) m_tileSurface.AlphaFromGrey(m_tileMask);
    LoadPlaceholder();
    BuildHeader();
}

void CFavoritesPane::LoadPlaceholder() {
    m_placeholder.Destroy();
    RECT tile = m_layout.TileRect(0, 0);
    int tw = tile.right - tile.left, th = tile.bottom - tile.top;
    if (FAILED(QorLoadGif(&m_placeholder, kPlaceholderPicture.Pick(), m_window, m_instance, TRUE))) return;
    int pw = m_placeholder.Width(), ph = m_placeholder.Height();
    // A placeholder at most 5/4 of the tile each way keeps its own size and is cropped when drawn.
    if (pw * 4 <= tw * 5 && ph * 4 <= th * 5) return;
    int w, h;
    // Larger, it is scaled to the tile's longer side, keeping its ratio: 100 x 100 on a 55 x 51
    // tile fails 400 <= 275, so it becomes 55 x 55.
    if (th > tw) {
        h = th, w = pw * th / ph;
    } else {
        w = tw, h = ph * tw / pw;
    }
    QorScaleSurface(&m_placeholder, &m_placeholder, std::max(w, 1), std::max(h, 1), FALSE, 0);
}

// ---- The indicator and the selection ------------------------------------------------------------

int CFavoritesPane::IndicatorPosition() const {
    int travel = m_layout.IndicatorTravel();
    // 0 is the Personal end and travel the Business end.
    int position = m_shownTab ? travel : 0;
    // While dragged, the offset moves it within the track: travel 138 on Business dragged back by
    // 50 gives 88.
    if (m_indicatorDragged) position = std::clamp(position + m_indicatorOffset, 0, travel);
    return position;
}

RECT CFavoritesPane::IndicatorRect() const { return m_layout.IndicatorRect(IndicatorPosition()); }

CContactTile* CFavoritesPane::SelectedTile() { return m_store.TileOn(m_shownTab, m_selectedColumn, m_selectedRow); }

CContactTile* CFavoritesPane::MenuTile(int* column, int* row) {
    *column = HasFocus() ? m_selectedColumn : m_menuColumn;
    *row = HasFocus() ? m_selectedRow : m_menuRow;
    return m_store.TileOn(m_shownTab, *column, *row);
}

// ---- Tiles on the grid ---------------------------------------------------------------------------

void CFavoritesPane::SaveFavorites() { m_store.Save(m_shownTab); }

void CFavoritesPane::RemoveTile(int tab, int index) {
    CContactTile* tile = m_store.TileAt(tab, index);
    if (!tile) return;
    // Only the shown tab has a cell on screen to repaint and a press to adjust.
    if (tab == m_shownTab) {
        RECT cell = m_layout.TileRect(tile->m_column, tile->m_row);
        if (!IsRectEmpty(&cell)) {
            ExtendClip(cell);
            if (m_window) InvalidateRect(m_window, &cell, FALSE);
        }
        // A press on this tab loses its tile, or keeps its own under its new index.
        if (m_pressedTile == index)
            CancelPress();
        else if (m_pressedTile > index)
            --m_pressedTile;
    }
    m_store.Remove(tab, index);
    // Dropped after every removal, so the picker's next opening builds it again.
    DropSharedContactList();
}

void CFavoritesPane::DropSharedContactList() {
    // The kept list has lost the rows it once left out; it is built again at the next opening.
    if (sharedContactPagesOpen > 0) return;
    sharedContactList.Destroy();
    sharedContactCount = 0;
}

// ---- Drawing -----------------------------------------------------------------------------------

void CFavoritesPane::BuildHeader() {
    // The header is drawn once into its own surface at the header's size; Paint and PaintHeaderNow
    // copy it and draw the indicator over it.
    const bool landscape = m_layout.m_landscape != 0;
    const RECT& header = m_layout.m_headerRect;
    int w = header.right - header.left, h = header.bottom - header.top;
    if (!MakeSurface(m_header, m_backBuffer ? m_backBuffer->dc : nullptr, w, h)) return;
    bool hi = QorIsHiRes();
    if (landscape) {
        // In landscape the right-hand band, three fifths of the header's thickness (22, or 45 on
        // high resolution), gets the lighter gradient.
        int band = (hi ? 76 : 38) * 3 / 5;
        m_header.HorizontalGradient(RECT{0, 0, w - band, h}, 0x909090, 0xB9B7B5, FALSE);
        m_header.HorizontalGradient(RECT{w - band, 0, w, h}, 0xC7C5C1, 0xF8F5ED, FALSE);
    } else {
        m_header.VerticalGradient(RECT{0, 0, w, 22}, 0xF8F5ED, 0xC7C5C1, FALSE);
        m_header.VerticalGradient(RECT{0, 22, w, h}, 0xB9B7B5, 0x909090, FALSE);
    }
    Skin trackSkin = landscape ? kTrackLandscapeSkin : kTrackSkin;
    CQorNineSlice& track = m_skins[trackSkin];
    if (!track.m_centre.dc)
        track.Load(m_window, m_instance, (landscape ? kTrackLandscapePicture : kTrackPicture).Pick(), FALSE);
    // The track is 31 pixels thick (62 on high resolution), 4 (or 8) shorter than the header at
    // each end, and centred.
    int tw = landscape ? (hi ? 62 : 31) : w - (hi ? 16 : 8);
    int th = landscape ? h - (hi ? 16 : 8) : (hi ? 62 : 31);
    if (SUCCEEDED(track.EnsureSize(tw, th))) track.Draw(m_header, (w - tw) / 2, (h - th) / 2, 1);
    HDC dc = m_header.dc;
    if (landscape) {
        // Both turned captions keep a sixteenth of the header's length from their ends.
        int inset = h / 16;
        SIZE personal = TextSize(dc, m_personalCaption, m_captionFont);
        SIZE business = TextSize(dc, m_businessCaption, m_captionFont);
        // The turned run's tops face right: its cell lies left of x.
        int x = w / 2 + personal.cy / 2;
        int band = hi ? 100 : 50;
        // The Business caption ends that inset from the bottom; a run shorter than band is centred
        // within the last band pixels: h 240, inset 15, band 50, 40 long gives 240 - 15 - 50 + 5 =
        // 180.
        int businessY = h - inset - std::max<int>(business.cx, 0);
        if (business.cx < band) businessY = h - inset - band + (band - business.cx) / 2;
        // Each caption gets a black copy one pixel aside first, then the grey text over it, as a
        // shadow.
        TextAt(dc, x - 1, inset + 1, m_personalCaption, m_rotatedFont, kCaptionBlack);
        TextAt(dc, x, inset, m_personalCaption, m_rotatedFont, kCaptionGrey);
        TextAt(dc, x - 1, businessY + 1, m_businessCaption, m_rotatedFont, kCaptionBlack);
        TextAt(dc, x, businessY, m_businessCaption, m_rotatedFont, kCaptionGrey);
    } else {
        // In portrait the captions sit at the strip's two ends, a sixteenth of the width in, with
        // the same black shadow one pixel right and down.
        int inset = w / 16;
        RECT strip{inset, 0, w - inset, h};
        UINT left = DT_LEFT | DT_VCENTER | DT_SINGLELINE, right = DT_RIGHT | DT_VCENTER | DT_SINGLELINE;
        for (auto [text, format] : {std::pair{m_personalCaption, left}, std::pair{m_businessCaption, right}}) {
            QorDrawText(dc, text, Moved(strip, 1, 1), format, m_captionFont, kCaptionBlack, TRANSPARENT);
            QorDrawText(dc, text, strip, format, m_captionFont, kCaptionGrey, TRANSPARENT);
        }
    }
}

void CFavoritesPane::DrawIndicator(CQorSurface& surface, int dx, int dy) {
    const bool landscape = m_layout.m_landscape != 0;
    const RECT& header = m_layout.m_headerRect;
    bool hi = QorIsHiRes();
    // The indicator stands where IndicatorPosition puts it, so a drag or a slide moves it with the
    // offset.
    RECT r = Moved(IndicatorRect(), dx, dy);
    Skin skinId = landscape ? kIndicatorLandscapeSkin : kIndicatorSkin;
    CQorNineSlice& skin = m_skins[skinId];
    if (!skin.m_centre.dc)
        skin.Load(m_window, m_instance, (landscape ? kIndicatorLandscapePicture : kIndicatorPicture).Pick(), FALSE);
    int hw = header.right - header.left, hh = header.bottom - header.top;
    int thick = hi ? 56 : 28;
    // The skin is two fifths of the header's length less 14, and 28 (or 56) thick.
    int sw = landscape ? thick : (hw - 14) * 2 / 5, sh = landscape ? (hh - 14) * 2 / 5 : thick;
    if (SUCCEEDED(skin.EnsureSize(sw, sh))) skin.Draw(surface, r.left, r.top, 1);
    const WCHAR* caption = m_shownTab ? m_businessCaption : m_personalCaption;
    HDC dc = surface.dc;
    int inset = 12 * (hi ? 2 : 1);
    if (landscape) {
        SIZE size = TextSize(dc, caption, m_captionFont);
        int x = (r.left + r.right) / 2 + size.cy / 2;
        // Each caption sits at the indicator's end nearer its own tab.
        int y = m_shownTab ? r.bottom - inset - size.cx : r.top + inset;
        TextAt(dc, x, y, caption, m_rotatedFont, kIndicatorText);
    } else {
        RECT text{r.left + inset, r.top, r.right - inset, r.bottom};
        QorDrawText(dc, caption, text, (m_shownTab ? DT_RIGHT : DT_LEFT) | DT_VCENTER | DT_SINGLELINE, m_captionFont,
                    kIndicatorText, TRANSPARENT);
    }
    // The arrow at the end that faces the other tab.
    int a = m_arrows.Height();
    // The arrow strip must hold four squares of its height side by side, or no arrow is drawn.
    if (!m_arrows.dc || a <= 0 || m_arrows.Width() < 4 * a) return;
    int cell = landscape ? (m_shownTab ? 1 : 0) : (m_shownTab ? 3 : 2);
    int side = landscape ? r.right - r.left : r.bottom - r.top;
    RECT square;
    if (landscape)
        square = m_shownTab ? RECT{r.left, r.top, r.right, r.top + side} : RECT{r.left, r.bottom - side, r.right, r.bottom};
    else
        square = m_shownTab ? RECT{r.left, r.top, r.left + side, r.bottom} : RECT{r.right - side, r.top, r.right, r.bottom};
    // The arrow is centred in a square at that end, one pixel right and down.
    int x = (square.left + square.right - a) / 2 + 1, y = (square.top + square.bottom - a) / 2 + 1;
    surface.Blit(x, y, a, a, m_arrows, cell * a, 0, 1, 255);
}

void CFavoritesPane::PaintTile(CQorSurface& surface, CContactTile& tile, int x, int y) {
    // Without a tile surface, nothing is drawn.
    if (!m_tileSurface.dc) return;
    int w = m_tileSurface.Width(), h = m_tileSurface.Height();
    // With alwaysShowName, names are drawn over pictures too; a tile without a picture always
    // shows them.
    BOOL names = m_options && m_options->alwaysShowName ? TRUE : FALSE;
    // Cheap when the cell size is unchanged: the tile keeps a picture already read at that size.
    tile.LoadPicture();
    // The tile is painted into the masked tile surface first, then blended onto the target with
    // the overlay skin above it.
    tile.Paint(m_tileSurface.dc, RECT{0, 0, w, h}, &m_placeholder, m_tileFont, TRUE, nullptr, names);
    surface.Blit(x, y, w, h, m_tileSurface, 0, 0, 1, 255);
    if (m_skins[kOverlaySkin].m_composed.dc) m_skins[kOverlaySkin].Draw(surface, x, y, 1);
}

void CFavoritesPane::ComposeGrid(CQorSurface& surface, int tab, int dx, int dy, const RECT& clip,
                                 bool withSelection) {
    const RECT& grid = m_layout.m_gridRect;
    const int32_t* pitch = m_layout.m_cellSize;
    if (!m_store.HasGrids()) return;
    // Only the shown tab has a dragged tile, and only in state 3.
    bool dragging = m_pressState == 3 && tab == m_shownTab;
    int penC = -1, penR = -1;
    // The pen's cell is known only while a press is in the pane and the pen is over the grid;
    // otherwise no cell glows.
    if (m_pressedInside && PtInRect(&grid, POINT{m_penX, m_penY})) m_layout.CellAt(m_penX, m_penY, &penC, &penR);
    for (int r = 0; r < m_layout.m_rows; ++r)
        for (int c = 0; c < m_layout.m_columns; ++c) {
            RECT cell = m_layout.TileRect(c, r);
            if (IsRectEmpty(&cell) || !QorRectsIntersect(cell, clip)) continue;
            RECT at = Moved(cell, dx, dy);
            if (m_skins[kCellSkin].m_composed.dc) m_skins[kCellSkin].Draw(surface, at.left, at.top, 1);
            int index = m_store.IndexOn(tab, c, r);
            CContactTile* tile = index >= 0 ? m_store.TileAt(tab, index) : nullptr;
            if (tile) {
                // The dragged tile's own cell shows just the cell skin; DrawDragOverlay draws the
                // tile where the pen is.
                if (!(dragging && index == m_pressedTile)) PaintTile(surface, *tile, at.left, at.top);
                continue;
            }
            // The empty picture's centre: with a 59 pitch, column 1 gives left + 59 + 29 + 2 =
            // left + 90.
            int cx = grid.left + c * pitch[0] + pitch[0] / 2 + 2 + dx;
            int cy = grid.top + r * pitch[1] + pitch[1] / 2 + 2 + dy;
            // The glow shows only under a pen held on the selected empty cell.
            if (withSelection && m_glow && m_glow->dc && c == penC && r == penR && c == m_selectedColumn &&
                r == m_selectedRow)
                surface.Blit(cx - m_glow->Width() / 2, cy - m_glow->Height() / 2, m_glow->Width(), m_glow->Height(),
                             *m_glow, 0, 0, 1, 255);
            if (m_emptyCell.dc)
                surface.Blit(cx - m_emptyCell.Width() / 2, cy - m_emptyCell.Height() / 2, m_emptyCell.Width(),
                             m_emptyCell.Height(), m_emptyCell, 0, 0, 1, 255);
        }
    // During a drag the frame is left off the grid, because DrawDragOverlay puts it on the moving
    // tile.
    if (withSelection && !dragging) {
        RECT sel = m_layout.TileRect(m_selectedColumn, m_selectedRow);
        if (!IsRectEmpty(&sel) && QorRectsIntersect(sel, clip) && m_skins[kSelectionSkin].m_composed.dc)
            m_skins[kSelectionSkin].Draw(surface, sel.left + dx, sel.top + dy, 1);
    }
}

int CFavoritesPane::Paint(HDC dc, RECT, RECT clipBox) {
    const RECT& header = m_layout.m_headerRect;
    // Nothing is drawn without a back buffer or when the clip box misses the pane.
    if (!QorRectsIntersect(clipBox, m_rect) || !m_backBuffer) return 1;
    CQorSurface* work = m_secondSurface;
    if (!work) return 1;
    // The work surface is made at the client size on first use.
    if (!work->dc) {
        RECT client{};
        GetClientRect(m_window, &client);
        if (FAILED(work->Create(m_backBuffer->dc, client, FALSE, TRUE, FALSE, -1))) return 1;
    }
    // Tiles without a cell in the current counts are shown on the first free ones; the store keeps
    // their own cells (another screen's grid may have them) until the user changes the tab.
    for (int i = 0; i < m_store.Tiles(m_shownTab).GetCount(); ++i) {
        // PlaceOffGrid reports whether it placed the tile; only then does its new cell join the
        // area to draw.
        if (!m_store.PlaceOffGrid(m_shownTab, i)) continue;
        CContactTile* t = m_store.TileAt(m_shownTab, i);
        ExtendClip(m_layout.TileRect(t->m_column, t->m_row));
    }
    if (!IsRectEmpty(&m_clip)) {
        // Whole cells and the whole header are drawn again, never parts of them over themselves.
        RECT grown = m_clip;
        for (int r = 0; r < m_layout.m_rows; ++r)
            for (int c = 0; c < m_layout.m_columns; ++c) {
                RECT cell = m_layout.TileRect(c, r);
                if (!IsRectEmpty(&cell) && QorRectsIntersect(cell, m_clip)) UnionRect(&grown, &grown, &cell);
            }
        if (QorRectsIntersect(header, m_clip)) UnionRect(&grown, &grown, &header);
        ExtendClip(grown);
        // The grown area is filled with the grid colour and the cells composed over it.
        work->FillRect(m_clip, kGridFill);
        ComposeGrid(*work, m_shownTab, 0, 0, m_clip, true);
        if (QorRectsIntersect(header, m_clip) && m_header.dc) {
            work->Blit(header.left, header.top, m_header.Width(), m_header.Height(), m_header, 0, 0, 0,
                       255);
            DrawIndicator(*work, 0, 0);
        }
    }
    // m_clip is emptied after each paint, so the next one composes only what has been added since;
    // the copy to dc still covers the whole clip box.
    m_clip = RECT{};
    RECT copy;
    if (IntersectRect(&copy, &clipBox, &m_rect))
        BitBlt(dc, copy.left, copy.top, copy.right - copy.left, copy.bottom - copy.top, work->dc, copy.left, copy.top,
               SRCCOPY);
    // The drag overlay is drawn onto the back buffer after the copy, never onto the work surface,
    // which keeps a grid without it.
    if (m_pressState == 3) DrawDragOverlay();
    return 1;
}

void CFavoritesPane::PaintHeaderNow() {
    const RECT& header = m_layout.m_headerRect;
    // Draws the header and indicator onto the work surface and straight to the screen, outside
    // painting, for indicator drags and slides.
    if (!m_secondSurface || !m_secondSurface->dc || !m_header.dc) return;
    m_secondSurface->Blit(header.left, header.top, m_header.Width(), m_header.Height(), m_header, 0, 0, 0,
                          255);
    DrawIndicator(*m_secondSurface, 0, 0);
    HDC screen = GetDC(m_window);
    BitBlt(screen, header.left, header.top, m_header.Width(), m_header.Height(), m_secondSurface->dc,
           header.left, header.top, SRCCOPY);
    ReleaseDC(m_window, screen);
}

// ---- The drag ----------------------------------------------------------------------------------

RECT CFavoritesPane::DragTileRect() const {
    int w = m_tileSurface.Width(), h = m_tileSurface.Height();
    // The tile follows the pen, keeping the offset at which it was grabbed.
    int x = m_dragX - m_grabX, y = m_dragY - m_grabY;
    return RECT{x, y, x + w, y + h};
}

RECT CFavoritesPane::LabelRectAt(const RECT& tile) const {
    const RECT& grid = m_layout.m_gridRect;
    int lw = m_dragLabel.Width(), lh = m_dragLabel.Height();
    if (!m_dragLabel.dc) return RECT{};
    // The label is centred above the tile, 4 pixels clear, held within the grid across and at or
    // below the top.
    int x = tile.left + (tile.right - tile.left) / 2 - lw / 2;
    if (x < 0) x = 0;
    if (x + lw > grid.right) x = grid.right - lw;
    if (x < grid.left) x = grid.left;
    int y = std::max<int>(tile.top - lh - 4, 0);
    return RECT{x, y, x + lw, y + lh};
}

void CFavoritesPane::LimitDragPoint(int* x, int* y) const {
    const RECT& grid = m_layout.m_gridRect;
    int w = m_tileSurface.Width(), h = m_tileSurface.Height();
    *x = std::clamp<int>(*x, grid.left + m_grabX, std::max<int>(grid.right - w + m_grabX, grid.left + m_grabX));
    *y = std::clamp<int>(*y, grid.top + m_grabY, std::max<int>(grid.bottom - h + m_grabY, grid.top + m_grabY));
}

void CFavoritesPane::MakeDragPicture(CContactTile& tile) {
    int w = m_tileSurface.Width(), h = m_tileSurface.Height();
    // The drag picture is drawn as PaintTile draws a tile, then given the mask's alpha.
    if (!MakeSurface(m_dragPicture, m_backBuffer ? m_backBuffer->dc : nullptr, w, h)) return;
    BOOL names = m_options && m_options->alwaysShowName ? TRUE : FALSE;
    tile.LoadPicture();
    tile.Paint(m_dragPicture.dc, RECT{0, 0, w, h}, &m_placeholder, m_tileFont, TRUE, nullptr, names);
    if (m_tileMask.dc) m_dragPicture.AlphaFromGrey(m_tileMask);
}

void CFavoritesPane::MakeDragLabel(CContactTile& tile) {
    std::u16string text;
    if (tile.m_record.firstName) text = tile.m_record.firstName;
    // The label reads first name, a space, last name; a contact with neither gets a single space.
    text += u" ";
    if (tile.m_record.lastName) text += tile.m_record.lastName;
    HDC reference = m_backBuffer ? m_backBuffer->dc : nullptr;
    // Measured and drawn in the one font.
    SIZE size = reference ? TextSize(reference, text.c_str(), m_tileFont) : SIZE{0, 0};
    // An unmeasured label is as wide as the grid's right edge and 20 high.
    int w = size.cx > 0 ? size.cx + 16 : m_layout.m_gridRect.right, h = size.cy > 0 ? size.cy + 8 : 20;
    if (!MakeSurface(m_dragLabel, reference, w, h)) return;
    m_dragLabel.FillRect(RECT{0, 0, w, h}, 0x000000);
    if (SUCCEEDED(m_skins[kLabelSkin].EnsureSize(w, h))) m_skins[kLabelSkin].Draw(m_dragLabel, 0, 0, 1);
    if (CopyComposed(m_skins[kMaskSkin], m_labelMask, reference, w, h)) m_dragLabel.AlphaFromGrey(m_labelMask);
    QorDrawText(m_dragLabel.dc, text.c_str(), RECT{0, 0, w, h}, DT_CENTER | DT_VCENTER | DT_SINGLELINE, m_tileFont,
                0x000000, TRANSPARENT);
}

void CFavoritesPane::DrawDragOverlay() {
    CQorSurface& back = *m_backBuffer;
    int w = m_tileSurface.Width(), h = m_tileSurface.Height();
    int c = 0, r = 0;
    m_layout.CellAt(m_dragX, m_dragY, &c, &r);
    RECT target = m_layout.TileRect(c, r);
    // The drop cell and the label are remembered, so PenMove can repaint where they stood.
    m_dropRect = target;
    CQorSurface fill;
    if (!IsRectEmpty(&target) && m_tileMask.dc && MakeSurface(fill, back.dc, w, h)) {
        fill.FillRect(RECT{0, 0, w, h}, ThemeColor());
        fill.AlphaFromGrey(m_tileMask);
        // The drop cell is tinted with the theme colour through the mask, at 100 of 255.
        back.Blit(target.left, target.top, w, h, fill, 0, 0, 1, 100);
    }
    RECT tile = DragTileRect();
    // The shadow lies 6 pixels (12 on high resolution) right and down of the tile.
    int s = QorIsHiRes() ? 12 : 6;
    if (m_skins[kShadowSkin].m_composed.dc) m_skins[kShadowSkin].Draw(back, tile.left + s, tile.top + s, 1);
    if (m_dragPicture.dc) back.Blit(tile.left, tile.top, w, h, m_dragPicture, 0, 0, 1, 255);
    if (m_skins[kSelectionSkin].m_composed.dc) m_skins[kSelectionSkin].Draw(back, tile.left, tile.top, 1);
    m_labelRect = LabelRectAt(tile);
    if (m_dragLabel.dc && !IsRectEmpty(&m_labelRect))
        back.Blit(m_labelRect.left, m_labelRect.top, m_dragLabel.Width(), m_dragLabel.Height(), m_dragLabel, 0, 0, 1,
                  255);
}

// ---- Touch -------------------------------------------------------------------------------------

void CFavoritesPane::InvalidateCell(int column, int row) {
    RECT cell = m_layout.TileRect(column, row);
    if (IsRectEmpty(&cell)) return;
    // The glow around an empty cell reaches past its tile.
    int gw = m_glow && m_glow->dc ? std::max(m_glow->Width(), m_glow->Height()) / 2 : 0;
    RECT area{cell.left - gw, cell.top - gw, cell.right + gw, cell.bottom + gw};
    ExtendClip(area);
    if (m_window) InvalidateRect(m_window, &area, FALSE);
}

void CFavoritesPane::CancelPress() {
    // With no press, no tile and no indicator drag, nothing is redrawn.
    if (m_pressState == 0 && m_pressedTile < 0 && !m_indicatorDragged) return;
    m_pressState = 0;
    m_pressedTile = -1;
    m_indicatorDragged = 0;
    m_indicatorOffset = 0;
    m_dragPicture.Destroy();
    m_clip = m_rect;
    if (m_window) InvalidateRect(m_window, nullptr, FALSE);
}

// Unlike CancelPress, the whole pane is always redrawn.
void CFavoritesPane::EndPress() {
    m_dragPicture.Destroy();
    m_pressedTile = -1;
    m_pressState = 0;
    m_indicatorDragged = 0;
    m_indicatorOffset = 0;
    m_clip = m_rect;
    if (m_window) InvalidateRect(m_window, nullptr, FALSE);
}

int CFavoritesPane::PenDown(int x, int y) {
    // A press outside the pane is not taken; only the selected cell is repainted.
    if (!PtInRect(&m_rect, POINT{x, y})) {
        InvalidateCell(m_selectedColumn, m_selectedRow);
        return 0;
    }
    m_pressedInside = 1;
    m_downX = m_penX = x, m_downY = m_penY = y;
    m_downTick = GetTickCount();
    // State 1 is a press that has not moved yet; PenMove sets 2 once it travels or is held, and 3
    // once a tile moves.
    m_pressState = 1;
    m_pressedTile = -1;
    if (PtInRect(&m_layout.m_headerRect, POINT{x, y})) {
        // Only a press on the indicator starts an indicator drag; any header press ends in
        // HeaderRelease.
        if (RECT indicator = IndicatorRect(); PtInRect(&indicator, POINT{x, y})) {
            m_indicatorDragged = 1;
            m_indicatorOffset = 0;
        }
        return 1;
    }
    int c = 0, r = 0;
    m_layout.CellAt(x, y, &c, &r);
    // A second press on the cell already selected counts as a tap in PenUp, however long it is
    // held.
    m_sameCellAgain = c == m_selectedColumn && r == m_selectedRow ? 1 : 0;
    InvalidateCell(m_selectedColumn, m_selectedRow);
    m_selectedColumn = c, m_selectedRow = r;
    // The tile's index on the shown tab, or -1 for an empty cell.
    m_pressedTile = m_store.IndexOn(m_shownTab, c, r);
    InvalidateCell(c, r);
    m_dragX = x, m_dragY = y;
    if (CContactTile* tile = m_store.TileOn(m_shownTab, c, r)) {
        RECT cell = m_layout.TileRect(c, r);
        // The grab offset keeps the tile under the pen at the point where it was touched.
        m_grabX = x - cell.left, m_grabY = y - cell.top;
        MakeDragPicture(*tile);
        MakeDragLabel(*tile);
    }
    return 1;
}

int CFavoritesPane::PenMove(int x, int y) {
    if (!m_pressedInside) return 0;
    if (!PtInRect(&m_rect, POINT{x, y})) return 0;
    m_penX = x, m_penY = y;
    if (m_indicatorDragged) {
        // The offset runs along the header's axis, from the point of the press.
        m_indicatorOffset = m_layout.m_landscape ? y - m_downY : x - m_downX;
        PaintHeaderNow();
        return 1;
    }
    if (m_pressState == 1) {
        // 16 pixels (32 on high resolution) either way, or a hold past kHoldTime, starts a move.
        int threshold = QorIsHiRes() ? 32 : 16;
        if (std::abs(x - m_downX) >= threshold || std::abs(y - m_downY) >= threshold ||
            GetTickCount() - m_downTick > kHoldTime)
            m_pressState = 2;
        else
            return 1;
    }
    // Only a pressed tile on an unlocked pane moves; an empty cell or a locked pane stays put.
    if (m_pressedTile < 0 || m_locked || m_pressState == 0) return 1;
    bool first = m_pressState != 3;
    // On the first move there is no earlier tile position to repaint.
    RECT before = first ? RECT{} : DragTileRect();
    const RECT oldDrop = m_dropRect, oldLabel = m_labelRect;
    m_pressState = 3;
    LimitDragPoint(&x, &y);
    m_dragX = m_penX = x, m_dragY = m_penY = y;
    int s = QorIsHiRes() ? 12 : 6;
    RECT after = DragTileRect();
    int c = 0, r = 0;
    m_layout.CellAt(x, y, &c, &r);
    // Both areas grow by the shadow's offset right and down.
    const RECT beforeArea{before.left, before.top, before.right + s, before.bottom + s},
        afterArea{after.left, after.top, after.right + s, after.bottom + s};
    RECT area;
    UnionRect(&area, &beforeArea, &afterArea);
    if (IsRectEmpty(&before)) area = afterArea;
    const RECT cell = m_layout.TileRect(c, r), label = LabelRectAt(after);
    // The old drop cell and label and the new ones are all repainted, so neither the old overlay
    // nor a gap remains.
    for (const RECT* more : {&oldDrop, &cell, &oldLabel, &label}) UnionRect(&area, &area, more);
    if (first) {
        // The tile leaves its cell, and the selection frame goes with it.
        RECT start = m_layout.TileRect(m_selectedColumn, m_selectedRow);
        InvalidateCell(m_selectedColumn, m_selectedRow);
        UnionRect(&area, &area, &start);
    }
    if (m_window) {
        InvalidateRect(m_window, &area, FALSE);
        // Painted at once, so the tile follows the pen.
        UpdateWindow(m_window);
    }
    return 1;
}

int CFavoritesPane::PenUp(int x, int y) {
    // A press begun in the pane ends here wherever the pen comes up; no other does.
    if (!m_pressedInside) return 0;
    m_pressedInside = 0;
    int state = m_pressState;
    // An indicator drag, or any release on the header, goes to HeaderRelease.
    if (m_indicatorDragged || PtInRect(&m_layout.m_headerRect, POINT{x, y})) {
        HeaderRelease(x, y);
        EndPress();
        return 1;
    }
    if (state == 0 || !PtInRect(&m_rect, POINT{x, y})) {
        // Cancelled, or released beside the pane: a dragged tile stays on its own cell.
        EndPress();
        return 1;
    }
    int pressedC = m_selectedColumn, pressedR = m_selectedRow;
    int c = 0, r = 0;
    m_layout.CellAt(x, y, &c, &r);
    InvalidateCell(m_selectedColumn, m_selectedRow);
    m_selectedColumn = c, m_selectedRow = r;
    // A tap is a release before kHoldTime, or a second press on the selected cell.
    bool tap = GetTickCount() - m_downTick < kHoldTime || m_sameCellAgain;
    if (m_pressedTile < 0) {
        // Only a tap that stays on the empty cell it began on fills it.
        if (tap && c == pressedC && r == pressedR && !m_store.TileOn(m_shownTab, c, r)) {
            EndPress();
            RunPicker();
            return 1;
        }
    } else if (state == 3) {
        if (!m_locked) {
            // The drop cell comes from the last drag point, limited as in the move, not from the
            // release point, so it is the cell the overlay tinted.
            int dx = m_dragX, dy = m_dragY;
            LimitDragPoint(&dx, &dy);
            m_layout.CellAt(dx, dy, &c, &r);
            m_selectedColumn = c, m_selectedRow = r;
            m_store.Move(m_shownTab, m_pressedTile, c, r);
            SaveFavorites();
        }
    } else if (tap) {
        // The tile is fetched before EndPress clears the pressed index.
        CContactTile* tile = m_store.TileAt(m_shownTab, m_pressedTile);
        EndPress();
        if (tile) OpenCard(*tile);
        return 1;
    }
    EndPress();
    return 1;
}

void CFavoritesPane::HeaderRelease(int x, int y) {
    const RECT& header = m_layout.m_headerRect;
    if (m_indicatorDragged) {
        int travel = m_layout.IndicatorTravel(), position = IndicatorPosition();
        // The indicator goes to the nearer end: travel 138 and position 70 gives 70 >= 68, so
        // Business.
        SwitchTab(position >= travel - position ? 1 : 0);
        return;
    }
    // A header press that moved without the indicator switches nothing.
    if (m_pressState == 2 || m_pressState == 3) return;
    // A tap on either half of the header picks that half's tab.
    bool personal = m_layout.m_landscape ? y < (header.top + header.bottom) / 2
                                : x < (header.left + header.right) / 2;
    int target = personal ? 0 : 1;
    if (target != m_shownTab) SwitchTab(target);
}

void CFavoritesPane::SwitchTab(int target) {
    const RECT& header = m_layout.m_headerRect;
    const RECT& grid = m_layout.m_gridRect;
    // The indicator slides from where it stands to its place on the target's end.
    int travel = m_layout.IndicatorTravel();
    int from = IndicatorPosition(), to = target ? travel : 0;
    int distance = std::abs(to - from);
    int half = (m_layout.m_landscape ? header.bottom - header.top : header.right - header.left) / 2;
    int oldTab = m_shownTab;
    if (distance > 0 && half > 0) {
        // Longer slides take longer: 138 pixels with a half-length of 120 take 138 * 400 / 120 +
        // 100 = 560.
        double duration = distance * 400.0 / half + 100.0;
        DWORD start = GetTickCount();
        m_indicatorDragged = 1;
        // The header is drawn on each pass until the progress reaches the full distance.
        for (;;) {
            int progress = QorAnimationProgress(&start, distance, duration);
            int position = from + (to > from ? progress : -progress);
            // The offset is taken from the current tab's resting end, as IndicatorPosition reads
            // it while the indicator counts as dragged.
            m_indicatorOffset = position - (m_shownTab ? travel : 0);
            PaintHeaderNow();
            if (progress >= distance) break;
        }
    }
    m_indicatorDragged = 0;
    m_indicatorOffset = 0;
    // A new tab forgets the menu's cell, so the menu never acts on a cell of the other tab.
    if (target != m_shownTab) m_menuColumn = m_menuRow = -1;
    m_shownTab = target;
    ExtendClip(header);
    // Back on the same tab only the header is drawn again; the grid does not pan.
    if (target == oldTab) {
        PaintHeaderNow();
        return;
    }
    PaintHeaderNow();
    DropSharedContactList();
    InvalidateCell(m_selectedColumn, m_selectedRow);
    // The grid pans: Business in the left half, Personal in the right.
    int gw = grid.right - grid.left, gh = grid.bottom - grid.top;
    CQorSurface pan;
    if (m_secondSurface && m_secondSurface->dc && gw > 0 && gh > 0 &&
        MakeSurface(pan, m_secondSurface->dc, 2 * gw, gh)) {
        pan.FillRect(RECT{0, 0, 2 * gw, gh}, kGridFill);
        // Business is composed at x 0 and Personal at x gw, each shifted so the grid's corner
        // lands on the surface's origin.
        ComposeGrid(pan, 1, -grid.left, -grid.top, grid, false);
        ComposeGrid(pan, 0, gw - grid.left, -grid.top, grid, false);
        // The view starts on the old tab's half and slides gw pixels to the target's.
        int fromX = oldTab == 0 ? gw : 0, toX = target == 0 ? gw : 0;
        DWORD start = GetTickCount();
        HDC screen = GetDC(m_window);
        for (;;) {
            int progress = QorAnimationProgress(&start, gw, kPanTime);
            int x = fromX + (toX > fromX ? progress : -progress);
            m_secondSurface->Blit(grid.left, grid.top, gw, gh, pan, x, 0, 0, 255);
            BitBlt(screen, grid.left, grid.top, gw, gh, m_secondSurface->dc, grid.left,
                   grid.top, SRCCOPY);
            if (progress >= gw) break;
        }
        ReleaseDC(m_window, screen);
    }
    m_clip = m_rect;
    if (m_window) InvalidateRect(m_window, nullptr, FALSE);
}

// ---- Keys, focus, menu and commands ----------------------------------------------------------

int CFavoritesPane::HasFocus() { return m_layout.Holds(m_selectedColumn, m_selectedRow); }

void CFavoritesPane::DropFocus() {
    // A press in state 2 leaves the pane unredrawn; any other state marks the whole pane.
    if (m_pressState != 2) {
        m_clip = m_rect;
        if (m_window) InvalidateRect(m_window, nullptr, FALSE);
    }
    InvalidateCell(m_selectedColumn, m_selectedRow);
    // The cell is remembered for the menu before the selection is cleared.
    if (HasFocus()) m_menuColumn = m_selectedColumn, m_menuRow = m_selectedRow;
    m_selectedColumn = m_selectedRow = -1;
    m_pressState = 0;
}

int CFavoritesPane::KeyDown(HWND, WPARAM wParam, LPARAM) {
    UINT key = UINT(wParam);
    UINT up = ArrowKeyFor(0), down = ArrowKeyFor(1), left = ArrowKeyFor(2), right = ArrowKeyFor(3);
    int c = m_selectedColumn, r = m_selectedRow;
    // Without focus, only the up key takes it: on the bottom-left cell in portrait, the top-left
    // in landscape.
    if (!HasFocus()) {
        if (key != up) return 0;
        m_selectedColumn = 0;
        m_selectedRow = m_layout.m_landscape ? 0 : m_layout.m_rows - 1;
        InvalidateCell(m_selectedColumn, m_selectedRow);
        return 1;
    }
    // Enter opens the selected tile's card, or the picker on an empty cell.
    if (key == VK_RETURN) {
        if (CContactTile* tile = SelectedTile())
            OpenCard(*tile);
        else
            RunPicker();
        return 1;
    }
    if (key == left) {
        if (c > 0) --c;
    } else if (key == right) {
        if (c < m_layout.m_columns - 1) ++c;
    } else if (key == up) {
        if (r > 0) --r;
    } else if (key == down) {
        // Down on the bottom row returns 0: the key is not handled here.
        if (r >= m_layout.m_rows - 1) return 0;
        ++r;
    }
    if (c != m_selectedColumn || r != m_selectedRow) {
        InvalidateCell(m_selectedColumn, m_selectedRow);
        m_selectedColumn = c, m_selectedRow = r;
        InvalidateCell(c, r);
    }
    return 1;
}

LRESULT CFavoritesPane::Activate(HWND, WPARAM wParam, LPARAM) {
    // Activation with WA_ACTIVE marks the whole pane for the next Paint.
    if (LOWORD(wParam) == 1) m_clip = m_rect;
    return 0;
}

LRESULT CFavoritesPane::UserMessage(HWND, UINT, WPARAM, LPARAM) { return 1; }

void CFavoritesPane::AddMenuItems() {
    if (!m_menu) return;
    int c = -1, r = -1;
    // The four tile items are disabled when the tab is empty or the menu's cell has no tile; the
    // lock item is checked while locked.
    int flags = m_store.Tiles(m_shownTab).GetCount() > 0 && MenuTile(&c, &r) ? 0 : kMenuDisabled;
    m_menu->AddResourceTextItem(kRemoveText, m_instance, kRemoveFavoriteCommand, flags, 0);
    m_menu->AddResourceTextItem(kSetPictureText, m_instance, kSetPictureCommand, flags, 0);
    m_menu->AddResourceTextItem(kSetRingtoneText, m_instance, kSetRingtoneCommand, flags, 0);
    m_menu->AddResourceTextItem(kTakePictureText, m_instance, kTakePictureCommand, flags, 0);
    m_menu->AddSeparator();
    m_menu->AddResourceTextItem(kLockText, m_instance, kLockItemsCommand, m_locked ? kMenuChecked : 0, 0);
}

LRESULT CFavoritesPane::Command(WPARAM wParam, LPARAM) {
    UINT command = UINT(wParam);
    if (command == kLockItemsCommand) {
        // Locking stops tiles from moving in PenMove and PenUp; taps still open cards and pickers.
        m_locked = !m_locked;
        return 1;
    }
    int c = -1, r = -1;
    CContactTile* tile = MenuTile(&c, &r);
    if (!tile) return 1;
    CPoomSession* session = Session();
    switch (command) {
        case kRemoveFavoriteCommand: {
            // The tile is removed by its index on the menu's cell, and the favourites saved at
            // once.
            RemoveTile(m_shownTab, m_store.IndexOn(m_shownTab, c, r));
            SaveFavorites();
            m_clip = m_rect;
            if (m_window) InvalidateRect(m_window, nullptr, FALSE);
            break;
        }
        case kSetPictureCommand:
            // The task bar and SIP button are shown before the picture picker runs.
            SHFullScreen(m_window, SHFS_SHOWTASKBAR | SHFS_SHOWSIPBUTTON);
            if (session) session->PickPicture(tile->Oid());
            break;
        case kTakePictureCommand:
            if (session) session->TakePicture(m_window, tile->Oid());
            break;
        case kSetRingtoneCommand: {
            int index = session ? session->IndexOfOid(tile->Oid()) : -1;
            // Index values below 1 count as not found, and no page opens.
            if (index < 1) break;
            CRingtonePage page;
            page.m_contactIndex = index;
            if (page.SetSkin(m_backBuffer, m_skinPainter, TRUE, TRUE)) page.DoModal(m_window, m_instance, FALSE);
            m_clip = m_rect;
            if (m_window) InvalidateRect(m_window, nullptr, FALSE);
            break;
        }
        default:
            break;
    }
    return 1;
}

void CFavoritesPane::RunPicker() {
    // The picker gets the shown tab's tiles and reads their OIDs through TileOid.
    CSelectContactPage page(&m_store.Tiles(m_shownTab), &TileOid);
    keepSharedContactList = 1;
    if (!page.SetSkin(m_backBuffer, m_skinPainter, TRUE, TRUE)) return;
    // The tab and cell are captured before the modal run, so the tile goes to the cell the picker
    // was opened for.
    int tab = m_shownTab, c = m_selectedColumn, r = m_selectedRow;
    // Only an end code of 1 with an OID adds a tile.
    if (page.DoModal(m_window, m_instance, FALSE) != 1 || page.m_resultOid == -1) return;
    auto* tile = new CContactTile;
    // A tile that cannot be read or added is deleted; the store owns it only after Add succeeds.
    if (!tile->Load(page.m_resultOid, c, r, m_layout.m_cellSize)) {
        delete tile;
        return;
    }
    tile->LoadPicture();
    if (!m_store.Add(tab, tile, c, r)) {
        delete tile;
        return;
    }
    SaveFavorites();
    m_clip = m_rect;
    if (m_window) InvalidateRect(m_window, nullptr, FALSE);
}

void CFavoritesPane::OpenCard(CContactTile& tile) {
    CPoomSession* session = Session();
    if (!m_card || !session) return;
    // Index values below 1 count as not found, and the card is not opened.
    int index = session->IndexOfOid(tile.Oid());
    if (index < 1) return;
    m_card->SetContact(index);
    if (!m_card->SetSkin(m_backBuffer, m_skinPainter, TRUE, TRUE)) return;
    m_card->DoModal(m_window, m_instance, TRUE);
    m_clip = m_rect;
    if (m_window) InvalidateRect(m_window, nullptr, FALSE);
}

// ---- The contacts database's notifications ----------------------------------------------------------

LRESULT CFavoritesPane::PimNotify(UINT message, WPARAM oidParam, LPARAM) {
    LONG oid = LONG(oidParam);
    // The first pair of codes removes the OID's tiles from both tabs; the second reloads them.
    if (message == 0x8101 || message == 0x8106) {
        for (int tab : {0, 1}) {
            int index = m_store.IndexOf(tab, oid);
            if (index >= 0) RemoveTile(tab, index);
        }
    } else if (message == 0x8102 || message == 0x8107) {
        CPoomSession* session = Session();
        IItem* item = session ? session->ItemFromOid(oid) : nullptr;
        if (!item) return 1;
        // The item is only checked to exist; an OID that cannot be read leaves the tiles as they
        // are.
        item->Release();
        for (int tab : {0, 1}) {
            int index = m_store.IndexOf(tab, oid);
            if (index < 0) continue;
            CContactTile* tile = m_store.TileAt(tab, index);
            // The tile keeps its cell; Load clears the picture size, so LoadPicture decodes the
            // picture again.
            tile->Load(oid, tile->m_column, tile->m_row, m_layout.m_cellSize);
            tile->LoadPicture();
            if (tab == m_shownTab) InvalidateCell(tile->m_column, tile->m_row);
        }
    }
    return 1;
}
