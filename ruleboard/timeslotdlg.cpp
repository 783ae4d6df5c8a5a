// The time-slot dialog: the start and end rows, the hour chooser and the hours it keeps.
#include "ruleboard/timeslotdlg.h"

#include "framework/qordraw.h"
#include "framework/qorpopupmenu.h"
#include "framework/qorstringhelper.h"
#include "ruleboard/ruleboardshared.h"

namespace {

// Command sent by both time rows; OnCommand answers it by opening the hour chooser for the
// selected row.
constexpr int kRowCommand = 5000;
// Command sent by each hour row of the chooser; OnCommand answers it by storing that hour and
// repainting.
constexpr int kHourCommand = 5001;
constexpr COLORREF kBlack = 0x000000;

}  // namespace

// Hours 0 and 12 give 0 after the modulo and are shown as 12, so 0 gives "12 am", 12 gives "12 pm"
// and 13 gives "1 pm"; the longest text, "12 am", fits the 8 characters with its terminator.
void FormatHour(WCHAR* buffer, int hour) {
    int shown = hour % 12;
    CQorStringHelper::Format(buffer, 8, u"%i %s", shown == 0 ? 12 : shown, hour < 12 ? u"am" : u"pm");
}

LRESULT CTimeSlotDlg::OnSize(HWND w, WPARAM wParam, LPARAM lParam) {
    CQorPage::OnSize(w, wParam, lParam);
    // The list's rectangle is kept, as left, top, width and height of the content area, only when
    // the new size is the full screen.
    if (LOWORD(lParam) == GetSystemMetrics(SM_CXSCREEN) && HIWORD(lParam) == GetSystemMetrics(SM_CYSCREEN)) {
        const RECT& c = m_contentRect;
        KeepListRect(c.left, c.top, c.right - c.left, c.bottom - c.top);
    }
    return 1;
}

LRESULT CTimeSlotDlg::OnCreate(HWND, WPARAM, LPARAM) {
    Fill();
    return Handled();
}

// The shared list is initialised and placed for this window, and its draw and delete callbacks are
// set, before it is cleared and gets its two rows: row 0 for the start hour and row 1 for the end
// hour.
void CTimeSlotDlg::Fill() {
    CQorTouchList& list = Ruleboard().pageList;
    list.Init(window, window, instance, CQorTouchList::WrapAround, FALSE);
    PlaceSharedList();
    list.SetDrawCallback(&CTimeSlotDlg::DrawItem, this);
    list.SetDeleteCallback(DeleteItemData);
    list.SetSelectionSkin(RemapSettingsThemeResource(146));
    list.Clear();
    AddNumberRow(list, 0, kRowCommand);
    AddNumberRow(list, 1, kRowCommand);
    list.Select(0, TRUE);
}

LRESULT CTimeSlotDlg::OnCommand(HWND, WPARAM wParam, LPARAM) {
    switch (LOWORD(wParam)) {
        case kRowCommand:
            OpenChooser();
            return 1;
        case kHourCommand:
            ApplyChoice();
            if (window) InvalidateRect(window, nullptr, FALSE);
            return 1;
        default:
            // -1 leaves any other command unhandled by this page.
            return -1;
    }
}

void CTimeSlotDlg::OpenChooser() {
    CQorPopupMenu& menu = Ruleboard().popupMenu;
    // The shared menu is emptied first, so no rows from an earlier chooser remain.
    menu.Clear();
    QorListItem* row = SelectedListRow();
    if (!row) return;
    bool end = RowNumber(row) == 1;
    int current = end ? endHour : startHour;
    menu.AddHeader(end ? u"End Time:" : u"Start Time:");
    WCHAR text[16];
    for (int hour = 0; hour < 24; ++hour) {
        FormatHour(text, hour);
        menu.AddTextItem(text, kHourCommand, hour == current ? QorListItem::Unchecked : 0, hour);
    }
    // The header takes item 0, so hour h is item h + 1; a current hour of 7 selects item 8.
    menu.Select(current + 1, TRUE);
    RECT client{};
    GetClientRect(window, &client);
    // The chooser opens below the title bar, a quarter of the client width from the left edge,
    // three quarters wide and as tall as the content area.
    POINT origin{client.right / 4, m_titleRect.bottom};
    ClientToScreen(window, &origin);
    menu.Show(window, instance, 13, origin.x, origin.y, client.right * 3 / 4, m_contentRect.bottom - m_contentRect.top,
              CQorPopupMenu::KeepBottom);
}

