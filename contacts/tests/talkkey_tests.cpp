// The Talk key in-process: held while one of the program's windows is in front (the main window, a
// page over it, the menu), given back when the front passes to no window of the program or the
// window hides, taken again when the window comes back; while held a press is the program's.
#include "contacts/aboutpage.h"
#include "contacts/tests/contactsfixture.h"

using namespace hostce::test;

namespace contactstest {
namespace {

class TalkKey : public ContactsFixture {
protected:
    void SetUp() override {
        ContactsFixture::SetUp();
        WNDCLASSW probeClass{};
        probeClass.lpfnWndProc = DefWindowProcW;
        probeClass.lpszClassName = u"TalkProbe";
        RegisterClassW(&probeClass);
        probe = CreateWindowExW(0, u"TalkProbe", u"Probe", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override {
        DestroyWindow(probe);
        ContactsFixture::TearDown();
    }
    // Whether a Talk press would be taken by a hot key before the phone sees it.
    bool TalkHeld() {
        if (!RegisterHotKey(probe, 99, 0x2001, VK_F3)) return true;
        UnregisterHotKey(probe, 99);
        return false;
    }
    HWND probe = nullptr;
};

// Runs the About page and, from inside its loop, tells what the Talk key does at each step.
struct AboutScript {
    bool heldWithPage = false, heldAfterLeaving = false, heldBack = false;
    TalkKey* test = nullptr;
};
AboutScript* script = nullptr;

void CALLBACK WhileAboutShows(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    HWND page = GetForegroundWindow();
    script->heldWithPage = CQorHardwareKeys::Instance()->IsCapturing();
    // The front passes to no window of the program (another program's, as the page sees it).
    SendMessageW(page, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
    script->heldAfterLeaving = CQorHardwareKeys::Instance()->IsCapturing();
    SendMessageW(page, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0);
    script->heldBack = CQorHardwareKeys::Instance()->IsCapturing();
    SendMessageW(page, WM_KEYUP, VK_F1, 0);
}

TEST_F(TalkKey, ItIsHeldOnlyWhileOneOfTheProgramsWindowsIsInFront) {
    Start(kPaneFavorites);
    EXPECT_TRUE(TalkHeld()) << "the window in front";
    // A press is the program's: its hot key fires and is renewed.
    InputInjector input;
    input.Key(VK_F3);
    Run();
    EXPECT_TRUE(TalkHeld()) << "renewed after it fired";

    // The front to nobody, then back.
    SendMessageW(main->window, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
    EXPECT_FALSE(TalkHeld());
    SendMessageW(main->window, WM_ACTIVATE, MAKEWPARAM(WA_CLICKACTIVE, 0), 0);
    EXPECT_TRUE(TalkHeld());
    // The program's own menu in front keeps it.
    main->ShowMainMenu();
    Run();
    EXPECT_TRUE(TalkHeld()) << "the menu is the program's";
    main->Menu().Close();
    Run();

    // A page over the window keeps it; the page leaving the front gives it back.
    AboutScript about;
    script = &about;
    SetTimer(nullptr, 0, 10, &WhileAboutShows);
    main->ShowAbout();
    script = nullptr;
    EXPECT_TRUE(about.heldWithPage);
    EXPECT_FALSE(about.heldAfterLeaving);
    EXPECT_TRUE(about.heldBack);

    // Hidden (Exit), it is the phone's; shown by a later start it is the program's again.
    SendMessageW(main->window, kPaneSwitchMessage, kPaneExit, 0);
    EXPECT_FALSE(TalkHeld()) << "hidden";
    ShowWindow(main->window, SW_SHOW);
    SetForegroundWindow(main->window);
    Run();
    EXPECT_TRUE(TalkHeld()) << "shown again";
}

TEST_F(TalkKey, AHiddenStartLeavesItToThePhone) {
    Start(kPaneFavorites, false);
    EXPECT_FALSE(TalkHeld());
    EXPECT_FALSE(CQorHardwareKeys::Instance()->IsCapturing());
}

TEST_F(TalkKey, OnlyTheTalkHotKeyIsTheWindows) {
    Start(kPaneFavorites);
    EXPECT_EQ(SendMessageW(main->window, WM_HOTKEY, 7, MAKELPARAM(0x2001, VK_F3)), 1);
    EXPECT_EQ(SendMessageW(main->window, WM_HOTKEY, 8, MAKELPARAM(0x2001, VK_F4)), 0) << "to the default procedure";
    EXPECT_EQ(CQorHardwareKeys::Instance()->HeldKeys(), kQorKeyTalk);
}

}  // namespace
}  // namespace contactstest
