// CCallingRulesPage: "Calling Rules", the rules the phone server applies to every call it does not
// block, in the order it applies them, with "Add" (a rule chosen on CSelectRuleDlg and completed by
// its follow-up screen) and "Remove" (the selected rule, without a question). CTimeSlotDlg picks
// the hours of a ringer-off rule.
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

// "12 am" to "11 pm" for the hours 0 to 23; buffer holds at least 8 characters.
void FormatHour(WCHAR* buffer, int hour);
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

class CSelectRuleDlg : public COptionsPage {
public:
    LRESULT OnSize(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCreate(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCommand(HWND window, WPARAM wParam, LPARAM lParam) override;
    void DrawTitle(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    void DrawSoftKeys(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    int DrawContent(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    void OnLeftSoftKey() override;
    void OnRightSoftKey() override;

    // The six kinds of rule, sorted by their texts; row 0 selected.
    void Fill();
    // Completes the rule of the selected row with its follow-up screen; 1 when that ended the
    // dialog, 0 when the dialog stays open.
    int Accept();
    // The chooser text of a rule type; null for a type that has none.
    static const WCHAR* KindText(int type);
    static int CompareKinds(const void* slotA, const void* slotB);
    static void DrawItem(CQorSurface* surface, const RECT* rect, QorListItem* item, BOOL selected, void* userData);

    CallOption rule;

private:
    // Runs the follow-up screen of a rule type; 1 when the rule is complete.
    int FollowUp(int type);
};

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
