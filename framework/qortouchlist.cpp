// The touch list's items, layout, skins and drawing; its motion and input are in
// qortouchlistinput.cpp.
#include "framework/qortouchlist.h"

#include <hostce/crt.h>
#include <hostce/time.h>

#include <algorithm>
#include <new>

#include "framework/qordraw.h"
#include "framework/qorhelpers.h"
#include "framework/qorpicture.h"
#include "framework/qorstringhelper.h"
#include "framework/qorwnd.h"

namespace {

// Every size in the list scales from the system icon width, so the layout follows the screen's
// resolution.
int IconWidth() { return GetSystemMetrics(SM_CXICON); }
// Three quarters of the icon width in integer arithmetic, for example 32 gives 24 and 64 gives 48;
// text, owner-drawn items and headers all start at this height.
int RowHeight() { return IconWidth() * 3 / 4; }

constexpr COLORREF kDisabledText = 0x7D7D7D;
constexpr COLORREF kSeparatorGrey = 0x808080;
constexpr COLORREF kHeaderText = 0x000000;

// Glyph strip cells.
enum Cell {
    // Indices of square cells in the glyph strip; BlendCell reads cell k from x = k × strip
    // height, so the strip is as many cells wide as its height allows.
    UncheckedCell = 0,
    CheckedCell = 1,
    DownArrowCell = 2,
    DownArrowDisabledCell = 3,
    UpArrowCell = 4,
    UpArrowDisabledCell = 5,
    TrackCell = 6,
    ThumbCell = 7
};

}  // namespace

// One back buffer serves every touch list; DrawItems recreates it whenever a list of another item
// area size draws, so lists of different sizes take turns rebuilding it.
CQorSurface& QorListBackBuffer() {
    static CQorSurface* buffer = new CQorSurface;  // lives to the end of the process
    return *buffer;
}

// Shared by every list like the back buffer; DrawSeparatorItem rebuilds it only when a separator
// of another size is drawn.
CQorSurface& QorListSeparatorStrip() {
    static CQorSurface* strip = new CQorSurface;
    return *strip;
}

// The disposal used when no delete callback is set; it releases the memory with ::operator delete,
// so no destructor runs, and the index and third argument are ignored.
void DeleteItemData(void* data, int, void*) {
    if (data) ::operator delete(data);
}

// The array passes pointers to its slots, each holding a QorListItem pointer, hence the extra
// dereference; an empty slot or null text compares as an empty string, and the comparison ignores
// case, so "apple" sorts before "Banana".
int QorCompareItemText(const void* slotA, const void* slotB) {
    auto* a = *static_cast<QorListItem* const*>(slotA);
    auto* b = *static_cast<QorListItem* const*>(slotB);
    const WCHAR* ta = a && a->text ? a->text : u"";
    const WCHAR* tb = b && b->text ? b->text : u"";
    return _wcsicmp(ta, tb);
}

CQorTouchList::CQorTouchList() : m_items(0, 8) {
    // The font is bold (weight 700) and 4/9 of the icon width tall, for example 32 × 4 / 9 = 14.
    m_font = QorCreateFont(IconWidth() * 4 / 9, 700, TRUE, u"Tahoma", 0, 0, FALSE);
}

CQorTouchList::~CQorTouchList() {
    // Destroy runs first because its Clear still walks the item array and calls the delete
    // callback; the array's storage is freed only after that.
    Destroy();
    QorDeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&m_font));
    m_items.FreeStorage();
}

