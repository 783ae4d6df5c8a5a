// The device CLI's command line as a whole: help, the command table's words to their commands,
// the device's check before any command, and a bad usage answered with one line and the
// command's own usage.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// Runs the words after the tool's name on the current device. self is the tool's executable (start
// runs it again as the device process); onWatching, when given, runs once a reg watch stands.
// The exit code: 0 done, 1 failed, 2 bad usage.
int RunCommandLine(const std::vector<std::string>& args, const std::string& self, std::ostream& out,
                   std::ostream& err, void (*onWatching)() = nullptr);