void CTimeSlotDlg::ApplyChoice() {
    CQorPopupMenu& menu = Ruleboard().popupMenu;
    QorListItem* chosen = SelectedListRow(&menu);
    if (!chosen) return;
    // The hour is taken before the menu's rows go.
    int hour = int(chosen->userValue);
    menu.Clear();
    QorListItem* row = SelectedListRow();
    // Hours outside 0 to 23 change nothing; row 1 sets the end hour, and any other row sets the
    // start hour.
    if (hour < 0 || hour > 23) return;
    if (RowNumber(row) == 1) {
        endHour = hour;
    } else {
        startHour = hour;
    }
}

void CTimeSlotDlg::DrawItem(CQorSurface* surface, const RECT* rect, QorListItem* item, BOOL selected, void* userData) {
    if (!surface || !rect || !item) return;
    auto* dialog = static_cast<CTimeSlotDlg*>(userData);
    CQorTouchList& list = Ruleboard().pageList;
    const CQorSurface& strip = list.m_glyphStrip;
    int c = strip.Height();
    int s = GetSystemMetrics(SM_CXSMICON);
    // The glyph is a square as tall as the strip, taken from frame 2 when selected or frame 3
    // otherwise, and is drawn at the row's right end, centred vertically.
    if (strip.dc && c > 0) {
        surface->Blit(rect->right - c, rect->top + (rect->bottom - rect->top - c) / 2, c, c, strip,
                      (selected ? 2 : 3) * c, 0, 1, 255);
    }
    bool end = RowNumber(item) == 1;
    // Both texts share one box that clears the glyph: the label is drawn at its left and the hour
    // at its right. Without a dialog, the hour shows as 12 am and no font is passed.
    RECT box{rect->left + (s / 4) * 2, rect->top + s / 4, rect->right - s / 4 - c, rect->bottom - s / 4};
    HFONT font = dialog ? dialog->m_titleFont : nullptr;
    QorDrawTextShadow(surface->dc, end ? u"End Time:" : u"Start Time:", box, DT_VCENTER, font, kWhite, kBlack,
                      TRANSPARENT);
    WCHAR text[16];
    FormatHour(text, dialog ? (end ? dialog->endHour : dialog->startHour) : 0);
    QorDrawTextShadow(surface->dc, text, box, DT_VCENTER | DT_RIGHT, font, kWhite, kBlack, TRANSPARENT);
}

void CTimeSlotDlg::DrawTitle(CQorSurface& backBuffer, const RECT&, const RECT&) {
    DrawTitleText(backBuffer, u"Select Time Slot");
}

void CTimeSlotDlg::DrawSoftKeys(CQorSurface& backBuffer, const RECT&, const RECT& clip) {
    DrawSoftKeySet(backBuffer, clip, OkCancelChooserKeys);
}

int CTimeSlotDlg::DrawContent(CQorSurface& backBuffer, const RECT& client, const RECT& clip) {
    Ruleboard().pageList.Draw(backBuffer, client, clip);
    return 1;
}

// Ok returns 1 only when the hours differ; equal hours return 2, the same as the right key.
void CTimeSlotDlg::OnLeftSoftKey() { EndModal(startHour == endHour ? 2 : 1); }
void CTimeSlotDlg::OnRightSoftKey() { EndModal(2); }
