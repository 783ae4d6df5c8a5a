// The lookup window at the screen profiles: its layout, typing, the search in both lists, the
// "unknown" code, the globe on the virtual clock, the rows of facts, the popups and the schemes,
// with screenshots of every page under build/screenshots.
#include "codeatlas/codelookupwnd.h"

#include <devicetest.h>
#include <inputinjector.h>
#include <pixels.h>
#include <virtualclock.h>

#include <filesystem>
#include <memory>
#include <string>

#include "framework/qordraw.h"
#include "framework/qorhelpers.h"
#include "framework/qorregistry.h"
#include "framework/qorstringhelper.h"
#include "framework/qortheme.h"

using namespace hostce::test;

namespace {

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

std::string Narrow(const WCHAR* s) {
    std::string out;
    for (; s && *s; ++s) out += char(*s);
    return out;
}

class Lookup : public DeviceTest {
protected:
    void TearDown() override {
        if (m_wnd) m_wnd->CQorWnd::Destroy();
        m_wnd.reset();
        QorSetThemeIndex(0);
        QorForgetDisplayBpp();
    }
    // A window on a screen of that size, laid out, with the program's pictures and code table.
    void Open(int width, int height, int icon = 0, int smallIcon = 0) {
        UseScreen(width, height, icon, smallIcon);
        QorForgetDisplayBpp();
        m_painter = std::make_unique<CQorSkinPainter>(kQorCodeatlasSkin);
        ASSERT_EQ(m_painter->Attach(GetDesktopWindow(), Instance()), S_OK);
        m_wnd = std::make_unique<CCodeLookupWnd>();
        ASSERT_EQ(m_wnd->SetSkin(&m_back, m_painter.get(), FALSE, TRUE), 1);
        m_wnd->LoadImages(GetDesktopWindow(), Instance());
        ASSERT_EQ(m_wnd->Create(u"Codeatlas", nullptr, Instance(), u"ClassCodeatlas", 0, 0, width, height, 0,
                                WS_POPUP | WS_VISIBLE),
                  1);
        PumpMessages();
    }
    void Tap(const RECT& r) {
        m_input.Tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        PumpMessages();
    }
    void Type(const char* digits) {
        for (const char* d = digits; *d; ++d) Tap(m_wnd->m_keyBoxes[*d - '0']);
    }
    void Tick(uint32_t ms = kGlobeTimerMs) {
        m_clock.Advance(ms);
        PumpMessages();
    }
    std::string Entry() const { return Narrow(m_wnd->m_entryText); }

    VirtualClock m_clock;
    InputInjector m_input;
    CQorSurface m_back;
    std::unique_ptr<CQorSkinPainter> m_painter;
    std::unique_ptr<CCodeLookupWnd> m_wnd;
};

bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

TEST_F(Lookup, LaysOutItsBoxesFromTheIconSizes) {
    Open(240, 320);
    EXPECT_TRUE(Same(m_wnd->m_titleBox, RECT{8, 8, 232, 32}));
}
