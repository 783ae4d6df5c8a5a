// peghelp: the stand-in of the phone's help viewer. The suite's programs start it with the name of
// a help page; it finds the page and logs what it was asked.
#include <hostce/win.h>

#include <cstdio>

#include "core/utf.h"
#include "peghelpcommand.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int) {
    std::u16string line = commandLine ? commandLine : u"";
    PeghelpResult result = RunPeghelp(line);
    if (result == PeghelpResult::Refused)
        std::fprintf(stderr, "peghelp: not a help file name: %s\n", hostce::ToUtf8(line).c_str());
    return int(result);
}
