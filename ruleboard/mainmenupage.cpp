// The main page: its rows, the pages they open, Help, About and Exit.
#include "ruleboard/mainmenupage.h"

#include <hostce/kernel.h>
#include <hostce/shell.h>

#include <new>

#include "framework/qordraw.h"
#include "framework/qorstringhelper.h"
#include "ruleboard/blocklistpage.h"
#include "ruleboard/callingrulespage.h"
#include "ruleboard/generaloptionspage.h"
#include "ruleboard/ringtonespage.h"
#include "ruleboard/ruleboardshared.h"

namespace {

constexpr COLORREF kBlack = 0x000000;
// Rows 0 to 3 use the RuleboardPage numbers of the pages they open; row 4 is kHelpRow.
constexpr int kRowCount = 5;
constexpr int kHelpRow = 4;

const WCHAR* const kRowTexts[kRowCount] = {u"General Options", u"Veduv Block List", u"Calling Rules", u"Ringtones",
                                           u"Help"};

// The page each row opens, by row (RunOptionsPage of each page's class); empty where a page is not
// there yet.
// CGeneralOptionsPage: "General Options", the phone server's four features as Yes/No rows and the
// phone profile, each choice written at once.
// CRingtonesPage: "Ringtones", the ring-tone rules with "Add", "Edit" and "Remove".
RuleboardPageRun pageRuns[kRuleboardPageCount] = {&RunOptionsPage<CGeneralOptionsPage>, &RunOptionsPage<CBlockListPage>,
                                                  &RunOptionsPage<CCallingRulesPage>, &RunOptionsPage<CRingtonesPage>};

// The digit keys' pages: '2' and '3' do not follow the rows' order.
int PageOfKey(WCHAR key) {
    // Any key other than '1' to '4' gives -1, and OnChar then opens nothing.
    switch (key) {
        case u'1':
            return kGeneralOptionsPage;
        case u'2':
            return kCallingRulesPage;
        case u'3':
            return kBlockListPage;
        case u'4':
            return kRingtonesPage;
        default:
            return -1;
    }
}

// ShowAbout's caption, and the three texts it joins into the body.
constexpr WCHAR kAboutCaption[] = u"About Call Zelkin";
constexpr WCHAR kProductTitle[] = u"Call Zelkin";
constexpr WCHAR kVersion[] = u"Version 1.0";
constexpr WCHAR kNotice[] = u"Made by the vesk project.\nThe settings of the phone server.";

}  // namespace

RuleboardPageRun CMainMenuPage::PageRun(int page) {
    // Out-of-range pages give null, and RunPage then returns without doing anything.
    return page >= 0 && page < kRuleboardPageCount ? pageRuns[page] : nullptr;
}

void CMainMenuPage::SetPageRun(int page, RuleboardPageRun run) {
    // Out-of-range pages are ignored. The table is shared by the whole file, so a change applies
    // to every later row choice and key press.
    if (page >= 0 && page < kRuleboardPageCount) pageRuns[page] = run;
}

const WCHAR* CMainMenuPage::RowText(int row) { return row >= 0 && row < kRowCount ? kRowTexts[row] : nullptr; }

CMainMenuPage::CMainMenuPage() {
    // The row font's height is half the icon width, at bold weight 700.
    rowFont = QorCreateFont(GetSystemMetrics(SM_CXICON) / 2, 700, TRUE, u"Tahoma", 0, 0, FALSE);
}

// The string helper and the contacts session outlive the page: the program's entry ends them once
// nothing that uses them is left.
CMainMenuPage::~CMainMenuPage() {
    // Besides its own font, the main page frees the shared surfaces, painter and row skins, and
    // empties the shared list and popup menu.
    QorDeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&rowFont));
    RuleboardShared& shared = Ruleboard();
    shared.pageBackBuffer.Destroy();
    shared.backArrow.Destroy();
    shared.rowArrow.Destroy();
    shared.skinPainter.Reset();
    shared.pageList.Clear();
    shared.popupMenu.Clear();
    shared.selectedRowSkin.Free();
    shared.normalRowSkin.Free();
}

LRESULT CMainMenuPage::OnSize(HWND window, WPARAM wParam, LPARAM lParam) {
    CQorPage::OnSize(window, wParam, lParam);
    int icon = GetSystemMetrics(SM_CXICON);
    // The list is five icons wide and five tall, centred across the screen and one icon down.
    // Example: a 240 screen with 32 icons gives left 40, width and height 160, which fits the five
    // one-icon rows set in Fill.
    KeepListRect((GetSystemMetrics(SM_CXSCREEN) - 5 * icon) / 2, icon, 5 * icon, 5 * icon);
    return 1;
}

LRESULT CMainMenuPage::OnCreate(HWND, WPARAM, LPARAM) {
    Fill(0);
    return Handled();
}

LRESULT CMainMenuPage::OnChar(HWND window, WPARAM wParam, LPARAM) {
    // The page opens with the current selection, which is restored when the main rows are put
    // back.
    int page = PageOfKey(WCHAR(wParam & 0xFFFF));
    if (page >= 0) RunPage(page, window, Ruleboard().pageList.m_selected);
    return -1;
}

