// The call options program's start and end.
#include "ruleboard/ruleboardmain.h"

#include "framework/qordraw.h"
#include "framework/qorhelpers.h"
#include "framework/qorpicture.h"
#include "framework/qorstringhelper.h"
#include "framework/qorwaitcursor.h"
#include "pimdata/poomsession.h"
#include "pimdata/selectcontactpage.h"
#include "ruleboard/mainmenupage.h"
#include "ruleboard/ruleboardshared.h"

int InitAppGlobals(CMainMenuPage&, HWND window, HINSTANCE instance) {
    RuleboardShared& shared = Ruleboard();
    bool hi = QorIsHiRes();
    CQorPage::SetTemplateId(kQorRuleboardPageTemplate);

    CQorPopupMenu& menu = shared.popupMenu;
    menu.SetTextColors(kWhite, kWhite, ThemeColor());
    menu.SetGlyphStrip(RemapSettingsThemeResource(144));
    menu.SetSelectionSkin(RemapSettingsThemeResource(146));
    menu.SetFrameSkin(141);
    menu.LoadSkins(window, instance);

    CQorTouchList& list = shared.pageList;
    list.SetTextColors(kWhite, kWhite, ThemeColor());
    list.SetGlyphStrip(RemapSettingsThemeResource(144));
    list.LoadSkins(window, instance);

    shared.selectedRowSkin.Load(window, instance, RemapSettingsThemeResource(149), FALSE);
    shared.normalRowSkin.Load(window, instance, hi ? 143 : 142, FALSE);
    QorLoadGif(&shared.backArrow, RemapSettingsThemeResource(147), window, instance, TRUE);
    // The row arrow is stored pointing left.
    if (SUCCEEDED(QorLoadGif(&shared.rowArrow, hi ? 187 : 186, window, instance, TRUE)))
        shared.rowArrow.MirrorHorizontal();

    // The Select Contact page keeps a list of its own, in this program's pictures.
    CSelectContactPage::SetListPictures(144, 146);

    shared.skinPainter.Attach(window, instance);
    shared.skinPainter.Rebuild();
    return 1;
}

int RunRuleboardWindow(CMainMenuPage& page, const WCHAR* title, const WCHAR* className, HINSTANCE instance) {
    RuleboardShared& shared = Ruleboard();
    page.SetSkin(&shared.pageBackBuffer, &shared.skinPainter, TRUE, TRUE);
    if (!page.Create(title, nullptr, instance, className, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                     GetSystemMetrics(SM_CYSCREEN), 0, WS_VISIBLE))
        return 1;
    ShowWindow(page.window, SW_SHOW);
    MSG msg{};
    while (GetMessageW(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return int(msg.wParam);
}

namespace {

// The main page and everything program-wide live here; gone before the string helper goes.
void RunMainPage(HINSTANCE instance) {
    CMainMenuPage page;
    {
        CQorWaitCursor wait;
        InitAppGlobals(page, GetDesktopWindow(), instance);
    }
    RunRuleboardWindow(page, u"Call Options", u"CallClass", instance);
}

}  // namespace

int RuleboardWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    RunMainPage(instance);
    // Ended only once nothing that uses them is left (the shared menu and lists, destroyed at
    // exit, need neither).
    CQorStringHelper::DestroyInstance();
    CPoomSession::Shutdown();
    return 0;
}
