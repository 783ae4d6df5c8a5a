// The capture of the phone's soft, Talk and End keys: hot keys of one window or a keyboard hook.
#include "framework/qorhardwarekeys.h"

#include <hostce/time.h>
#include <iterator>
#include <new>

namespace {

CQorHardwareKeys* instance = nullptr;

// Modifiers of every hot key of the capture.
constexpr UINT kHotKeyModifiers = 0x2001;
// Keys pressed this soon after a hook install still reach the system.
constexpr DWORD kHookGuardMs = 3000;

struct CapturedKey {
    UINT virtualKey;
    int hotKeyId;
    DWORD maskBit;
};
constexpr CapturedKey kKeys[] = {
    {VK_F3, 7, kQorKeyTalk},
    {VK_F4, 8, kQorKeyEnd},
    {VK_F1, 9, kQorKeySoftLeft},
    {VK_F2, 10, kQorKeySoftRight},
};

int KeyIndex(UINT virtualKey) {
    for (int i = 0; i < int(std::size(kKeys)); i++)
        if (kKeys[i].virtualKey == virtualKey) return i;
    return -1;
}

}  // namespace

CQorHardwareKeys* CQorHardwareKeys::Instance() {
    if (!instance) instance = new (std::nothrow) CQorHardwareKeys();
    return instance;
}

void CQorHardwareKeys::Release() {
    if (!instance) return;
    instance->Uninstall();
    delete instance;
    instance = nullptr;
}

int CQorHardwareKeys::Install(HWND target, HINSTANCE module, DWORD keyMask, DWORD mode) {
    // An earlier capture gives its keys back first, so a new target never leaves hot keys behind
    // on the old one.
    Uninstall();
    m_target = target;
    m_instance = module;
    m_keyMask = keyMask;
    m_mode = mode;
    m_installTick = GetTickCount();
    if (mode == ModeNone) return 1;
    if (mode == ModeHook) {
        m_hook = SetWindowsHookExW(WH_KEYBOARD_LL, QorKeyboardHookProc, module, 0);
        if (!m_hook) return 0;
        m_capturing = true;
        return 1;
    }
    m_capturing = true;
    for (int i = 0; i < int(std::size(kKeys)); i++)
        if (keyMask & kKeys[i].maskBit) RegisterKey(target, i);
    return 1;
}

void CQorHardwareKeys::RegisterKey(HWND target, int index) {
    const CapturedKey& key = kKeys[index];
    // A key that another window holds stays with it; only what this capture got is recorded, so
    // Uninstall never frees another window's key.
    if (RegisterHotKey(target, key.hotKeyId, kHotKeyModifiers, key.virtualKey)) m_registered |= key.maskBit;
}

LRESULT CQorHardwareKeys::OnHotKey(HWND target, WPARAM, LPARAM lParam) {
    if (m_mode != ModeHotKeys || !m_capturing || target != m_target) return -1;
    int index = KeyIndex(HIWORD(lParam));
    if (index < 0) return -1;
    // Only a key the install asked for is renewed: taking the End or soft keys because the Talk
    // key fired would steal them from the phone.
    if (m_keyMask & kKeys[index].maskBit) RegisterKey(target, index);
    return 1;
}

void CQorHardwareKeys::Uninstall() {
    if (m_hook) UnhookWindowsHookEx(m_hook);
    m_hook = nullptr;
    for (const CapturedKey& key : kKeys)
        if (m_registered & key.maskBit) UnregisterHotKey(m_target, key.hotKeyId);
    m_registered = 0;
    m_capturing = false;
}

int CQorHardwareKeys::Retake() {
    if (!m_target) return 0;
    if (!m_capturing) return Install(m_target, m_instance, m_keyMask, m_mode);
    // A key another window held at the install may be free now.
    if (m_mode == ModeHotKeys)
        for (int i = 0; i < int(std::size(kKeys)); i++)
            if ((m_keyMask & kKeys[i].maskBit) && !(m_registered & kKeys[i].maskBit)) RegisterKey(m_target, i);
    return 1;
}

LRESULT CALLBACK QorKeyboardHookProc(int code, WPARAM message, LPARAM event) {
    const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(event);
    CQorHardwareKeys* keys = instance;
    bool take = code == HC_ACTION && key && (message == WM_KEYDOWN || message == WM_KEYUP) && keys &&
                keys->m_capturing && keys->m_target && keys->m_keyMask && IsWindow(keys->m_target) &&
                IsWindowVisible(keys->m_target) && GetTickCount() - keys->m_installTick > kHookGuardMs;
    int index = take ? KeyIndex(key->vkCode) : -1;
    if (index < 0 || !(keys->m_keyMask & kKeys[index].maskBit)) return CallNextHookEx(nullptr, code, message, event);
    HWND target = keys->m_target;
    // Posted, not sent: the hook answers at once, so a window that takes long over its key (a page
    // asking a question) never outlasts the hook timeout and lets the key on to another program too.
    if (key->vkCode == VK_F3) {
        PostMessageW(target, UINT(message), VK_F3, 0);
    } else if (message == WM_KEYUP) {
        // The soft keys and End act on their release: one WM_KEYUP per press, the press itself
        // swallowed, so a page acts once.
        PostMessageW(target, WM_KEYUP, key->vkCode, 0);
    }
    return 1;
}
