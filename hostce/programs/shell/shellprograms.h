// The suite's programs a user starts from the home screen, in the order it lists them, and which
// of them are built. The phone server starts with the phone and is not listed.
#pragma once

#include <hostce/gdi.h>

#include <string>
#include <vector>

struct ShellProgram {
    std::u16string image;  // the name CreateProcessW starts
    std::u16string label;
    COLORREF colour;             // the icon's tile
    std::u16string commandLine;  // what the program is started with; empty for none
};

// The programs whose executables are in the phone's programs folder now.
std::vector<ShellProgram> BuiltShellPrograms();
