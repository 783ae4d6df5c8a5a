// The contacts program's entry.
#include <hostce/win.h>

#include "contacts/contactsmain.h"

// Hands the process's arguments unchanged to ContactsWinMain and returns its result as the exit
// code.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand) {
    return ContactsWinMain(instance, previous, commandLine, showCommand);
}
