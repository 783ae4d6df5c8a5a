// CAppRegistration: puts veskcontacts behind the phone's contacts button (the shell's contacts
// handler) and behind today item 113, and takes both back, keeping the values it replaced beside
// them ("VeskName", "VeskLocation") so that undoing restores what the phone had.
#pragma once

#include <hostce/win.h>

class CQorStringHelper;

// Posted to the desktop window when a today item changed: wParam is the item's number.
inline constexpr UINT kTodayRefreshMessage = 0x8043;
inline constexpr WPARAM kTodayItem = 113;

inline constexpr WCHAR kTodayKey[] = u"Software\\Microsoft\\Today\\Keys\\113";
inline constexpr WCHAR kShellKey[] = u"Software\\Microsoft\\Shell\\Rai\\:MSCONTACTS";
// The program as both commands name it, quotes included; a command holding it is ours.
inline constexpr WCHAR kProgramPath[] = u"\"\\windows\\veskcontacts.exe\"";

class CAppRegistration {
public:
    // Texts are read into 260 characters; a longer value is unreadable.
    static constexpr DWORD kTextBytes = 520;

    CAppRegistration();

    int TodayItemRegistered();
    int ShellHandlerRegistered();
    void RegisterToday();
    void RegisterShell();
    void UnregisterToday();
    void UnregisterShell();

    CQorStringHelper* m_strings;
};
