// UTF-16 <-> UTF-8 for the host side of the stand-in: file names on the host and text columns in the
// device databases. Unpaired surrogates become U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace hostce {

std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);
// A zero-terminated wide string as a view; an empty view for null.
std::u16string_view View(const char16_t* text);
// Equal but for the case of the letters a to z, as window class names and titles are matched.
bool SameTextNoCase(std::u16string_view a, std::u16string_view b);

}  // namespace hostce
