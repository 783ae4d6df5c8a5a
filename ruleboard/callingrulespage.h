// CCallingRulesPage: "Calling Rules", the rules the phone server applies to every call it does not
// block, in the order it applies them, with "Add" (a rule chosen on CSelectRuleDlg and completed by
// its follow-up screen) and "Remove" (the selected rule, without a question).
#pragma once

#include "callrules/calloptionlist.h"
#include "framework/qortouchlist.h"
#include "ruleboard/optionspage.h"
#include "ruleboard/qorbutton.h"

// The messages of the page's two buttons.
inline constexpr UINT kAddRuleMessage = 1224;
inline constexpr UINT kRemoveRuleMessage = 1225;

// Characters of a row text: the longest prefix ("Always: "), a name of 255 and the terminator.
inline constexpr int kRuleRowChars = 8 + 255 + 1;

// The row text of a rule into buffer (kRuleRowChars); false for a rule of a type without a row. A
// ringer-off rule with an hour outside 0 to 23 reads as not in force, as the phone server skips it.
bool RuleRowText(const CallOption* rule, WCHAR* buffer);

class CCallingRulesPage : public COptionsPage {
public:
    CCallingRulesPage();
    ~CCallingRulesPage() override;

    LRESULT OnSize(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnUserMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCreate(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCommand(HWND window, WPARAM wParam, LPARAM lParam) override;
    void DrawTitle(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    void DrawSoftKeys(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    int DrawContent(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    void OnLeftSoftKey() override;

    // Loads the file and shows a row per rule of a known type in list order; selects the row.
    void Fill(int row);
    void AddRule();
    void RemoveRule();

    CQorButton addButton;
    CQorButton removeButton;
    HFONT buttonFont = nullptr;
    CCallOptionList rules;
    RECT addRect{};
    RECT removeRect{};
};
