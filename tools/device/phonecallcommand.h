// The phone's calls, messages and signals, played from the command line on the current device:
//   call NUMBER [--name NAME] [--late-oid MS]   a call comes in; with --late-oid its contact is
//                                               written MS milliseconds after it rings
//   answer | reject | hangup [--remote] | hold  the Talk key, the End key on a ringing call, the
//                                               End key (or the far end hanging up), hold or swap
//   dial NUMBER                                 the phone dials a number
//   calls                                       the calls up and their states
//   sms FROM TEXT                               an SMS arrives
//   battery PERCENT | signal LEVEL | operator NAME
//   calllog                                     the call log, newest first
// Each command acts on the device's state at once and ends; the calls are kept in the device
// directory, so the next command continues them.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// Whether the word names one of these commands.
bool IsPhoneCallCommand(const std::string& word);
// The exit code: 0 done, 1 refused or failed, 2 bad usage.
int RunPhoneCallCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