HRESULT CQorTouchList::Init(HWND owner, HWND timerWindow, HINSTANCE instance, int flags, BOOL keepItems) {
    // A list handed from one host to the next may still be coasting on the old one's timer.
    StopScroll();
    // The hold timer is killed on the previous timer window before m_timerWindow is replaced, or
    // it would keep firing on the old host.
    if (m_timerWindow) KillTimer(m_timerWindow, kHoldTimer);
    m_zone = ZoneNone;
    m_caught = 0;
    if (!keepItems) {
        Clear();
        m_drawCallback = nullptr;
        m_userData = nullptr;
        m_deleteCallback = nullptr;
        m_selected = 0;
        m_offset = 0;
        m_velocity = 0;
        m_direction = 0;
        m_state = Idle;
    }
    m_ownerWindow = owner;
    m_timerWindow = timerWindow;
    m_flags = flags;
    m_instance = instance;
    m_lastKeyTick = GetTickCount();
    // The flag can only turn the selection display on; without it m_showSelection keeps its
    // earlier value.
    if (flags & ShowSelection) m_showSelection = 1;
    // Re-running SetRect with the stored rectangle rebuilds the arrow column for the new flags; a
    // list never sized keeps its empty rectangles.
    if (m_listRect.right - m_listRect.left > 0)
        SetRect(m_listRect.left, m_listRect.top, m_listRect.right - m_listRect.left,
                m_listRect.bottom - m_listRect.top);
    return S_OK;
}

// Before the strip is loaded the cell is a quarter of the icon width (32 gives 8), so the layout
// can be computed ahead of the skins.
int CQorTouchList::CellSize() const { return m_glyphStrip.dc ? m_glyphStrip.Height() : IconWidth() / 4; }

// Takes an origin and a size. With arrows or a scrollbar the right column is one cell wide: for x
// 0, y 0, 200 by 300 and a cell of 8, the up arrow is {192,0,200,8}, the down arrow
// {192,292,200,300}, the track {192,8,200,292} and the items {0,0,192,300}.
int CQorTouchList::SetRect(int x, int y, int width, int height) {
    m_listRect = RECT{x, y, x + width, y + height};
    int c = CellSize();
    int right = m_listRect.right, bottom = m_listRect.bottom;
    if (m_flags & (Arrows | Scrollbar)) {
        m_upArrowRect = RECT{right - c, y, right, y + c};
        m_downArrowRect = RECT{right - c, bottom - c, right, bottom};
        m_trackRect = RECT{right - c, y + c, right, bottom - c};
        m_itemRect = RECT{x, y, right - c, bottom};
    } else {
        m_upArrowRect = m_downArrowRect = m_trackRect = RECT{};
        m_itemRect = m_listRect;
    }
    return 1;
}

// The header skin is cut from a strip cell when it has no picture of its own, so it is dropped
// together with the strip and rebuilt on the next draw.
HRESULT CQorTouchList::SetGlyphStrip(UINT id) {
    m_glyphStripId = id;
    m_glyphStrip.Destroy();
    m_headerSkin.Free();
    return S_OK;
}

HRESULT CQorTouchList::SetSelectionSkin(UINT id) {
    m_selectionSkinId = id;
    m_selectionSkin.Free();
    // A cached size of zero forces DrawSelection to resize the new skin on its first use.
    m_selectionWidth = m_selectionHeight = 0;
    return S_OK;
}

HRESULT CQorTouchList::SetTextColors(COLORREF normal, COLORREF selected, COLORREF third) {
    m_textColor = normal;
    m_selectedTextColor = selected;
    m_thirdTextColor = third;
    return S_OK;
}

HRESULT CQorTouchList::SetDrawCallback(QorListDrawCallback callback, void* userData) {
    m_drawCallback = callback;
    m_userData = userData;
    return S_OK;
}

HRESULT CQorTouchList::SetDeleteCallback(QorListDeleteCallback callback) {
    m_deleteCallback = callback;
    return S_OK;
}

