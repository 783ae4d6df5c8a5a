// CGeneralOptionsPage: "General Options", the phone server's four features (the incoming-call
// screen, the cheek guard, the post-call screen and ring-tone handling, the bits of
// "GeneralOptions") and the phone profile, each written as soon as it is chosen.
#pragma once

#include "callrules/veduvprofile.h"
#include "framework/qortouchlist.h"
#include "ruleboard/optionspage.h"

// The command of a row chosen and of a choice made in the drop-down chooser.
inline constexpr int kGeneralRowCommand = 5000;
inline constexpr int kGeneralChoiceCommand = 5001;
inline constexpr int kGeneralProfileRow = 4;
inline constexpr int kGeneralRowCount = 5;
// What an absent "GeneralOptions" means: every feature on, as the phone server reads it.
inline constexpr DWORD kGeneralOptionsDefault = 15;

// The text of a profile; null for a value outside the table.
const WCHAR* ProfileText(int profile);

class CGeneralOptionsPage : public COptionsPage {
public:
    CGeneralOptionsPage();
    ~CGeneralOptionsPage() override;

    LRESULT OnSize(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCreate(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCommand(HWND window, WPARAM wParam, LPARAM lParam) override;
    void DrawTitle(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    void DrawSoftKeys(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    int DrawContent(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    void OnLeftSoftKey() override;

    void Fill();
    static void DrawItem(CQorSurface* surface, const RECT* rect, QorListItem* item, BOOL selected, void* userData);
    // The label of a row; null outside the five rows.
    static const WCHAR* RowLabel(int row);
    // The selected row's choices in the popup menu, the current one marked.
    void OpenChooser();
    // The popup's choice for the selected row, written at once.
    void Apply();
    // Writes "GeneralOptions" and applies ring-tone handling again.
    void Save();
    // The bit of "GeneralOptions" a row switches; 0 for the profile row.
    static DWORD RowBit(int row);
    // What a row shows on the right: "Yes" or "No", or the active profile's text (null outside
    // the table).
    const WCHAR* ValueText(int row);
    // The profile row's second line, "End time: " and the end of a timed silence in the user's
    // time format without seconds; false (and an empty line) for any other profile.
    bool EndTimeLine(WCHAR* line, size_t capacity);

    CVeduvProfile profile;
    DWORD options = kGeneralOptionsDefault;
    HFONT valueFont = nullptr;
};
