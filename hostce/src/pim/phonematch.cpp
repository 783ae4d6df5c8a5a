// Telephone number comparison.
#include "pim/phonematch.h"

#include <hostce/crt.h>

namespace hostce {

std::u16string PhoneMatchKey(std::u16string_view number) {
    std::u16string digits;
    for (char16_t c : number) {
        if (iswdigit(c)) digits += c;
    }
    if (!digits.empty() && digits[0] == u'1') digits.erase(0, 1);
    return digits;
}

bool HasPhoneDigits(std::u16string_view text) {
    for (char16_t c : text) {
        if (iswdigit(c)) return true;
    }
    return false;
}

bool PhoneNumbersMatch(std::u16string_view a, std::u16string_view b) {
    return HasPhoneDigits(a) && HasPhoneDigits(b) && PhoneMatchKey(a) == PhoneMatchKey(b);
}

bool LooksLikePhoneNumber(std::u16string_view text) {
    for (char16_t c : text) {
        if (iswdigit(c) || iswspace(c)) continue;
        if (c == u'+' || c == u'(' || c == u')' || c == u'-' || c == u'.' || c == u'/') continue;
        return false;
    }
    return HasPhoneDigits(text);
}

}  // namespace hostce
