// COptionsPopup: the Options page. It lists the program's choices under their headers, opens a
// menu of the values for the row chosen, previews a picked colour scheme in its own lists only,
// and at Ok applies the two registrations; the main window applies and saves the rest.
#pragma once

#include <hostce/win.h>

#include "contacts/appregistration.h"
#include "contacts/contactoptions.h"
#include "framework/qorpage.h"
#include "framework/qorpopupmenu.h"
#include "framework/qortouchlist.h"

// The page's rows, by what they change.
enum OptionKind {
    kOptionSlider = 0,
    kOptionSort = 1,
    kOptionSmsHistory = 2,
    kOptionCallHistory = 3,
    kOptionScheme = 4,
    kOptionHistoryRange = 5,
    kOptionReplaceContacts = 6,
    kOptionTodayMenu = 7,
    kOptionAlwaysShowName = 8,
    kOptionKindCount
};

inline constexpr int kOptionRowCommand = 5000;
inline constexpr int kOptionChoiceCommand = 5001;
inline constexpr WCHAR kSoftResetNotice[] =
    u"You may have to soft reset your device in order for some of the changes to take effect";

class COptionsPopup : public CQorPage {
public:
    COptionsPopup();
    ~COptionsPopup() override;

    LRESULT OnSize(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnKeyDown(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCreate(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnLButtonUp(HWND window, POINT point) override;
    LRESULT OnLButtonDown(HWND window, POINT point) override;
    LRESULT OnMouseMove(HWND window, POINT point) override;
    LRESULT OnTimer(HWND window, WPARAM timerId, LPARAM lParam) override;
    LRESULT OnCommand(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnDraw(HDC dc, RECT* clientRect) override;
    void DrawTitle(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    void DrawSoftKeys(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    int DrawContent(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    void OnLeftSoftKey() override;
    void OnRightSoftKey() override;

    void BuildList();
    // The row's label; an empty text for a kind without one.
    static void OptionLabel(int kind, WCHAR (&buffer)[64]);
    // The row's value as the page shows it; null for a value outside the kind's list.
    static const WCHAR* OptionValueText(int kind, int value);
    // The current value of the row's field; the field itself, or null for an unknown kind.
    int32_t* OptionField(int kind);
    void ShowChoices();
    void ApplyChoice();
    void DrawOptionRow(CQorSurface& surface, const RECT& rect, int kind, BOOL selected);
    // The kind of the selected row; -1 for a header or none.
    int SelectedKind();

    CQorTouchList m_list;
    CQorPopupMenu m_menu;
    CAppRegistration m_registration;
    ContactOptions m_options{0, 0, 0, 0, 0, 0};
    int32_t m_scheme = 0;
    HFONT m_valueFont = nullptr;
    int32_t m_firstPaintPending = 0;
    int32_t m_replace = 1;
    int32_t m_today = 0;

private:
    void StyleLists();
    HDC m_paintDc = nullptr;
};

// The list's row drawing: forwards to the page when it and the row's kind are there.
void DrawOptionRowCallback(CQorSurface* surface, const RECT* rect, QorListItem* item, BOOL selected, void* page);
