// CTimeSlotDlg: "Select Time Slot", the start and end hours of a ringer-off rule, each chosen from
// the hours of the day in the drop-down chooser; Ok only when they differ.
#pragma once

#include <cstdint>

#include "framework/qortouchlist.h"
#include "ruleboard/optionspage.h"

// "12 am" to "11 pm" for the hours 0 to 23; buffer holds at least 8 characters.
void FormatHour(WCHAR* buffer, int hour);

class CTimeSlotDlg : public COptionsPage {
public:
    LRESULT OnSize(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCreate(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCommand(HWND window, WPARAM wParam, LPARAM lParam) override;
    void DrawTitle(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    void DrawSoftKeys(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    int DrawContent(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    void OnLeftSoftKey() override;
    void OnRightSoftKey() override;

    void Fill();
    // Opens the hour menu for the selected row, the row's hour marked and selected.
    void OpenChooser();
    // Stores the hour chosen in the menu in the selected row.
    void ApplyChoice();
    static void DrawItem(CQorSurface* surface, const RECT* rect, QorListItem* item, BOOL selected, void* userData);

    int32_t startHour = 0;
    int32_t endHour = 0;
};
