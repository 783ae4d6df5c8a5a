// How the phone tells that two telephone numbers are the same line: the rule the contacts store's
// matching and the phone's caller lookup share.
#pragma once

#include <string>
#include <string_view>

namespace hostce {

// The number as the phone compares it: its decimal digits in order, every other character (blanks,
// brackets, hyphens, dots, slashes, a leading '+') dropped, then one leading 1 (the North American
// country code or trunk prefix) dropped. "+1 (425) 555-0123", "1-425-555-0123" and "425.555.0123"
// all give "4255550123". Other country codes and trunk zeros are compared as written: the phone
// does not know which country a number without its code belongs to.
std::u16string PhoneMatchKey(std::u16string_view number);

// True when the text holds at least one digit.
bool HasPhoneDigits(std::u16string_view text);

// Two numbers match when both hold digits and their keys are equal.
bool PhoneNumbersMatch(std::u16string_view a, std::u16string_view b);

// True when the text is a telephone number as people write one: at least one digit and nothing but
// digits, blanks and + ( ) - . / characters. A name ("Mom", "Unknown", "Bob 2") is not one.
bool LooksLikePhoneNumber(std::u16string_view text);

}  // namespace hostce
