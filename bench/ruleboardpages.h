// What Ruleboard's page benchmarks share: a page that ends at its first frame, and the program's
// main page up at 480 x 640 as the program starts it, for the pages to run over.
#pragma once

#include <inputinjector.h>

#include "framework/qorhelpers.h"
#include "ruleboard/mainmenupage.h"
#include "ruleboard/ruleboardmain.h"
#include "ruleboard/ruleboardshared.h"

namespace ruleboardbench {

// A page that ends once its first frame is on the screen.
template <class Page>
class FirstFrame : public Page {
public:
    LRESULT OnDraw(HDC dc, RECT* client) override {
        LRESULT r = Page::OnDraw(dc, client);
        this->EndModal(1);
        return r;
    }
};

// The main page made and shown at 480 x 640; true when it opened.
inline bool OpenMainPage(CMainMenuPage& main, HINSTANCE instance) {
    hostce::test::UseScreen(480, 640);
    QorForgetDisplayBpp();
    InitAppGlobals(main, GetDesktopWindow(), instance);
    RuleboardShared& shared = Ruleboard();
    main.SetSkin(&shared.pageBackBuffer, &shared.skinPainter, TRUE, TRUE);
    bool up = main.Create(u"Call Options", nullptr, instance, u"CallClass", 0, 0, 480, 640, 0, WS_VISIBLE) == 1;
    hostce::test::PumpMessages();
    return up;
}

// A page up over the main page, without its loop; true when it opened.
template <class Page>
bool ShowPage(Page& page, HINSTANCE instance, const char16_t* className) {
    RuleboardShared& shared = Ruleboard();
    page.SetSkin(&shared.pageBackBuffer, &shared.skinPainter, TRUE, TRUE);
    if (page.Create(u"Page", nullptr, instance, className, 0, 0, 480, 640, 0, WS_POPUP | WS_VISIBLE) != 1) return false;
    hostce::test::PumpMessages();
    return true;
}

}  // namespace ruleboardbench
