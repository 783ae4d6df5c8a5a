// Pen and key input, the key-to-character translation, hot keys and the keyboard hooks.
#include "win/input.h"

#include <hostce/kernel.h>
#include <hostce/time.h>

#include "win/desktop.h"
#include "win/devicelink.h"
#include "win/windowmanager.h"

namespace hostce {

namespace {

// Input messages go to the queue's input list, which FetchMessage reads only after the posted
// list. A window that is not found drops the message. Only a queue owned by another thread is
// woken, because the owning thread is running now and reaches its own fetch anyway.
void QueueInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam, POINT pt) {
    auto w = Wm().Find(window);
    if (!w) return;
    MSG msg{window, message, wParam, lParam, GetTickCount(), pt};
    {
        std::lock_guard lock(w->queue->mutex);
        w->queue->input.push_back(msg);
    }
    if (w->queue->thread != std::this_thread::get_id()) w->queue->Wake();
}

// The hook chain of the key being routed on this thread, so CallNextHookEx finds the next hook.
thread_local std::vector<KeyboardHook>* chain = nullptr;
thread_local size_t chainIndex = 0;

// Saves the outer chain and index, points them at this hook while its proc runs so that
// CallNextHookEx inside it reaches index + 1, then restores them, so routing nested inside a hook
// returns to the right place. An index past the end gives 0, which means the key was not taken.
LRESULT CallHook(std::vector<KeyboardHook>& hooks, size_t index, int code, WPARAM wParam, LPARAM lParam) {
    if (index >= hooks.size()) return 0;
    auto* outerChain = chain;
    size_t outerIndex = chainIndex;
    chain = &hooks;
    chainIndex = index;
    // With three hooks, the first calling CallNextHookEx runs CallHook(hooks, 1) and so the second
    // proc; when that returns, chainIndex is back to 0.
    LRESULT result = hooks[index].proc(code, wParam, lParam);
    chain = outerChain;
    chainIndex = outerIndex;
    return result;
}

// A fixed layout; 0 means the key has no character, and TranslateMessage then queues nothing. For
// example 'A' without shift gives 'a', and '1' with shift picks index 1 of the string, '!'.
WCHAR CharOfKey(UINT vk, bool shift) {
    if (vk >= 'A' && vk <= 'Z') return shift ? WCHAR(vk) : WCHAR(vk - 'A' + 'a');
    if (vk >= '0' && vk <= '9') return shift ? u")!@#$%^&*("[vk - '0'] : WCHAR(vk);
    // The numeric pad ignores shift.
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return WCHAR(u'0' + (vk - VK_NUMPAD0));
    switch (vk) {
        case VK_SPACE:
            return u' ';
        case VK_RETURN:
            return u'\r';
        case VK_BACK:
            return 8;
        case VK_TAB:
            return u'\t';
        case VK_ESCAPE:
            return 0x1B;
        case VK_MULTIPLY:
        case VK_TSTAR:
            return u'*';
        case VK_TPOUND:
            return u'#';
        case VK_ADD:
            return u'+';
        case VK_SUBTRACT:
            return u'-';
        case VK_DECIMAL:
            return u'.';
        case VK_DIVIDE:
            return u'/';
        case VK_OEM_PLUS:
            return shift ? u'+' : u'=';
        case VK_OEM_MINUS:
            return shift ? u'_' : u'-';
        case VK_OEM_PERIOD:
            return u'.';
        case VK_OEM_COMMA:
            return u',';
        default:
            return 0;
    }
}

}  // namespace

