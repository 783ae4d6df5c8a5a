// `phone` and `sound`: the phone's own line and radio, and what its sound service plays.
//   phone                 print the phone: number, operator, radio, registration
//   phone number NUMBER   give the phone another number of its own (digits, a leading +)
//   phone radio on|off    switch the radio; on registers with the network again
//   sound                 print the category that sounds now and its sound and script, or (silent)
//   clipboard             print the text on the phone's clipboard
#pragma once

#include <ostream>
#include <string>
#include <vector>

// The exit code: 0 done, 1 failed, 2 bad usage.
int RunPhoneCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunSoundCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunClipboardCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
