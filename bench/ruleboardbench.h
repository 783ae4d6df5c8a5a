// What Ruleboard's page benchmarks share: a page that ends once its first frame is on the screen,
// and a phone at 480 x 640 with the main page up, as the program starts it.
#pragma once

#include <inputinjector.h>
#include <tempdevice.h>

#include "framework/qorhelpers.h"
#include "ruleboard/mainmenupage.h"
#include "ruleboard/ruleboardmain.h"
#include "ruleboard/ruleboardshared.h"

template <class Page>
class FirstFrame : public Page {
public:
    LRESULT OnDraw(HDC dc, RECT* client) override {
        LRESULT r = Page::OnDraw(dc, client);
        this->EndModal(1);
        return r;
    }
};

// The temporary phone and the main page; the files a benchmark needs are written before Open.
struct RuleboardPhone {
    hostce::test::TempDevice device;
    CMainMenuPage main;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    bool up = false;

    RuleboardPhone() {
        hostce::test::UseScreen(480, 640);
        QorForgetDisplayBpp();
    }
    ~RuleboardPhone() {
        if (up) main.CQorWnd::Destroy();
    }
    void Open() {
        InitAppGlobals(main, GetDesktopWindow(), instance);
        RuleboardShared& shared = Ruleboard();
        main.SetSkin(&shared.pageBackBuffer, &shared.skinPainter, TRUE, TRUE);
        up = main.Create(u"Call Options", nullptr, instance, u"CallClass", 0, 0, 480, 640, 0, WS_VISIBLE) == 1;
        hostce::test::PumpMessages();
    }
    // A page up over the main page, without its loop.
    template <class Page>
    bool Show(Page& page, const WCHAR* className) {
        RuleboardShared& shared = Ruleboard();
        page.SetSkin(&shared.pageBackBuffer, &shared.skinPainter, TRUE, TRUE);
        if (page.Create(u"Page", nullptr, instance, className, 0, 0, 480, 640, 0, WS_POPUP | WS_VISIBLE) != 1)
            return false;
        hostce::test::PumpMessages();
        return true;
    }
};
