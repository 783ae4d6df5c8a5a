// Checks on a phone number or an e-mail address before it is dialled or put on the messaging
// program's command line: contact fields and message senders come from outside the program, and a
// quote or a control character there would add arguments to the command line.
#pragma once

#include <hostce/win.h>

// The longest number the phone dials, and the longest address the messaging program takes.
inline constexpr int kMaxDialableNumber = 64;
inline constexpr int kMaxMailAddress = 255;

// TRUE for 1 to 64 characters, each a digit or one of + * # ( ) - . space p w (P and W too).
BOOL IsDialableNumber(const WCHAR* text);
// TRUE for 1 to 255 characters with exactly one '@' and no quote, blank or control character.
BOOL IsMailAddress(const WCHAR* text);