void InjectPen(UINT message, POINT screenPoint) {
    auto& wm = Wm();
    // Moves while the pen is up are dropped. penDown changes before any target is looked up, so a
    // down outside every window still lets the moves after it through.
    if (message == WM_MOUSEMOVE && !wm.penDown) return;
    if (message == WM_LBUTTONDOWN) wm.penDown = true;
    if (message == WM_LBUTTONUP) wm.penDown = false;
    HWND capture = CurrentDesktop().Capture();
    // The capture gets all pen input, even outside it and even while disabled; without one, the
    // window under the point gets it and a disabled window drops it.
    HWND target = capture ? capture : WindowFromPoint(screenPoint);
    if (!target || (!capture && !IsWindowEnabled(target))) return;
    // A down on a top-level window that is not the active one of its thread activates it, unless
    // it has WS_EX_NOACTIVATE; with a capture set, nothing is activated.
    if (message == WM_LBUTTONDOWN && !capture) {
        HWND top = TopLevelOf(target);
        auto t = wm.Find(top);
        if (t && t->queue->active != top && !(t->exStyle & WS_EX_NOACTIVATE)) ActivateWindow(top, WA_CLICKACTIVE);
    }
    POINT origin = ScreenOrigin(target);
    // Client coordinates: screen (100, 200) on a target at (20, 50) gives (80, 150). Negative
    // values under a capture reach lParam as 16-bit two's complement.
    LONG x = screenPoint.x - origin.x, y = screenPoint.y - origin.y;
    WPARAM buttons = message == WM_LBUTTONUP ? 0 : MK_LBUTTON;
    QueueInput(target, message, buttons, MAKELPARAM(WORD(x), WORD(y)), screenPoint);
}

void InjectKey(UINT virtualKey, bool up, bool injected) {
    // Up() is checked on every key, so a device process that went away sends keys back to local
    // routing at once.
    if (DeviceLink* link = DeviceLink::Current(); link && link->Up()) {
        link->Key(virtualKey & 0xFF, up, injected);
        return;
    }
    // Alone, or while the device process is away: the program's own hooks and hot keys.
    InjectKeyHere(virtualKey, up, injected, true);
}

LRESULT CallKeyboardHooks(std::vector<KeyboardHook>& hooks, UINT virtualKey, bool up, bool injected) {
    if (hooks.empty()) return 0;
    // The event lives on this stack frame; hooks see its address only for the call.
    KBDLLHOOKSTRUCT event{virtualKey & 0xFF, 0, DWORD((up ? LLKHF_UP : 0) | (injected ? LLKHF_INJECTED : 0)),
                          GetTickCount(), 0};
    return CallHook(hooks, 0, HC_ACTION, up ? WM_KEYUP : WM_KEYDOWN, reinterpret_cast<LPARAM>(&event));
}

void InjectKeyHere(UINT virtualKey, bool up, bool injected, bool wholeWay) {
    auto& wm = Wm();
    auto& desktop = CurrentDesktop();
    virtualKey &= 0xFF;
    // The async state changes before the hooks run, so a hook that reads GetAsyncKeyState sees the
    // new state, and it stays changed even when a hook takes the key.
    bool wasDown = wm.asyncKeyDown[virtualKey];
    wm.asyncKeyDown[virtualKey] = !up;

    if (wholeWay) {
        // The walk uses this local vector, so hooks added or removed during the walk count from
        // the next key on.
        std::vector<KeyboardHook> hooks = desktop.KeyboardHooks();
        if (CallKeyboardHooks(hooks, virtualKey, up, injected)) return;
    }

    if (auto hotKey = wholeWay ? desktop.FindHotKey(virtualKey) : std::nullopt) {
        // A hot key takes its key-down; its key-up only when it asked for it with MOD_KEYUP.
        if (!up || (hotKey->modifiers & MOD_KEYUP)) {
            // A hook registered with MOD_CONTROL | MOD_KEYUP gets MOD_CONTROL on its down and
            // MOD_CONTROL | MOD_KEYUP on its up.
            UINT modifiers = up ? (hotKey->modifiers | MOD_KEYUP) : (hotKey->modifiers & ~UINT(MOD_KEYUP));
            PostMessageW(hotKey->window, WM_HOTKEY, WPARAM(hotKey->id), MAKELPARAM(modifiers, virtualKey));
            return;
        }
    }

    HWND foreground = desktop.Foreground();
    auto front = wm.Find(foreground);
    // A foreground window outside this program drops the key. Otherwise the key goes to the focus
    // of that window's thread, or to its active window when nothing has the focus.
    if (!front) return;
    HWND target = front->queue->focus ? front->queue->focus : front->queue->active;
    if (!target) return;
    // Repeat count 1. An up sets bits 30 and 31; a down while the key was already down sets bit
    // 30, so a second down gives 0x40000001.
    LPARAM lParam = 1 | (up ? LPARAM(0xC0000000) : (wasDown ? LPARAM(0x40000000) : 0));
    QueueInput(target, up ? WM_KEYUP : WM_KEYDOWN, virtualKey, lParam, POINT{0, 0});
}

}  // namespace hostce

