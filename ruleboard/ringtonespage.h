// CRingtonesPage: "Ringtones", the ring-tone rules (the default ring, a category's, a contact's)
// with their ring types and sounds, kept in step with the ring tones stored on the contacts.
#pragma once

#include "framework/qortouchlist.h"
#include "pimdata/ringtonerulelist.h"
#include "ruleboard/optionspage.h"
#include "ruleboard/qorbutton.h"

// The messages of the page's three buttons.
inline constexpr UINT kAddRingtoneRuleMessage = 1224;
inline constexpr UINT kEditRingtoneRuleMessage = 1225;
inline constexpr UINT kRemoveRingtoneRuleMessage = 1226;

class CRingtonesPage : public COptionsPage {
public:
    CRingtonesPage();
    ~CRingtonesPage() override;

    LRESULT OnUserMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCreate(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCommand(HWND window, WPARAM wParam, LPARAM lParam) override;
    void DrawTitle(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    void DrawSoftKeys(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    int DrawContent(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    void OnLeftSoftKey() override;

    // Loads the rules, brings the contact rules in line with the contacts' own ring tones (saved
    // with one notification when any changed) and shows them sorted.
    void Fill();
    // The default rule, the category rules, the contact rules, then rules of any other kind; by
    // name within a kind.
    static int CompareItems(const void* slotA, const void* slotB);
    static void DrawItem(CQorSurface* surface, const RECT* rect, QorListItem* item, BOOL selected, void* userData);
    // Offers to switch the phone server's ring-tone handling on when it is off.
    void EnsureRingHandling();
    // Runs the rule dialog and adds its rule; a refused rule is freed, and a full list shows its
    // notice in place of the dialog.
    void AddRule();
    // Runs the rule dialog on the selected rule and writes it back.
    void EditRule();
    void RemoveRule();
    // The selected row's rule, or null.
    RingtoneRule* SelectedRule() const;

    CQorButton addButton;
    CQorButton editButton;
    CQorButton removeButton;
    HFONT buttonFont = nullptr;
    HFONT detailFont = nullptr;
    CRingtoneRuleList ruleList;

private:
    // False while the rule file on the phone could not be loaded: nothing may be saved over it.
    bool MaySave() const { return !m_fileRefused; }

    int32_t m_fileRefused = 0;
};
