// Who this program is: its name on the device and its process id, recorded with every change it
// writes so that each program can tell its own changes from other programs'.
#pragma once

#include <string>

namespace hostce {

// The program's name ("Ringhost", "veskcontacts", ...); the executable's file name until a program
// sets its own.
std::string ProgramName();
void SetProgramName(const std::string& name);
int ProcessId();

}  // namespace hostce
