// Telephone number comparison.
#include "pim/phonematch.h"

#include <hostce/crt.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace hostce {

namespace {

// Fewer trailing digits than this never make two differently written numbers the same line.
constexpr size_t kLooseDigits = 7;

struct Written {
    bool plus = false;  // a '+' before the first digit
    std::u16string digits;
};

Written Parse(std::u16string_view number) {
    Written w;
    for (char16_t c : number) {
        if (iswdigit(c)) {
            w.digits += c;
        } else if (c == u'+' && w.digits.empty()) {
            w.plus = true;
        }
    }
    return w;
}

// North-American numbers compare only by their key, as they always have: the international forms
// with country code 1 ("+1", "001", "0111"), eleven digits led by the 1, and ten digits shaped as
// an area code and a local number (neither starts with 0 or 1).
bool NorthAmerican(const Written& w) {
    const std::u16string& d = w.digits;
    if (w.plus) return !d.empty() && d[0] == u'1';
    if (d.starts_with(u"001") || d.starts_with(u"0111")) return true;
    if (d.size() == 11 && d[0] == u'1') return true;
    return d.size() == 10 && d[0] >= u'2' && d[3] >= u'2';
}

// What a dialled form puts before the national number: nothing, the trunk prefix "0", or an exit
// code ("+", "00", "011") with what is left of the country code (the right end of the country code
// may already have agreed with the other number), optionally followed by a written trunk "(0)".
struct Addition {
    enum Kind { None, Trunk, International } kind = None;
    std::u16string country;
};

std::vector<Addition> Additions(std::u16string_view left) {
    std::vector<Addition> forms;
    if (left.empty()) {
        forms.push_back({Addition::None, {}});
        return forms;
    }
    if (left == u"0") {
        forms.push_back({Addition::Trunk, {}});
        return forms;
    }
    std::u16string_view rest;
    if (left.starts_with(u"+")) {
        rest = left.substr(1);
    } else if (left.starts_with(u"00")) {
        rest = left.substr(2);
    } else if (left.starts_with(u"011")) {
        rest = left.substr(3);
    } else {
        return forms;
    }
    if (rest.size() <= 3) forms.push_back({Addition::International, std::u16string(rest)});
    if (!rest.empty() && rest.back() == u'0' && rest.size() - 1 <= 3)
        forms.push_back({Addition::International, std::u16string(rest.substr(0, rest.size() - 1))});
    return forms;
}

// Two additions name one line unless both carry a country code and the codes differ.
bool Compatible(const Addition& a, const Addition& b) {
    if (a.kind == Addition::International && b.kind == Addition::International) return a.country == b.country;
    return true;
}

bool LooseMatch(const Written& a, const Written& b) {
    size_t common = 0;
    while (common < a.digits.size() && common < b.digits.size() &&
           a.digits[a.digits.size() - 1 - common] == b.digits[b.digits.size() - 1 - common])
        ++common;
    if (common < kLooseDigits) return false;
    auto leftOf = [common](const Written& w) {
        std::u16string left = w.plus ? u"+" : u"";
        left.append(w.digits, 0, w.digits.size() - common);
        return left;
    };
    std::vector<Addition> formsA = Additions(leftOf(a)), formsB = Additions(leftOf(b));
    for (const Addition& x : formsA) {
        for (const Addition& y : formsB) {
            if (Compatible(x, y)) return true;
        }
    }
    return false;
}

}  // namespace

std::u16string PhoneMatchKey(std::u16string_view number) {
    std::u16string digits = Parse(number).digits;
    if (!digits.empty() && digits[0] == u'1') digits.erase(0, 1);
    return digits;
}

std::u16string PhoneMatchTail(std::u16string_view number) {
    std::u16string key = PhoneMatchKey(number);
    return key.size() > kPhoneMatchTailDigits ? key.substr(key.size() - kPhoneMatchTailDigits) : key;
}

bool HasPhoneDigits(std::u16string_view text) {
    for (char16_t c : text) {
        if (iswdigit(c)) return true;
    }
    return false;
}

bool PhoneNumbersMatch(std::u16string_view a, std::u16string_view b) {
    if (!HasPhoneDigits(a) || !HasPhoneDigits(b)) return false;
    if (PhoneMatchKey(a) == PhoneMatchKey(b)) return true;
    Written wa = Parse(a), wb = Parse(b);
    if (NorthAmerican(wa) || NorthAmerican(wb)) return false;
    return LooseMatch(wa, wb);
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
