// Keys: the hook first, then the hot keys, then the focused window; synthesized keys; the
// translation to characters.
#include "win_fixture.h"

namespace hostce::test {
namespace {

using Keys = WinTest;

// Each key the hook sees is stored as its vkCode, with the hook flags shifted up by 16. For
// example, F3 released is stored as VK_F3 | (LLKHF_UP << 16).
std::vector<DWORD> hookSaw;
LRESULT CALLBACK TakeF3(int code, WPARAM w, LPARAM l) {
    auto* event = reinterpret_cast<KBDLLHOOKSTRUCT*>(l);
    hookSaw.push_back(event->vkCode | (event->flags << 16));
    // Returning nonzero for an HC_ACTION F3 stops the key there. No later hook, hot key or window
    // sees it.
    if (code == HC_ACTION && event->vkCode == VK_F3) return 1;
    return CallNextHookEx(nullptr, code, w, l);
}
int innerCalls = 0;
LRESULT CALLBACK Counting(int code, WPARAM w, LPARAM l) {
    ++innerCalls;
    return CallNextHookEx(nullptr, code, w, l);
}

TEST_F(Keys, TheHookTakesKeysBeforeHotKeysAndTheFocusedWindow) {
    hookSaw.clear();
    innerCalls = 0;
    HWND h = Make(WS_POPUP | WS_VISIBLE);
    RegisterHotKey(h, 7, MOD_ALT, VK_F3);
    // TakeF3 is set last yet sees all four key events, while Counting is called only twice, for
    // F4. So the hook set last runs first.
    HHOOK inner = SetWindowsHookExW(WH_KEYBOARD_LL, Counting, nullptr, 0);
    HHOOK outer = SetWindowsHookExW(WH_KEYBOARD_LL, TakeF3, nullptr, 0);
    input.Key(VK_F3);
    input.Key(VK_F4);
    PumpMessages();
    EXPECT_TRUE(All(WM_HOTKEY).empty());
    std::vector<WPARAM> keys;
    for (const auto& s : All(WM_KEYDOWN)) keys.push_back(s.wParam);
    EXPECT_EQ(keys, (std::vector<WPARAM>{VK_F4}));
    EXPECT_EQ(innerCalls, 2);  // F4 down and up went down the chain
    EXPECT_EQ(hookSaw, (std::vector<DWORD>{VK_F3, VK_F3 | (LLKHF_UP << 16), VK_F4, VK_F4 | (LLKHF_UP << 16)}));
    EXPECT_TRUE(UnhookWindowsHookEx(outer));
    EXPECT_TRUE(UnhookWindowsHookEx(inner));
    // A handle that was already unhooked is refused a second time.
    EXPECT_FALSE(UnhookWindowsHookEx(inner));
}

TEST_F(Keys, AHotKeyTakesTheKeyDownBeforeTheFocusedWindow) {
    HWND main = Make(WS_POPUP | WS_VISIBLE);
    HWND focused = Make(WS_POPUP | WS_VISIBLE);
    ASSERT_TRUE(RegisterHotKey(main, 7, 0x2001, VK_F3));
    EXPECT_TRUE(RegisterHotKey(main, 7, 0x2001, VK_F3));  // the same id again is harmless
    input.Key(VK_F3);
    PumpMessages();
    auto hot = All(WM_HOTKEY);
    ASSERT_EQ(hot.size(), 1u);
    EXPECT_EQ(hot[0].hwnd, main);
    EXPECT_EQ(hot[0].wParam, 7u);
    EXPECT_EQ(HIWORD(hot[0].lParam), VK_F3);
    // focused was made last and holds the front. The hot key takes F3 down, so focused gets no
    // WM_KEYDOWN, but the key up still reaches it.
    EXPECT_TRUE(Of(focused, {WM_KEYDOWN}).empty());
    EXPECT_EQ(Of(focused, {WM_KEYUP}).size(), 1u);
}

TEST_F(Keys, AKeyUpHotKeyReportsBothEdges) {
    HWND h = Make(WS_POPUP | WS_VISIBLE);
    // With MOD_KEYUP, WM_HOTKEY comes for the key down with the flag clear and for the key up with
    // it set. The window then gets no WM_KEYUP.
    RegisterHotKey(h, 9, MOD_KEYUP, VK_F1);
    input.Key(VK_F1);
    PumpMessages();
    auto hot = All(WM_HOTKEY);
    ASSERT_EQ(hot.size(), 2u);
    EXPECT_EQ(LOWORD(hot[0].lParam) & MOD_KEYUP, 0);
    EXPECT_EQ(LOWORD(hot[1].lParam) & MOD_KEYUP, MOD_KEYUP);
    EXPECT_TRUE(All(WM_KEYUP).empty());
}

TEST_F(Keys, HotKeysBelongToOneWindowAndEndWithIt) {
    HWND a = Make(WS_POPUP | WS_VISIBLE);
    HWND b = Make(WS_POPUP | WS_VISIBLE);
    ASSERT_TRUE(RegisterHotKey(a, 8, 0, VK_F4));
    // A hot key id and key registered by a refuses b until a is destroyed, which frees them.
    EXPECT_FALSE(RegisterHotKey(b, 8, 0, VK_F4));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_HOTKEY_ALREADY_REGISTERED));
    DestroyWindow(a);
    EXPECT_TRUE(RegisterHotKey(b, 8, 0, VK_F4));
}

TEST_F(Keys, SynthesizedKeysTakeTheSameRoad) {
    hookSaw.clear();
    HWND h = Make(WS_POPUP | WS_VISIBLE);
    HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, TakeF3, nullptr, 0);
    keybd_event(VK_F4, 0, 0, 0);
    keybd_event(VK_F4, 0, KEYEVENTF_KEYUP, 0);
    PumpMessages();
    UnhookWindowsHookEx(hook);
    ASSERT_EQ(hookSaw.size(), 2u);
    // keybd_event passes through the same hook, with LLKHF_INJECTED among its flags.
    EXPECT_TRUE((hookSaw[0] >> 16) & LLKHF_INJECTED);
    EXPECT_EQ(Of(h, {WM_KEYDOWN, WM_KEYUP}), (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP}));
}

TEST_F(Keys, TranslationPutsTheCharacterNext) {
    Make(WS_POPUP | WS_VISIBLE);
    struct Case {
        std::vector<UINT> keys;
        std::u16string typed;
    } cases[] = {
        {{'A', '7'}, u"a7"},
        {{VK_F8, VK_F9, VK_SPACE}, u"*# "},
        {{VK_F1, VK_F3}, u""},
    };
    // The record is cleared for each case, so typed holds only that case's WM_CHAR characters. F1
    // and F3 translate to nothing.
    for (const auto& c : cases) {
        seen.clear();
        for (UINT k : c.keys) input.Key(k);
        PumpMessages();
        std::u16string typed;
        for (const auto& s : All(WM_CHAR)) typed.push_back(char16_t(s.wParam));
        EXPECT_EQ(typed, c.typed);
    }
    seen.clear();
    // With Shift held, 'B' types an uppercase B, where 'A' without Shift typed a lowercase a.
    input.KeyDown(VK_SHIFT);
    input.Key('B');
    input.KeyUp(VK_SHIFT);
    PumpMessages();
    ASSERT_EQ(All(WM_CHAR).size(), 1u);
    EXPECT_EQ(All(WM_CHAR)[0].wParam, WPARAM('B'));
}

}  // namespace
}  // namespace hostce::test
