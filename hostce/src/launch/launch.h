// Where the phone's programs are: the folder the build puts them in (VESK_PROGRAMS overrides it).
#pragma once

#include <string>

namespace hostce {

std::string ProgramsFolder();
// The host path of a phone program by its image name, or "" when the phone has no such program.
std::string FindPhoneProgram(const std::u16string& imageName);

}  // namespace hostce