// Only skins with an id that are not yet loaded are read; the first failure returns at once and
// leaves the later skins unloaded.
HRESULT CQorTouchList::LoadSkins(HWND window, HINSTANCE instance) {
    if (m_glyphStripId && !m_glyphStrip.dc) {
        HRESULT hr = QorLoadGif(&m_glyphStrip, m_glyphStripId, window, instance, TRUE);
        if (FAILED(hr)) return hr;
    }
    if (m_headerSkinId && !m_headerSkin.m_centre.dc) {
        HRESULT hr = m_headerSkin.Load(window, instance, m_headerSkinId, FALSE);
        if (FAILED(hr)) return hr;
    }
    if (m_selectionSkinId && !m_selectionSkin.m_centre.dc) {
        HRESULT hr = m_selectionSkin.Load(window, instance, m_selectionSkinId, FALSE);
        if (FAILED(hr)) return hr;
        m_selectionWidth = m_selectionHeight = 0;
    }
    return S_OK;
}

// ---- Items ----

HRESULT CQorTouchList::AddItem(int kind, WCHAR* text, void* data, int height, int selectedHeight, int commandId,
                               int flags, LONG_PTR userValue) {
    // From here the item owns text: every failure path frees it, so a caller must not free it
    // after the call.
    auto* item = new (std::nothrow) QorListItem{data, text, kind, height, selectedHeight, commandId, flags, userValue};
    if (!item) {
        CQorStringHelper::Free(&text);
        return E_OUTOFMEMORY;
    }
    if (FAILED(m_items.Add(item))) {
        CQorStringHelper::Free(&item->text);
        delete item;
        return E_OUTOFMEMORY;
    }
    // Once set, the glyph column stays until Clear, shifting the text of every text and
    // owner-drawn row right by one cell.
    if (flags & (QorListItem::Checked | QorListItem::Unchecked)) m_hasGlyphItems = 1;
    RowsChanged();
    return S_OK;
}

HRESULT CQorTouchList::AddTextItem(const WCHAR* text, int commandId, int flags, LONG_PTR userValue) {
    if (CQorStringHelper::IsEmpty(text)) return E_INVALIDARG;
    WCHAR* copy = CQorStringHelper::Duplicate(text);
    if (!copy) return E_OUTOFMEMORY;
    return AddItem(QorListItem::Text, copy, nullptr, RowHeight(), RowHeight(), commandId, flags, userValue);
}

HRESULT CQorTouchList::AddResourceTextItem(UINT textId, HINSTANCE instance, int commandId, int flags,
                                           LONG_PTR userValue) {
    // The buffer starts zeroed, so a text that leaves it empty is refused by AddTextItem with
    // E_INVALIDARG.
    if (!textId || !instance) return E_INVALIDARG;
    WCHAR buffer[256] = {};
    CQorStringHelper::LoadText(buffer, textId, 256, instance);
    return AddTextItem(buffer, commandId, flags, userValue);
}

HRESULT CQorTouchList::AddCustomItem(void* data, int commandId, int flags, LONG_PTR userValue) {
    // Custom data is handed to the delete callback when the row goes, so such rows are refused
    // while no callback is set.
    if (!data || !m_deleteCallback) return E_INVALIDARG;
    return AddItem(QorListItem::OwnerDrawn, nullptr, data, RowHeight(), RowHeight(), commandId, flags, userValue);
}

HRESULT CQorTouchList::AddHeader(const WCHAR* text) {
    if (CQorStringHelper::IsEmpty(text)) return E_INVALIDARG;
    WCHAR* copy = CQorStringHelper::Duplicate(text);
    if (!copy) return E_OUTOFMEMORY;
    // A header's selected height of 0 is never used: headers are not selectable, and ItemHeight
    // reads the selected height only for selectable rows.
    return AddItem(QorListItem::Header, copy, nullptr, RowHeight(), 0, 0, 0, 0);
}

HRESULT CQorTouchList::AddSeparator() {
    return AddItem(QorListItem::Separator, nullptr, nullptr, QorIsHiRes() ? 2 : 1, 0, 0, 0, 0);
}

