// How the phone tells that two telephone numbers are the same line: the rule the contacts store's
// matching and the phone's caller lookup share.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace hostce {

// The number as the phone compares it: its decimal digits in order, every other character (blanks,
// brackets, hyphens, dots, slashes, a leading '+') dropped, then one leading 1 (the North American
// country code or trunk prefix) dropped. "+1 (425) 555-0123", "1-425-555-0123" and "425.555.0123"
// all give "4255550123". Other country codes and trunk zeros stay as written.
std::u16string PhoneMatchKey(std::u16string_view number);

// The last digits of the key that every two matching numbers share: a store looks up candidates by
// this tail (the contacts store indexes the last 6 digits of its keys) and then compares each with
// PhoneNumbersMatch.
constexpr size_t kPhoneMatchTailDigits = 6;
std::u16string PhoneMatchTail(std::u16string_view number);

// True when the text holds at least one digit.
bool HasPhoneDigits(std::u16string_view text);

// Two numbers match when both hold digits and their keys are equal, or, as a phone's loose matching
// does, when they agree in 7 or more digits from the right and what is left on each side is only
// what a dialled form adds: an exit code ("+", "00", "011") with a country code, or the trunk
// prefix "0". "07911 123456", "+44 7911 123456" and "00447911123456" are one line; country codes
// must agree where both sides carry one, so "+49 7911 123456" is another line than "+44 ...", while
// the national form, which names no country, matches either. North-American numbers ("+1",
// "001" or "0111" in front, eleven digits led by 1, or ten digits shaped as area code and local
// number) match by their key alone. Under 7 digits only equal keys match.
bool PhoneNumbersMatch(std::u16string_view a, std::u16string_view b);

// True when the text is a telephone number as people write one: at least one digit and nothing but
// digits, blanks and + ( ) - . / characters. A name ("Mom", "Unknown", "Bob 2") is not one.
bool LooksLikePhoneNumber(std::u16string_view text);

}  // namespace hostce
