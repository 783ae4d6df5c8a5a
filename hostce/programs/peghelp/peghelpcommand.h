// The help viewer's command line: one help file name, as the suite's programs pass it
// ("codeatlashelp.htm"), and what the viewer does with it.
#pragma once

#include <string>

// What became of a request.
enum class PeghelpResult {
    Shown = 0,    // the page is in the help folder
    Missing = 1,  // a plain name, but no such page
    Refused = 2,  // not a plain file name of the help folder
};

// Shows (logs) the help page the command line names, in the phone's Windows folder, where the
// phone keeps its help pages. The line is one file name, in double quotes or not, with blanks
// around it allowed; a path, a drive, "." or "..", wildcards and other characters the phone forbids
// in names are refused. Every request is written to the device's log "peghelp.log". A page that is
// shown is read into page (when asked, up to 1 MB) with its name.
PeghelpResult RunPeghelp(const std::u16string& commandLine, std::string* page = nullptr,
                         std::u16string* name = nullptr);
