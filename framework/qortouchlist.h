// CQorTouchList: the finger-scrolling list of the suite. It is no window: its host gives it a
// rectangle, forwards paint, pen, key and timer messages, and gets WM_COMMAND with an item's
// command id when the item is chosen. Timers 3100 (coasting and animated scrolling) and 3101
// (press and hold) run on the host's timer window.
#pragma once

#include <hostce/win.h>

#include <vector>

#include "framework/qornineslice.h"
#include "framework/qorptrarray.h"
#include "framework/qorsurface.h"

// One row of a list; allocated and owned by the list.
struct QorListItem {
    enum Kind { OwnerDrawn = 0, Text = 1, Separator = 2, Header = 3 };
    enum Flag { Checked = 1, Unchecked = 2, Disabled = 4 };

    void* data;  // an owner-drawn item's data, freed through the list's delete callback
    WCHAR* text;
    int32_t kind;
    int32_t height;
    int32_t selectedHeight;
    int32_t commandId;
    int32_t flags;
    LONG_PTR userValue;
};

// Draws an owner-drawn item: (surface, item rectangle, item, drawn as selected, user data).
typedef void (*QorListDrawCallback)(CQorSurface* surface, const RECT* rect, QorListItem* item, BOOL selected,
                                    void* userData);
// Frees an owner-drawn item's data: (data, index, data).
typedef void (*QorListDeleteCallback)(void* data, int index, void* sameData);
// The standard delete callback: the data is one block from plain new of a record without a
// destructor; null is ignored.
void DeleteItemData(void* data, int index, void* sameData);
// The system's case-insensitive compare of two item slots' texts, for CQorPtrArray::Sort.
int QorCompareItemText(const void* slotA, const void* slotB);

// The two surfaces all lists of a program share: the back buffer the rows are composed in, and the
// cached picture of a separator line.
CQorSurface& QorListBackBuffer();
CQorSurface& QorListSeparatorStrip();

class CQorTouchList {
public:
    enum State { Dragging = 0, Coasting = 1, Idle = 2, Animating = 3 };
    enum Zone { ZoneNone = 0, ZoneItems = 1, ZoneUpArrow = 2, ZoneDownArrow = 3, ZoneScrollbar = 4 };
    enum InitFlag { Arrows = 1, Scrollbar = 2, WrapAround = 4, ShowSelection = 8 };
    static constexpr UINT_PTR kScrollTimer = 3100;  // every 22 ms
    static constexpr UINT_PTR kHoldTimer = 3101;    // once, after 600 ms

    CQorTouchList();
    virtual ~CQorTouchList();
    CQorTouchList(const CQorTouchList&) = delete;
    CQorTouchList& operator=(const CQorTouchList&) = delete;

    // The list's own operations, in table order.
    virtual HRESULT LoadSkins(HWND window, HINSTANCE instance);
    virtual int ActivateItem(int index);
    virtual void ResetScrollPhysics();
    virtual void DrawSelection(CQorSurface& surface, const RECT& rect);
    virtual void DrawItemBackground(CQorSurface& surface, const RECT& rect, QorListItem* item);
    virtual int MoveSelection(int index, BOOL up);
    virtual int PageMove(BOOL up);
    virtual LRESULT OnItemTapped(POINT downPoint, QorListItem* item);

    // Set-up. Init keeps the items only when asked; either way any scrolling stops.
    HRESULT Init(HWND owner, HWND timerWindow, HINSTANCE instance, int flags, BOOL keepItems);
    int SetRect(int x, int y, int width, int height);
    HRESULT SetGlyphStrip(UINT id);
    HRESULT SetSelectionSkin(UINT id);
    HRESULT SetTextColors(COLORREF normal, COLORREF selected, COLORREF third);
    HRESULT SetDrawCallback(QorListDrawCallback callback, void* userData);
    HRESULT SetDeleteCallback(QorListDeleteCallback callback);

    // Items.
    HRESULT AddTextItem(const WCHAR* text, int commandId, int flags, LONG_PTR userValue);
    HRESULT AddResourceTextItem(UINT textId, HINSTANCE instance, int commandId, int flags, LONG_PTR userValue);
    HRESULT AddCustomItem(void* data, int commandId, int flags, LONG_PTR userValue);
    HRESULT AddHeader(const WCHAR* text);
    HRESULT AddSeparator();
    HRESULT SetItemHeights(int height, int selectedHeight);
    // Frees the item and empties its slot (the slot stays); E_INVALIDARG for an index without an item.
    HRESULT DeleteItem(int index);
    // Deletes the item, removes its slot and moves the selection to the item that takes its place.
    HRESULT RemoveItem(int index);
    HRESULT Clear();
    void SortByText();
    void SortItems(CQorPtrArray::SlotCompare comparator);
    // E_FAIL for an empty list, E_INVALIDARG when no selectable item is found at or after the index.
    HRESULT Select(int index, BOOL show);
    int ItemTop(int index);
    int ItemHeight(int index);
    int TotalHeight();
    void Destroy();
    int GetCount() const { return m_items.GetCount(); }
    QorListItem* GetItem(int index) const { return static_cast<QorListItem*>(m_items.GetAt(index)); }
    BOOL IsSelectable(int index) const;