HRESULT CQorTouchList::SetItemHeights(int height, int selectedHeight) {
    // Headers and separators keep their own heights; empty slots are skipped.
    for (int i = 0; i < GetCount(); ++i) {
        QorListItem* item = GetItem(i);
        if (item && (item->kind == QorListItem::Text || item->kind == QorListItem::OwnerDrawn)) {
            item->height = height;
            item->selectedHeight = selectedHeight;
        }
    }
    RowsChanged();
    return S_OK;
}

HRESULT CQorTouchList::DeleteItem(int index) {
    // The callback receives the data both as its first and its third argument, with the row's
    // index between them.
    QorListItem* item = GetItem(index);
    if (!item) return E_INVALIDARG;
    if (item->data) {
        if (m_deleteCallback)
            m_deleteCallback(item->data, index, item->data);
        else
            DeleteItemData(item->data, index, item->data);
        item->data = nullptr;
    }
    CQorStringHelper::Free(&item->text);
    delete item;
    // The slot stays, empty, so nothing can reach the freed record through it.
    m_items.SetAt(index, nullptr);
    RowsChanged();
    return S_OK;
}

HRESULT CQorTouchList::Clear() {
    HRESULT result = S_OK;
    // The deletions below go on after a failure, and the first failing result is the one returned.
    m_hasGlyphItems = 0;
    for (int i = 0; i < GetCount(); ++i) {
        if (!GetItem(i)) continue;
        HRESULT hr = DeleteItem(i);
        if (FAILED(hr) && SUCCEEDED(result)) result = hr;
    }
    m_items.RemoveAll();
    StopScroll();
    RowsChanged();
    // The selection goes back to row 0 whether or not a later list's row 0 is selectable.
    m_selected = 0;
    m_offset = 0;
    m_velocity = 0;
    m_direction = 0;
    return result;
}

void CQorTouchList::SortByText() { SortItems(&QorCompareItemText); }

// Rows move but m_selected keeps its index, so the selection lands on whatever row is sorted into
// that place; a null comparator changes nothing.
void CQorTouchList::SortItems(CQorPtrArray::SlotCompare comparator) {
    if (!comparator) return;
    m_items.Sort(comparator);
    RowsChanged();
}

// An empty slot, a separator, a header or a disabled row can never be selected.
BOOL CQorTouchList::IsSelectable(int index) const {
    const QorListItem* item = GetItem(index);
    return item && item->kind != QorListItem::Separator && item->kind != QorListItem::Header &&
           !(item->flags & QorListItem::Disabled);
}

void CQorTouchList::SetSelected(int index) {
    if (index == m_selected) return;
    m_selected = index;
    // The selected height of a row may differ from its height, so the sum moves with the selection.
    m_totalHeight = -1;
}

// The row FindSelectable returns, not index itself, becomes the selection; a negative result is
// refused. Turning the display on or off changes the selected row's height, so the total is
// recomputed.
HRESULT CQorTouchList::Select(int index, BOOL show) {
    if (GetCount() == 0) return E_FAIL;
    int found = FindSelectable(index, FALSE);
    if (found < 0) return E_INVALIDARG;
    SetSelected(found);
    if (m_showSelection != (show ? 1 : 0)) m_totalHeight = -1;
    m_showSelection = show ? 1 : 0;
    return S_OK;
}

// An empty slot takes no space; the selected height applies only while the selection is shown and
// the row is selectable.
int CQorTouchList::ItemHeight(int index) {
    QorListItem* item = GetItem(index);
    if (!item) return 0;
    if (index == m_selected && m_showSelection && IsSelectable(index)) return item->selectedHeight;
    return item->height;
}

// Sums the drawn heights above the row, selection included, in linear time; -1 when GetItem yields
// no item.
int CQorTouchList::ItemTop(int index) {
    if (!GetItem(index)) return -1;
    int top = 0;
    for (int i = 0; i < index; ++i) top += ItemHeight(i);
    return top;
}