LRESULT CMainMenuPage::OnCommand(HWND, WPARAM wParam, LPARAM) {
    switch (LOWORD(wParam)) {
        case IDOK:
            // The action key is passed on as Enter; the selected row's kMainRowCommand then
            // reaches OpenEntry.
            Ruleboard().pageList.OnKeyDown(VK_RETURN, 0);
            return 1;
        case kMainRowCommand:
            OpenEntry();
            return 1;
        default:
            return -1;
    }
}

void CMainMenuPage::Fill(int row) {
    CQorTouchList& list = Ruleboard().pageList;
    list.Init(window, window, instance, CQorTouchList::WrapAround, FALSE);
    PlaceSharedList();
    list.SetDrawCallback(&CMainMenuPage::DrawItem, this);
    list.SetDeleteCallback(DeleteItemData);
    // No selection skin is set: DrawItem paints every row's background itself, for both states.
    list.SetSelectionSkin(0);
    list.Clear();
    for (int n = 0; n < kRowCount; ++n) {
        auto* data = new (std::nothrow) int32_t(n);
        if (!data || FAILED(list.AddCustomItem(data, kMainRowCommand, 0, 0))) delete data;
    }
    int icon = GetSystemMetrics(SM_CXICON);
    // Selected and unselected rows are both one icon tall.
    list.SetItemHeights(icon, icon);
    list.Select(row, TRUE);
}

void CMainMenuPage::OpenEntry() {
    CQorTouchList& list = Ruleboard().pageList;
    int index = list.m_selected;
    QorListItem* item = index >= 0 && index < list.GetCount() ? list.GetItem(index) : nullptr;
    if (!item || !item->data) return;
    int row = *static_cast<int32_t*>(item->data);
    // Rows 0 to 3 match the page numbers, so the row is passed straight through as the page.
    if (row >= 0 && row < kRuleboardPageCount) {
        RunPage(row, window, index);
    } else if (row == kHelpRow) {
        // The taskbar and input-panel button are shown before the help viewer starts.
        SHFullScreen(window, SHFS_SHOWTASKBAR | SHFS_SHOWSIPBUTTON);
        // A failed start is left alone; a started viewer's handles are not kept.
        PROCESS_INFORMATION started{};
        WCHAR line[32];
        // The command line goes into a writable buffer, since CreateProcessW may modify the
        // command-line string it is given.
        CQorStringHelper::Copy(line, 32, kRuleboardHelpFile);
        if (CreateProcessW(u"peghelp", line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &started)) {
            CloseHandle(started.hThread);
            CloseHandle(started.hProcess);
        }
    }
}

void CMainMenuPage::RunPage(int page, HWND parent, int selection) {
    RuleboardPageRun run = PageRun(page);
    if (!run) return;
    // RunModal returns only when the page ends; its result is not used.
    run(parent, instance, TRUE);
    // The page filled the shared list with its own rows.
    Fill(selection);
}

void CMainMenuPage::Exit() { PostQuitMessage(0); }

void CMainMenuPage::ShowAbout() {
    WCHAR text[512];
    // The text is laid out as title, version, a blank line, then the notice.
    CQorStringHelper::Format(text, u"%s\n%s\n\n%s", kProductTitle, kVersion, kNotice);
    MessageBoxW(window, text, kAboutCaption, MB_ICONINFORMATION | MB_OK);
}

void CMainMenuPage::OnLeftSoftKey() { Exit(); }
void CMainMenuPage::OnRightSoftKey() { ShowAbout(); }

void CMainMenuPage::DrawTitle(CQorSurface& backBuffer, const RECT&, const RECT&) {
    DrawTitleText(backBuffer, u"Veduv Options");
}

void CMainMenuPage::DrawSoftKeys(CQorSurface& backBuffer, const RECT&, const RECT& clip) {
    DrawSoftKeySet(backBuffer, clip, ExitAboutKeys);
}

int CMainMenuPage::DrawContent(CQorSurface& backBuffer, const RECT& client, const RECT& clip) {
    Ruleboard().pageList.Draw(backBuffer, client, clip);
    return 1;
}

void CMainMenuPage::DrawItem(CQorSurface* surface, const RECT* rect, QorListItem* item, BOOL selected, void* userData) {
    if (!surface || !rect || !item) return;
    auto* page = static_cast<CMainMenuPage*>(userData);
    const RECT& row = *rect;
    // The background is painted first; the arrow and the text go on top of it.
    COptionsPage::DrawRowBackground(selected, *surface, row);
    const CQorSurface& arrow = Ruleboard().rowArrow;
    // m is half the small-icon width, rounded down to an even number: 16 gives 8, and 18 gives 8
    // too. The arrow sits m from the right edge, centred vertically.
    int m = (GetSystemMetrics(SM_CXSMICON) / 4) * 2;
    int w = arrow.Width(), h = arrow.Height();
    if (arrow.dc) surface->Blit(row.right - m - w, row.top + (row.bottom - row.top - h) / 2, w, h, arrow, 0, 0, 1, 255);
    const WCHAR* text = item->data ? RowText(*static_cast<int32_t*>(item->data)) : nullptr;
    if (!text) return;
    RECT box = row;
    // The text is centred in the space left of the arrow and cut with an ellipsis when it doesn't
    // fit. A null page means no row font is passed.
    box.right = row.right - m - w;
    QorDrawTextShadow(surface->dc, text, box, kQorEndEllipsis | DT_CENTER | DT_VCENTER, page ? page->rowFont : nullptr,
                      kWhite, kBlack, TRANSPARENT);
}
