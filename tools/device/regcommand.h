// `reg`: read, write and watch one registry value of the device, as the phone's side would.
//   reg get ROOT KEY VALUE                 print the value
//   reg set ROOT KEY VALUE DATA [--type T] write it (T: dword, sz or binary; by default the type
//                                          the value has, else dword for a number, else sz)
//   reg watch ROOT KEY VALUE [--count N]   print each change as it arrives, until interrupted or N
// ROOT is HKCU or HKEY_CURRENT_USER, HKLM or HKEY_LOCAL_MACHINE, in any case. A number is decimal
// or 0x-hexadecimal (a leading 0 is refused, never read as octal); binary data is pairs of hex
// digits, spaces between bytes allowed. A DWORD prints as 0x0001000a (65546), a string as its text,
// other data as hex bytes, a missing value as (absent).
#pragma once

#include <ostream>
#include <string>
#include <vector>

// Runs the command (its arguments after "reg"); the exit code: 0 done, 1 failed, 2 bad usage.
// onReady, when given, runs once a watch is registered.
int RunRegCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                  void (*onReady)() = nullptr);