void CQorTouchList::RowsChanged() {
    m_totalHeight = -1;
    m_rowTops.clear();
}

// m_rowTops holds count + 1 running sums of the rows' own heights and is rebuilt when its size no
// longer matches, which RowsChanged forces by clearing it. The search finds the first row whose
// bottom lies below m_offset. With rows of 24, row 1 selected at 40 and an offset of 50, rowTop
// gives 0, 24 and 64, so row 1 comes first with top 24 - 50 = -26.
int CQorTouchList::FirstDrawnRow(int& top) {
    int count = GetCount();
    if (int(m_rowTops.size()) != count + 1) {
        m_rowTops.assign(1, 0);
        m_rowTops.reserve(size_t(count) + 1);
        m_firstEmptySlot = count;
        m_rowTopsSearchable = true;
        for (int n = 0; n < count; ++n) {
            const QorListItem* item = GetItem(n);
            if (!item && m_firstEmptySlot == count) m_firstEmptySlot = n;
            // A negative height makes the sums non-monotonic, so the search is turned off and
            // drawing starts at row 0.
            if (item && (item->height < 0 || item->selectedHeight < 0)) m_rowTopsSearchable = false;
            m_rowTops.push_back(m_rowTops.back() + (item ? item->height : 0));
        }
    }
    if (!m_rowTopsSearchable) {
        top = -m_offset;
        return 0;
    }
    // Only the selected row may be drawn at another height than its own.
    int selected = m_selected, grown = 0;
    if (const QorListItem* item = GetItem(selected)) grown = ItemHeight(selected) - item->height;
    auto rowTop = [&](int n) { return m_rowTops[size_t(n)] + (n > selected ? grown : 0); };
    int low = 0, high = count;
    while (low < high) {
        int middle = low + (high - low) / 2;
        if (rowTop(middle + 1) <= m_offset)
            low = middle + 1;
        else
            high = middle;
    }
    // DrawItems stops at an empty slot, so the first drawn row never lies past the first empty
    // slot.
    int first = std::min(low, m_firstEmptySlot);
    top = rowTop(first) - m_offset;
    return first;
}

int CQorTouchList::TotalHeight() {
    // -1 marks the sum as stale; it is rebuilt through ItemHeight, so it includes the selected
    // row's growth.
    if (m_totalHeight < 0) {
        int sum = 0;
        for (int i = 0; i < GetCount(); ++i) sum += ItemHeight(i);
        m_totalHeight = sum;
    }
    return m_totalHeight;
}

// For a total of 500 and a view of 300 the offset reaches 200; a list shorter than its view cannot
// scroll, so 0.
int CQorTouchList::MaxOffset() {
    int last = TotalHeight() - ViewHeight();
    return last < 0 ? 0 : last;
}

void CQorTouchList::ClampOffset() { m_offset = std::clamp(m_offset, 0, MaxOffset()); }

void CQorTouchList::Destroy() {
    Clear();
    m_glyphStrip.Destroy();
    m_headerSkin.Free();
    m_selectionSkin.Free();
    // The cached selection size is reset so the next draw resizes a reloaded skin.
    m_selectionWidth = m_selectionHeight = 0;
}

// The command is posted, so the owner handles it after this returns; 1 means the message was sent
// off, 0 that the row cannot be activated.
int CQorTouchList::ActivateItem(int index) {
    if (!IsSelectable(index)) return 0;
    PostMessageW(m_ownerWindow, WM_COMMAND, WPARAM(GetItem(index)->commandId), 0);
    return 1;
}

LRESULT CQorTouchList::OnItemTapped(POINT, QorListItem*) { return QorReturnThis(this); }

// ---- Drawing ----

void CQorTouchList::Refresh() {
    // A list not attached to a window yet has nothing to repaint (a null window would mean all).
    if (!m_timerWindow) return;
    // Erase is FALSE because DrawItems copies the host's background itself; UpdateWindow paints
    // the list at once instead of waiting for the queue.
    InvalidateRect(m_timerWindow, &m_listRect, FALSE);
    UpdateWindow(m_timerWindow);
}

