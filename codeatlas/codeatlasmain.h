// The start of the area-code program: its lookup window run as the program's one modal page.
#pragma once

#include <hostce/win.h>

// Builds the lookup window with its skin painter and back buffer, loads the pictures and the code
// table under the wait cursor, runs the page until it ends, and tears everything down; 0 always.
int CodeatlasWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand);
