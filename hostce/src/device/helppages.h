// The help pages of the suite's programs, which a fresh phone keeps in its Windows folder, where
// the help viewer ("peghelp") finds them by name.
#pragma once

#include <cstddef>

namespace hostce {

class Device;

struct HelpPage {
    const char16_t* name;  // the file name in "\windows\"
    const unsigned char* bytes;
    size_t size;
};

// The pages, ended by an entry with a null name.
extern const HelpPage kHelpPages[];

// Writes every help page the Windows folder lacks; a page the phone already has stays as it is.
bool LayOutFreshHelp(Device& device);

}  // namespace hostce
