// CAddNumberDlg: the "Add Number" dialog of the block-list page. Three rows choose how the number
// matches callers, a framed box shows the digits typed on the keys or on ten drawn buttons, "Clear"
// empties it, and "Ok" ends with the entry's text built for the chosen mode.
#pragma once

#include "callrules/blockentry.h"
#include "codeatlas/shared/qorframe.h"
#include "ruleboard/numberformat.h"
#include "ruleboard/optionspage.h"
#include "ruleboard/qorbutton.h"

// How a typed number matches callers; each is the kind the new entry gets.
enum NumberMatchMode { kMatchFullNumber = 1, kMatchStartsWith = 2, kMatchAreaCode = 3 };

// The messages of the dialog's buttons: Clear, then the digits 0 to 9.
inline constexpr UINT kClearDigitsMessage = 1325;
inline constexpr UINT kFirstDigitMessage = 1326;
// The most digits the dialog holds.
inline constexpr int kMaxTypedDigits = 11;

class CAddNumberDlg : public COptionsPage {
public:
    CAddNumberDlg();
    ~CAddNumberDlg() override;

    LRESULT OnSize(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnChar(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnUserMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCreate(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnLButtonUp(HWND window, POINT point) override;
    LRESULT OnLButtonDown(HWND window, POINT point) override;
    LRESULT OnCommand(HWND window, WPARAM wParam, LPARAM lParam) override;
    void DrawTitle(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    void DrawSoftKeys(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    int DrawContent(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    void OnLeftSoftKey() override;
    void OnRightSoftKey() override;

    // The three mode rows, the current one marked.
    void FillModes();
    // Makes the selected row the mode; another mode than the current one empties the digits.
    void SelectMode();
    void AppendDigit(int digit);
    void ClearDigits();
    // Ends with 1 and the text in result when the mode formats the digits, else with 2.
    void Accept();

    // The mode's row text; null for a value that is no mode.
    static const WCHAR* ModeText(int mode);

    BlockEntry result;
    WCHAR digits[256] = {};
    CQorFrame numberFrame;
    CQorButton clearButton;
    CQorButton digitButtons[10];
    HFONT buttonFont = nullptr;

private:
    void Layout();
    void RedrawContent();
};
