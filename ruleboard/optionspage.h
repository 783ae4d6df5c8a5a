// COptionsPage: the base of every page of the call options program. It runs the page with the
// program's back buffer and skin painter, hands keys, the pen and timers to the shared page list,
// swallows the pen while the drop-down chooser is open or has just closed, remaps picture ids for
// the colour scheme, and draws what all pages draw alike: the row background, the title and the
// soft-key captions.
#pragma once

#include <hostce/win.h>

#include <cstdint>
#include <initializer_list>

#include "framework/qorpage.h"
#include "framework/qortheme.h"
#include "framework/qortouchlist.h"
#include "ruleboard/qorbutton.h"

// The id of the picture for the current colour scheme and resolution; the id itself when no row of
// the program's table has it as its key.
UINT RemapSettingsThemeResource(UINT id);

class COptionsPage : public CQorPage {
public:
    // The soft-key captions of the program's pages.
    enum SoftKeySet { BackKeys = 0, OkCancelKeys = 1, OkCancelChooserKeys = 2, ExitAboutKeys = 3 };

    // Reads the colour scheme: a scheme chosen in the contacts program shows in pages built later.
    COptionsPage();
    // The shared list no longer draws its rows through a page that is gone.
    ~COptionsPage() override;

    // The page's end result (1 Ok or Back, 2 Cancel) run from the program's empty template.
    INT_PTR RunModal(HWND parent, HINSTANCE instance, BOOL slideIn);
    INT_PTR DoModal(HWND parent, HINSTANCE instance, BOOL animate) override;

    LRESULT OnKeyDown(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnLButtonUp(HWND window, POINT point) override;
    LRESULT OnLButtonDown(HWND window, POINT point) override;
    LRESULT OnMouseMove(HWND window, POINT point) override;
    LRESULT OnTimer(HWND window, WPARAM timerId, LPARAM lParam) override;
    LRESULT OnActivate(HWND window, WPARAM wParam, LPARAM lParam) override;

    // The selected- or normal-row skin over the row, blended, composed at the row's size.
    static void DrawRowBackground(BOOL selected, CQorSurface& surface, const RECT& row);
    // The title in the title bar, left-aligned a little in from the edge.
    void DrawTitleText(CQorSurface& backBuffer, const WCHAR* title);
    // A caption centred in the left or right half of the soft-key bar.
    void DrawSoftKeyCaption(CQorSurface& backBuffer, const WCHAR* caption, BOOL rightHalf);
    // One of the four sets, each half drawn only where the clip rectangle meets it.
    void DrawSoftKeySet(CQorSurface& backBuffer, const RECT& clip, SoftKeySet set);

    // The shared page list's rectangle for this page: kept, and given to the list now. The shared
    // list keeps whatever page placed it last, so the page gives it back whenever it fills the list
    // (PlaceSharedList) and whenever it becomes active.
    void KeepListRect(int x, int y, int width, int height);
    void PlaceSharedList();

    // The drop-down chooser of a page whose rows carry their row numbers as data blocks: the
    // selected row's number (-1 without one), the chooser shown over the right three quarters of
    // the client area from the foot of the title bar, as high as the content area and fitted to its
    // rows keeping its bottom, and the text row chosen in it (null without one).
    static int SelectedRowNumber();
    void ShowChooser(int listFlags);
    static QorListItem* ChosenItem();
    // Owner-drawn rows that carry one integer each, freed through the list's delete callback: a
    // row added to the list with its command (none when the integer cannot be kept), and the
    // integer of a row, -1 for a row without one.
    static void AddNumberRow(CQorTouchList& list, int32_t value, int command);
    static int RowNumber(const QorListItem* item);

    RECT m_listRect{};
    int32_t m_hasListRect = 0;

    // ---- List pages: the shared list above a row of grey buttons along the foot of the content
    // area, as on the block-list, calling-rules and ring-tone pages ----
    struct RowButton {
        CQorButton* button;
        const WCHAR* caption;
        UINT message;  // posted to the page when the button is pressed
    };
    static constexpr int kMaxRowButtons = 3;
    // Declares the row, two or three buttons from the left; from then on the page lays them out at
    // the full screen size with the list above their strip, one icon high, and passes them the pen
    // that the list and the soft keys do not take.
    void SetButtonRow(std::initializer_list<RowButton> buttons);
    LRESULT OnSize(HWND window, WPARAM wParam, LPARAM lParam) override;
    // The shared list, or the text for an empty list when it has no rows; then the row's buttons
    // in their font.
    int DrawListOrEmpty(CQorSurface& backBuffer, const RECT& client, const RECT& clip, HFONT buttonFont,
                        const WCHAR* emptyText = u"No entries found");
    // The selected row of the list (the shared page list when none is given), or null.
    static QorListItem* SelectedListRow(CQorTouchList* list = nullptr);
    // Takes the row out of the shared list, selects the row now at its place (the one above when it
    // was the last) in view, and redraws the page.
    void RemoveListRow(int index);
    // A notice over this page in a question box with "Ok" alone; the list is this page's again
    // afterwards.
    void ShowNotice(const WCHAR* text);

private:
    void LayOutButtonRow();

    RowButton m_rowButtons[kMaxRowButtons] = {};
    int32_t m_rowButtonCount = 0;

    BOOL MenuBusy();
    void DrawBackArrow(CQorSurface& backBuffer);
};
