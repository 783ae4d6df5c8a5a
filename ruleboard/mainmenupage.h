// CMainMenuPage: the program's main window and first page, "Veduv Options": five rows that open
// the four settings pages and the help file, "Exit" and "About" on the soft keys, and the digit
// keys '1' to '4' as short cuts to the pages.
#pragma once

#include <hostce/win.h>

#include "framework/qortouchlist.h"
#include "ruleboard/optionspage.h"

// The four settings pages, by the main page's row.
enum RuleboardPage { kGeneralOptionsPage = 0, kBlockListPage = 1, kCallingRulesPage = 2, kRingtonesPage = 3 };
inline constexpr int kRuleboardPageCount = 4;
// Builds a page on the stack, runs it with COptionsPage::RunModal over the parent and returns its
// end result; a page's own source supplies it.
typedef INT_PTR (*RuleboardPageRun)(HWND parent, HINSTANCE instance, BOOL slideIn);
// The run of a page class: constructed on the stack, run, destroyed.
template <class Page>
INT_PTR RunOptionsPage(HWND parent, HINSTANCE instance, BOOL slideIn) {
    Page page;
    return page.RunModal(parent, instance, slideIn);
}

// The command id every row posts when chosen.
inline constexpr int kMainRowCommand = 5000;
// The help file the Help row opens.
inline constexpr WCHAR kRuleboardHelpFile[] = u"incominghelp.htm";

class CMainMenuPage : public COptionsPage {
public:
    CMainMenuPage();
    ~CMainMenuPage() override;

    // The page each row and key opens; null while the page is not there, and then the row or key
    // does nothing.
    static RuleboardPageRun PageRun(int page);
    static void SetPageRun(int page, RuleboardPageRun run);
    // The text of row 0 to 4; null for any other row.
    static const WCHAR* RowText(int row);

    LRESULT OnSize(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnChar(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCreate(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCommand(HWND window, WPARAM wParam, LPARAM lParam) override;
    void DrawTitle(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    void DrawSoftKeys(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    int DrawContent(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    void OnLeftSoftKey() override;
    void OnRightSoftKey() override;

    // Rebuilds the five rows of the shared page list and selects the row.
    void Fill(int row);
    // Acts on the selected row.
    void OpenEntry();
    // Posts the quit message with exit code 0.
    void Exit();
    void ShowAbout();
    // The shared page list's row drawing: background, arrow and text.
    static void DrawItem(CQorSurface* surface, const RECT* rect, QorListItem* item, BOOL selected, void* userData);

    HFONT rowFont = nullptr;

private:
    // Runs the page over the parent, then puts the main page's rows back with the selection kept.
    void RunPage(int page, HWND parent, int selection);
};
