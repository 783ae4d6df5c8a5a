// The device process's commands: starting and stopping the phone, its screen, its pen and keys,
// its programs, and asking what is on it. Their words and arguments are in the command table
// (commandtable.cpp), which the usage prints.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// The exit code: 0 done, 1 failed or no device process, 2 bad usage.
int RunDeviceCommand(const std::string& command, const std::vector<std::string>& args, const std::string& self,
                     std::ostream& out, std::ostream& err);
