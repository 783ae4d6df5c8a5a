// The start of a phone program on this host: main hands WinMain the program's instance and its
// command line as the phone passes it (wide, without the program's name). A program started by
// another (CreateProcessW) finds that line whole in HOSTCE_COMMAND_LINE; one started from a shell
// has its arguments joined.
#include <hostce/resource.h>
#include <hostce/win.h>

#include <cstdlib>
#include <string>

#include "core/utf.h"

namespace {

// The phone passes one command line: the arguments joined by spaces, those holding spaces quoted.
std::u16string CommandLine(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        std::string arg = argv[i];
        bool quote = arg.empty() || arg.find(' ') != std::string::npos;
        line += quote ? "\"" + arg + "\"" : arg;
    }
    return hostce::FromUtf8(line);
}

}  // namespace

int main(int argc, char** argv) {
    std::u16string line;
    if (const char* given = std::getenv("HOSTCE_COMMAND_LINE")) {
        line = hostce::FromUtf8(given);
        unsetenv("HOSTCE_COMMAND_LINE");  // not handed on to the programs this one starts
    } else {
        line = CommandLine(argc, argv);
    }
    return WinMain(GetModuleHandleW(nullptr), nullptr, line.data(), SW_SHOW);
}
