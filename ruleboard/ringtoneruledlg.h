// CRingtoneRuleDlg: "Add Ringtone" / "Edit Ringtone", a ring-tone rule's whom (a category or a
// contact), ring type and sound, each picked from a drop-down chooser.
#pragma once

#include <hostce/sound.h>

#include "callrules/ringcategory.h"
#include "callrules/veduvprofile.h"
#include "framework/qortouchlist.h"
#include "pimdata/ringtonerule.h"
#include "ruleboard/optionspage.h"
#include "ruleboard/qorbutton.h"

inline constexpr int kRuleRowCommand = 5000;
inline constexpr int kRuleChoiceCommand = 5001;
// The dialog's own "nothing chosen yet" values; Accept never lets them out.
inline constexpr DWORD kRuleKindUnset = 3;
inline constexpr DWORD kRingTypeUnset = 7;
// The messages of "> Play" and "Stop".
inline constexpr UINT kPlayPreviewMessage = 1325;
inline constexpr UINT kStopPreviewMessage = 1327;

class CRingtoneRuleDlg : public COptionsPage {
public:
    CRingtoneRuleDlg();
    ~CRingtoneRuleDlg() override;

    LRESULT OnSize(HWND window, WPARAM wParam, LPARAM lParam) override;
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

    // An existing rule to edit: its whom can no longer be changed.
    void SetRule(const RingtoneRule& existing);
    // The phone's ring-tone files, then the three rows.
    void OnInit();
    void Fill();
    static void DrawItem(CQorSurface* surface, const RECT* rect, QorListItem* item, BOOL selected, void* userData);
    static const WCHAR* RowLabel(int row);
    // What a row shows on the right; written into text (256 characters).
    void ValueText(int row, WCHAR* text);
    void OpenChooser();
    void ApplyChoice();
    // The category picker's or Select Contact's answer for row 0.
    void ApplyCategory(const WCHAR* name);
    void ApplyContact(LONG oid);
    // Plays the chosen sound with the chosen ring type; beeps without a sound.
    void Play();
    // Ends a preview this dialog started, putting the phone's profile back.
    void StopPreview();
    // Ends with 1 once the rule is whole; beeps and stays open otherwise.
    void Accept();
    // "> Play" and "Stop" in a row from y0, at the right of the content area.
    void LayoutButtons(int y0);

    HFONT buttonFont = nullptr;
    HFONT valueFont = nullptr;
    CQorButton playButton;
    CQorButton stopButton;
    SNDFILEINFO* soundFiles = nullptr;
    int soundFileCount = 0;
    CVeduvProfile profile;
    CRingCategory category;
    RingtoneRule rule;
    int32_t editing = 0;
    int32_t previewing = 0;

private:
    void PlaceRows();
};
