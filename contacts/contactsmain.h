// The contacts program's start: one instance per phone. The first start builds the main window
// (hidden when started without a command line) and runs until a later start hands over "-q";
// every later start hands its command line to the running instance with WM_COPYDATA and ends.
#pragma once

#include <hostce/win.h>

// The pane a command line starts on: "-c" Contacts, "-h" History, anything else Favourites.
int StartModeOf(const WCHAR* commandLine);
// Builds the main window on the start mode's pane, shows it with the command and runs the message
// loop: the quit code, or 0 when the window could not be made.
int RunMainWindow(int showCommand, HINSTANCE instance, int startMode);
// The program; 0 for a start that handed over to the running instance.
int ContactsWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand);
