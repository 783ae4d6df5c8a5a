// The phone's calls, messages and signals, played from the command line on the current device
// (the network's side and the user's): calls offered, answered, turned away, held and ended,
// numbers dialled, SMS messages arriving and listed, the call log, the battery, the signal and the
// operator. Each command acts on the device's state at once and ends; the calls are kept in the
// device directory, so the next command continues them. Their words and arguments are in the
// command table (commandtable.cpp).
#pragma once

#include <ostream>
#include <string>
#include <vector>

// The exit code: 0 done, 1 refused or failed, 2 bad usage.
int RunPhoneCallCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
