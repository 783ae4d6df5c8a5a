// Suite text (UTF-16) as a test's comparisons and failure messages read it: each character below
// 128 as itself, any other as '?', so a text compares equal to a plain literal only when it is that
// literal.
#pragma once

#include <string>

namespace hostce::test {

inline std::string Narrow(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text) out += c < 0x80 ? char(c) : '?';
    return out;
}

// Up to the terminator; "" for a null pointer.
inline std::string Narrow(const char16_t* text) { return text ? Narrow(std::u16string(text)) : std::string(); }

}  // namespace hostce::test
