// The options page base: the modal run, input to the shared list, the scheme remap and the
// drawing every page shares.
#include "ruleboard/optionspage.h"

#include <new>

#include "framework/qordraw.h"
#include "framework/qorhelpers.h"
#include "framework/questionbox.h"
#include "ruleboard/ruleboardshared.h"

namespace {

// The title text's colour; the empty-list text and the soft-key captions use kWhite over a kBlack
// shadow instead.
constexpr COLORREF kTitleColour = 0x333333;
constexpr COLORREF kBlack = 0x000000;

}  // namespace

UINT RemapSettingsThemeResource(UINT id) { return RemapThemeResource(id); }

COptionsPage::COptionsPage() {
    // The program's theme table goes in before the scheme index is read. This runs for each page
    // built, so a scheme changed since the last page was built shows in this one.
    QorSetThemeTable(kRuleboardThemeTable, 4);
    QorReadThemeIndex();
}

COptionsPage::~COptionsPage() {
    // The page's opener may paint before it fills the list with its own rows again (a page that
    // ends at once after a nested page, say), and the list must not call back into this page then.
    CQorTouchList& list = Ruleboard().pageList;
    if (list.m_userData == this) list.SetDrawCallback(nullptr, nullptr);
}

INT_PTR COptionsPage::RunModal(HWND parent, HINSTANCE instance, BOOL slideIn) {
    RuleboardShared& shared = Ruleboard();
    // The shared back buffer and skin painter are set before the base modal run starts, so the
    // page's first paint already draws through them.
    SetSkin(&shared.pageBackBuffer, &shared.skinPainter, TRUE, TRUE);
    return CQorPage::DoModal(parent, instance, slideIn);
}

// The override sends every modal run through RunModal, so a caller using the base DoModal gets the
// shared skin too.
INT_PTR COptionsPage::DoModal(HWND parent, HINSTANCE instance, BOOL animate) {
    return RunModal(parent, instance, animate);
}

// While the shared popup menu reports busy, each pen handler returns 1 at once, so neither the
// list nor the buttons see the pen.
BOOL COptionsPage::MenuBusy() { return Ruleboard().popupMenu.IsBusy(TRUE) ? TRUE : FALSE; }

LRESULT COptionsPage::OnKeyDown(HWND, WPARAM wParam, LPARAM lParam) {
    return Ruleboard().pageList.OnKeyDown(UINT(wParam), int(lParam));
}

LRESULT COptionsPage::OnLButtonDown(HWND, POINT point) {
    if (MenuBusy()) return 1;
    // The list has the first claim on the pen. After it come the row's buttons, and the first
    // button that takes the point ends the loop.
    if (Ruleboard().pageList.OnLButtonDown(point)) return 1;
    if (!m_rowButtonCount) return 0;
    for (int n = 0; n < m_rowButtonCount; ++n)
        if (m_rowButtons[n].button->OnPenDown(point)) break;
    // A page with a row of buttons reports the pen as handled even when no button was hit.
    return 1;
}

LRESULT COptionsPage::OnMouseMove(HWND, POINT point) {
    if (MenuBusy()) return 1;
    return Ruleboard().pageList.OnMouseMove(point) ? 1 : 0;
}

LRESULT COptionsPage::OnLButtonUp(HWND, POINT point) {
    if (MenuBusy()) return 1;
    if (Ruleboard().pageList.OnLButtonUp(point)) return 1;
    if (PtInRect(&m_softKeyRect, point)) {
        // The x of the point is compared with half the bar's width. For a bar 240 wide, x = 100
        // goes to the left soft key and x = 130 to the right one.
        if (point.x < (m_softKeyRect.right - m_softKeyRect.left) / 2)
            OnLeftSoftKey();
        else
            OnRightSoftKey();
        // Pages without a row of buttons return 0 here even after a soft key ran.
        return m_rowButtonCount ? 1 : 0;
    }
    if (!m_rowButtonCount) return 0;
    for (int n = 0; n < m_rowButtonCount; ++n)
        if (m_rowButtons[n].button->OnPenUp(point)) break;
    return 1;
}