using namespace hostce;

BOOL TranslateMessage(const MSG* msg) {
    // Only key-downs give characters. Shift is read from keyDown, the state that follows the
    // messages taken, not the async state.
    if (!msg || msg->message != WM_KEYDOWN) return FALSE;
    auto& wm = Wm();
    WCHAR c = CharOfKey(UINT(msg->wParam), wm.keyDown[VK_SHIFT]);
    if (!c) return FALSE;
    auto w = wm.Find(msg->hwnd);
    if (!w) return FALSE;
    // The character comes next, before anything else in the queue.
    MSG chr{msg->hwnd, WM_CHAR, WPARAM(c), msg->lParam, msg->time, msg->pt};
    std::lock_guard lock(w->queue->mutex);
    // The front of the posted list, which FetchMessage reads before all other posted messages and
    // before every input message.
    w->queue->posted.push_front(chr);
    return TRUE;
}

// Only the high bit is reported. GetKeyState follows the messages fetched, and GetAsyncKeyState
// follows the keys injected.
SHORT GetKeyState(int virtualKey) { return Wm().keyDown[virtualKey & 0xFF] ? SHORT(0x8000) : 0; }
SHORT GetAsyncKeyState(int virtualKey) { return Wm().asyncKeyDown[virtualKey & 0xFF] ? SHORT(0x8000) : 0; }

void keybd_event(BYTE virtualKey, BYTE, DWORD flags, ULONG_PTR) {
    // The key counts as injected; the scan code and the extra information are not used.
    InjectKey(virtualKey, (flags & KEYEVENTF_KEYUP) != 0, true);
}

namespace {

BOOL RegisterHotKeyImpl(HWND window, int id, UINT modifiers, UINT virtualKey) {
    // A null window is accepted; any other must be one of this program's windows.
    if (window && !Wm().Find(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Only the low byte of the key is kept. ERROR_HOTKEY_ALREADY_REGISTERED is set whenever the
    // desktop refuses the hot key.
    if (!CurrentDesktop().RegisterHotKey(HotKey{window, id, modifiers, virtualKey & 0xFF})) {
        SetLastError(ERROR_HOTKEY_ALREADY_REGISTERED);
        return FALSE;
    }
    return TRUE;
}

}  // namespace

BOOL RegisterHotKey(HWND window, int id, UINT modifiers, UINT virtualKey) {
    return Guarded<BOOL>(FALSE, [&] { return RegisterHotKeyImpl(window, id, modifiers, virtualKey); });
}

BOOL UnregisterHotKey(HWND window, int id) {
    if (!CurrentDesktop().UnregisterHotKey(window, id)) {
        SetLastError(ERROR_HOTKEY_NOT_REGISTERED);
        return FALSE;
    }
    return TRUE;
}

namespace {

HHOOK SetHookImpl(int idHook, HOOKPROC proc) {
    // Only low-level keyboard hooks are taken, and each is tied to the calling thread's queue.
    if (idHook != WH_KEYBOARD_LL || !proc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CurrentDesktop().AddKeyboardHook(proc, Wm().Queue());
}

}  // namespace

HHOOK SetWindowsHookExW(int idHook, HOOKPROC proc, HINSTANCE, DWORD) {
    return Guarded<HHOOK>(nullptr, [&] { return SetHookImpl(idHook, proc); });
}

LRESULT CallNextHookEx(HHOOK, int code, WPARAM wParam, LPARAM lParam) {
    // The handle is not used: the chain is the one of the hook running on this thread. Outside a
    // hook, or from the last hook, the result is 0.
    if (!chain) return 0;
    return CallHook(*chain, chainIndex + 1, code, wParam, lParam);
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
    if (!CurrentDesktop().RemoveKeyboardHook(hook)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