    // Drawing: the rows, then the arrows, then the scrollbar, when the clip overlaps the list.
    int Draw(CQorSurface& destination, const RECT& client, const RECT& clip);
    void Refresh();

    // Input and timers (points in the host's client coordinates).
    int OnLButtonDown(POINT point);
    int OnMouseMove(POINT point);
    int OnLButtonUp(POINT point);
    // 0 for the scroll timer; -1 for the hold timer and any other id.
    int OnTimer(UINT_PTR timerId);
    int OnKeyDown(UINT virtualKey, int repeat);

    // Scrolling.
    void ScrollTo(int offset, BOOL immediate);
    void ScrollBy(int pixels);
    void EnsureVisible(BOOL animate);
    void StopScroll();
    int FindSelectable(int index, BOOL backward);
    int ItemAtY(int y);
    // The view's height and the largest offset.
    int ViewHeight() const { return m_itemRect.bottom - m_itemRect.top; }
    int MaxOffset();
    // The scrollbar thumb for the current offset (empty when the scrollbar is not drawn).
    RECT ThumbRect();

    CQorPtrArray m_items;
    int32_t m_offset = 0;
    int32_t m_lastStep = 0;
    double m_velocity = 0;
    double m_friction = 30.0;
    int32_t m_state = Idle;
    int32_t m_direction = 0;
    int32_t m_anchorY = 0;
    int32_t m_lastY = 0;
    int32_t m_animStart = 0;
    int32_t m_animTarget = 0;
    DWORD m_anchorTick = 0;
    RECT m_listRect{};
    RECT m_itemRect{};
    RECT m_upArrowRect{};
    RECT m_downArrowRect{};
    CQorSurface m_glyphStrip;
    CQorNineSlice m_headerSkin;
    CQorNineSlice m_selectionSkin;
    UINT m_selectionSkinId = 0;
    UINT m_headerSkinId = 0;
    UINT m_glyphStripId = 0;
    COLORREF m_textColor = 0xFFFFFF;
    COLORREF m_selectedTextColor = 0xFFFFFF;
    COLORREF m_thirdTextColor = 0xFFFFFF;
    int32_t m_totalHeight = -1;
    HFONT m_font = nullptr;
    int32_t m_showSelection = 1;
    int32_t m_caught = 0;
    int32_t m_selected = 0;
    int32_t m_flags = 0;
    RECT m_thumbRect{};
    RECT m_trackRect{};
    int32_t m_zone = ZoneNone;
    POINT m_downPoint{};
    DWORD m_downTick = 0;
    DWORD m_lastKeyTick = 0;
    QorListDrawCallback m_drawCallback = nullptr;
    QorListDeleteCallback m_deleteCallback = nullptr;
    void* m_userData = nullptr;
    HWND m_ownerWindow = nullptr;
    HWND m_timerWindow = nullptr;
    HINSTANCE m_instance = nullptr;
    int32_t m_hasGlyphItems = 0;

private:
    HRESULT AddItem(int kind, WCHAR* text, void* data, int height, int selectedHeight, int commandId, int flags,
                    LONG_PTR userValue);
    int CellSize() const;
    void SetSelected(int index);
    void ClampOffset();
    void DrawItems(CQorSurface& destination);
    void DrawItemGlyph(CQorSurface& surface, const RECT& rect, const QorListItem* item);
    void DrawSeparatorItem(CQorSurface& surface, const RECT& rect);
    void DrawHeaderItem(CQorSurface& surface, const RECT& rect, const QorListItem* item);
    void DrawArrows(CQorSurface& destination);
    void DrawScrollbar(CQorSurface& destination, const RECT& clip);
    void BlendCell(CQorSurface& destination, int cell, int x, int y, int width, int height);
    void DragTo(int y);
    int StartKinetic(POINT point);
    void CoastTick();
    void AnimationTick();
    void PressAndHold();
    int ThumbTarget(int y);
    // The first item containing pixel p of the list (the earlier one at a shared edge), or -1.
    int ItemContaining(int p);
    // The rows' heights or order changed: the row tops are found again when next needed.
    void RowsChanged();
    // The first row a frame draws (the first not wholly above the view, or the first empty slot
    // before it) and its top in the view, by a search over the row tops.
    int FirstDrawnRow(int& top);

    int m_selectionWidth = 0, m_selectionHeight = 0;
    // Row n's top without the selection's own height: the sum of the heights before it; count + 1
    // entries when known, empty when the rows changed.
    std::vector<int> m_rowTops;
    int m_firstEmptySlot = 0;
    bool m_rowTopsSearchable = false;  // no negative height, so the tops only grow
};