int CQorTouchList::Draw(CQorSurface& destination, const RECT& /*client*/, const RECT& clip) {
    // Items, arrows and scrollbar are drawn in that order, and only when the clip touches the
    // list; the result is 1 either way.
    if (!QorRectsIntersect(clip, m_listRect)) return 1;
    DrawItems(destination);
    DrawArrows(destination);
    DrawScrollbar(destination, clip);
    return 1;
}

void CQorTouchList::DrawSelection(CQorSurface& surface, const RECT& rect) {
    if (!m_selectionSkinId) return;
    if (!m_selectionSkin.m_centre.dc) {
        // The skin loads lazily against the timer window, or the owner before one is set; a failed
        // load leaves the row with no selection drawn.
        HWND window = m_timerWindow ? m_timerWindow : m_ownerWindow;
        if (FAILED(m_selectionSkin.Load(window, m_instance, m_selectionSkinId, FALSE))) return;
        m_selectionWidth = m_selectionHeight = 0;
    }
    int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (w <= 0 || h <= 0) return;
    // Resizing happens only when the rectangle's size differs from the cached one, so rows of one
    // height share one resize.
    if (w != m_selectionWidth || h != m_selectionHeight) {
        if (FAILED(m_selectionSkin.EnsureSize(w, h))) return;
        m_selectionWidth = w;
        m_selectionHeight = h;
    }
    m_selectionSkin.Draw(surface, rect.left, rect.top, 1);
}

void CQorTouchList::DrawItemBackground(CQorSurface& surface, const RECT& rect, QorListItem*) {
    DrawSelection(surface, rect);
}

void CQorTouchList::BlendCell(CQorSurface& destination, int cell, int x, int y, int width, int height) {
    if (!m_glyphStrip.dc) return;
    int c = m_glyphStrip.Height();
    // The cell starts at cell × strip height in the strip; width and height may cut it, as the
    // last track tile does.
    destination.Blit(x, y, width, height, m_glyphStrip, cell * c, 0, 1, 255);
}

void CQorTouchList::DrawItems(CQorSurface& destination) {
    // Rows are composed in a view-sized buffer at positions relative to the item area's top, then
    // copied back in one blit.
    int w = m_itemRect.right - m_itemRect.left, v = ViewHeight();
    if (w <= 0 || v <= 0) return;
    CQorSurface& back = QorListBackBuffer();
    if (!back.dc || back.Width() != w || back.Height() != v) {
        if (FAILED(back.CreateSize(destination.dc, w, v, FALSE, TRUE, FALSE, -1))) return;
    }
    // The host's background shows between and behind the rows.
    BitBlt(back.dc, 0, 0, w, v, destination.dc, m_itemRect.left, m_itemRect.top, SRCCOPY);

    int icon = IconWidth(), c = CellSize();
    bool column = (m_flags & (Arrows | Scrollbar)) != 0;
    // The rows above the view are skipped by a search; the walk starts at the first row it draws.
    int top = 0;
    for (int n = FirstDrawnRow(top); n < GetCount(); ++n) {
        QorListItem* item = GetItem(n);
        if (!item) break;
        int bottom = top + ItemHeight(n);
        // Rows ending at or above the view's top are passed; this matters when the search is off
        // and the walk starts at row 0.
        if (bottom <= 0) {
            top = bottom;
            continue;
        }
        if (top >= v) break;
        bool selected = n == m_selected && m_showSelection && IsSelectable(n);
        if (selected) {
            // With an arrow column the selection stops an eighth of an icon short of it.
            RECT background{0, top, w - (column ? icon / 8 : 0), bottom};
            DrawItemBackground(back, background, item);
        }
        switch (item->kind) {
            case QorListItem::Text: {
                DrawItemGlyph(back, RECT{0, top, w, bottom}, item);
                // Text starts one cell in when any row carries a check glyph, so all rows line up.
                RECT text{m_hasGlyphItems ? c : icon / 8, top, w, bottom};
                // The marked row's third colour is the scheme's, as is the selection under it: a
                // selected row always takes the selected text colour, or its text would vanish.
                COLORREF colour = (item->flags & QorListItem::Disabled)    ? kDisabledText
                                  : selected                               ? m_selectedTextColor
                                  : (item->flags & QorListItem::Unchecked) ? m_thirdTextColor
                                                                           : m_textColor;
                QorDrawText(back.dc, item->text, text, DT_NOPREFIX | DT_VCENTER, m_font, colour, TRANSPARENT);
                break;
            }
            case QorListItem::OwnerDrawn: {
                DrawItemGlyph(back, RECT{0, top, w, bottom}, item);
                RECT rect{m_hasGlyphItems ? c : 0, top, w, bottom};
                // Owner-drawn rows draw nothing while either the callback or its user data is
                // null.
                if (m_drawCallback && m_userData) m_drawCallback(&back, &rect, item, selected, m_userData);
                break;
            }
            case QorListItem::Separator:
                DrawSeparatorItem(back, RECT{0, top, w, bottom});
                break;
            case QorListItem::Header:
                DrawHeaderItem(back, RECT{0, top, w, bottom}, item);
                break;
        }
        top = bottom;
    }
    BitBlt(destination.dc, m_itemRect.left, m_itemRect.top, w, v, back.dc, 0, 0, SRCCOPY);
}

