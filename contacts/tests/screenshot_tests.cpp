// Pictures of the program's screens for a person to look at, under build/<kind>/screenshots: the
// main window on each pane in portrait and landscape at both resolutions in two schemes, the bar with
// and without its focus glow, the main menu open and the About page; each checked for what marks it.
#include <pixels.h>

#include <filesystem>
#include <string>

#include "contacts/tests/contactsfixture.h"
#include "framework/qordraw.h"
#include "framework/qortheme.h"

using namespace hostce::test;

namespace contactstest {
namespace {

const std::string kShots = VESK_SCREENSHOT_DIR;

class Screenshots : public ContactsFixture {
protected:
    void SetUp() override {
        ContactsFixture::SetUp();
        std::filesystem::create_directories(kShots);
    }
    void TearDown() override {
        QorSetThemeIndex(kQorGreen);
        ContactsFixture::TearDown();
    }
    std::string Size() const { return std::to_string(width) + "x" + std::to_string(height); }
    // The screen as the program shows it now, saved under the name.
    void Save(const std::string& what) {
        UpdateWindow(main->window);
        Run();
        HDC screen = GetDC(nullptr);
        EXPECT_TRUE(SavePng(screen, kShots + "/contacts_" + what + "_" + Size() + ".png")) << what;
        ReleaseDC(nullptr, screen);
    }
    COLORREF At(int x, int y) {
        HDC screen = GetDC(nullptr);
        COLORREF c = GetPixel(screen, x, y);
        ReleaseDC(nullptr, screen);
        return c;
    }
    // The screen's pixel in the strip above the bar (portrait) or beside it (landscape), in the
    // middle of a tab: the highlight stands out there only over the shown pane's tab.
    COLORREF BesideTab(int tab) {
        const CTabBar& bar = main->TabBar();
        const RECT& t = bar.m_tabs[tab];
        if (bar.Horizontal()) return At((t.left + t.right) / 2, bar.m_rect.top - CTabBar::Protrusion() / 2);
        return At(bar.m_rect.right + CTabBar::Protrusion() / 2, (t.top + t.bottom) / 2);
    }
};

TEST_F(Screenshots, EachPaneInEachOrientationResolutionAndTwoSchemes) {
    const char* panes[] = {"favorites", "contacts", "history"};
    struct Scheme {
        int index;
        const char* name;
    };
    for (auto [w, h] : {std::pair{240, 320}, std::pair{480, 640}, std::pair{320, 240}, std::pair{640, 480}}) {
        for (Scheme scheme : {Scheme{kQorGreen, "green"}, Scheme{kQorPink, "pink"}}) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " " + scheme.name);
            Screen(w, h);
            QorForgetDisplayBpp();
            QorSetThemeIndex(scheme.index);
            Start(kPaneFavorites);
            for (int pane = 0; pane < 3; ++pane) {
                SendMessageW(main->window, kPaneSwitchMessage, WPARAM(pane), 0);
                Save(std::string(panes[pane]) + "_" + scheme.name);
                for (int other = 0; other < 4; ++other)
                    if (other != pane) {
                        EXPECT_NE(BesideTab(pane), BesideTab(other)) << panes[pane] << " " << other;
                    }
            }
            Stop();
        }
    }
}

TEST_F(Screenshots, TheBarWithAndWithoutItsFocusGlow) {
    for (auto [w, h] : {std::pair{240, 320}, std::pair{480, 640}}) {
        Screen(w, h);
        Start(kPaneContacts);
        // The cursor on History with the bar's focus: the glow behind History's icon.
        SendMessageW(main->window, WM_KEYDOWN, VK_RIGHT, 0);
        ASSERT_EQ(main->TabBar().m_currentTab, kPaneHistory);
        Save("barfocus");
        const CTabBar& bar = main->TabBar();
        const RECT& history = bar.m_tabs[kPaneHistory];
        int S = bar.m_icons.Height();
        int iconTop = history.top + (history.bottom - 4 - history.top) / 12;
        POINT glowAt{(history.left + history.right) / 2 - S / 2 - 2, iconTop + S / 2};
        COLORREF lit = At(glowAt.x, glowAt.y);
        main->TabBar().DropFocus();
        Save("barnofocus");
        EXPECT_NE(At(glowAt.x, glowAt.y), lit) << "the glow beside the icon goes with the focus";
        Stop();
    }
}

TEST_F(Screenshots, TheMainMenuOpen) {
    for (auto [w, h] : {std::pair{240, 320}, std::pair{480, 640}}) {
        Screen(w, h);
        Start(kPaneHistory);
        SendMessageW(main->window, WM_KEYUP, VK_F1, 0);
        Run();
        ASSERT_TRUE(main->Menu().IsBusy(FALSE));
        UpdateWindow(main->Menu().window);
        Save("menu");
        main->Menu().Close();
        Stop();
    }
}

std::string aboutShot;
void CALLBACK SaveAbout(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    HWND page = GetForegroundWindow();
    UpdateWindow(page);
    HDC screen = GetDC(nullptr);
    SavePng(screen, aboutShot);
    ReleaseDC(nullptr, screen);
    SendMessageW(page, WM_KEYUP, VK_F2, 0);
}

TEST_F(Screenshots, TheAboutPage) {
    for (auto [w, h] : {std::pair{240, 320}, std::pair{480, 640}}) {
        Screen(w, h);
        Start(kPaneFavorites);
        aboutShot = kShots + "/contacts_about_" + Size() + ".png";
        std::filesystem::remove(aboutShot);
        SetTimer(nullptr, 0, 10, &SaveAbout);
        main->ShowAbout();
        EXPECT_TRUE(std::filesystem::exists(aboutShot));
        Stop();
    }
}

}  // namespace
}  // namespace contactstest
