// The home screen's list of programs.
#include "shellprograms.h"

#include "launch/launch.h"

std::vector<ShellProgram> BuiltShellPrograms() {
    static const ShellProgram kAll[] = {
        // Started bare, the contacts program loads hidden: from the home screen it opens on Favorites.
        {u"veskcontacts", u"veskcontacts", RGB(0x2E, 0x7D, 0x32), u"-f"},
        {u"Ruleboard", u"Ruleboard", RGB(0xC6, 0x28, 0x28)},
        {u"Codeatlas", u"Codeatlas", RGB(0x15, 0x65, 0xC0)},
    };
    std::vector<ShellProgram> built;
    for (const auto& p : kAll)
        if (!hostce::FindPhoneProgram(p.image).empty()) built.push_back(p);
    return built;
}
