// The texts of new block-list numbers: the digits typed on the Add Number dialog laid out in the
// North-American way. Only the digits of a text decide which callers it blocks; the words and the
// punctuation are for the user.
#pragma once

#include <hostce/types.h>

// Characters of the texts the formats write, terminator included.
inline constexpr int kNumberTextChars = 256;

// Keeps the decimal digits of the first 64 characters, in order, in place.
void KeepDigits(WCHAR* text);
// Each writes kNumberTextChars characters at most into output: 1 built, 0 refused (output empty).
//   full number: "+1 (AAA) BBB-CCCC" for 11 digits starting with 1, "(AAA) BBB-CCCC" for 10,
//                "BBB-CCCC" for 7;
//   prefix:      "#'s beginning with: " and the digits punctuated as far as they go (up to 11);
//   region code: "#'s with area code: (AAA)" from the first three digits after a leading 1.
int FormatFullNumber(const WCHAR* digits, WCHAR* output);
int FormatNumberPrefix(const WCHAR* digits, WCHAR* output);
int FormatRegionCode(const WCHAR* digits, WCHAR* output);