void CQorTouchList::DrawItemGlyph(CQorSurface& surface, const RECT& rect, const QorListItem* item) {
    // A row flagged both checked and unchecked shows the checked cell.
    int cell = (item->flags & QorListItem::Checked)     ? CheckedCell
               : (item->flags & QorListItem::Unchecked) ? UncheckedCell
                                                        : -1;
    if (cell < 0 || !m_glyphStrip.dc) return;
    int c = m_glyphStrip.Height();
    // Centres the cell: for a row from 10 to 34 and a cell of 16, y = 10 - (10 + 16 - 34) / 2 =
    // 14.
    BlendCell(surface, cell, rect.left, rect.top - (rect.top + c - rect.bottom) / 2, c, c);
}

void CQorTouchList::DrawSeparatorItem(CQorSurface& surface, const RECT& rect) {
    int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (w <= 0 || h <= 0) return;
    CQorSurface& strip = QorListSeparatorStrip();
    if (!strip.dc || strip.Width() != w || strip.Height() != h) {
        // A grey line that fades in over the first quarter and out over the last.
        CQorSurface ramp;
        if (FAILED(strip.CreateSize(surface.dc, w, h, FALSE, TRUE, FALSE, -1)) ||
            FAILED(ramp.CreateSize(surface.dc, w, h, FALSE, TRUE, FALSE, 24))) {
            strip.Destroy();
            return;
        }
        strip.FillRect(RECT{0, 0, w, h}, kSeparatorGrey);
        // Over the first and last quarter the grey level rises from 0 at the edge: for w 100 the
        // quarter is 25, column 0 gets 0 and column 24 gets 244, the middle stays 255. Below 4
        // pixels wide the quarter is 0 and no column fades.
        int quarter = w / 4;
        ramp.FillRect(RECT{0, 0, w, h}, 0xFFFFFF);
        for (int x = 0; x < quarter; ++x) {
            BYTE level = BYTE(x * 255 / quarter);
            for (int y = 0; y < h; ++y) {
                ramp.SetPixel(x, y, RGB(level, level, level));
                ramp.SetPixel(w - 1 - x, y, RGB(level, level, level));
            }
        }
        // On any failure the strip is destroyed, so the next separator tries to build it again.
        if (FAILED(strip.AlphaFromGrey(ramp))) {
            strip.Destroy();
            return;
        }
    }
    surface.Blit(rect.left, rect.top, w, h, strip, 0, 0, 1, 255);
}