LRESULT COptionsPage::OnTimer(HWND, WPARAM timerId, LPARAM) { return Ruleboard().pageList.OnTimer(timerId); }

LRESULT COptionsPage::OnActivate(HWND window, WPARAM wParam, LPARAM lParam) {
    LRESULT result = CQorPage::OnActivate(window, wParam, lParam);
    // A page shown again after a nested page gets no WM_SIZE: its list goes back to its place here.
    if (LOWORD(wParam) == WA_ACTIVE) PlaceSharedList();
    return result;
}

void COptionsPage::KeepListRect(int x, int y, int width, int height) {
    // m_hasListRect stays 1 from now on, so later activations and notices put the list back at
    // this rectangle.
    m_listRect = RECT{x, y, x + width, y + height};
    m_hasListRect = 1;
    PlaceSharedList();
}

void COptionsPage::PlaceSharedList() {
    // Until the page keeps a rectangle, the shared list stays wherever the last page put it.
    if (!m_hasListRect) return;
    const RECT& r = m_listRect;
    CQorTouchList& list = Ruleboard().pageList;
    // SetRect runs only when some side differs, so activating the same page again leaves the list
    // as it is.
    if (list.m_listRect.left != r.left || list.m_listRect.top != r.top || list.m_listRect.right != r.right ||
        list.m_listRect.bottom != r.bottom)
        list.SetRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void COptionsPage::DrawRowBackground(BOOL selected, CQorSurface& surface, const RECT& row) {
    RuleboardShared& shared = Ruleboard();
    CQorNineSlice& skin = selected ? shared.selectedRowSkin : shared.normalRowSkin;
    int w = row.right - row.left, h = row.bottom - row.top;
    // Both skins are shared by every row. A row of a new size recomposes the skin first, and rows
    // of the size last composed reuse it as it is.
    if (skin.m_composed.Width() != w || skin.m_composed.Height() != h) skin.EnsureSize(w, h);
    skin.Draw(surface, row.left, row.top, 1);
}

void COptionsPage::DrawTitleText(CQorSurface& backBuffer, const WCHAR* title) {
    RECT r = m_titleRect;
    // With a 16-pixel small icon, the title starts 4 pixels in from the bar's left.
    r.left += GetSystemMetrics(SM_CXSMICON) / 4;
    QorDrawText(backBuffer.dc, title, r, DT_VCENTER, m_titleFont, kTitleColour, TRANSPARENT);
}

void COptionsPage::DrawSoftKeyCaption(CQorSurface& backBuffer, const WCHAR* caption, BOOL rightHalf) {
    RECT half = m_softKeyRect;
    // This is the absolute middle of the bar: for a bar from 0 to 240 it is 120, the left half
    // being 0 to 120 and the right half 120 to 240.
    int middle = (m_softKeyRect.left + m_softKeyRect.right) / 2;
    if (rightHalf)
        half.left = middle;
    else
        half.right = middle;
    QorDrawTextShadow(backBuffer.dc, caption, half, DT_CENTER | DT_VCENTER, m_titleFont, kWhite, kBlack, TRANSPARENT);
}

// The arrow an eighth of the bar in from its left edge, left of "Back", centred on the bar.
void COptionsPage::DrawBackArrow(CQorSurface& backBuffer) {
    const CQorSurface& arrow = Ruleboard().backArrow;
    // When no back-arrow picture is loaded, "Back" is drawn alone.
    if (!arrow.dc) return;
    const RECT& bar = m_softKeyRect;
    // The arrow's right edge sits on the eighth mark. For a bar 240 wide and an arrow 16 wide and
    // high in a bar 26 high, x = 30 - 16 = 14 and y = top + 5.
    int x = bar.left + (bar.right - bar.left) / 8 - arrow.Width();
    int y = bar.top + (bar.bottom - bar.top - arrow.Height()) / 2;
    backBuffer.Blit(x, y, arrow.Width(), arrow.Height(), arrow, 0, 0, 1, 255);
}

void COptionsPage::DrawSoftKeySet(CQorSurface& backBuffer, const RECT& clip, SoftKeySet set) {
    int middle = (m_softKeyRect.left + m_softKeyRect.right) / 2;
    RECT left = m_softKeyRect, right = m_softKeyRect;
    left.right = middle;
    right.left = middle;
    // A half is drawn only where the clip rectangle meets it, so a repaint of one half leaves the
    // other half's caption as it is.
    bool leftShows = QorRectsIntersect(clip, left), rightShows = QorRectsIntersect(clip, right);
    switch (set) {
        case BackKeys:
            if (leftShows) {
                DrawSoftKeyCaption(backBuffer, u"Back", FALSE);
                DrawBackArrow(backBuffer);
            }
            break;
        case OkCancelKeys:
        case OkCancelChooserKeys:
            // With the chooser keys, "Ok" is left out while the popup menu reports busy; "Cancel"
            // shows either way.
            if (leftShows && !(set == OkCancelChooserKeys && Ruleboard().popupMenu.IsBusy(FALSE)))
                DrawSoftKeyCaption(backBuffer, u"Ok", FALSE);
            if (rightShows) DrawSoftKeyCaption(backBuffer, u"Cancel", TRUE);
            break;
        case ExitAboutKeys:
            if (leftShows) DrawSoftKeyCaption(backBuffer, u"Exit", FALSE);
            if (rightShows) DrawSoftKeyCaption(backBuffer, u"About", TRUE);
            break;
    }
}

// ---- List pages ----

void COptionsPage::SetButtonRow(std::initializer_list<RowButton> buttons) {
    // The new row replaces any earlier one. Null buttons are skipped and any past the third are
    // dropped, so the slots fill from 0 with no gaps.
    m_rowButtonCount = 0;
    for (const RowButton& b : buttons)
        if (b.button && m_rowButtonCount < kMaxRowButtons) m_rowButtons[m_rowButtonCount++] = b;
}

LRESULT COptionsPage::OnSize(HWND w, WPARAM wParam, LPARAM lParam) {
    LRESULT result = CQorPage::OnSize(w, wParam, lParam);
    if (!m_rowButtonCount) return result;
    // The layout runs only at the full screen size. The list then gets the content area less one
    // icon height at its foot: content from 30 to 290 with 32-pixel icons gives a list 228 high.
    if (LOWORD(lParam) == GetSystemMetrics(SM_CXSCREEN) && HIWORD(lParam) == GetSystemMetrics(SM_CYSCREEN)) {
        LayOutButtonRow();
        const RECT& c = m_contentRect;
        KeepListRect(c.left, c.top, c.right - c.left, c.bottom - c.top - GetSystemMetrics(SM_CYICON));
    }
    // Pages with a row of buttons report the size as handled whatever the base returned.
    return 1;
}

// The buttons span the content area's last icon height, an eighth of a small icon short of its
// bottom, with gaps of that eighth: two buttons split the width in halves, three give the middle
// one what the outer two leave.
void COptionsPage::LayOutButtonRow() {
    const RECT& c = m_contentRect;
    // With content from 0 to 240 and a 16-pixel small icon, g = 2. Two buttons span 0 to 119 and
    // 121 to 240. Three buttons, with w = 78, span 0 to 78, 80 to 160 and 162 to 240.
    int l = c.left, r = c.right, s = GetSystemMetrics(SM_CXSMICON), g = s / 8;
    int top = c.bottom - GetSystemMetrics(SM_CYICON), bottom = c.bottom - g;
    RECT rects[kMaxRowButtons] = {};
    if (m_rowButtonCount == 2) {
        int split = l + (r - l) / 2 - s / 16;
        rects[0] = RECT{l, top, split, bottom};
        rects[1] = RECT{split + g, top, r, bottom};
    } else if (m_rowButtonCount == 3) {
        int w = (r - s / 4 - l) / 3;
        rects[0] = RECT{l, top, l + w, bottom};
        rects[1] = RECT{l + w + g, top, r - w - g, bottom};
        rects[2] = RECT{r - w, top, r, bottom};
    } else {
        rects[0] = RECT{l, top, r, bottom};
    }
    for (int n = 0; n < m_rowButtonCount; ++n)
        CreateGreyButton(*m_rowButtons[n].button, rects[n], m_rowButtons[n].caption, window, m_rowButtons[n].message);
}

int COptionsPage::DrawListOrEmpty(CQorSurface& backBuffer, const RECT& client, const RECT& clip, HFONT buttonFont,
                                  const WCHAR* emptyText) {
    CQorTouchList& list = Ruleboard().pageList;
    if (list.GetCount() > 0) {
        list.Draw(backBuffer, client, clip);
    } else {
        RECT box = m_contentRect;
        // The empty text starts a quarter of a small icon below the top of the content area.
        box.top += GetSystemMetrics(SM_CXSMICON) / 4;
        QorDrawTextShadow(backBuffer.dc, emptyText, box, DT_CENTER, m_titleFont, kWhite, kBlack, TRANSPARENT);
    }
    // The buttons are painted after the list or the empty text, so they lie on top of either one.
    for (int n = 0; n < m_rowButtonCount; ++n) m_rowButtons[n].button->Paint(buttonFont, backBuffer.dc);
    return 1;
}

QorListItem* COptionsPage::SelectedListRow(CQorTouchList* list) {
    if (!list) list = &Ruleboard().pageList;
    int index = list->m_selected;
    // A selection outside 0 to count - 1, such as -1 with nothing selected, gives null.
    return index >= 0 && index < list->GetCount() ? list->GetItem(index) : nullptr;
}

void COptionsPage::RemoveListRow(int index) {
    CQorTouchList& list = Ruleboard().pageList;
    list.RemoveItem(index);
    int count = list.GetCount();
    if (count > 0) {
        // Removing index 2 of 5 selects the row that moves up into index 2. Removing index 4 of 5
        // selects index 3. When the list is left empty, nothing is selected.
        list.Select(index < count ? index : count - 1, TRUE);
        list.EnsureVisible(FALSE);
    }
    // The whole client area is invalidated without erasing, and only once the page has a window.
    if (window) InvalidateRect(window, nullptr, FALSE);
}

void COptionsPage::ShowNotice(const WCHAR* text) {
    RuleboardShared& shared = Ruleboard();
    CQuestionBox box;
    box.SetSkin(&shared.pageBackBuffer, &shared.skinPainter, TRUE, TRUE);
    box.Ask(text, window, instance, 0);
    PlaceSharedList();
}

void COptionsPage::AddNumberRow(CQorTouchList& list, int32_t value, int command) {
    // The nothrow allocation gives null instead of throwing. When it fails, or the list refuses
    // the row, the block is deleted here and no row is added.
    auto* data = new (std::nothrow) int32_t(value);
    if (!data || FAILED(list.AddCustomItem(data, command, 0, 0))) delete data;
}

int COptionsPage::RowNumber(const QorListItem* item) {
    // A row that stored -1 cannot be told apart from a row without data.
    return item && item->data ? *static_cast<const int32_t*>(item->data) : -1;
}

int COptionsPage::SelectedRowNumber() {
    QorListItem* item = SelectedListRow();
    // This gives the same result as RowNumber(SelectedListRow()).
    return item && item->data ? *static_cast<int32_t*>(item->data) : -1;
}

void COptionsPage::ShowChooser(int listFlags) {
    RECT client{};
    GetClientRect(window, &client);
    int width = client.right - client.left;
    // The origin is in client coordinates and goes to the screen for Show. A client area 240 wide
    // places the chooser at x = 60, 180 wide, its top at the foot of the title bar.
    POINT origin{width / 4, m_titleRect.bottom};
    ClientToScreen(window, &origin);
    Ruleboard().popupMenu.Show(window, instance, listFlags, origin.x, origin.y, width * 3 / 4,
                               m_contentRect.bottom - m_contentRect.top, CQorPopupMenu::KeepBottom);
}

QorListItem* COptionsPage::ChosenItem() {
    QorListItem* choice = SelectedListRow(&Ruleboard().popupMenu);
    // Only a selected row of the Text kind counts as chosen; rows of any other kind give null.
    return choice && choice->kind == QorListItem::Text ? choice : nullptr;
}
