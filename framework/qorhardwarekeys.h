// CQorHardwareKeys: takes chosen ones of the phone's soft, Talk and End keys away from the system
// for one window, as hot keys of the window or through a low-level keyboard hook.
#pragma once

#include <hostce/win.h>

// The key mask of an install.
inline constexpr DWORD kQorKeyTalk = 1;       // VK_F3
inline constexpr DWORD kQorKeyEnd = 2;        // VK_F4
inline constexpr DWORD kQorKeySoftLeft = 4;   // VK_F1
inline constexpr DWORD kQorKeySoftRight = 8;  // VK_F2

class CQorHardwareKeys {
public:
    enum Mode : DWORD { ModeHook = 0, ModeNone = 1, ModeHotKeys = 2 };

    // The process-wide capture, made on the first call; null when it cannot be allocated.
    static CQorHardwareKeys* Instance();
    // Uninstalls and deletes the capture; the next Instance makes a new one.
    static void Release();

    // Captures the mask's keys for the window in the mode, replacing an earlier install. 1, or 0
    // when the hook cannot be set. A hot key that another window holds is left to it.
    int Install(HWND target, HINSTANCE instance, DWORD keyMask, DWORD mode);
    // A WM_HOTKEY of the target: renews the hot key of a captured key and returns 1; -1 when not
    // in hot-key mode, not capturing, or the key is none of the four.
    LRESULT OnHotKey(HWND target, WPARAM wParam, LPARAM lParam);
    // Gives the keys back: removes the hook and unregisters the hot keys this capture registered.
    // The target, mask and mode are kept for Retake.
    void Uninstall();
    // Takes the keys again as the last Install asked, after an Uninstall (the owner holds them
    // only while its window is in front); while capturing, takes the hot keys of the mask it does
    // not hold yet (another window held them). 1, or what Install returns.
    int Retake();
    // True while keys are captured (between an Install or Retake and an Uninstall).
    bool IsCapturing() const { return m_capturing; }
    // The mask bits of the hot keys this capture holds now: a key another window held when it
    // was asked for is not among them.
    DWORD HeldKeys() const { return m_registered; }

private:
    CQorHardwareKeys() = default;
    void RegisterKey(HWND target, int index);
    friend LRESULT CALLBACK QorKeyboardHookProc(int code, WPARAM message, LPARAM event);

    DWORD m_mode = 0;
    HHOOK m_hook = nullptr;
    HWND m_target = nullptr;
    DWORD m_keyMask = 0;
    DWORD m_installTick = 0;
    HINSTANCE m_instance = nullptr;
    DWORD m_registered = 0;  // the mask bits whose hot keys this capture holds
    bool m_capturing = false;
};

// The low-level keyboard hook of hook mode; a key it takes is posted to the target window.
LRESULT CALLBACK QorKeyboardHookProc(int code, WPARAM message, LPARAM event);
