// tmail.exe: the stand-in of the phone's messaging program. It takes the command line the phone
// passes and does what it asks, or refuses it.
#include <hostce/win.h>

#include <cstdio>

#include "core/utf.h"
#include "tmailcommand.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int) {
    std::u16string line = commandLine ? commandLine : u"";
    auto command = ParseTmailCommand(line);
    if (!command) {
        LogRefusedTmailLine(line);
        std::fprintf(stderr, "tmail.exe: cannot parse the command line: %s\n", hostce::ToUtf8(line).c_str());
        return 2;
    }
    return RunTmailCommand(*command);
}