void CQorTouchList::DrawHeaderItem(CQorSurface& surface, const RECT& rect, const QorListItem* item) {
    // Without its own picture the header skin is cut from the strip's thumb cell, and without a
    // strip the header is not drawn at all.
    if (!m_headerSkin.m_centre.dc) {
        if (!m_glyphStrip.dc) return;
        int c = m_glyphStrip.Height();
        CQorSurface cell;
        if (FAILED(cell.CreateSize(m_glyphStrip.dc, c, c, FALSE, TRUE, FALSE, -1))) return;
        cell.Blit(0, 0, c, c, m_glyphStrip, ThumbCell * c, 0, 2, 255);
        if (FAILED(m_headerSkin.Cut(cell, FALSE))) return;
    }
    int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (FAILED(m_headerSkin.EnsureSize(w, h))) return;
    m_headerSkin.Draw(surface, rect.left, rect.top, 1);
    // Header text starts a quarter icon in and is cut with an ellipsis when too long.
    RECT text{rect.left + IconWidth() / 4, rect.top, rect.right, rect.bottom};
    QorDrawText(surface.dc, item->text, text, kQorEndEllipsis | DT_NOPREFIX | DT_VCENTER, m_font, kHeaderText,
                TRANSPARENT);
}

void CQorTouchList::DrawArrows(CQorSurface& destination) {
    if (!(m_flags & Arrows) || !m_glyphStrip.dc) return;
    int c = m_glyphStrip.Height();
    // The up arrow is disabled at the top; the down arrow stays enabled while rows remain below
    // the view.
    BlendCell(destination, m_offset <= 0 ? UpArrowDisabledCell : UpArrowCell, m_upArrowRect.left, m_upArrowRect.top, c,
              c);
    BlendCell(destination, m_offset + ViewHeight() < TotalHeight() ? DownArrowCell : DownArrowDisabledCell,
              m_downArrowRect.left, m_downArrowRect.top, c, c);
}

// Empty without the scrollbar flag, for an empty list or when the rows are shorter than the view.
// The thumb moves linearly between the arrows: with the track from 8 to 292, a cell of 8, a total
// of 500, a view of 300 and an offset of 100, top = 8 + 276 × 100 / 200 = 146.
RECT CQorTouchList::ThumbRect() {
    int total = TotalHeight(), v = ViewHeight();
    if (!(m_flags & Scrollbar) || total == 0 || total < v) return RECT{};
    int c = CellSize();
    int top = m_upArrowRect.bottom;
    if (total != v) top += ((m_downArrowRect.top - m_upArrowRect.bottom - c) * m_offset) / (total - v);
    return RECT{m_upArrowRect.left, top, m_upArrowRect.right, top + c};
}

void CQorTouchList::DrawScrollbar(CQorSurface& destination, const RECT& clip) {
    // The thumb rectangle is kept in the member so it stays available after drawing.
    m_thumbRect = ThumbRect();
    if (m_thumbRect.bottom == m_thumbRect.top || !m_glyphStrip.dc) return;
    int c = m_glyphStrip.Height();
    // The track is tiled in cell-high pieces, the last one cut to fit above the down arrow; tiles
    // outside the clip are skipped, and the thumb is drawn over them.
    for (int y = m_upArrowRect.bottom; y < m_downArrowRect.top; y += c) {
        int h = std::min(c, int(m_downArrowRect.top - y));
        RECT tile{m_upArrowRect.left, y, m_upArrowRect.right, y + h};
        if (!QorRectsIntersect(tile, clip)) continue;
        BlendCell(destination, TrackCell, tile.left, y, c, h);
    }
    BlendCell(destination, ThumbCell, m_thumbRect.left, m_thumbRect.top, c, c);
}
