// vesk-test-framework: a small program of the framework's end-to-end tests, started on their
// device. Its windows tell what happened in their titles, which the test reads from the device.
//   menu CLASS X Y W H     a window of W x H at X, Y painted in one colour; a tap on it opens a
//                          popup menu of three items ("item" 100, 101, 102) over its own rectangle
//                          less 10 pixels each side. Its title: "waiting", "open", "refused
//                          0x........" (what Show returned), then "closed" or "closed chose N"
//   rival CLASS            a hidden window that, once another program's menu is open, opens its
//                          own menu over the top of the screen; its title says "open" or
//                          "refused 0x........"
//   pad CLASS X            a 100 x 100 window at X, 0 that never takes the foreground; its title
//                          tells where the pen went down and up ("tapped X,Y released X,Y")
//   stalemenu              a plain 100 x 100 window of the menu's class and title at 0, 0, as a
//                          program leaves one behind; its title stays "Menu"
//   keys CLASS X MASK      a 100 x 100 window at X, 0 whose hardware-key capture takes the keys of
//                          MASK (decimal) as hot keys at its start; a tap on its upper half gives
//                          them back, on its lower half takes them again. Its title: "holds M hot
//                          I J ..." (the mask it holds now and the ids of the hot keys it got)
//   hold CLASS X VK        a 100 x 100 window at X, 0 that registers the key (decimal virtual key)
//                          as its hot key 1 at its start; a tap unregisters it, or registers it
//                          again. Its title: "held", "refused" or "free", then " hot N" (how many
//                          of its hot keys arrived)
//   hook CLASS X MASK      a 100 x 100 window at X, 0 that never takes the foreground, whose capture
//                          takes the keys of MASK through its keyboard hook at its start. Its clock
//                          stands still unless told: the hook's first seconds last until a tap moves
//                          it on. A tap on its bands, from the top, 20 pixels each: gives the keys
//                          back; takes them again; lets 3 s pass; synthesizes a press of the left
//                          and then the right soft key; closes the window, ending the program. The
//                          right soft key's release runs a modal loop that the next tap ends. Its
//                          title: "hooks" or "free", then the key messages it got (" d114 u114")
//   front CLASS X          a 100 x 100 window at X, 0 whose title lists the key messages its focus
//                          got: "keys d113 u113"
#include <hostce/gdi.h>
#include <hostce/kernel.h>
#include <hostce/time.h>
#include <hostce/win.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/qorhardwarekeys.h"
#include "framework/qorpopupmenu.h"
#include "testwindow.h"
#include "virtualclock.h"

