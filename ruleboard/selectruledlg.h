// CSelectRuleDlg: "Select Calling Rule", the six kinds of calling rule by their texts; the one
// chosen is completed by its follow-up screen (the hours on CTimeSlotDlg, a contact on the Select
// Contact page, a category on CCategoryPicker) into the dialog's rule.
#pragma once

#include "callrules/calloptionlist.h"
#include "framework/qortouchlist.h"
#include "ruleboard/optionspage.h"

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
