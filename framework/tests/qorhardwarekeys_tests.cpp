// The capture of the phone keys: installs by mode and mask, the hook's rules (hidden target, the
// guard after installing, one message per soft-key press), keys held by another window, and giving
// the keys back and taking them again.
#include "framework/qorhardwarekeys.h"

#include <devicetest.h>
#include <inputinjector.h>
#include <virtualclock.h>

#include <string>
#include <vector>

using namespace hostce::test;

namespace {

// One key message or hot key as a window received it: "T:down F3", "F:up F1", "T:hot 7"; T is the
// capture's target, F the window in front, O any other.
std::vector<std::string> received;
HWND targetWindow = nullptr;
HWND frontWindow = nullptr;

std::string KeyName(WPARAM vk) { return "F" + std::to_string(int(vk) - VK_F1 + 1); }

LRESULT CALLBACK Record(HWND h, UINT m, WPARAM w, LPARAM l) {
    std::string who = h == targetWindow ? "T:" : h == frontWindow ? "F:" : "O:";
    if (m == WM_KEYDOWN) received.push_back(who + "down " + KeyName(w));
    if (m == WM_KEYUP) received.push_back(who + "up " + KeyName(w));
    if (m == WM_HOTKEY) received.push_back(who + "hot " + std::to_string(int(w)));
    return DefWindowProcW(h, m, w, l);
}

class HardwareKeys : public DeviceTest {
protected:
    void SetUp() override {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Record;
        wc.lpszClassName = u"KeysTest";
        ASSERT_NE(RegisterClassW(&wc), 0);
        // The target is behind; the front window gets whatever the capture lets through.
        target = Make();
        front = Make();
        targetWindow = target;
        frontWindow = front;
        SetForegroundWindow(front);
        received.clear();
    }
    void TearDown() override {
        CQorHardwareKeys::Release();
        DestroyWindow(front);
        DestroyWindow(target);
        targetWindow = frontWindow = nullptr;
    }
    HWND Make() {
        return CreateWindowExW(0, u"KeysTest", u"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                               nullptr);
    }
    // Presses each key once and returns what reached the two windows, key by key.
    std::vector<std::string> Press(std::initializer_list<UINT> keys) {
        received.clear();
        for (UINT k : keys) {
            input.Key(k);
            PumpMessages();
        }
        return received;
    }
    int Install(DWORD mask, DWORD mode) {
        return CQorHardwareKeys::Instance()->Install(target, GetModuleHandleW(nullptr), mask, mode);
    }

    VirtualClock clock;
    InputInjector input;
    HWND target = nullptr;
    HWND front = nullptr;
};

using Seen = std::vector<std::string>;

TEST_F(HardwareKeys, InstallsCaptureTheMaskedKeysInEachMode) {
    struct Case {
        DWORD mode, mask;
        Seen seen;  // after pressing F3, F4, F1 and F2 once each, 4 s after the install
    } cases[] = {
        {2, 1, {"T:hot 7", "F:up F3", "F:down F4", "F:up F4", "F:down F1", "F:up F1", "F:down F2", "F:up F2"}},
        {2, 12, {"F:down F3", "F:up F3", "F:down F4", "F:up F4", "T:hot 9", "F:up F1", "T:hot 10", "F:up F2"}},
        {2, 15, {"T:hot 7", "F:up F3", "T:hot 8", "F:up F4", "T:hot 9", "F:up F1", "T:hot 10", "F:up F2"}},
        {1, 15, {"F:down F3", "F:up F3", "F:down F4", "F:up F4", "F:down F1", "F:up F1", "F:down F2", "F:up F2"}},
        // The hook sends Talk both ways and the other keys once, on their release.
        {0, 15, {"T:down F3", "T:up F3", "T:up F4", "T:up F1", "T:up F2"}},
        {0, 2, {"F:down F3", "F:up F3", "T:up F4", "F:down F1", "F:up F1", "F:down F2", "F:up F2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " mask " << c.mask);
        EXPECT_EQ(Install(c.mask, c.mode), 1);
        clock.Advance(4000);
        EXPECT_EQ(Press({VK_F3, VK_F4, VK_F1, VK_F2}), c.seen);
        CQorHardwareKeys::Instance()->Uninstall();
    }
}

TEST_F(HardwareKeys, TheHookLetsKeysPassForThreeSecondsAfterTheInstall) {
    struct Case {
        DWORD after;
        Seen seen;
    } cases[] = {
        {2000, {"F:down F3", "F:up F3"}},
        {3000, {"F:down F3", "F:up F3"}},
        {3001, {"T:down F3", "T:up F3"}},
        {4000, {"T:down F3", "T:up F3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        ASSERT_EQ(Install(kQorKeyTalk, CQorHardwareKeys::ModeHook), 1);
        clock.Advance(c.after);
        EXPECT_EQ(Press({VK_F3}), c.seen);
    }
}

TEST_F(HardwareKeys, TheHookTakesNoKeyWhileTheTargetIsHidden) {
    ASSERT_EQ(Install(15, CQorHardwareKeys::ModeHook), 1);
    clock.Advance(4000);
    ShowWindow(target, SW_HIDE);
    EXPECT_EQ(Press({VK_F3, VK_F1}), (Seen{"F:down F3", "F:up F3", "F:down F1", "F:up F1"}));
    ShowWindow(target, SW_SHOW);
    SetForegroundWindow(front);
    EXPECT_EQ(Press({VK_F1}), (Seen{"T:up F1"}));
}

TEST_F(HardwareKeys, AKeyAnotherWindowHoldsStaysWithIt) {
    HWND phone = Make();
    ASSERT_TRUE(RegisterHotKey(phone, 99, 0, VK_F3));
    SetForegroundWindow(front);
    auto* keys = CQorHardwareKeys::Instance();
    ASSERT_EQ(Install(kQorKeyTalk | kQorKeyEnd, CQorHardwareKeys::ModeHotKeys), 1);
    EXPECT_EQ(keys->HeldKeys(), kQorKeyEnd);
    // The phone keeps Talk; End is the capture's, and giving it back leaves Talk with the phone.
    EXPECT_EQ(Press({VK_F3, VK_F4}), (Seen{"O:hot 99", "F:up F3", "T:hot 8", "F:up F4"}));
    keys->Uninstall();
    EXPECT_EQ(keys->HeldKeys(), 0u);
    EXPECT_EQ(Press({VK_F3, VK_F4}), (Seen{"O:hot 99", "F:up F3", "F:down F4", "F:up F4"}));
    // Taken again while the phone still holds Talk: End only; once the phone lets Talk go, a
    // retake while capturing picks it up.
    EXPECT_EQ(keys->Retake(), 1);
    EXPECT_EQ(keys->HeldKeys(), kQorKeyEnd);
    ASSERT_TRUE(UnregisterHotKey(phone, 99));
    EXPECT_EQ(keys->Retake(), 1);
    EXPECT_EQ(keys->HeldKeys(), kQorKeyTalk | kQorKeyEnd);
    EXPECT_EQ(Press({VK_F3}), (Seen{"T:hot 7", "F:up F3"}));
    DestroyWindow(phone);
}

TEST_F(HardwareKeys, TheOwnerGivesTheKeysBackAndTakesThemAgain) {
    auto* keys = CQorHardwareKeys::Instance();
    ASSERT_EQ(Install(kQorKeyTalk, CQorHardwareKeys::ModeHotKeys), 1);
    keys->Uninstall();
    EXPECT_FALSE(keys->IsCapturing());
    // Released, Talk reaches the program in front and another window may take it.
    EXPECT_EQ(Press({VK_F3}), (Seen{"F:down F3", "F:up F3"}));
    ASSERT_TRUE(RegisterHotKey(front, 7, 0x2001, VK_F3));
    ASSERT_TRUE(UnregisterHotKey(front, 7));
    // A hot key still queued from before the release renews nothing.
    EXPECT_EQ(keys->OnHotKey(target, 7, MAKELPARAM(0x2001, VK_F3)), -1);
    EXPECT_EQ(Press({VK_F3}), (Seen{"F:down F3", "F:up F3"}));
    EXPECT_EQ(keys->Retake(), 1);
    EXPECT_TRUE(keys->IsCapturing());
    EXPECT_EQ(Press({VK_F3}), (Seen{"T:hot 7", "F:up F3"}));

    // The same in hook mode: the hook goes with the release and comes back with the retake.
    ASSERT_EQ(Install(kQorKeyTalk, CQorHardwareKeys::ModeHook), 1);
    clock.Advance(4000);
    keys->Uninstall();
    EXPECT_EQ(Press({VK_F3}), (Seen{"F:down F3", "F:up F3"}));
    EXPECT_EQ(keys->Retake(), 1);
    clock.Advance(4000);
    EXPECT_EQ(Press({VK_F3}), (Seen{"T:down F3", "T:up F3"}));
}

TEST_F(HardwareKeys, AHotKeyRenewsOnlyTheKeysOfTheMask) {
    auto* keys = CQorHardwareKeys::Instance();
    ASSERT_EQ(Install(kQorKeyTalk, CQorHardwareKeys::ModeHotKeys), 1);
    EXPECT_EQ(keys->OnHotKey(target, 7, MAKELPARAM(0x2001, VK_F3)), 1);
    EXPECT_EQ(keys->OnHotKey(target, 8, MAKELPARAM(0x2001, VK_F4)), 1);
    EXPECT_EQ(keys->OnHotKey(target, 1, MAKELPARAM(0, 'A')), -1);
    EXPECT_EQ(Press({VK_F3, VK_F4}), (Seen{"T:hot 7", "F:up F3", "F:down F4", "F:up F4"}));
    ASSERT_EQ(Install(kQorKeyTalk, CQorHardwareKeys::ModeHook), 1);
    EXPECT_EQ(keys->OnHotKey(target, 7, MAKELPARAM(0x2001, VK_F3)), -1);
}

TEST_F(HardwareKeys, ReleaseFreesTheKeysAndTheNextInstanceStartsEmpty) {
    ASSERT_EQ(Install(15, CQorHardwareKeys::ModeHotKeys), 1);
    CQorHardwareKeys::Release();
    EXPECT_EQ(Press({VK_F2}), (Seen{"F:down F2", "F:up F2"}));
    auto* fresh = CQorHardwareKeys::Instance();
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->IsCapturing());
    EXPECT_EQ(fresh->Retake(), 0);  // nothing was installed on this one
}

}  // namespace