namespace {

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::string Hex(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", unsigned(hr));
    return text;
}

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

enum class Mode { Menu, Rival, Pad, Keys, Hold, Hook, Front };
Mode mode = Mode::Menu;
HWND own = nullptr;

// ---- menu and rival ----

CQorPopupMenu menu;
RECT menuRect{};
std::string menuState = "waiting";
bool menuOpened = false;
int chosen = -1;

void ShowTitle(const std::string& title) { SetWindowTextW(own, Wide(title).c_str()); }

void OpenMenu() {
    menu.Clear();
    for (int i = 0; i < 3; ++i) menu.AddTextItem(u"item", 100 + i, 0, 0);
    chosen = -1;
    HRESULT hr = menu.Show(own, Instance(), 12, menuRect.left, menuRect.top, menuRect.right - menuRect.left,
                           menuRect.bottom - menuRect.top, CQorPopupMenu::KeepTop);
    menuOpened = hr == S_OK && menu.IsBusy(FALSE);
    menuState = menuOpened ? "open" : "refused " + Hex(hr);
    ShowTitle(menuState);
}

// The menu repaints its opener when it closes, however it closes.
void NoteMenuClosed() {
    if (!menuOpened || menu.IsBusy(FALSE)) return;
    menuOpened = false;
    menuState = chosen < 0 ? "closed" : "closed chose " + std::to_string(chosen);
    ShowTitle(menuState);
}

// Another program's menu, waited for up to 10 s.
bool WaitForOtherMenu() {
    for (int waited = 0; waited < 10000; waited += 5) {
        if (FindWindowW(u"ClassMenu", u"Menu")) return true;
        Sleep(5);
    }
    return false;
}

// ---- keys and hold ----

CQorHardwareKeys* keys = nullptr;
std::vector<int> hotKeyIds;
UINT heldKey = 0;
bool holding = false;
std::string holdState;

void ShowKeys() {
    // Appended piece by piece: gcc 12 warns (falsely) on a literal plus a temporary string here.
    std::string title = "holds ";
    title += std::to_string(keys ? keys->HeldKeys() : 0);
    title += " hot";
    for (int id : hotKeyIds) title.append(" ").append(std::to_string(id));
    ShowTitle(title);
}

void ShowHold() { ShowTitle(holdState + " hot " + std::to_string(hotKeyIds.size())); }

void ToggleHold() {
    if (holding) {
        UnregisterHotKey(own, 1);
        holding = false;
        holdState = "free";
    } else {
        holding = RegisterHotKey(own, 1, 0, heldKey) != FALSE;
        holdState = holding ? "held" : "refused";
    }
    ShowHold();
}

// ---- hook and front ----

std::string keyLog;  // the key messages the window got
// The hook program's clock, which the test moves on with a tap so that it never waits for the
// hook's first seconds.
std::unique_ptr<hostce::test::VirtualClock> hookClock;

void ShowHook() { ShowTitle((keys && keys->IsCapturing() ? "hooks" : "free") + keyLog); }

// While the hook window acts on the right soft key, as a page that asks a question does: a modal
// loop that the next tap on the window ends.
bool inModal = false;

void RunModal() {
    inModal = true;
    MSG msg;
    while (inModal && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void TapHook(int y) {
    if (inModal) {
        inModal = false;
        return;
    }
    switch (y / 20) {
        case 0:
            keys->Uninstall();
            break;
        case 1:
            keys->Retake();
            break;
        case 2:
            hookClock->Advance(3001);
            break;
        case 3:
            for (BYTE vk : {BYTE(VK_F1), BYTE(VK_F2)}) {
                keybd_event(vk, 0, 0, 0);
                keybd_event(vk, 0, KEYEVENTF_KEYUP, 0);
            }
            break;
        default:
            DestroyWindow(own);
            return;
    }
    ShowHook();
}

void NoteKey(UINT message, WPARAM vk) {
    keyLog += (message == WM_KEYDOWN ? " d" : " u") + std::to_string(int(vk));
    if (mode == Mode::Hook) ShowHook();
    if (mode == Mode::Hook && message == WM_KEYUP && vk == VK_F2 && !inModal) RunModal();
    if (mode == Mode::Front) ShowTitle("keys" + keyLog);
}

std::string Point(LPARAM lParam) {
    return std::to_string(int(short(LOWORD(lParam)))) + "," + std::to_string(int(short(HIWORD(lParam))));
}

LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            hostce::test::PaintSolid(window, RGB(0x20, 0x40, 0x80));
            if (mode == Mode::Menu) NoteMenuClosed();
            return 0;
        case WM_LBUTTONDOWN:
            if (mode == Mode::Pad) ShowTitle("tapped " + Point(lParam));
            return 0;
        case WM_LBUTTONUP: {
            int y = int(short(HIWORD(lParam)));
            if (mode == Mode::Pad) {
                WCHAR before[64] = {};
                GetWindowTextW(window, before, 64);
                SetWindowTextW(window, (std::u16string(before) + Wide(" released " + Point(lParam))).c_str());
            }
            if (mode == Mode::Menu && !menu.IsBusy(TRUE)) OpenMenu();
            if (mode == Mode::Keys && keys) {
                if (y < 50)
                    keys->Uninstall();
                else
                    keys->Retake();
                ShowKeys();
            }
            if (mode == Mode::Hold) ToggleHold();
            if (mode == Mode::Hook && keys) TapHook(y);
            return 0;
        }
        case WM_KEYDOWN:
        case WM_KEYUP:
            if (mode == Mode::Hook || mode == Mode::Front) NoteKey(message, wParam);
            return 0;
        case WM_COMMAND:
            chosen = int(LOWORD(wParam));
            return 0;
        case WM_HOTKEY:
            hotKeyIds.push_back(int(wParam));
            if (mode == Mode::Keys && keys) keys->OnHotKey(window, wParam, lParam);
            if (mode == Mode::Keys) ShowKeys();
            if (mode == Mode::Hold) ShowHold();
            return 0;
        case WM_CLOSE:
        case WM_DESTROY:
            hostce::test::ClosingEndsProgram(window, message);
            return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeWindow(const std::u16string& cls, const std::u16string& title, int x, int y, int width, int height,
                bool visible = true, DWORD exStyle = 0) {
    return hostce::test::MakeTestWindow(Proc, cls, title, x, y, width, height, visible, exStyle, Instance());
}

int Loop() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (keys) CQorHardwareKeys::Release();
    return int(msg.wParam);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 6 && args[0] == "menu") {
        int x = std::atoi(argv[3]), y = std::atoi(argv[4]), w = std::atoi(argv[5]), h = std::atoi(argv[6]);
        menuRect = RECT{x + 10, y + 10, x + w - 10, y + h - 10};
        own = MakeWindow(Wide(args[1]), u"waiting", x, y, w, h);
        return own ? Loop() : 1;
    }
    if (args.size() == 2 && args[0] == "rival") {
        mode = Mode::Rival;
        menuRect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) / 2};
        own = MakeWindow(Wide(args[1]), u"waiting", 0, 0, 100, 100, false);
        if (!own || !WaitForOtherMenu()) return 1;
        OpenMenu();
        return Loop();
    }
    if (args.size() == 3 && args[0] == "pad") {
        mode = Mode::Pad;
        own = MakeWindow(Wide(args[1]), u"waiting", std::atoi(argv[3]), 0, 100, 100, true, WS_EX_NOACTIVATE);
        return own ? Loop() : 1;
    }
    if (args.size() == 1 && args[0] == "stalemenu") {
        mode = Mode::Pad;
        own = MakeWindow(u"ClassMenu", u"Menu", 0, 0, 100, 100);
        return own ? Loop() : 1;
    }
    if (args.size() == 4 && args[0] == "keys") {
        mode = Mode::Keys;
        own = MakeWindow(Wide(args[1]), u"starting", std::atoi(argv[3]), 0, 100, 100);
        keys = CQorHardwareKeys::Instance();
        if (!own || !keys) return 1;
        keys->Install(own, Instance(), DWORD(std::strtoul(argv[4], nullptr, 10)), CQorHardwareKeys::ModeHotKeys);
        ShowKeys();
        return Loop();
    }
    if (args.size() == 4 && args[0] == "hold") {
        mode = Mode::Hold;
        heldKey = UINT(std::strtoul(argv[4], nullptr, 10));
        own = MakeWindow(Wide(args[1]), u"starting", std::atoi(argv[3]), 0, 100, 100);
        if (!own) return 1;
        ToggleHold();
        return Loop();
    }
    if (args.size() == 4 && args[0] == "hook") {
        mode = Mode::Hook;
        hookClock = std::make_unique<hostce::test::VirtualClock>();
        own = MakeWindow(Wide(args[1]), u"starting", std::atoi(argv[3]), 0, 100, 100, true, WS_EX_NOACTIVATE);
        keys = CQorHardwareKeys::Instance();
        if (!own || !keys) return 1;
        if (!keys->Install(own, Instance(), DWORD(std::strtoul(argv[4], nullptr, 10)), CQorHardwareKeys::ModeHook))
            return 1;
        ShowHook();
        return Loop();
    }
    if (args.size() == 3 && args[0] == "front") {
        mode = Mode::Front;
        own = MakeWindow(Wide(args[1]), u"keys", std::atoi(argv[3]), 0, 100, 100);
        return own ? Loop() : 1;
    }
    return 2;
}
