// The start of the call options program: the shared drawing objects, the main window with its
// message loop, and the end.
#pragma once

#include <hostce/win.h>

class CMainMenuPage;

// The program's entry; 0 whatever the window's run returned.
int RuleboardWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand);
// Loads the program-wide objects with the window (the desktop) as the reference; 1. The results of
// the single loads are not checked: a picture that did not load is not drawn.
int InitAppGlobals(CMainMenuPage& page, HWND window, HINSTANCE instance);
// Runs the main page as the program's window until WM_QUIT: the quit message's code, or 1 when the
// window was not made (a window of the class and title already runs and has come to the front).
int RunRuleboardWindow(CMainMenuPage& page, const WCHAR* title, const WCHAR* className, HINSTANCE instance);
